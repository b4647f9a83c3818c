// LNB profiles: the reception set-up of up to four analyser inputs. Each input has an LNB record
// (its local oscillators and the RF bands they serve, how oscillators and polarisations are
// selected, the DiSEqC and tone-burst switch inputs, single-cable user bands, motor settings) and a
// satellite table of what it receives. The module holds the profile, LNB and oscillator records,
// seven presets, the RF to IF conversions, the band check, and the SATLNB file as an INI dictionary
// in both directions and in the file store.
//
// Like every INI format of the library, the file has two sources of its own: lnb_dict.cpp (profile
// and dictionary, no file) and lnb_store.cpp (the flows through the file store, no key or value);
// the profile, its LNBs and oscillators are in lnb.cpp.
//
// Results are CFG_ERR_* codes. An LNB record is valid while it has an owner profile and an index
// below that profile's count; an oscillator row while its LNB is valid and its index is below the
// LNB's oscillator count. Setters answer 1, getters -1 or null, for anything else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/drive.h"
#include "base/ini.h"
#include "satellites/satellite.h"

enum
{
    CFG_ERR_OK = 0,
    CFG_ERR_BAD_INPUT_PARAMETERS = 1,
    CFG_ERR_NOT_EXISTS = 2,
    CFG_ERR_FAILED_TO_READ = 3,
    CFG_ERR_MEMORY_ALLOCATION_ERROR = 4,
    CFG_ERR_FORMAT_ERROR = 5,
    CFG_ERR_FAILED_TO_WRITE = 6,
    CFG_ERR_NO_ENOUGH_MEMORY = 7,
    CFG_ERR_NO_FREE_ENTRIES = 8,
    CFG_ERR_FAILED_TO_DELETE = 9,
    CFG_ERR_TP_SKIPPED = 10,
    // Without a name in the table:
    CFG_ERR_EQUAL = 11,
    CFG_ERR_NOT_EQUAL = 12,
    CFG_ERR_OUT_OF_BAND = 13,
    CFG_ERR_SAVE_NOT_FOUND = 19,
    CFG_ERR_DRIVE = 20
};

constexpr uint32_t LNB_MAX_INPUTS = 4;

// The largest SATLNB file the loader reads (a larger one is unreadable), from the lines of the
// fullest file: the empty first line, the section "lnbsat" (header, 4 keys, empty line), per input
// an LNB section (header, keys "0" to "15", empty line) and a satellite section (header, 4 keys, a
// line per transponder, empty line), and the empty last line.
constexpr uint32_t LNB_FILE_MOST_BYTES = IniStoreMostBytes(
    1 + (1 + 4 + 1) + LNB_MAX_INPUTS * ((1 + 16 + 1) + (1 + 4 + SAT_MAX_TRANSPONDERS + 1)) + 1);

constexpr uint32_t LNB_MAX_LO = 4;
constexpr uint32_t LNB_NAME_SIZE = 32;
constexpr uint32_t LNB_SCR_SLOTS = 32;
constexpr uint32_t LNB_MAX_SCR = 8;
constexpr uint32_t LNB_MAX_BYTES = 16;
constexpr uint32_t LNB_PRESET_COUNT = 7;
constexpr uint32_t LNB_FREQ_MAX = 40000; // MHz
constexpr int32_t LNB_IF_MIN = 950;
constexpr int32_t LNB_IF_MAX = 2150;

// LNB types.
enum
{
    LNB_TYPE_1LO = 0,
    LNB_TYPE_2LO = 1,
    LNB_TYPE_3LO = 2,
    LNB_TYPE_4LO = 3,
    LNB_TYPE_SCR = 4,
    LNB_TYPE_DLNB = 5
};

struct tLnbCfg;
struct tLnbProfile;

// One oscillator row.
struct tLnbLo
{
    uint32_t index;
    tLnbCfg *owner;
    uint32_t lo;      // MHz
    uint32_t bandMin; // RF band served through this LO, MHz
    uint32_t bandMax;
    uint32_t polarization; // 0 V, 1 H, 2 L, 3 R, 4 both
    uint32_t select;       // 0 low, 1 high
};

struct tLnbCfg
{
    uint32_t index; // input 0-3
    tLnbProfile *owner;
    uint32_t crc;
    char name[LNB_NAME_SIZE];
    uint32_t loCount;
    tLnbLo lo[LNB_MAX_LO];
    uint32_t type;
    uint32_t loControl;  // 0 "no", 1 "0/22k", 2 "diseqc"
    uint32_t polControl; // 0 "no", 1 "13/18v", 2 "diseqc"
    uint32_t diseqc10Input;
    uint32_t diseqc11Input;
    uint32_t toneBurstInput;
    uint32_t switchOrder; // 0 "no", 1 "10_11_tb", 2 "11_10_tb"
    uint32_t scrCount;
    uint32_t scrFreq[LNB_SCR_SLOTS];
    uint32_t motorControl; // 0 "no", 1 "diseqc12", 2 "usals"
    uint32_t motorParam;
    uint32_t byteCount;
    uint8_t bytes[LNB_MAX_BYTES];
};

