// Channel plans: the list of up to 240 channels (analog TV, pilots, FM, digital, DVB-C, J.83-B/C,
// DVB-T and DVB-T2) that the analyser measures, and its TVPLAN INI file. A plan owns an array of
// 20-byte channel records kept in ascending frequency; every operation applies the same rules to a
// record (frequency range and raster per type, edges, bandwidths, symbol rates, allowed values) and
// normalisation puts valid defaults in place of what a change made invalid. The module reads and
// writes plans as INI dictionaries and through the file store; it never touches a disk itself.
//
// Like every INI format of the library, the file has two sources of its own: chplan_dict.cpp (plan
// and dictionary, no file) and chplan_store.cpp (the flows through the file store, no key or
// value); the records, their rules and the plan are in chrules.cpp, chplan.cpp and chaccess.cpp.
//
// Results are the small codes CHPLAN_* (0 done). Getters answer their stated invalid value for a
// null plan or an index at or above the count.
#pragma once

#include "base/ini.h"
#include "store/drive.h"
#include "store/inistore.h"

#include <cstddef>
#include <cstdint>

// Channel types (bits 0-3 of a record's type byte).
enum
{
    CH_TYPE_ANALOG = 0,
    CH_TYPE_SINGLE = 1, // single carrier (pilot)
    CH_TYPE_FM = 2,
    CH_TYPE_DIGITAL = 3,
    CH_TYPE_J83A = 4, // DVB-C
    CH_TYPE_J83B = 5,
    CH_TYPE_J83C = 6,
    CH_TYPE_DVBT = 7,
    CH_TYPE_DVBT2 = 8,
    CH_TYPE_COUNT = 9
};

// SNR measuring methods (bits 4-5 of the type byte).
enum
{
    CH_SNR_OFF = 0,
    CH_SNR_INBAND = 1,
    CH_SNR_OUTBAND = 2
};

// Analog standard codes 0-7, colour systems, audio modes and J.83 constellations.
enum
{
    CH_STD_B = 0,
    CH_STD_G = 1,
    CH_STD_H = 2,
    CH_STD_D = 3,
    CH_STD_K = 4,
    CH_STD_I = 5,
    CH_STD_M = 6,
    CH_STD_N = 7,
    CH_STD_COUNT = 8
};
enum
{
    CH_COLOR_AUTO = 0,
    CH_COLOR_PAL = 1,
    CH_COLOR_SECAM = 2,
    CH_COLOR_NTSC = 3
};
enum
{
    CH_AUDIO_MONO = 0,
    CH_AUDIO_NICAM = 1,
    CH_AUDIO_DUAL = 2
};
enum
{
    CH_QAM64 = 0,
    CH_QAM128 = 1,
    CH_QAM256 = 2
};

// Result codes.
enum
{
    CHPLAN_OK = 0,
    CHPLAN_ERR_ARGUMENT = 1,    // null plan or text, bad index, selection or capacity, value not allowed
    CHPLAN_ERR_NOT_FOUND = 2,   // the store found no such file
    CHPLAN_ERR_UNREADABLE = 3,  // other open failure, INI text that does not parse, no text state
    CHPLAN_ERR_NO_MEMORY = 4,   // out of memory, or the dictionary refused an entry while saving
    CHPLAN_ERR_FORMAT = 5,      // too many channels, a missing or invalid key
    CHPLAN_ERR_WRITE = 6,       // write failure
    CHPLAN_ERR_WRITE_STORE = 7, // write failure for which the store answered 5
    CHPLAN_ERR_FULL = 8,        // plan full
    CHPLAN_ERR_DELETE = 9,      // the delete failed for another reason
    CHPLAN_ERR_NO_FILE = 11,    // save: the store found no file of the given id
    CHPLAN_ERR_DRIVE = 12       // drive failure
};

// Limits of a plan.
enum
{
    CHPLAN_MAX_CHANNELS = 240,
    CHPLAN_MAX_TV = 140, // channels of every type but fm
    CHPLAN_MAX_FM = 100,
    CHPLAN_NAME_SIZE = 17,   // plan name: 16 characters and a NUL
    CH_NAME_SIZE = 11,       // channel name: 10 characters and a NUL
    CHPLAN_NEVER_READ = 480, // textFlags of a plan that was never read from a file
    CHPLAN_KEY_SIZE = 256    // key buffer of ChIniKey
};

