/*
 * Converts signal levels between dBuV, dBmV and dBm and turns them into texts and back. dBuV is
 * the hub: a conversion adds or subtracts one table offset. An unknown unit is treated in two
 * ways: the plain conversions leave the level as it is and LevelText empties the buffer, while
 * functions that pass the unit through mappedUnit take it as dBuV. The step functions work in
 * tenths of the unit, so formatting and parsing share one integer scale.
 */
#include "base/levelunit.h"

#include "base/numutil.h"
#include "base/textutil.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Indexed by LEVEL_UNIT_*, so a unit must pass isUnit or mappedUnit before it is used here.
const float kLevelOffsets[3] = {0.0f, 60.0f, 108.8f};

// dBm step texts are shown this many tenths lower, so that -38.8 dBm reads -40 dBm.
const int kDbmStepShift = 12;

bool isUnit(int unit)
{
    return unit >= LEVEL_UNIT_DBUV && unit <= LEVEL_UNIT_DBM;
}

int mappedUnit(int unit)
{
    return isUnit(unit) ? unit : LEVEL_UNIT_DBUV;
}

int currentUnit()
{
    int unit = LEVEL_UNIT_DBUV;
    DevLevelUnit(&unit);
    return mappedUnit(unit);
}

int stepValue(int step)
{
    return step >= 1 && step <= LEVEL_STEP_COUNT ? (step - 1) * 10 : 0;
}

} // namespace

float LevelToDbuv(float level, int unit)
{
    return isUnit(unit) ? level + kLevelOffsets[unit] : level;
}

float LevelFromDbuv(float level, int unit)
{
    return isUnit(unit) ? level - kLevelOffsets[unit] : level;
}

float LevelToDbuvUnit(float level, int unit)
{
    return LevelToDbuv(level, mappedUnit(unit));
}

float LevelFromDbuvUnit(float level, int unit)
{
    return LevelFromDbuv(level, mappedUnit(unit));
}

float LevelToCurrentUnit(float level)
{
    return LevelFromDbuv(level, currentUnit());
}

const tTextPair *LevelUnitNames(int unit)
{
    static const int kNames[3] = {TEXT_DBUV, TEXT_DBMV, TEXT_DBM};
    return TextPairAt(kNames[mappedUnit(unit)]);
}

const char *LevelUnitName(int unit)
{
    return TextOfPair(LevelUnitNames(unit));
}

const char *LevelUnitNameCurrent(void)
{
    return LevelUnitName(currentUnit());
}

int LevelText(char *buffer, const char *format, float level, int unit)
{
    if (!buffer)
        return -1;
    if (!format || !isUnit(unit)) {
        buffer[0] = '\0';
        return 0;
    }
    return TextPrintUnit(buffer, LevelUnitNames(unit), format, double(level));
}

int LevelTextCurrent(char *buffer, const char *format, float level)
{
    return LevelText(buffer, format, LevelToCurrentUnit(level), currentUnit());
}

int LevelTextIn(char *buffer, const char *format, float level, int unit)
{
    return LevelText(buffer, format, level, mappedUnit(unit));
}

int16_t LevelStepTenths(int value, int unit)
{
    const float dbuv = (float(value) * 10.0f + 500.0f) / 10.0f;
    const float tenths = std::round(LevelFromDbuv(dbuv, unit) * 10.0f);
    // Held to the range before the cast, because converting a float that int16_t cannot hold is
    // undefined.
    if (!(tenths > float(std::numeric_limits<int16_t>::min())))
        return std::numeric_limits<int16_t>::min();
    if (!(tenths < float(std::numeric_limits<int16_t>::max())))
        return std::numeric_limits<int16_t>::max();
    return int16_t(tenths);
}

int LevelStepFormat(int value, int unit, char *buffer)
{
    if (!buffer)
        return -1;
    unit = mappedUnit(unit);
    // Kept as an int so that the dBm shift cannot wrap at the 16-bit limit. Value 20 is 70 dBuV or
    // -38.8 dBm: -388 tenths less 12 gives -400, printed as "-40 dBm".
    int tenths = LevelStepTenths(value, unit);
    if (unit == LEVEL_UNIT_DBM)
        tenths -= kDbmStepShift;
    return TextPrintUnit(buffer, LevelUnitNames(unit), "%0.f", double(tenths) / 10.0);
}

int16_t LevelStepValue(int step, int unit)
{
    return LevelStepTenths(stepValue(step), unit);
}

int LevelStepText(int step, int unit, char *buffer)
{
    LevelStepFormat(stepValue(step), unit, buffer);
    return 1;
}

int LevelStepParse(const char *text, int unit, int decimal)
{
    if (!text)
        return -1;
    unit = mappedUnit(unit);
    char copy[64];
    std::strncpy(copy, text, sizeof copy - 1);
    copy[sizeof copy - 1] = '\0';
    if (!TextCutUnit(copy, LevelUnitNames(unit)))
        return -1;
    const long double number = ParseNumber(copy, decimal);
    if (std::isnan(number))
        return -1;
    long double value = number;
    // Undoes the shift of LevelStepFormat; the long double divisor avoids an integer division,
    // which would give 1. "-40 dBm" becomes -38.8, then -388 tenths; less 500 and with the dBm
    // offset added back, this is 20.
    if (unit == LEVEL_UNIT_DBM)
        value += kDbmStepShift / 10.0L;
    const long double tenths = std::round(value * 10.0L);
    // An infinite number fails this test too, so the cast below stays in range.
    if (!(tenths >= std::numeric_limits<int16_t>::min() && tenths <= std::numeric_limits<int16_t>::max()))
        return -1;
    const float dbuv = LevelToDbuv(float(int16_t(tenths) - 500) / 10.0f, unit);
    return int(std::lround(dbuv));
}

int LevelStepIndex(const char *text, int unit, int decimal)
{
    const int value = LevelStepParse(text, unit, decimal);
    // A failed parse needs no check of its own: -1 equals none of the step values 0, 10 ... 70.
    for (int step = 1; step <= LEVEL_STEP_COUNT; ++step) {
        if (stepValue(step) == value)
            return step;
    }
    return -1;
}

int DevLevelUnit(int *unit)
{
    if (!unit)
        return 0;
    *unit = LEVEL_UNIT_DBUV;
    return 1;
}

int DevTvSystem(int *system)
{
    if (!system)
        return 0;
    *system = 0;
    return 1;
}
