// Channel logs (file kind TVLOG): one pass of the analyser over a channel plan. A page holds private
// copies of the channel plan and of the limit plan it was measured with, a few header fields, and
// one measurement record per channel, or one per stream of a DVB-T or DVB-T2 channel: level, SNR,
// carrier ratios or MER, three error ratios and the modulation, each packed into 16 bits. The page's
// rows are those records in plan order. The module makes and edits pages, converts between the
// float interface and the packed fields, stores a limit plan as the 45 signed limit bytes of the
// page file, and writes and reads the page as the analyser's CSV page (format version 2, in the
// layout of page.h). Judging a page against its limit plan is chlogeval.h.
//
// Results are the small codes CHLOG_* (0 done). In the float interface no value is
// CHLOG_NO_VALUE and no lock (the measurement found no signal) CHLOG_NO_LOCK.
#pragma once

#include "channels/chplan.h"
#include "channels/lmplan.h"
#include "pages/page.h"

#include <cstddef>
#include <cstdint>

struct tFmDrive;

enum
{
    CHLOG_OK = 0,
    CHLOG_ERR_ARGUMENT = 1, // missing page or argument, header value out of range, refused plan copy
    CHLOG_ERR_MEMORY = 2,
    CHLOG_ERR_DELETE = 3,
    CHLOG_ERR_FORMAT = 4, // malformed file
    CHLOG_ERR_WRITE = 5,  // write failed, or the file cannot be opened for another reason
    CHLOG_ERR_NO_PLAN = 6,
    CHLOG_ERR_PLANS = 7,          // the page lacks its channel plan or limit plan; error value above 2
    CHLOG_ERR_CHANNEL = 8,        // channel index out of range
    CHLOG_ERR_STREAM = 9,         // no record for that stream id
    CHLOG_ERR_NO_TIME = 10,       // no measurement time
    CHLOG_ERR_HEADER_OPEN = 11,   // header-only load: file missing, full or busy
    CHLOG_ERR_SETTING = 12,       // a device setting is not supplied or out of range
    CHLOG_ERR_VALUE_CHANNEL = 14, // value setters: no channel plan or channel out of range
    CHLOG_ERR_ENCODE = 15,        // the value cannot be encoded
    CHLOG_ERR_ROW = 16,           // row index out of range
    CHLOG_ERR_SETUP = 17,         // CSV set-up, or a record longer than the line buffer
    CHLOG_ERR_TV_SYSTEM = 18,     // the TV system cannot be opened or named
    CHLOG_ERR_CHPLAN = 20,        // a channel-plan operation failed
    CHLOG_ERR_NO_VALUE = 21,      // the value given is the no-value marker
    CHLOG_ERR_TYPE = 22,          // the value does not apply to the channel's type
    CHLOG_ERR_METADATA = 24,      // wrong number of limit bytes, or a limit that has no byte
    CHLOG_ERR_LMPLAN = 26,        // limit-plan failure (creating, setting a limit byte, naming)
    CHLOG_ERR_VERSION = 28,
    CHLOG_ERR_STORE_DRIVE = 29,     // store result 5
    CHLOG_ERR_STORE_VOLUME = 30,    // store result 8 or 12
    CHLOG_ERR_STORE_NOT_FOUND = 31, // store result 4
};

enum
{
    CHLOG_VERSION = 2,
    CHLOG_HEADER_RECORDS = 11,
    CHLOG_TEXT_SIZE = 33,      // name, device, device info, TV-system name: 32 characters
    CHLOG_PLAN_NAME_SIZE = 17, // channel and limit plan names: 16 characters
    CHLOG_LIMIT_COUNT = 45,    // limit bytes of a page
    CHLOG_STREAM_NONE = 65535, // the inline record of a channel without a stream list
    CHLOG_STREAM_ANY = 65534,  // ChLogChannelToRow: any stream of the channel
    CHLOG_STREAM_STEP = 10,    // a stream list starts with room for 10 and grows by 10
    CHLOG_LOAD_CHANNELS = 240, // room of the channel plan that a load builds
};