struct tLnbProfile
{
    uint32_t capacity; // inputs: LNB slots and satellites
    uint32_t count;    // LNB records in use
    uint32_t textFlags;
    char name[LNB_NAME_SIZE];
    uint32_t spare[2];
    tLnbCfg *records;
    tSatellite **satellites;
    uint32_t crc;
};

// Name of a code 0-10; "UNKNOWN_ERROR" otherwise.
const char *CfgErrorName(int code);

// Profiles.
tLnbProfile *LnbProfileNew(uint32_t inputs, uint32_t satCapacity, int *code);
int LnbProfileFree(tLnbProfile *profile);
tLnbCfg *LnbProfileAddLnb(tLnbProfile *profile, const tLnbCfg *record);
int LnbProfileRemoveLnb(tLnbCfg *record);
int LnbProfileSetName(tLnbProfile *profile, const char *name);
int LnbProfileGetName(const tLnbProfile *profile, char *buffer, size_t size);
int LnbProfileLnbCount(const tLnbProfile *profile);
tLnbCfg *LnbProfileLnb(const tLnbProfile *profile, uint32_t i);
uint32_t LnbProfileCrc(const tLnbProfile *profile);
int LnbProfileModified(const tLnbProfile *profile);
void LnbProfileClearCrc(tLnbProfile *profile);
// After a successful write: every LNB's crc, every satellite and the profile marked saved.
void LnbProfileMarkSaved(tLnbProfile *profile);
int LnbProfileEqual(const tLnbProfile *a, const tLnbProfile *b);

// LNB records.
tLnbCfg *LnbCfgPreset(uint32_t i, int *code);
tLnbCfg *LnbCfgClone(const tLnbCfg *record, int *code);
int LnbCfgFree(tLnbCfg *record);
int LnbCfgCopy(tLnbCfg *target, const tLnbCfg *source);
int LnbCfgAssign(tLnbCfg *target, const tLnbCfg *source);
int LnbCfgEqual(const tLnbCfg *a, const tLnbCfg *b);
uint32_t LnbCfgCrc(uint32_t seed, const tLnbCfg *record);
int LnbCfgModified(const tLnbCfg *record);
int LnbCfgMarkSaved(tLnbCfg *record);
int LnbCfgSetName(tLnbCfg *record, const char *name);
int LnbCfgGetName(const tLnbCfg *record, char *buffer, size_t size);
int LnbCfgGetNameOf(const tLnbCfg *record, char *buffer, size_t size);
int LnbCfgSetType(tLnbCfg *record, uint32_t type);
int LnbCfgSetLoControl(tLnbCfg *record, uint32_t value);
int LnbCfgSetPolControl(tLnbCfg *record, uint32_t value);
int LnbCfgSetToneBurstInput(tLnbCfg *record, uint32_t value);
int LnbCfgSetDiseqc10Input(tLnbCfg *record, uint32_t value);
int LnbCfgSetDiseqc11Input(tLnbCfg *record, uint32_t value);
int LnbCfgSetSwitchOrder(tLnbCfg *record, uint32_t value);
int LnbCfgSetScrSlots(tLnbCfg *record, const uint32_t *mhz, uint32_t count);
int LnbCfgSetMotorControl(tLnbCfg *record, uint32_t value);
int LnbCfgSetMotorParam(tLnbCfg *record, uint32_t value);
int LnbCfgSetBytes(tLnbCfg *record, const uint32_t *values, uint32_t count);
int LnbCfgGetType(const tLnbCfg *record);
int LnbCfgGetLoControl(const tLnbCfg *record);
// Also brings a "1lo" LNB's polarisation code in line with the control.
int LnbCfgGetPolControl(tLnbCfg *record);
int LnbCfgGetToneBurstInput(const tLnbCfg *record);
int LnbCfgGetDiseqc10Input(const tLnbCfg *record);
int LnbCfgGetDiseqc11Input(const tLnbCfg *record);
int LnbCfgGetSwitchOrder(const tLnbCfg *record);
int LnbCfgGetMotorControl(const tLnbCfg *record);
int LnbCfgGetMotorParam(const tLnbCfg *record);
int LnbCfgGetScrSlots(const tLnbCfg *record, uint32_t *mhz);
int LnbCfgGetBytes(const tLnbCfg *record, uint32_t *values);
int LnbCfgSetSatellite(tLnbCfg *record, const tSatellite *satellite);
tSatellite *LnbCfgGetSatellite(const tLnbCfg *record);
int LnbCfgLoCount(const tLnbCfg *record);
tLnbLo *LnbCfgLo(tLnbCfg *record, uint32_t i);
int LnbCfgIndex(const tLnbCfg *record);
tLnbProfile *LnbCfgProfile(const tLnbCfg *record);
// 0 when every used row maps its band into 950..2150 MHz IF, 5 when one does not, 1 for null.
int LnbCfgCheckBands(const tLnbCfg *record);
int LnbCfgIfRangesApart(const tLnbCfg *record);
int LnbCfgLoClass(const tLnbCfg *record);
int LnbCfgPresetCount(void);
// Oscillator count of a type; 0 for "dlnb" and unknown types.
uint32_t LnbTypeLoCount(uint32_t type);
// The band that the known-LO table gives an LO for an oscillator count; 0 and 0 when none.
void LnbKnownLoBand(uint32_t loCount, uint32_t lo, uint32_t *bandMin, uint32_t *bandMax);