// The largest TVPLAN file the loader reads (a larger one is unreadable), from the lines of the
// fullest file: the empty first line, the plan name's section (header, name and empty line), a
// section per channel (header, the 8 keys of an analog channel, empty line) and the empty last line.
constexpr uint32_t CHPLAN_FILE_MOST_BYTES = IniStoreMostBytes(1 + 3 + CHPLAN_MAX_CHANNELS * (1 + 8 + 1) + 1);

// Channel selections of loading.
enum
{
    CHPLAN_SELECT_TV = 1,
    CHPLAN_SELECT_FM = 2,
    CHPLAN_SELECT_ALL = 3
};

// Step commands of the field setters: next allowed value or one step up, previous or one step down.
// The two signed offset setters take CH_OFFSET_STEP_UP and CH_OFFSET_STEP_DOWN instead.
enum : int32_t
{
    CH_STEP_UP = -3,
    CH_STEP_DOWN = -2,
    CH_OFFSET_STEP_UP = 0x7FFFFFFD,
    CH_OFFSET_STEP_DOWN = 0x7FFFFFFE
};

// Invalid answers: signed offsets, and frequencies (-1 as unsigned).
#define CH_NO_OFFSET 0x7FFFFFFF
#define CH_NO_FREQ 0xFFFFFFFFu

// One channel, 20 pointer-free bytes, copied, compared and hashed as a whole. Every writer clears the
// bytes after the name's text.
struct tChannel
{
    uint32_t freq;           // Hz: vision carrier (analog), carrier (single, fm), else centre
    char name[CH_NAME_SIZE]; // at most 10 characters and a NUL
    uint8_t type;            // bits 0-3 channel type, bits 4-5 SNR method
    uint32_t word;           // type-dependent fields, packed (see chfields.h)
};
static_assert(sizeof(tChannel) == 20, "a channel record is 20 bytes");

struct tChPlan
{
    uint32_t capacity;           // records the array has room for (at most 240)
    uint32_t count;              // channels in the plan
    uint32_t tvCount;            // channels of every type but fm
    uint32_t fmCount;            // fm channels
    uint32_t textFlags;          // separator choice of the file read, 480 when never read
    char name[CHPLAN_NAME_SIZE]; // "new plan" for a new plan
    tChannel *records;           // capacity records in ascending frequency; null for capacity 0
    uint32_t crc;                // ChPlanCrc when created, loaded or saved; 0 in a copy
};

// --- Records and their rules -------------------------------------------------------------------
// The rules test a record's own fields; 1 allowed or valid, 0 not.

// Zeroed plan with capacity n and a zeroed record array (none for n = 0), textFlags 480; null when
// an allocation fails. ChPlanDealloc frees the array, then the plan (nothing for null).
tChPlan *ChPlanAlloc(uint32_t n);
void ChPlanDealloc(tChPlan *plan);

// Crc32Mpeg from 0 over the 17 name bytes, then count records; 0 for null.
uint32_t ChPlanCrc(const tChPlan *plan);

// "%s:%s" of section and key into a buffer of CHPLAN_KEY_SIZE bytes; answers key.
char *ChIniKey(char *key, const char *section, const char *name);
// Clears size bytes of destination, copies at most size bytes of text, forces the last byte to NUL.
void ChStrCopy(char *destination, const char *text, size_t size);

// Orders two records by frequency, unsigned: -1, 0 or 1.
int ChFreqCompare(const void *a, const void *b);

// Lowest and highest frequency of a type; CH_NO_FREQ above 8.
uint32_t ChFreqMin(uint32_t type);
uint32_t ChFreqMax(uint32_t type);
// The frequency on the type's raster (125 kHz, fm 50 kHz) within the type's range.
int ChFreqValid(const tChannel *record);

// Occupied bandwidth of a J.83 record: symbol rate times the type's factor, rounded up to 250 kHz;
// -1 for other types.
int32_t ChJ83Bandwidth(const tChannel *record);
// Occupied bandwidth: analog its standard's channel bandwidth, single and fm 0, digital, dvbt and
// dvbt2 the stored bandwidth, J.83 computed; -1 above type 8 or for an unknown standard.
int32_t ChOccupiedBandwidth(const tChannel *record);
// Channel edges; f for single, fm and unknown types; CH_NO_FREQ for an analog record without a
// known standard.
uint32_t ChLowerEdge(const tChannel *record);
uint32_t ChUpperEdge(const tChannel *record);

