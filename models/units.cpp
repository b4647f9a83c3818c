#include "units.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace Ostrel {
namespace Units {

namespace {

constexpr double kTiny = 1e-79;
constexpr double kFoot = 12 * 0.0254;
constexpr double kMile = 5280 * 12 * 0.0254;
constexpr double kDegree = 0.017453292519943295;

// Unit names are the catalogue keys, marked in full since lupdate does not expand macros.
const Unit kFrequencyUnits[] = {{1e9, QT_TRANSLATE_NOOP("Ostrel::Units", "GHz")},
                                {1e6, QT_TRANSLATE_NOOP("Ostrel::Units", "MHz")},
                                {1e3, QT_TRANSLATE_NOOP("Ostrel::Units", "kHz")},
                                {1, QT_TRANSLATE_NOOP("Ostrel::Units", "Hz")}};
const Unit kPowerUnits[] = {{1e6, QT_TRANSLATE_NOOP("Ostrel::Units", "MW")},
                            {1e3, QT_TRANSLATE_NOOP("Ostrel::Units", "kW")},
                            {1, QT_TRANSLATE_NOOP("Ostrel::Units", "W")},
                            {1e-3, QT_TRANSLATE_NOOP("Ostrel::Units", "mW")}};
const Unit kLengthUnits[] = {{1000, QT_TRANSLATE_NOOP("Ostrel::Units", "km")},
                             {1, QT_TRANSLATE_NOOP("Ostrel::Units", "m")},
                             {0.01, QT_TRANSLATE_NOOP("Ostrel::Units", "cm")},
                             {0.001, QT_TRANSLATE_NOOP("Ostrel::Units", "mm")}};
const Unit kImperialUnits[] = {{kMile, QT_TRANSLATE_NOOP("Ostrel::Units", "mi")},
                               {kFoot, QT_TRANSLATE_NOOP("Ostrel::Units", "ft")},
                               {0.0254, QT_TRANSLATE_NOOP("Ostrel::Units", "in")}};
const Unit kTimeUnits[] = {{1, QT_TRANSLATE_NOOP("Ostrel::Units", "s")},
                           {1e-3, QT_TRANSLATE_NOOP("Ostrel::Units", "ms")},
                           {1e-6, QT_TRANSLATE_NOOP("Ostrel::Units", "µs")},
                           {1e-9, QT_TRANSLATE_NOOP("Ostrel::Units", "ns")},
                           {1e-12, QT_TRANSLATE_NOOP("Ostrel::Units", "ps")}};
const Unit kAngleUnits[] = {{kDegree, QT_TRANSLATE_NOOP("Ostrel::Units", "°")},
                            {1, QT_TRANSLATE_NOOP("Ostrel::Units", "rad")}};
const Unit kResistanceUnits[] = {{1e6, QT_TRANSLATE_NOOP("Ostrel::Units", "MΩ")},
                                 {1e3, QT_TRANSLATE_NOOP("Ostrel::Units", "kΩ")},
                                 {1, QT_TRANSLATE_NOOP("Ostrel::Units", "Ω")}};
const Unit kConductanceUnits[] = {{1e3, QT_TRANSLATE_NOOP("Ostrel::Units", "kS")},
                                  {1, QT_TRANSLATE_NOOP("Ostrel::Units", "S")},
                                  {1e-3, QT_TRANSLATE_NOOP("Ostrel::Units", "mS")}};
const Unit kCapacitanceUnits[] = {{1, QT_TRANSLATE_NOOP("Ostrel::Units", "F")},
                                  {1e-3, QT_TRANSLATE_NOOP("Ostrel::Units", "mF")},
                                  {1e-6, QT_TRANSLATE_NOOP("Ostrel::Units", "µF")},
                                  {1e-9, QT_TRANSLATE_NOOP("Ostrel::Units", "nF")},
                                  {1e-12, QT_TRANSLATE_NOOP("Ostrel::Units", "pF")}};
const Unit kInductanceUnits[] = {{1, QT_TRANSLATE_NOOP("Ostrel::Units", "H")},
                                 {1e-3, QT_TRANSLATE_NOOP("Ostrel::Units", "mH")},
                                 {1e-6, QT_TRANSLATE_NOOP("Ostrel::Units", "µH")},
                                 {1e-9, QT_TRANSLATE_NOOP("Ostrel::Units", "nH")},
                                 {1e-12, QT_TRANSLATE_NOOP("Ostrel::Units", "pH")}};
const Unit kSymbolRateUnits[] = {{1e6, QT_TRANSLATE_NOOP("Ostrel::Units", "MSps")},
                                 {1e3, QT_TRANSLATE_NOOP("Ostrel::Units", "kSps")},
                                 {1, QT_TRANSLATE_NOOP("Ostrel::Units", "Sps")}};

constexpr Unit kDecibel{1, QT_TRANSLATE_NOOP("Ostrel::Units", "dB")};
constexpr Unit kDecibelMilliwatt{1, QT_TRANSLATE_NOOP("Ostrel::Units", "dBm")};

template <int N>
constexpr Kind kind(int id, Unit base, Unit preferred, const Unit (&units)[N], bool autoPrefix)
{
    return Kind{id, base, preferred, units, N, autoPrefix};
}

const Kind kUnitless{0, {1, ""}, {1, ""}, nullptr, 0, true};
const Kind kFrequency = kind(1, {1, "Hz"}, {1e6, "MHz"}, kFrequencyUnits, true);
const Kind kDecibels{2, kDecibel, kDecibel, nullptr, 0, true};
const Kind kDecibelMilliwatts{2, kDecibelMilliwatt, kDecibelMilliwatt, nullptr, 0, true};
const Kind kPower = kind(3, {1, "W"}, {1e-3, "mW"}, kPowerUnits, true);
const Kind kLength = kind(4, {1, "m"}, {1, "m"}, kLengthUnits, true);
const Kind kImperialLength = kind(5, {1, "m"}, {1, "m"}, kImperialUnits, false);
const Kind kTime = kind(6, {1, "s"}, {1e-9, "ns"}, kTimeUnits, true);
const Kind kAngle = kind(7, {1, "rad"}, {kDegree, "°"}, kAngleUnits, false);
const Kind kResistance = kind(8, {1, "Ω"}, {1, "Ω"}, kResistanceUnits, true);
const Kind kConductance = kind(9, {1, "S"}, {1, "S"}, kConductanceUnits, true);
const Kind kCapacitance = kind(10, {1, "F"}, {1e-6, "µF"}, kCapacitanceUnits, true);
const Kind kInductance = kind(11, {1, "H"}, {1e-6, "µH"}, kInductanceUnits, true);
const Kind kSymbolRate = kind(12, {1e3, "kSps"}, {1e6, "MSps"}, kSymbolRateUnits, true);

double wrap(double value, float period, double low, double high)
{
    double v = double(std::fmod(float(value), period));
    if (v < low)
        v += double(period);
    else if (v > high)
        v -= double(period);
    return v;
}

} // namespace

Value::Value() : Value(0.0, 1.0, kUnitless) {}
Value::Value(double value) : Value(value, 1.0, kUnitless) {}
Value::Value(double value, double scale, const Kind &kind) : m_value(value), m_scale(scale), m_kind(&kind) {}

double Value::inPreferredUnit() const
{
    return m_value * m_scale / m_kind->preferred.factor;
}

int Value::decimalExponent() const
{
    const double l = std::log10(m_scale);
    return int(l >= 0 ? l + 0.5 : l - 0.5);
}

int Value::unitIndex() const
{
    for (int i = 0; i < m_kind->unitCount; ++i)
        if (std::fabs(m_scale - m_kind->units[i].factor) < kTiny)
            return i;
    return -1;
}

QString Value::unitName() const
{
    const int i = unitIndex();
    const char *name = i < 0 ? m_kind->base.name : m_kind->units[i].name;
    return QCoreApplication::translate("Ostrel::Units", name);
}

void Value::appendUnit(QString &text, bool withUnit) const
{
    if (m_kind->unitCount < 2 && m_kind->autoPrefix && !(std::fabs(m_scale - 1.0) < kTiny))
        text += QStringLiteral("E%1").arg(decimalExponent());
    if (withUnit)
        text += QLatin1Char(' ') + unitName();
}

Value &Value::normalize()
{
    if (m_kind->id == 7) {
        m_value = m_scale == 1.0 ? wrapRadians(m_value) : wrapDegrees(m_value);
        return *this;
    }
    const double amount = m_value * m_scale;
    if (m_kind->unitCount > 1) {
        const Unit *chosen = &m_kind->units[m_kind->unitCount - 1];
        for (int i = 0; i < m_kind->unitCount; ++i) {
            if (std::fabs(amount) / m_kind->units[i].factor >= 1.0) {
                chosen = &m_kind->units[i];
                break;
            }
        }
        m_value = amount / chosen->factor;
        m_scale = chosen->factor;
        return *this;
    }
    if (m_kind->autoPrefix && std::fabs(amount) >= kTiny &&
        (std::fabs(amount) > 1000.0 || std::fabs(amount) < 0.001)) {
        const double n = std::floor(std::log10(std::fabs(amount)));
        m_scale = std::pow(10.0, n);
        m_value = amount / m_scale;
    }
    return *this;
}

QString UnitsToString(const Value &value, bool withUnit)
{
    QString text = QLocale::system().toString(value.value(), 'g', 6);
    value.appendUnit(text, withUnit);
    return text;
}

QString UnitsToStringPrec(const Value &value, int decimals, bool withUnit)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value.value(), 'f', decimals);
    value.appendUnit(text, withUnit);
    return text;
}

