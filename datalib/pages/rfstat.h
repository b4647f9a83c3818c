// RF statistics pages (file kind RFSTAT): a long-term observation of one channel, a header with the
// channel, the observation period and the totals, and one time record per interval. The module
// makes pages, sets and reads their header and records, writes a page as the analyser's CSV page
// (format version 1, in the layout of page.h) and reads one back. Writing and reading go through a
// tPageSink and a tPageSource, so a page can be written to or read from memory as well as a file.
#pragma once

#include "pages/page.h"

#include <cstdint>

struct tFmDrive;

enum
{
    RFSTAT_OK = 0,
    RFSTAT_ERR_ARGUMENT = 1, // missing argument, refused header, full page, delete refused
    RFSTAT_ERR_MEMORY = 2,
    RFSTAT_ERR_DELETE = 3,
    RFSTAT_ERR_FORMAT = 4, // malformed file, or the file cannot be opened
    RFSTAT_ERR_WRITE = 5,
    RFSTAT_ERR_NOT_FOUND = 7,
    RFSTAT_ERR_SETTING = 8, // a device setting is not supplied or out of range
    RFSTAT_ERR_VALUE = 11,  // a header or row value cannot be formatted
    RFSTAT_ERR_SETUP = 12,  // CSV set-up, or a record longer than the line buffer
    RFSTAT_ERR_TIME = 13,   // a time cannot be converted to a date and time
    RFSTAT_ERR_METADATA = 16,
    RFSTAT_ERR_VERSION = 17,
    RFSTAT_ERR_STORE_DRIVE = 18,     // store result 5 when creating or opening
    RFSTAT_ERR_STORE_VOLUME = 19,    // store result 8 or 12
    RFSTAT_ERR_STORE_NOT_FOUND = 20, // store result 4
};

enum
{
    RFSTAT_VERSION = 1,
    RFSTAT_HEADER_RECORDS = 12,
    RFSTAT_LOAD_CAPACITY = 300,
    RFSTAT_TEXT_SIZE = 33,         // name, device, device info: 32 characters
    RFSTAT_CHANNEL_NAME_SIZE = 34, // 33 characters
    RFSTAT_TYPE_COUNT = 11,
    RFSTAT_POWER_COUNT = 6, // off, 5, 12, 13, 18, 24 V
    RFSTAT_STREAM_NONE = 65535,
    RFSTAT_REFERENCE_AUTO = -1,
};

// Channel types of a page.
enum
{
    RFSTAT_ANALOG = 0,
    RFSTAT_PILOT = 1,
    RFSTAT_FM = 2,
    RFSTAT_DIGITAL = 3,
    RFSTAT_DVBC = 4,
    RFSTAT_J83B = 5,
    RFSTAT_J83C = 6,
    RFSTAT_DVBT = 7,
    RFSTAT_DVBT2 = 8,
    RFSTAT_DVBS = 9,
    RFSTAT_DVBS2 = 10,
};

// Format flags: the version byte, then these fields.
enum
{
    RFSTAT_DECIMAL_SHIFT = 8,    // 2 bits
    RFSTAT_DELIMITER_SHIFT = 10, // 3 bits
    RFSTAT_DATE_SHIFT = 13,      // 4 bits
    RFSTAT_TIME_SHIFT = 17,      // 3 bits
    RFSTAT_UNIT_SHIFT = 20,      // 3 bits
    RFSTAT_TYPE_SHIFT = 23,      // 4 bits
    RFSTAT_OPTION_SHIFT = 27,    // 1 bit
};

constexpr uint32_t RFSTAT_NONE32 = 0xFFFFFFFFu;
constexpr uint64_t RFSTAT_NONE64 = 0xFFFFFFFFFFFFFFFFull;

struct tRfStatHeader
{
    char name[RFSTAT_TEXT_SIZE];
    char device[RFSTAT_TEXT_SIZE];
    char deviceInfo[RFSTAT_TEXT_SIZE]; // shown in parentheses after the device
    uint32_t time;                     // seconds since 1970 of the start
    uint32_t interval;                 // seconds between two records
    uint32_t duration;                 // seconds of the whole measurement
    char channelName[RFSTAT_CHANNEL_NAME_SIZE];
    uint16_t channelType;   // 0-10
    uint16_t streamId;      // DVB-T layer (0 HP, 1 LP), DVB-T2 PLP, DVB-S2 ISI; 65535 none
    uint16_t option;        // 0 or 1
    uint16_t source;        // 0 RF, 1 optical
    uint16_t power;         // 0 off, 5, 12, 13, 18, 24 V
    int32_t referenceLevel; // dBuV minus 50; -1 automatic
    uint32_t attenuation;   // tenths of a dB
    uint64_t bits[3];       // total, corrected, uncorrected; all-ones none
    uint32_t errored[3];    // ES, SES, UAT
    uint32_t snr[3];        // SNR (types 0-3) or MER, tenths of dB: minimum, average, maximum
    uint32_t level[3];      // level (types 0-3) or power, tenths of dBuV
};