// Format flags: the version byte, then these fields.
enum
{
    CHLOG_STATE_SHIFT = 8,      // 2 bits, the check state
    CHLOG_DECIMAL_SHIFT = 10,   // 2 bits
    CHLOG_DELIMITER_SHIFT = 12, // 3 bits
    CHLOG_DATE_SHIFT = 15,      // 4 bits
    CHLOG_TIME_SHIFT = 19,      // 3 bits
    CHLOG_UNIT_SHIFT = 22,      // 3 bits
    CHLOG_OPTION_SHIFT = 25,    // 3 bits
};

// Check states, signal sources, speeds.
enum
{
    CHLOG_STATE_NOT_MEASURED = 0,
    CHLOG_STATE_PASSED = 1, // errors not found
    CHLOG_STATE_FAILED = 2, // errors found
    CHLOG_SOURCE_RF = 0,
    CHLOG_SOURCE_OPTICAL = 1,
    CHLOG_SPEED_FAST = 0,
    CHLOG_SPEED_NORMAL = 1,
    CHLOG_SPEED_PRECISE = 2,
    CHLOG_SPEED_UNKNOWN = 3,
};

// Modulation codes of a DVB-T or DVB-T2 stream.
enum
{
    CHLOG_QPSK = 0,
    CHLOG_QAM16 = 1,
    CHLOG_QAM32 = 2,
    CHLOG_QAM64 = 3,
    CHLOG_QAM128 = 4,
    CHLOG_QAM256 = 5,
    CHLOG_MODULATION_UNKNOWN = 255,
};

// The float interface's markers.
constexpr float CHLOG_NO_VALUE = 4294967296.0f;
constexpr float CHLOG_NO_LOCK = 1e-30f;

// Packed field patterns.
enum : uint16_t
{
    CHLOG_LEVEL_NONE = 0x7FFF, // level bits 1-15
    CHLOG_LEVEL_NO_LOCK = 0x6FFF,
    CHLOG_DB_NONE = 0xFFFF,
    CHLOG_DB_NO_LOCK = 0xEFFF,
    CHLOG_RATIO_NONE = 0x7F7F,
    CHLOG_RATIO_NO_LOCK = 0x0A1E, // mantissa 10, exponent 30
};

// One measurement: 16 bytes, zero-filled where it is made (its padding reaches the checksum).
struct tChLogRecord
{
    uint16_t flagsLevel; // bit 0 error flag; bits 1-15 level, tenths of dBuV, signed
    uint16_t reserved;
    uint16_t snr;       // tenths of dB
    uint16_t valueA;    // V/A 1 (types 0-2) or MER, tenths of dB
    uint16_t valueB;    // V/A 2 (types 0-2) or the first error ratio
    uint16_t valueC;    // second error ratio (digital)
    uint16_t valueD;    // packet error ratio (digital)
    uint8_t modulation; // DVB-T and DVB-T2
    uint8_t spare;
};
static_assert(sizeof(tChLogRecord) == 16, "a measurement record is 16 bytes");

// One channel of the plan: the inline record, or a list of streams with their ids.
struct tChLogEntry
{
    tChLogRecord record;
    uint16_t streamCount;
    uint16_t streamCapacity;
    tChLogRecord *streams; // null while the channel has no stream list
    uint16_t *streamIds;
};

struct tChLogPage
{
    char name[CHLOG_TEXT_SIZE];
    char device[CHLOG_TEXT_SIZE];
    char deviceInfo[CHLOG_TEXT_SIZE];
    uint32_t time;          // seconds since 1970; 0 not measured
    uint8_t stateSource;    // low nibble check state, high nibble source
    uint8_t powerReference; // low nibble power 0-4, high nibble reference level 0-8
    uint32_t attenuation;   // tenths of a dB
    uint32_t speed;         // 0-2, 3 unknown
    tChPlan *chPlan;        // owned, or none
    tLmPlan *lmPlan;        // owned, or none
    uint32_t entryCount;    // the plan's channel count
    tChLogEntry *entries;
    uint32_t textFlags;   // open flags for a new file (480)
    uint32_t formatFlags; // the Metadata word
    uint32_t checksum;
};

