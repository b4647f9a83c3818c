// Physical quantities with their unit, and their display text ("474 MHz", "6.875 MSps", "1.5E3").
// A value is a number, a scale factor and its unit kind; the kind lists its named units, from
// which the scale picks the unit name.
#pragma once

#include <QString>

namespace Ostrel {
namespace Units {

struct Unit
{
    double factor;
    const char *name; // UTF-8, the translation key
};

struct Kind
{
    int id;
    Unit base;
    Unit preferred;
    const Unit *units; // largest factor first
    int unitCount;
    bool autoPrefix;
};

class Value
{
public:
    Value();
    explicit Value(double value);

    double value() const { return m_value; }
    double scale() const { return m_scale; }
    const Kind &kind() const { return *m_kind; }

    double inPreferredUnit() const;
    int decimalExponent() const;
    int unitIndex() const;
    QString unitName() const;
    void appendUnit(QString &text, bool withUnit) const;
    Value &normalize();

protected:
    Value(double value, double scale, const Kind &kind);

private:
    double m_value;
    double m_scale;
    const Kind *m_kind;
};

QString UnitsToString(const Value &value, bool withUnit);
QString UnitsToStringPrec(const Value &value, int decimals, bool withUnit);
QString UnitsToStringDigits(const Value &value, int digits, bool withUnit);

class Frequency : public Value
{
public:
    Frequency(double value, double scale);
    Frequency(double value, int exponent);
};

class Decibels : public Value
{
public:
    explicit Decibels(double value);
};

class DecibelMilliwatts : public Value
{
public:
    explicit DecibelMilliwatts(double value);
};

#define OSTREL_UNITS_KIND(Name)                                                                              \
    class Name : public Value                                                                                \
    {                                                                                                        \
    public:                                                                                                  \
        Name(double value, double scale);                                                                    \
    };
OSTREL_UNITS_KIND(Power)
OSTREL_UNITS_KIND(Length)
OSTREL_UNITS_KIND(ImperialLength)
OSTREL_UNITS_KIND(Time)
OSTREL_UNITS_KIND(Angle)
OSTREL_UNITS_KIND(Resistance)
OSTREL_UNITS_KIND(Conductance)
OSTREL_UNITS_KIND(Capacitance)
OSTREL_UNITS_KIND(Inductance)
OSTREL_UNITS_KIND(SymbolRate)
#undef OSTREL_UNITS_KIND

double wrapRadians(double value);
double wrapDegrees(double value);
// Steps *value by steps units one decade below its leading digit (at least minStep), on that grid.
void stepValue(double minStep, double *value, int steps);

} // namespace Units
} // namespace Ostrel
