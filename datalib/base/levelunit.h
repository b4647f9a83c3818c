// Signal levels in the analyser's three level units (0 dBuV, 1 dBmV = dBuV - 60, 2 dBm = dBuV -
// 108.8), their names and level texts, and the level-step scale of the measurement pages: steps 1-8
// stand for 0, 10, ... 70 dB above 50 dBuV (50 to 120 dBuV). Also the two device settings that the
// PC build fixes: the current level unit (dBuV) and the current TV system (0).
#pragma once

#include "base/texttable.h"

#include <cstdint>

enum
{
    LEVEL_UNIT_DBUV = 0,
    LEVEL_UNIT_DBMV = 1,
    LEVEL_UNIT_DBM = 2,
    LEVEL_STEP_COUNT = 8,
};

// level + the unit's offset (0, 60, 108.8); the level as it is for a unit outside 0-2.
float LevelToDbuv(float level, int unit);
// level in dBuV - the unit's offset; the level as it is for a unit outside 0-2.
float LevelFromDbuv(float level, int unit);
// The same with the unit mapped first (1 and 2 kept, anything else 0).
float LevelToDbuvUnit(float level, int unit);
float LevelFromDbuvUnit(float level, int unit);
// A dBuV level in the device's current unit.
float LevelToCurrentUnit(float level);

// The unit's name pair ("dBuV", "dBmV", "dBm"; dBuV for a unit outside 0-2).
const tTextPair *LevelUnitNames(int unit);
// The unit's name in the language in force (the names read the same in both).
const char *LevelUnitName(int unit);
// The current unit's name.
const char *LevelUnitNameCurrent(void);

// The level printed with the printf format (as a double), " " and the unit's name, for example
// "54.5 dBuV". An empty text for a null format or a unit outside 0-2. Answers the length, or a
// negative number when the format cannot be printed. The buffer must hold the whole text.
int LevelText(char *buffer, const char *format, float level, int unit);
// LevelText of a dBuV level in the current unit.
int LevelTextCurrent(char *buffer, const char *format, float level);
// LevelText with the unit mapped, so a unit outside 0-2 prints dBuV.
int LevelTextIn(char *buffer, const char *format, float level, int unit);

// Tenths of the unit for the step value (dB above 50 dBuV): round(LevelFromDbuv(value + 50) x 10),
// held to the 16-bit range.
int16_t LevelStepTenths(int value, int unit);
// Prints the step value as a whole number of the unit and its name ("70 dBuV", "10 dBmV", "-40 dBm";
// dBm is shown 1.2 dB lower so that the steps fall on whole numbers; a unit outside 0-2 prints dBuV).
// The buffer must hold 16 bytes. Answers the length.
int LevelStepFormat(int value, int unit, char *buffer);
// LevelStepTenths of step 1-8 (an invalid step uses the value 0).
int16_t LevelStepValue(int step, int unit);
// LevelStepFormat of step 1-8 (an invalid step uses the value 0); answers 1.
int LevelStepText(int step, int unit, char *buffer);
// The step value of a level text such as "70 dBuV" (the inverse of LevelStepFormat), with decimal as
// in ParseNumber. -1 when the text does not end with " " and the unit's name, when the number does
// not parse, or when it lies outside the 16-bit range of tenths.
int LevelStepParse(const char *text, int unit, int decimal);
// The step 1-8 whose value LevelStepParse finds in the text, else -1.
int LevelStepIndex(const char *text, int unit, int decimal);

// The device's current level unit into *unit: dBuV on the PC. Answers 1 (supplied), 0 for a null
// pointer.
int DevLevelUnit(int *unit);
// The device's current TV system into *system: 0 on the PC. Answers 1 (supplied), 0 for a null
// pointer.
int DevTvSystem(int *system);