// What the header records of a file hold.
struct tChLogHeader
{
    char name[CHLOG_TEXT_SIZE];
    char tvSystem[CHLOG_TEXT_SIZE];
    char chPlanName[CHLOG_PLAN_NAME_SIZE];
    char lmPlanName[CHLOG_PLAN_NAME_SIZE];
    char device[CHLOG_TEXT_SIZE];
    char deviceInfo[CHLOG_TEXT_SIZE];
    uint8_t state;
    uint16_t source;
    uint16_t power;
    uint16_t reference;
    float attenuation; // dB
    uint32_t speed;
    uint32_t time;
    uint32_t option; // bits 25-27 of the flags
};

// --- Page ---------------------------------------------------------------------------------------

// A new page ("new page", device "QX-410", speed normal, version 2) with copies of the plans given
// and one reset entry per plan channel; checksum taken. *code (optional): 0; 2 when no page can be
// made (none answered) or the limit-plan copy fails; the code of ChLogSetChPlan when the channel
// plan cannot be taken (the limit plan is then not copied). A page made is answered whatever the code.
tChLogPage *ChLogCreate(const tChPlan *chPlan, const tLmPlan *lmPlan, int *code);
// Frees the plans, every stream list, the entries and the page; 1 for none.
int ChLogFree(tChLogPage *page);
// 1 when the content differs from the checksum taken last.
int ChLogIsModified(const tChLogPage *page);
// Checksum over the header fields, both plans' contents, the entries and every stream list.
uint32_t ChLogChecksum(const tChLogPage *page);
// Every entry back to a reset inline record without streams; check state 0 and time 0.
int ChLogClearResults(tChLogPage *page);
// Copies the plan, rebuilds the entries (one per channel) and resets every record: 0; 1 no page or
// refused copy; 6 no plan; 2 no memory.
int ChLogSetChPlan(tChLogPage *page, const tChPlan *plan);
// Copies the plan: 0; 1 no page; 6 no plan; 2 copy failure.
int ChLogSetLmPlan(tChLogPage *page, const tLmPlan *plan);

// Header setters: 0, or 1 for no page or a value out of range.
int ChLogSetName(tChLogPage *page, const char *text);       // 32 characters kept
int ChLogSetDeviceInfo(tChLogPage *page, const char *text); // 32 characters kept
int ChLogSetSource(tChLogPage *page, int source);           // 0-1
int ChLogSetPower(tChLogPage *page, int power);             // 0-4
int ChLogSetRefLevel(tChLogPage *page, int reference);      // 0-8
// dB, kept as tenths (truncated); NaN, negative values and values past the field refused.
int ChLogSetAttenuation(tChLogPage *page, float db);
int ChLogSetSpeed(tChLogPage *page, int speed); // 0-2
// 0-2; a larger value leaves the option as it is and still answers 0.
int ChLogSetOption(tChLogPage *page, int option);
// Stores state 1 or 2 (another leaves the state as it is): 0; 1 no page; 7 without both plans.
int ChLogSetState(tChLogPage *page, int state);

// Copies at most size - 1 characters; 1 and an empty buffer for no page.
int ChLogGetName(const tChLogPage *page, char *buffer, size_t size);
int ChLogGetDevice(const tChLogPage *page, char *buffer, size_t size);
int ChLogGetDeviceInfo(const tChLogPage *page, char *buffer, size_t size);
// 0 with the time; 10 when none is set; 1 for no page or out-parameter.
int ChLogGetTime(const tChLogPage *page, uint32_t *time);
int ChLogSetTime(tChLogPage *page, uint32_t time);
int ChLogGetSource(const tChLogPage *page);        // 0 for no page
int ChLogGetPower(const tChLogPage *page);         // 0 for no page
int ChLogGetRefLevel(const tChLogPage *page);      // 0 for no page
int ChLogGetState(const tChLogPage *page);         // 0 for no page
float ChLogGetAttenuation(const tChLogPage *page); // dB; 1.0 for no page
int ChLogGetSpeed(const tChLogPage *page);         // 3 for no page
int ChLogGetOption(const tChLogPage *page);        // 3 for no page
const tChPlan *ChLogGetChPlan(const tChLogPage *page);
const tLmPlan *ChLogGetLmPlan(const tChLogPage *page);