QString UnitsToStringDigits(const Value &value, int digits, bool withUnit)
{
    int decimals = digits - 1;
    const double magnitude = std::fabs(value.value());
    if (magnitude >= 1e-11) {
        const int k = int(std::floor(std::log10(magnitude))) + 1;
        if (k > 0)
            decimals = digits - k;
    }
    return UnitsToStringPrec(value, decimals < 0 ? 0 : decimals, withUnit);
}

Frequency::Frequency(double value, double scale) : Value(value, scale, kFrequency) {}
Frequency::Frequency(double value, int exponent) : Value(value, std::pow(10.0, exponent), kFrequency) {}
Decibels::Decibels(double value) : Value(value, 1.0, kDecibels) {}
DecibelMilliwatts::DecibelMilliwatts(double value) : Value(value, 1.0, kDecibelMilliwatts) {}
Power::Power(double value, double scale) : Value(value, scale, kPower) {}
Length::Length(double value, double scale) : Value(value, scale, kLength) {}
ImperialLength::ImperialLength(double value, double scale) : Value(value, scale, kImperialLength) {}
Time::Time(double value, double scale) : Value(value, scale, kTime) {}
Angle::Angle(double value, double scale) : Value(value, scale, kAngle) {}
Resistance::Resistance(double value, double scale) : Value(value, scale, kResistance) {}
Conductance::Conductance(double value, double scale) : Value(value, scale, kConductance) {}
Capacitance::Capacitance(double value, double scale) : Value(value, scale, kCapacitance) {}
Inductance::Inductance(double value, double scale) : Value(value, scale, kInductance) {}
SymbolRate::SymbolRate(double value, double scale) : Value(value, scale, kSymbolRate) {}

double wrapRadians(double value)
{
    return wrap(value, 6.2831855f, -M_PI, M_PI);
}

double wrapDegrees(double value)
{
    return wrap(value, 360.0f, -180.0, 180.0);
}

void stepValue(double minStep, double *value, int steps)
{
    if (!value || !(minStep > 0))
        return;
    double s = minStep;
    if (*value > minStep)
        s = std::max(std::pow(10.0, std::floor(std::log10(*value)) - 1), minStep);
    else if (*value < -minStep)
        s = std::max(std::pow(10.0, std::floor(std::log10(-*value)) - 1), minStep);
    *value = std::floor((*value + steps * s) / s + 0.5) * s;
}

} // namespace Units
} // namespace Ostrel
