// Satellite tables: one satellite's name, orbital position, last update date and up to 300
// transponders kept in ascending frequency, the rules of each transponder field per delivery system,
// the one-line text form of a transponder, a content hash for the modified state, and the SAT file
// as an INI dictionary (building it from a record and reading a record back from it) and in the
// file store. The LNB profiles embed one satellite per input and write its transponders in the same
// line form. The module also converts DVB-S2 physical-layer-scrambling codes between their gold and
// root forms.
//
// Like every INI format of the library, the file has two sources of its own: satellite_dict.cpp
// (record and dictionary, no file) and satellite_store.cpp (the flows through the file store, no key
// or value); the record is in satellite.cpp and transponder.cpp.
//
// Results are SAT_ERR_* codes; getters answer their invalid value (mostly -1) for a null record or
// an index at or above the count.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/ini.h"
#include "base/ztime.h"
#include "store/drive.h"
#include "store/inistore.h"

enum
{
    SAT_ERR_OK = 0,
    SAT_ERR_BAD_INPUT_PARAMETERS = 1,
    SAT_ERR_NOT_EXISTS = 2,
    SAT_ERR_FAILED_TO_READ = 3,
    SAT_ERR_MEMORY_ALLOCATION_ERROR = 4,
    SAT_ERR_FORMAT_ERROR = 5,
    SAT_ERR_FAILED_TO_WRITE = 6,
    SAT_ERR_NO_ENOUGH_MEMORY = 7,
    SAT_ERR_NO_FREE_ENTRIES = 8,
    SAT_ERR_FAILED_TO_DELETE = 9,
    SAT_ERR_TP_SKIPPED = 10,
    SAT_ERR_BAD_INPUT_ORB_POS = 11,
    SAT_ERR_BAD_INPUT_PLS = 12,
    SAT_ERR_BAD_INPUT_ISI = 13,
    SAT_ERR_RF_OUT_OF_RANGE = 14,
    SAT_ERR_IF_OUT_OF_RANGE = 15,
    SAT_ERR_SR_OUT_OF_RANGE = 16,
    SAT_ERR_EQUAL = 17,
    SAT_ERR_NOT_EQUAL = 18,
    // Without a name in the table:
    SAT_ERR_SAVE_NOT_FOUND = 19, // saving found no file of the given id
    SAT_ERR_DRIVE = 20           // the store reported a drive failure
};

constexpr uint32_t SAT_MAX_TRANSPONDERS = 300;

// The largest SAT file the loader reads (a larger one is unreadable), from the lines of the fullest
// file: the empty first line, the sections "sattype" (header, 2 keys, empty line), "update" (header,
// 1 key, empty line) and "dvb" (header, the count, a line per transponder, empty line), and the
// empty last line.
constexpr uint32_t SAT_FILE_MOST_BYTES =
    IniStoreMostBytes(1 + (1 + 2 + 1) + (1 + 1 + 1) + (1 + 1 + SAT_MAX_TRANSPONDERS + 1) + 1);

// Orbital positions in tenths of a degree: the most East or West, and the most East that
// SatSetOrbPos takes (the full circle).
constexpr uint32_t SAT_ORBPOS_MAX = 1800;
constexpr uint32_t SAT_ORBPOS_CIRCLE = 3600;

constexpr uint32_t SAT_NAME_SIZE = 32;
constexpr uint32_t SAT_FREQ_MIN = 950; // MHz
constexpr uint32_t SAT_FREQ_MAX = 40000;
constexpr int32_t SAT_IF_MIN = 950;
constexpr int32_t SAT_IF_MAX = 2150;
constexpr uint32_t SAT_SR_MIN = 1000; // kS/s
constexpr uint32_t SAT_SR_MAX = 45000;
constexpr uint32_t SAT_PLS_MAX = 0x3FFFE;
constexpr uint32_t SAT_TEXT_FLAGS_NEW = 480; // separator choice of a record never read

// Delivery systems (flags bits 2-4).
enum
{
    SAT_SYS_UNKNOWN = 0,
    SAT_SYS_DVBS = 1,
    SAT_SYS_DVBS2 = 2,
    SAT_SYS_DSS = 3
};

// Polarisations (flags bits 0-1): "v", "h", "l", "r".
enum
{
    SAT_POL_V = 0,
    SAT_POL_H = 1,
    SAT_POL_L = 2,
    SAT_POL_R = 3
};

// DVB-S2 modulations (flags bits 5-9).
enum
{
    SAT_MOD_QPSK = 0,
    SAT_MOD_8PSK = 1,
    SAT_MOD_16APSK = 2,
    SAT_MOD_32APSK = 3
};

// Bands of SatInBand.
enum
{
    SAT_BAND_C = 0,
    SAT_BAND_KU = 1,
    SAT_BAND_KA = 2,
    SAT_BAND_L = 3,
    SAT_BAND_S = 4,
    SAT_BAND_NONE = 5,
    SAT_BAND_ANY = 6
};