// Largest bandwidth at the record's frequency (types 3-8; -1 for the others).
int32_t ChBandwidth(const tChannel *record);
// Smallest bandwidth of the record's type (J.83-B by constellation); -1 for types without one.
int32_t ChBandwidthMin(const tChannel *record);
// The stored bandwidth of a digital, dvbt or dvbt2 record is allowed at its frequency.
int ChBandwidthValid(const tChannel *record);

// Symbol rate range of a J.83 record in kS/s; -1 for other types.
int32_t ChMaxSymbolRate(const tChannel *record);
int32_t ChMinSymbolRate(const tChannel *record);
int ChSymbolRateValid(const tChannel *record);

int ChQamAllowed(const tChannel *record);
int ChSnrAllowed(const tChannel *record);
int ChStandardFits(const tChannel *record);
int ChSystemAllowed(const tChannel *record);
int ChAudioAllowed(const tChannel *record);
int ChAudio2OffsetValid(const tChannel *record);
int ChNoiseBwValid(const tChannel *record);
int ChNoiseOffsetValid(const tChannel *record);

// Makes every field valid, replacing only what is invalid unless reset is set (then every type
// field takes its default and SNR is "off").
void ChNormalise(tChannel *record, int reset);
// The per-type steps of normalisation. ChFixAnalog with renewOffset gives the second audio offset
// its default even when it is valid.
void ChFixAnalog(tChannel *record, int reset, int renewOffset);
void ChFixSingle(tChannel *record, int reset);
void ChFixBandwidth(tChannel *record, int reset);
void ChFixJ83(tChannel *record, int reset);

// --- Plan objects ------------------------------------------------------------------------------

// New plan with room for n channels (at most 240), name "new plan", its crc taken; code 1 or 4.
tChPlan *ChPlanNew(uint32_t n, int *code);
int ChPlanFree(tChPlan *plan);
// 1 while the content differs from the stored crc; 0 otherwise and for null.
int ChPlanModified(const tChPlan *plan);
// Copy with room for n channels (0: the source's capacity, at most 240), crc 0; code 1 when n is
// smaller than the source's count, 4 without memory; a null source makes ChPlanNew (n).
tChPlan *ChPlanCopy(const tChPlan *plan, uint32_t n, int *code);
// Copies the whole state of source into destination's own array; 1 for null plans or when the
// destination has less room than the source's capacity.
int ChPlanAssign(tChPlan *destination, const tChPlan *source);

int ChPlanSetName(tChPlan *plan, const char *text);
// At most size - 1 characters and a NUL; a null plan empties the buffer (1).
int ChPlanGetName(const tChPlan *plan, char *buffer, size_t size);
int32_t ChPlanCount(const tChPlan *plan);
int32_t ChPlanTvCount(const tChPlan *plan);
int32_t ChPlanFmCount(const tChPlan *plan);
// Removes channel i, keeping the order.
int ChPlanDelete(tChPlan *plan, uint32_t i);

// --- Channel fields ----------------------------------------------------------------------------
// Setters answer 0 when done (also when a step finds nothing to change), 1 when the plan, index,
// current value or asked value is not allowed.

int ChPlanSetChName(tChPlan *plan, uint32_t i, const char *text);
int ChPlanGetChName(const tChPlan *plan, uint32_t i, char *buffer, size_t size);
int32_t ChPlanGetType(const tChPlan *plan, uint32_t i);
uint32_t ChPlanGetFreq(const tChPlan *plan, uint32_t i);
// Types the channel may take, ascending; answers how many were written.
int ChPlanListTypes(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum);