// --- Rows and records ---------------------------------------------------------------------------

// Rows: the channels in plan order, one row for a channel without a stream list, one per stream
// otherwise.
uint32_t ChLogRowCount(const tChLogPage *page);
// 0 with the row's channel and stream id (65535 none); 1 bad arguments; 16 row out of range.
int ChLogRowToChannel(const tChLogPage *page, uint32_t row, uint32_t *ch, uint32_t *id);
// The row of (ch, id), id 65534 for the channel's first row; -1 with *code 1 no page, 8 channel out
// of range, 9 no such stream.
int32_t ChLogChannelToRow(const tChLogPage *page, uint32_t ch, uint32_t id, int *code);
// Streams of the channel (0 without a list); *code 8 for a channel out of range.
uint32_t ChLogStreamCount(const tChLogPage *page, uint32_t ch, int *code);

// Value setters: they find the record of (ch, id), adding a stream with that id when the channel has
// none (the first one starts the channel's list, after which its inline record is no row). Codes: 1
// no page; 14 no channel plan or channel out of range; 21 the no-value marker; 22 the value does not
// apply to the type; 15 the value cannot be encoded; 9 an id that names no record and cannot be
// added (65535 on a channel with streams, 65534); 2 no memory or a full stream list.
int ChLogSetError(tChLogPage *page, uint32_t ch, uint32_t id, int value); // 0-2; 7 without both plans
int ChLogSetLevel(tChLogPage *page, uint32_t ch, uint32_t id, float dbuv);
int ChLogSetSnr(tChLogPage *page, uint32_t ch, uint32_t id, float db);
int ChLogSetVa1(tChLogPage *page, uint32_t ch, uint32_t id, float db); // types 0-2
int ChLogSetVa2(tChLogPage *page, uint32_t ch, uint32_t id, float db); // types 0-2
int ChLogSetMer(tChLogPage *page, uint32_t ch, uint32_t id, float db); // types 3-8
int ChLogSetBer1(tChLogPage *page, uint32_t ch, uint32_t id, float ratio);
int ChLogSetBer2(tChLogPage *page, uint32_t ch, uint32_t id, float ratio);
int ChLogSetBer3(tChLogPage *page, uint32_t ch, uint32_t id, float ratio);
int ChLogSetModulation(tChLogPage *page, uint32_t ch, uint32_t id, int code); // 0-254, types 7-8

// Getters: the value, CHLOG_NO_VALUE when absent, not applicable or not found; *code (optional) 0,
// 1 no page, 20 no such channel.
int ChLogGetError(const tChLogPage *page, uint32_t ch, uint32_t id, int *code); // 2 while state 0
float ChLogGetLevel(const tChLogPage *page, uint32_t ch, uint32_t id, int *code);
float ChLogGetSnr(const tChLogPage *page, uint32_t ch, uint32_t id, int *code);
float ChLogGetVa1(const tChLogPage *page, uint32_t ch, uint32_t id, int *code);
float ChLogGetVa2(const tChLogPage *page, uint32_t ch, uint32_t id, int *code);
float ChLogGetMer(const tChLogPage *page, uint32_t ch, uint32_t id, int *code);
float ChLogGetBer1(const tChLogPage *page, uint32_t ch, uint32_t id, int *code);
float ChLogGetBer2(const tChLogPage *page, uint32_t ch, uint32_t id, int *code);
float ChLogGetBer3(const tChLogPage *page, uint32_t ch, uint32_t id, int *code);
// 0-254, or -1 when unknown or not applicable (J.83 from the plan's QAM order); *code 8 for no such
// channel.
int ChLogGetModulation(const tChLogPage *page, uint32_t ch, uint32_t id, int *code);