// One transponder; copied and hashed as a whole, so every byte is defined.
struct tTransponder
{
    uint32_t frequency;  // MHz
    uint32_t symbolRate; // kS/s
    int32_t ifFreq;      // MHz of a dual-LNB input, -1 for none
    uint8_t fec;         // 0 automatic, else 1-based position in the system's FEC list
    uint8_t spare[3];
    int32_t isi; // -1 for none
    uint32_t pls;
    uint16_t flags; // polarisation, system, modulation
    uint16_t spare2;
};
static_assert(sizeof(tTransponder) == 28, "transponder rows are 28 bytes");

struct tSatellite
{
    uint32_t capacity; // rows in transponders
    uint32_t count;
    uint32_t textFlags;
    char name[SAT_NAME_SIZE];
    // The hashed header runs from name through spare.
    uint32_t bandMask;
    uint16_t orbPos; // bits 0-3 tenths, 4-11 degrees, bit 12 West
    tDate date;
    uint16_t spare;
    tTransponder *transponders;
    uint32_t hash;
};

// Name of a code; "UNKNOWN_ERROR" outside the table.
const char *SatErrorName(int code);

// Records.
tSatellite *SatCreate(uint32_t capacity, int *code);
int SatFree(tSatellite *sat);
int SatCopy(tSatellite *target, const tSatellite *source);
uint32_t SatHash(const tSatellite *sat);
int SatModified(const tSatellite *sat);
int SatMarkSaved(tSatellite *sat);
// Bit 0 name, band mask and date; bit 1 counts and every transponder; bit 2 transponder
// flags >> 16 only. SAT_ERR_EQUAL or SAT_ERR_NOT_EQUAL; 1 for bad arguments.
int SatCompare(const tSatellite *a, const tSatellite *b, uint32_t flags);
int SatTpEqual(const tTransponder *a, const tTransponder *b);

int SatSetName(tSatellite *sat, const char *name);
int SatGetName(const tSatellite *sat, char *buffer, size_t size);
int SatTpCount(const tSatellite *sat);
int32_t SatGetBandMask(const tSatellite *sat);

// Orbital positions in tenths of a degree: 0..3600 East (above 1800 stored as West 3600 - value),
// or tenths 0..1800 with a West flag.
int SatSetOrbPos(tSatellite *sat, uint32_t tenthsEast);
int SatSetOrbPosEw(tSatellite *sat, uint32_t tenths, uint32_t west);
int SatGetOrbPos(const tSatellite *sat, uint32_t *tenthsEast);
int SatGetOrbPosEw(const tSatellite *sat, uint16_t *tenths, uint16_t *west);
// Mode 0 the name; 1 the position ("%5.1f", 0x10, 'E' or 'W'); 2 the position, a blank and the name.
int SatOrbPosText(const tSatellite *sat, int mode, char *buffer, size_t size);

// Update date (valid as DateIsValid says).
// "dec 14,2026" or "14 dec 2026" (blanks, commas or semicolons between); 0 with the date, else 1
// with 1970-01-01.
int SatDateParse(const char *text, tDate *date);
// "%s %lu,%lu" of month word, day and year; 0 and an empty text for a month outside 1-12.
size_t SatDateText(const tDate *date, char *buffer, size_t size);
int SatSetUpdateDate(tSatellite *sat, tDate date);
int SatSetUpdateDateText(tSatellite *sat, const char *text);
// The four date bytes as one word.
int SatGetUpdateDate(const tSatellite *sat, uint32_t *date);

// Bands.
int SatInBand(int band, uint32_t mhz);
uint32_t SatBandMask(const tSatellite *sat);

// Transponder rows.
int SatFecHighest(int system, int modulation);
int SatSymbolRateValid(int system, int modulation, uint32_t symbolRate);
void SatTpNormalise(tTransponder *row, int reset);
// Parses one line into row (normalised); 0, or 1 for a null row or text.
int SatTpParse(const char *text, tTransponder *row);
// The line form of a row into buffer; its length, or 0 when the row has no line form (its first
// four fields take more than 16 characters) or the buffer is too small.
size_t SatTpFormat(const tTransponder *row, char *buffer, size_t size);
// SatTpFormat stored under key; 1 when stored, 0 when not.
int SatTpToText(const tTransponder *row, IniDict *dict, const char *key);

// Inserts after the rows of equal or lower frequency; index, or -1 with the code.
int SatInsertTp(tSatellite *sat, const tTransponder *row, int *code);
int SatAddTp(tSatellite *sat, uint32_t system, uint32_t frequency, int *code);
int SatAddDefaultTp(tSatellite *sat, int *code);
int SatAddTpText(tSatellite *sat, const char *text, int *code);
int SatDeleteTp(tSatellite *sat, uint32_t i);
int SatNearestTp(const tSatellite *sat, uint32_t frequency);
int SatTpInBand(const tSatellite *sat, uint32_t i, int band);