struct tRfStatRecord
{
    uint32_t time;
    uint64_t corrected; // all-ones none
    uint64_t uncorrected;
    uint32_t errored[3]; // ES, SES, UAT
    uint32_t snr[3];     // tenths of dB, all-ones none
    uint32_t level[3];   // tenths of dBuV, all-ones none
};

struct tRfStatPage
{
    tRfStatHeader header;
    uint32_t count;
    uint32_t capacity;
    tRfStatRecord *records;
    uint32_t textFlags;   // open flags for a new file (480)
    uint32_t formatFlags; // the Metadata word
};

// A zero-filled page with the defaults ("new log", "QX-410", reference automatic), version 1 and
// room for capacity records. *code (optional) RFSTAT_OK, or RFSTAT_ERR_MEMORY (an allocated page is
// still returned, with no room).
tRfStatPage *RfStatCreate(uint32_t capacity, int *code);

// Frees the records and the page; RFSTAT_ERR_ARGUMENT for none.
int RfStatFree(tRfStatPage *page);

// Copies a header that passes the checks (type 0-10, source 0-1, power 0-6, a DVB-T stream 0, 1 or
// none, a DVB-T2 stream up to 255, names not empty) and puts its type and option into the flags.
int RfStatSetHeader(tRfStatPage *page, const tRfStatHeader *header);
int RfStatGetHeader(const tRfStatPage *page, tRfStatHeader *header);

// RFSTAT_ERR_ARGUMENT when the page is full or an argument is missing.
int RfStatAddRecord(tRfStatPage *page, const tRfStatRecord *record);
uint32_t RfStatRecordCount(const tRfStatPage *page);
int RfStatGetRecord(const tRfStatPage *page, uint32_t index, tRfStatRecord *record);

// The texts of a page: the type text (null for a type above 10) and the stream text ("", "(HP)",
// "(PLP = 3)", ...) into buffer.
const char *RfStatTypeText(int type);
void RfStatStreamText(int type, int streamId, char *buffer, size_t size);

// Writes the page to the sink as the whole CSV page, with the level unit 0-2 and the device
// settings. RFSTAT_ERR_SETTING when a setting is not supplied (the sink then holds nothing); the
// other write codes of the module.
int RfStatWrite(const tRfStatPage *page, int levelUnit, const tPageSink *sink);

// Reads a whole page from the source into a new page with room for RFSTAT_LOAD_CAPACITY records;
// null with *code on failure.
tRfStatPage *RfStatRead(const tPageSource *source, int *code);

// Reads only the header records into header; flags (optional) receives the format flags.
int RfStatReadHeader(const tPageSource *source, tRfStatHeader *header, uint32_t *flags);

// Writes the page as a new RFSTAT file of the drive, whose id goes to *id whatever the result (the
// file stays, empty or cut, when the writing fails). RFSTAT_ERR_ARGUMENT for a missing page or id or
// a level unit above 2; 18, 19, 20 or 5 when the file cannot be created; the write codes.
int RfStatSave(const tRfStatPage *page, tFmDrive *drive, int levelUnit, uint32_t *id);

// Loads the RFSTAT file of the id; null with *code on failure (19 for store results 8 and 12,
// else RFSTAT_ERR_FORMAT when it cannot be opened).
tRfStatPage *RfStatLoad(tFmDrive *drive, uint32_t id, int *code);

// Reads only the header records of the file into header.
int RfStatLoadHeader(tFmDrive *drive, uint32_t id, tRfStatHeader *header);

// Deletes the file: 0; 7 not found; 1 for a bad id; 3 for another failure.
int RfStatDelete(tFmDrive *drive, uint32_t id);

// The ids of the RFSTAT files of the drive: with a buffer at most *count of them copied into it
// (the buffer answered), without one an array that RfStatFreeList frees. *count in: the most wanted
// (0 all); out: the number given. Null and 0 when there are none.
uint32_t *RfStatListFiles(tFmDrive *drive, uint32_t *buffer, int *count);
void RfStatFreeList(uint32_t *list);

// The module's answer to a store result of a delete: 0 deleted, 7 not found, 1 refused, 3 other.
int RfStatDeleteResult(int storeResult);