// Oscillator rows.
int LnbLoSetFreq(tLnbLo *row, uint32_t mhz);
int LnbLoSetBandMin(tLnbLo *row, uint32_t mhz);
int LnbLoSetBandMax(tLnbLo *row, uint32_t mhz);
int LnbLoSetSelect(tLnbLo *row, uint32_t value);
int LnbLoSetPolarization(tLnbLo *row, uint32_t value);
int32_t LnbLoGetFreq(const tLnbLo *row);
int32_t LnbLoGetBandMin(const tLnbLo *row);
int32_t LnbLoGetBandMax(const tLnbLo *row);
int32_t LnbLoGetSelect(const tLnbLo *row);
int32_t LnbLoGetPolarization(const tLnbLo *row);
int32_t LnbLoGetIfMin(const tLnbLo *row);
int32_t LnbLoGetIfMax(const tLnbLo *row);
int LnbLoInverted(const tLnbLo *row);
int LnbLoIndex(const tLnbLo *row);
tLnbCfg *LnbLoLnb(const tLnbLo *row);

// Conversions through one row: code 0, 13 when the RF lies outside the row's band, 1 for an
// invalid row (the input then comes back unchanged) or, from IF, an IF outside 950..2150 MHz.
int32_t LnbRfToIf(const tLnbLo *row, int32_t rfKhz, int *code);
int32_t LnbIfToRf(const tLnbLo *row, int32_t ifKhz, int *code);
int32_t LnbRfToIfMhz(const tLnbLo *row, int32_t rfMhz, int *code);
int32_t LnbIfToRfMhz(const tLnbLo *row, int32_t ifMhz, int *code);
// Through the highest-numbered row whose band holds the RF (and whose polarisation code is pol):
// 0 with the IF and the row's index, 13 when no row holds it, 1 for an invalid record.
int LnbRfToIfAnyLo(const tLnbCfg *record, int32_t rfKhz, int32_t *ifKhz, int *row);
int LnbRfToIfPol(const tLnbCfg *record, int32_t rfKhz, uint32_t pol, int32_t *ifKhz, int *row);

// --- Dictionary form of a SATLNB file (lnb_dict.cpp) ---------------------------------------------

// LnbProfileToDict builds the dictionary (0; 4 for a refused entry; 5 when the profile or an LNB
// has no name or an LNB a count of user bands other than 0, 4 and 8, which the reader would refuse;
// 6 when a transponder or a field has no written form). LnbProfileFromDict reads a profile with 4
// inputs: a full read with satellites of room for at least satCapacity transponders, a header-only
// read names, satellite names, positions and dates; null with the code on failure.
int LnbProfileToDict(const tLnbProfile *profile, IniDict **dict);
tLnbProfile *LnbProfileFromDict(const IniDict *dict, int headerOnly, uint32_t satCapacity, int *code);
// Keys that a header-only read loads.
extern const char *const kLnbHeaderKeys[];

// --- SATLNB files in the store (lnb_store.cpp) ---------------------------------------------------

// Reads the SATLNB file of id: a full read (satellites with room for up to 300 transponders) or the
// header (names, satellite names, positions and dates). Null with code 2 (not found), 3
// (unreadable), 4, 5 or 20 (drive failure).
tLnbProfile *LnbProfileLoad(tFmDrive *drive, uint32_t id, int *code);
tLnbProfile *LnbProfileLoadHeader(tFmDrive *drive, uint32_t id, int *code);
// Writes the profile to the file of *id, or with *id 0 to a new SATLNB file whose id is written
// back; the file keeps its old content unless the whole new text reached it. On 0 the profile, its
// LNBs and satellites read as saved. Codes 1, 4, 6, 7, 19 (no file of that id) or 20.
int LnbProfileSave(tLnbProfile *profile, tFmDrive *drive, uint32_t *id);
// Removes the file: 0; 2 not found; 20 drive failure; 1 bad id; 9 any other failure.
int LnbProfileDeleteFile(tFmDrive *drive, uint32_t id);
uint32_t *LnbProfileListFiles(tFmDrive *drive, uint32_t *buffer, int *count);
void LnbProfileFreeFileList(uint32_t *list);