int SatSetTpFreq(tSatellite *sat, uint32_t i, uint32_t mhz, uint32_t *newIndex);
int SatSetTpIf(tSatellite *sat, uint32_t i, int32_t mhz);
int SatSetTpPolarization(tSatellite *sat, uint32_t i, uint32_t pol);
int SatSetTpSystem(tSatellite *sat, uint32_t i, uint32_t system);
int SatSetTpModulation(tSatellite *sat, uint32_t i, uint32_t modulation);
int SatSetTpFec(tSatellite *sat, uint32_t i, uint32_t fec);
int SatSetTpIsi(tSatellite *sat, uint32_t i, int32_t isi);
int SatSetTpPls(tSatellite *sat, uint32_t i, uint32_t pls);
int SatSetTpSymbolRate(tSatellite *sat, uint32_t i, uint32_t symbolRate);

int32_t SatGetTpFreq(const tSatellite *sat, uint32_t i);
int32_t SatGetTpFreqMin(const tSatellite *sat, uint32_t i);
int32_t SatGetTpFreqMax(const tSatellite *sat, uint32_t i);
int32_t SatGetTpIf(const tSatellite *sat, uint32_t i);
int32_t SatGetTpIfMin(const tSatellite *sat, uint32_t i);
int32_t SatGetTpIfMax(const tSatellite *sat, uint32_t i);
int32_t SatGetTpPolarization(const tSatellite *sat, uint32_t i);
int32_t SatGetTpSystem(const tSatellite *sat, uint32_t i);
int32_t SatGetTpModulation(const tSatellite *sat, uint32_t i);
int32_t SatGetTpFec(const tSatellite *sat, uint32_t i);
int32_t SatFecCount(const tSatellite *sat, uint32_t i);
int32_t SatGetTpIsi(const tSatellite *sat, uint32_t i);
uint32_t SatGetTpPls(const tSatellite *sat, uint32_t i);
int32_t SatGetTpSymbolRate(const tSatellite *sat, uint32_t i);
int32_t SatGetTpSymbolRateMin(const tSatellite *sat, uint32_t i);
int32_t SatGetTpSymbolRateMax(const tSatellite *sat, uint32_t i);
// The two-digit code rate of a row's FEC index (34 for 3/4, 91 for 9/10); 0 for none.
int SatTpFecCode(const tTransponder *row);

// DVB-S2 scrambling codes: the root after gold steps of x^18 + x^7 + 1 from state 1, and back
// (-1 when the root is never reached).
uint32_t PlsGoldToRoot(uint32_t gold);
int PlsRootToGold(uint32_t root);

// --- Dictionary form of a SAT file (satellite_dict.cpp) ------------------------------------------

// SatToDict builds a new dictionary of the record (0, or 4 when an entry is refused, 6 when a
// transponder has no line form: the caller then writes nothing). A record whose name is empty (or
// blank) gets 5 and no dictionary: the reader would refuse it.
// SatFromDict reads a record: a full read with room for at least capacity rows and every line, a
// header-only read name, position and date and no rows. A full read answers null on failure; a
// header-only read answers the record also with code 5 once it was made.
int SatToDict(const tSatellite *sat, IniDict **dict);
tSatellite *SatFromDict(const IniDict *dict, int headerOnly, uint32_t capacity, int *code);
// Keys that a header-only read loads.
extern const char *const kSatHeaderKeys[];
// Loads SAT text with '#' comments, then with ';' comments when that fails; restart (may be null)
// rewinds the reader before each pass. Null when both fail.
IniDict *SatLoadDict(tIniLineReader reader, void *context, void (*restart)(void *context), int headerOnly);

// --- SAT files in the store (satellite_store.cpp) ------------------------------------------------

// Reads the SAT file of id: a full read with room for 300 transponders, or the header (name,
// position, date, no rows). Codes 2 (not found), 3 (unreadable), 4, 5 or 20 (drive failure). A full
// read answers null on failure; a header read answers the record also with 3, 4 or 5 once it was
// made (the caller frees it).
tSatellite *SatLoad(tFmDrive *drive, uint32_t id, int *code);
tSatellite *SatLoadHeader(tFmDrive *drive, uint32_t id, int *code);
// Writes the record to the file of *id, or with *id 0 to a new SAT file whose id is written back;
// the file keeps its old content unless the whole new text reached it. On 0 the record reads as
// saved. Codes 1, 4, 5 (no name: the reader would refuse the file), 6, 7, 19 (no file of that id)
// or 20.
int SatSave(tSatellite *sat, tFmDrive *drive, uint32_t *id);
// Removes the file: 0; 2 not found; 20 drive failure; 1 bad id; 9 any other failure.
int SatDeleteFile(tFmDrive *drive, uint32_t id);
// The ids of the drive's SAT files, as ChPlanListFiles gives those of the TVPLAN files.
uint32_t *SatListFiles(tFmDrive *drive, uint32_t *buffer, int *count);
void SatFreeFileList(uint32_t *list);