// The record of (ch, id); with add set, a stream added when the channel has none of that id (as the
// setters do). Null with *code 1, 14, 9 or 2.
tChLogRecord *ChLogFindRecord(tChLogPage *page, uint32_t ch, uint32_t id, int add, int *code);
// Sets the record to hold nothing, with the no-value patterns of the channel type.
void ChLogResetRecord(tChLogRecord *record, int type);

// 1 when both floats are the same value, NaN counting as equal to NaN.
int ChLogSameFloat(float a, float b);

// Packed fields and the float interface. The encoders answer 0 or 15 (never a code that means no
// value or no lock for a real value) and 21 for the no-value marker.
int ChLogEncodeDecibels(float db, uint16_t *code);
float ChLogDecodeDecibels(uint16_t code);
int ChLogEncodeLevel(float dbuv, uint16_t *bits); // the 15 level bits
float ChLogDecodeLevel(uint16_t bits);
int ChLogEncodeRatio(float ratio, uint16_t *code);
float ChLogDecodeRatio(uint16_t code);

// --- Limit parameters ---------------------------------------------------------------------------

// A limit whose value has no byte of its own: a real value that would read back as off (-8), an
// index above 44 or a missing plan. Never a byte value.
constexpr int32_t CHLOG_LIMIT_NONE = 0x7FFFFFFF;
// The byte of an off limit.
constexpr int32_t CHLOG_LIMIT_OFF = -8;

int ChLogLimitParamCount(void);
// The byte of parameter index (-8 off), or CHLOG_LIMIT_NONE.
int32_t ChLogLimitParam(const tLmPlan *plan, int index);
// Stores byte for parameter index: -8 switches it off, any other byte is the value (-1 included),
// clamped to the limit's range. The stored value's byte, or CHLOG_LIMIT_NONE when the index is above
// 44 or the setter refuses.
int32_t ChLogSetLimitParam(tLmPlan *plan, int index, int8_t byte);

// --- Pages in CSV -------------------------------------------------------------------------------

// Writes the whole page to the sink with the device settings: 0; 12 a setting not supplied or out of
// range (the sink then holds nothing); 24 a limit with no byte (nothing written); 17, 18, 20 and the
// record writer's codes.
int ChLogWrite(const tChLogPage *page, const tPageSink *sink);
// Reads a whole page. The page is answered once it was made, also with a failure code in *code (the
// caller frees it); null before that.
tChLogPage *ChLogRead(const tPageSource *source, int *code);
// Reads only the header records.
int ChLogReadHeader(const tPageSource *source, tChLogHeader *header, uint32_t *flags);

// --- Files --------------------------------------------------------------------------------------

// Writes the page as a new TVLOG file; *id gets its id whatever follows (the file stays). 0 takes a
// fresh checksum; 1 missing argument; 29, 30, 31, 5 when the file cannot be created; ChLogWrite's.
int ChLogSave(tChLogPage *page, tFmDrive *drive, uint32_t *id);
// Loads the TVLOG file of the id. Before a page exists: null with 29, 30, 31 or 5 (open), or 4 and
// 28 (header). After: the page with *code, 0 or the failure (the caller frees it).
tChLogPage *ChLogLoad(tFmDrive *drive, uint32_t id, int *code);
// Reads only the header records: 0; 11 missing, full or busy; 29; 30; 5; the header codes.
int ChLogLoadHeader(tFmDrive *drive, uint32_t id, tChLogHeader *header);
// The ids of the TVLOG files of the drive: with a buffer at most *count of them into it (the buffer
// answered), without one an array that ChLogFreeList frees. *count in: the most wanted (0 all);
// out: the number given. Null and 0 when there are none.
uint32_t *ChLogListFiles(tFmDrive *drive, uint32_t *buffer, int *count);
void ChLogFreeList(uint32_t *list);
// 0 deleted; 29, 30, 31 mapped store failures; 3 any other failure.
int ChLogDelete(tFmDrive *drive, uint32_t id);

// The channel word of a row's first column.
uint32_t ChLogChannelWord(const tChPlan *plan, uint32_t ch, int furtherStream);