int ChPlanSetSnr(tChPlan *plan, uint32_t i, int32_t value);
int ChPlanSetStandard(tChPlan *plan, uint32_t i, int32_t value);
int ChPlanSetSystem(tChPlan *plan, uint32_t i, int32_t value);
int ChPlanSetAudio(tChPlan *plan, uint32_t i, int32_t value);
int ChPlanSetAudio2Offset(tChPlan *plan, uint32_t i, int32_t hz);
int ChPlanSetNoiseBw(tChPlan *plan, uint32_t i, int32_t hz);
int ChPlanSetNoiseOffset(tChPlan *plan, uint32_t i, int32_t hz);
int ChPlanSetBandwidth(tChPlan *plan, uint32_t i, int32_t hz);
int ChPlanSetQam(tChPlan *plan, uint32_t i, int32_t value);
int ChPlanSetSymbolRate(tChPlan *plan, uint32_t i, int32_t ksps);

// --- Accessors ---------------------------------------------------------------------------------

uint32_t ChPlanGetFreqMin(const tChPlan *plan, uint32_t i);        // CH_NO_FREQ
uint32_t ChPlanGetFreqMax(const tChPlan *plan, uint32_t i);        // CH_NO_FREQ
uint32_t ChPlanGetLowerEdge(const tChPlan *plan, uint32_t i);      // CH_NO_FREQ
uint32_t ChPlanGetUpperEdge(const tChPlan *plan, uint32_t i);      // CH_NO_FREQ
int32_t ChPlanGetSnr(const tChPlan *plan, uint32_t i);             // -1
int32_t ChPlanGetStandard(const tChPlan *plan, uint32_t i);        // -1
int32_t ChPlanGetSystem(const tChPlan *plan, uint32_t i);          // -1
int32_t ChPlanGetAudio(const tChPlan *plan, uint32_t i);           // -1
int32_t ChPlanGetSoundOffset(const tChPlan *plan, uint32_t i);     // CH_NO_OFFSET
uint32_t ChPlanGetSoundCarrier(const tChPlan *plan, uint32_t i);   // CH_NO_FREQ
int32_t ChPlanGetAudio2Offset(const tChPlan *plan, uint32_t i);    // CH_NO_OFFSET
uint32_t ChPlanGetAudio2Carrier(const tChPlan *plan, uint32_t i);  // CH_NO_FREQ
int32_t ChPlanGetAudio2OffsetMin(const tChPlan *plan, uint32_t i); // CH_NO_OFFSET
int32_t ChPlanGetAudio2OffsetMax(const tChPlan *plan, uint32_t i); // CH_NO_OFFSET
int32_t ChPlanGetNoiseBw(const tChPlan *plan, uint32_t i);         // -1
int32_t ChPlanGetNoiseBwMin(const tChPlan *plan, uint32_t i);      // -1
int32_t ChPlanGetNoiseBwMax(const tChPlan *plan, uint32_t i);      // -1
int32_t ChPlanGetNoiseOffset(const tChPlan *plan, uint32_t i);     // CH_NO_OFFSET
uint32_t ChPlanGetNoiseCarrier(const tChPlan *plan, uint32_t i);   // CH_NO_FREQ
int32_t ChPlanGetNoiseOffsetMin(const tChPlan *plan, uint32_t i);  // CH_NO_OFFSET
int32_t ChPlanGetNoiseOffsetMax(const tChPlan *plan, uint32_t i);  // CH_NO_OFFSET
int32_t ChPlanGetBandwidth(const tChPlan *plan, uint32_t i);       // -1
int32_t ChPlanGetBandwidthMin(const tChPlan *plan, uint32_t i);    // -1
int32_t ChPlanGetBandwidthMax(const tChPlan *plan, uint32_t i);    // -1
int32_t ChPlanGetQam(const tChPlan *plan, uint32_t i);             // -1
int32_t ChPlanGetSymbolRate(const tChPlan *plan, uint32_t i);      // -1
int32_t ChPlanGetSymbolRateMin(const tChPlan *plan, uint32_t i);   // -1
int32_t ChPlanGetSymbolRateMax(const tChPlan *plan, uint32_t i);   // -1

// Allowed codes in ascending order; each answers how many it wrote (0 for a null plan or array, a
// bad index or a maximum of 0).
int ChPlanListSnr(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum);
int ChPlanListStandards(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum);
int ChPlanListSystems(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum);
int ChPlanListAudio(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum);
int ChPlanListQam(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum);
// DVB-T and DVB-T2 only: those of 6, 7 and 8 MHz that fit at the frequency.
int ChPlanListBandwidths(const tChPlan *plan, uint32_t i, uint32_t *out, uint32_t maximum);

