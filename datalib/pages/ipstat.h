// IPTV statistics pages (file kind IPSTAT): a long-term observation of one IP stream, a header with
// the stream's address, port and protocol, the observation period and the totals, and one time
// record per interval; the twin of the RF statistics page for IP streams, with the same codes and
// the layout of page.h (format version 1). Also the MPEG-analysis files (kind MPEGAN), which the
// library only lists, deletes and names: their first 41 bytes hold the analysis name from byte 4.
#pragma once

#include "pages/page.h"

#include <cstddef>
#include <cstdint>

struct tFmDrive;

enum
{
    IPSTAT_OK = 0,
    IPSTAT_ERR_ARGUMENT = 1, // missing argument, refused header, full page, delete refused
    IPSTAT_ERR_MEMORY = 2,
    IPSTAT_ERR_DELETE = 3,
    IPSTAT_ERR_FORMAT = 4, // malformed file, or the file cannot be opened
    IPSTAT_ERR_WRITE = 5,
    IPSTAT_ERR_NOT_FOUND = 7,
    IPSTAT_ERR_SETTING = 8,
    IPSTAT_ERR_VALUE = 11,
    IPSTAT_ERR_SETUP = 12,
    IPSTAT_ERR_TIME = 13,
    IPSTAT_ERR_METADATA = 16,
    IPSTAT_ERR_VERSION = 17,
    IPSTAT_ERR_STORE_DRIVE = 18,
    IPSTAT_ERR_STORE_VOLUME = 19,
    IPSTAT_ERR_STORE_NOT_FOUND = 20,
};

enum
{
    IPSTAT_VERSION = 1,
    IPSTAT_HEADER_RECORDS = 11,
    IPSTAT_LOAD_CAPACITY = 300,
    IPSTAT_TEXT_SIZE = 33, // name, device, device info: 32 characters
    IPSTAT_UDP = 0,
    IPSTAT_RTP = 1,
};

enum
{
    IPSTAT_DECIMAL_SHIFT = 8,    // 2 bits
    IPSTAT_DELIMITER_SHIFT = 10, // 3 bits
    IPSTAT_DATE_SHIFT = 13,      // 4 bits
    IPSTAT_TIME_SHIFT = 17,      // 3 bits
};

constexpr uint32_t IPSTAT_NONE32 = 0xFFFFFFFFu;
constexpr uint64_t IPSTAT_NONE64 = 0xFFFFFFFFFFFFFFFFull;

struct tIpStatHeader
{
    char name[IPSTAT_TEXT_SIZE];
    char device[IPSTAT_TEXT_SIZE];
    char deviceInfo[IPSTAT_TEXT_SIZE];
    uint32_t time;      // seconds since 1970 of the start
    uint32_t interval;  // seconds between two records
    uint32_t duration;  // seconds of the whole measurement
    uint8_t address[4]; // IPv4, in written order
    uint16_t port;
    uint32_t protocol;    // 0 UDP, 1 RTP
    uint32_t ipBitrate;   // bit/s
    uint32_t mpegBitrate; // bit/s
    uint32_t es;          // all-ones none
    uint32_t ses;
    uint64_t mlt;    // media loss total, all-ones none
    uint32_t df[3];  // delay factor, tenths of ms: minimum, average, maximum; all-ones none
    uint32_t iat[3]; // inter-arrival time, tenths of ms
};

struct tIpStatRecord
{
    uint32_t time;
    uint32_t es; // all-ones none
    uint32_t ses;
    uint64_t mlr;   // media loss in the interval, all-ones none
    uint32_t df[3]; // tenths of ms, all-ones none
    uint32_t iat[3];
};

struct tIpStatPage
{
    tIpStatHeader header;
    uint32_t count;
    uint32_t capacity;
    tIpStatRecord *records;
    uint32_t textFlags;   // open flags for a new file (480)
    uint32_t formatFlags; // the Metadata word
};

// A zero-filled page ("new iptv log", "QX-410"), version 1, room for capacity records. *code
// (optional) IPSTAT_OK or IPSTAT_ERR_MEMORY (an allocated page is still returned, with no room).
tIpStatPage *IpStatCreate(uint32_t capacity, int *code);
int IpStatFree(tIpStatPage *page);

// Copies a header whose name, device and device info are not empty.
int IpStatSetHeader(tIpStatPage *page, const tIpStatHeader *header);
int IpStatGetHeader(const tIpStatPage *page, tIpStatHeader *header);

int IpStatAddRecord(tIpStatPage *page, const tIpStatRecord *record);
uint32_t IpStatRecordCount(const tIpStatPage *page);
int IpStatGetRecord(const tIpStatPage *page, uint32_t index, tIpStatRecord *record);

// Writes the page to the sink as the whole CSV page with the device settings; IPSTAT_ERR_SETTING
// when a setting is not supplied (the sink then holds nothing).
int IpStatWrite(const tIpStatPage *page, const tPageSink *sink);

// Reads a whole page into a new page with room for IPSTAT_LOAD_CAPACITY records; null with *code
// on failure.
tIpStatPage *IpStatRead(const tPageSource *source, int *code);

// Reads only the header records into header; flags (optional) receives the format flags.
int IpStatReadHeader(const tPageSource *source, tIpStatHeader *header, uint32_t *flags);

// Writes the page as a new IPSTAT file; *id receives its id whatever the result. Codes as for
// RfStatSave.
int IpStatSave(const tIpStatPage *page, tFmDrive *drive, uint32_t *id);

// Loads the IPSTAT file of the id; null with *code on failure.
tIpStatPage *IpStatLoad(tFmDrive *drive, uint32_t id, int *code);

// Reads only the header records of the file into header.
int IpStatLoadHeader(tFmDrive *drive, uint32_t id, tIpStatHeader *header);

// Deletes the file: 0; 7 not found; 1 for a bad id; 3 for another failure.
int IpStatDelete(tFmDrive *drive, uint32_t id);

// The ids of the IPSTAT files, as RfStatListFiles gives those of the RFSTAT files.
uint32_t *IpStatListFiles(tFmDrive *drive, uint32_t *buffer, int *count);
void IpStatFreeList(uint32_t *list);

// The module's answer to a store result of a delete: 0 deleted, 7 not found, 1 refused, 3 other.
int IpStatDeleteResult(int storeResult);

// --- MPEG-analysis files ----------------------------------------------------------------------
enum
{
    MPEGAN_OK = 0,
    MPEGAN_ERR_ARGUMENT = 1, // no buffer; delete refused (store results 3 and 7)
    MPEGAN_ERR_NOT_FOUND = 2,
    MPEGAN_ERR_READ = 3,
    MPEGAN_ERR_DELETE = 8,
    MPEGAN_ERR_BUSY = 9, // store results 6 and 12 (delete), 8 and 12 (open)
    MPEGAN_HEAD_SIZE = 41,
    MPEGAN_NAME_OFFSET = 4,
    MPEGAN_NAME_LENGTH = 37,
};

uint32_t *MpegAnListFiles(tFmDrive *drive, uint32_t *buffer, int *count);
void MpegAnFreeList(uint32_t *list);

// The module's answer to a store result of a delete: 0, 2 not found, 9 busy, 1 refused, 8 other.
int MpegAnDeleteResult(int storeResult);
int MpegAnDelete(tFmDrive *drive, uint32_t id);

// The analysis name of the MPEGAN file of the id into buffer (size bytes): 0; 1 for no buffer or a
// size of 0; 2 not found (also an id of another kind); 9 busy; 3 when the head cannot be read. The
// buffer is empty on every failure.
int MpegAnReadName(tFmDrive *drive, uint32_t id, char *buffer, size_t size);

// The name in a file head of MPEGAN_HEAD_SIZE bytes: the text from byte 4, at most 37 characters and
// at most size - 1, terminated. MPEGAN_ERR_ARGUMENT for a null head or buffer or a size of 0.
int MpegAnNameFromHead(const uint8_t *head, char *buffer, size_t size);