// --- Channel list editing ----------------------------------------------------------------------

// A new copy of channel i (free it with ChPlanFreeChannel); null with code 1 or 4.
tChannel *ChPlanGetChannel(const tChPlan *plan, uint32_t i, int *code);
int ChPlanFreeChannel(tChannel *record);
// 1 when the 20 bytes equal channel i, else 0.
int ChPlanChannelEquals(const tChannel *record, const tChPlan *plan, uint32_t i);
// Inserts a copy of the record after every channel of lower or equal frequency and answers its
// index; -1 with code 1 (null argument) or 8 (plan full). The record is not validated.
int32_t ChPlanInsert(const tChannel *record, tChPlan *plan, int *code);
// Adds a new channel "new ch" of the type with its defaults; -1 with code 1 for a type above 8 or a
// frequency not valid for it, else the codes of ChPlanInsert.
int32_t ChPlanAddNew(tChPlan *plan, uint32_t type, uint32_t freq, int *code);
// Moves channel i to its place in frequency order; answers its index.
int32_t ChPlanResort(tChPlan *plan, uint32_t i);
// Change the type (0-8, CH_STEP_UP, CH_STEP_DOWN) or frequency (Hz, CH_STEP_UP, CH_STEP_DOWN) of
// channel i; answer the channel's index afterwards, -1 when refused.
int32_t ChPlanSetType(tChPlan *plan, uint32_t i, int32_t type);
int32_t ChPlanSetFreq(tChPlan *plan, uint32_t i, int32_t hz);

// --- Dictionary form of a TVPLAN file (chplan_dict.cpp) ------------------------------------------

// The dictionary that a save writes: the empty section with ":name", then one section per channel
// named by its position, keys in file order, switched-off options left out. Null with code 1 or 4.
IniDict *ChPlanToDict(const tChPlan *plan, int *code);
// A plan from a loaded dictionary: selection (CHPLAN_SELECT_*) and capacity as for loading;
// channels sorted by frequency, crc taken, textFlags 480. Null with code 1, 4 or 5.
tChPlan *ChPlanFromDict(const IniDict *dict, uint32_t selection, uint32_t capacity, int *code);
// The plan name of a loaded dictionary into buffer: 0; 1 for a null buffer or size 0; 5 when the
// name is missing or empty (the buffer is then emptied).
int ChPlanNameFromDict(const IniDict *dict, char *buffer, size_t size);

// --- TVPLAN files in the store (chplan_store.cpp) ------------------------------------------------

// Reads the TVPLAN file of id: selection and capacity as ChPlanFromDict; textFlags from the file.
// Null with code 1 (arguments), 2 (not found), 3 (unreadable), 4, 5 or 12 (drive failure).
tChPlan *ChPlanLoad(tFmDrive *drive, uint32_t id, uint32_t selection, uint32_t capacity, int *code);
// Writes the plan to the file of *id, or with *id 0 to a new TVPLAN file whose id is written back;
// the file keeps its old content unless the whole new text reached it. On 0 the plan reads as
// saved. Codes 1, 4 (also a name holding a line break or beginning with byte 3, which no file can
// carry), 5 (no name: the reader would refuse the file), 6, 7, 11 (no file of that id) or 12.
int ChPlanSave(tChPlan *plan, tFmDrive *drive, uint32_t *id);
// Only the plan name of the file: 0; 1 for a null buffer or size 0; 2, 3 or 12 as for loading; 5
// when the name is missing or empty. On every failure but 1 the buffer is emptied.
int ChPlanReadName(tFmDrive *drive, uint32_t id, char *buffer, size_t size);
// Removes the file: 0; 2 not found; 12 drive failure; 1 bad id; 9 any other failure.
int ChPlanDeleteFile(tFmDrive *drive, uint32_t id);

// The ids of the drive's TVPLAN files. *count in: how many are wanted (0 or more than there are:
// all); out: how many were given. With a buffer (room for *count ids) they are copied there and the
// buffer answered; without, a new array is answered (free it with ChPlanFreeFileList). Null with
// *count 0 when there are none or on failure.
uint32_t *ChPlanListFiles(tFmDrive *drive, uint32_t *buffer, int *count);
void ChPlanFreeFileList(uint32_t *list);
