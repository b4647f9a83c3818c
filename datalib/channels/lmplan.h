// Limit plans: the pass/fail thresholds that the analyser applies to the channels of a channel log
// (level windows per signal kind, minimum C/N and MER, maximum bit error ratios, vision-to-audio
// carrier ratios and level differences between channels), kept in an 80-byte record of 52 one-byte
// limit slots, and the TVLIM file (file kind 4) that holds one plan as INI text.
//
// A slot holding 127 is switched off. The getters answer an off limit, and the setters take the off
// command, as LM_OFF. The setters also take the commands default, one step up, one step down,
// minimum and maximum, clamp what they store to the limit's range and answer the value stored.
//
// Like every INI format of the library, the file has two sources of its own: lmplan_dict.cpp (plan
// and dictionary, no file) and lmplan_store.cpp (the flows through the file store, no key or
// value); the module never touches a file itself. The plan is in lmplan.cpp, its limits' getters
// and setters in lmparam.cpp.
#pragma once

#include "store/inistore.h"

#include <cstdint>

struct tFmDrive;

enum
{
    LM_NAME_SIZE = 17,  // 16 characters and a NUL
    LM_SLOT_COUNT = 52, // limit slots of a plan
    LM_KEY_COUNT = 45,  // limit keys of a TVLIM file (every slot but the spare ones)
    LM_ITEM_COUNT = 45, // rows of LmItems before its closing all-zero row
    LM_OFF_BYTE = 127,  // a slot holding this is switched off
    LM_BER_MAX_EXPONENT = 12
};

// The largest TVLIM file the loader reads (a larger one is unreadable), from its lines: the empty
// first line, the section's header, the name and the limit keys, the empty line after the section
// and the empty last line.
constexpr uint32_t LMPLAN_FILE_MOST_BYTES = IniStoreMostBytes(1 + 1 + 1 + LM_KEY_COUNT + 1 + 1);

// Result codes of the plan and file operations.
enum
{
    LMPLAN_OK = 0,
    LMPLAN_ERR_ARGUMENT = 1,    // null plan or id pointer, bad mode, bad id
    LMPLAN_ERR_NOT_FOUND = 2,   // the store found no such file
    LMPLAN_ERR_UNREADABLE = 3,  // other open failures, INI text that does not parse, no text state
    LMPLAN_ERR_NO_MEMORY = 4,   // also an INI entry refused while saving
    LMPLAN_ERR_FORMAT = 5,      // a key missing or a value outside its range
    LMPLAN_ERR_WRITE = 6,       // writing failed
    LMPLAN_ERR_WRITE_STORE = 7, // writing failed with the store's result 5
    LMPLAN_ERR_DELETE = 8,      // the delete failed for another reason
    LMPLAN_ERR_DRIVE = 9,       // the store answered a drive failure (8 or 12)
    LMPLAN_ERR_NO_FILE = 10     // save: no file of the given id
};

// Modes of LmPlanNew.
enum
{
    LMPLAN_NEW_DEFAULTS = 0,
    LMPLAN_NEW_ALL_OFF = 1
};

// Signal kinds, the index that the per-kind limit operations take.
enum
{
    LM_KIND_ANALOG = 0,
    LM_KIND_PILOT = 1,
    LM_KIND_FM = 2,
    LM_KIND_DIGITAL = 3,
    LM_KIND_J83 = 4, // annexes A, B and C together
    LM_KIND_DVBT = 5,
    LM_KIND_DVBT2 = 6,
    LM_KIND_COUNT = 7
};

// Values with a meaning of their own, as setter arguments and as answers.
#define LM_INVALID 0x7FFFFFFF     // argument: keep the value; answer: null plan or kind above 6
#define LM_CMD_DEFAULT 0x7FFFFFFE // the limit's default
#define LM_CMD_UP 0x7FFFFFFD      // current value + 1
#define LM_CMD_DOWN 0x7FFFFFFC    // current value - 1
#define LM_CMD_MIN 0x7FFFFFFB     // minimum of the limit's range
#define LM_CMD_MAX 0x7FFFFFFA     // maximum of the limit's range
#define LM_OFF 0x7FFFFFF8         // argument: switch off; answer: off, or no such limit for the kind
#define LM_KIND_NONE 0x0FFFFFFF   // kind column of the rows of LmItems whose limits take no kind

// Plan-wide and per-kind slot numbers.
enum
{
    LM_SLOT_ANDG_DELTA_MIN = 0, // signed
    LM_SLOT_ANDG_DELTA_MAX = 1, // signed
    LM_SLOT_ALL_DELTA_MAX = 2,
    LM_SLOT_ADJ_DELTA_MAX = 3,
    LM_SLOT_LEVEL_MIN = 4,  // + kind
    LM_SLOT_LEVEL_MAX = 11, // + kind
    LM_SLOT_CN_MIN = 18,    // + kind; the FM kind has none
    LM_SLOT_MER = 25,       // + 5 x (J.83 0, DVB-T 1, DVB-T2 2) + constellation (QPSK 0 ... QAM256 4)
    LM_SLOT_PRE_BER = 40,   // + position of DVB-T 1, DVB-T2 2
    LM_SLOT_POST_BER = 43,  // + position of J.83 0, DVB-T 1, DVB-T2 2
    LM_SLOT_VA_1ST_MIN = 46,
    LM_SLOT_VA_2ND_MIN = 47,
    LM_SLOT_VA_NICAM_MIN = 48,
    LM_SLOT_VA_1ST_MAX = 49,
    LM_SLOT_VA_2ND_MAX = 50,
    LM_SLOT_VA_NICAM_MAX = 51
};

struct tLmPlan
{
    char name[LM_NAME_SIZE];
    uint8_t limits[LM_SLOT_COUNT]; // slots 0 and 1 hold signed bytes
    uint32_t crc;                  // checksum when created, loaded or saved; 0 in a copy
    uint32_t textFlags;            // separator choice of the file read from; 480 when never read
};

// Range and default of every slot (spare slots hold 0 in all three; an off default holds 127).
extern const int8_t LmSlotMaximum[LM_SLOT_COUNT];
extern const int8_t LmSlotMinimum[LM_SLOT_COUNT];
extern const int8_t LmSlotDefault[LM_SLOT_COUNT];

// New plan named "new plan" with textFlags 480 and the checksum of its content: mode 0 holds the
// defaults, mode 1 every limit off. Null with code 1 for another mode, 4 without memory.
tLmPlan *LmPlanNew(int mode, int *code);
tLmPlan *LmPlanNewDefault(int *code);
// 0, or 1 for null.
int LmPlanFree(tLmPlan *plan);
// Checksum over the name bytes and the limit slots.
uint32_t LmPlanCrc(const tLmPlan *plan);
// 1 when the content differs from the stored checksum; 0 for null.
int LmPlanModified(const tLmPlan *plan);
// A new plan with every byte of the source and crc 0; a null source gives a new default plan.
tLmPlan *LmPlanCopy(const tLmPlan *source, int *code);
// Keeps at most 16 characters: 0, or 1 for a null plan or text.
int LmPlanSetName(tLmPlan *plan, const char *name);
// Copies at most size - 1 characters and a NUL; a null plan empties the buffer.
void LmPlanGetName(const tLmPlan *plan, char *buffer, int size);

// The bit error ratio 10^-k for a BER slot value k of 0..12; 1.0 for LM_OFF, -1.0 otherwise.
float LmBerValue(int32_t exponent);

// --- Dictionary form of a TVLIM file (lmplan_dict.cpp) -------------------------------------------

// The plan of a TVLIM dictionary: ":name" not empty and every one of the 45 limit keys holding a
// value in its range or "off". Null with code 5 when any key fails, 4 without memory, 1 for a null
// dictionary. The plan has the checksum of its content and textFlags 480.
tLmPlan *LmPlanFromDict(const IniDict *dict, int *code);
// The TVLIM dictionary of a plan: the section with the empty name, ":name" and the limit keys in
// the file's order. Null with code 1 for a null plan, 4 when an entry is refused, 5 when the reader
// would refuse the file (an empty name, a limit that is neither off nor within its range).
IniDict *LmPlanToDict(const tLmPlan *plan, int *code);
// The name of a TVLIM dictionary into buffer (at most size - 1 characters): 0; 1 for a null buffer
// or size 0; 5 when the name is missing or empty, the buffer then empty.
int LmPlanNameFromDict(const IniDict *dict, char *buffer, int size);

// --- TVLIM files in the store (lmplan_store.cpp) -------------------------------------------------

// Reads the TVLIM file of the id into a new plan with the file's separator choice in textFlags.
// Null with code 2 (no such file), 9 (drive failure), 3 (another open failure, text that is no INI,
// no text state), 5 (a key missing or out of range) or 4 (no memory).
tLmPlan *LmPlanLoad(tFmDrive *drive, uint32_t id, int *code);
// Writes the plan over the file of *id, or with *id 0 as a new TVLIM file whose id is written back;
// *id changes only when the file was opened. 0 (the checksum then marks the saved state); 1 null
// plan or id; 4 an entry refused or no memory, the file untouched; 5 a plan that the reader would
// refuse (an empty name, a limit out of its range), the file untouched; 10 no file of the id, or no room
// for a new one; 9 drive failure; 7 a write failure with the store's result 5; 6 another failure.
int LmPlanSave(tLmPlan *plan, tFmDrive *drive, uint32_t *id);
// Reads only the name of the file into buffer (at most size - 1 characters): 0; 1 null buffer or
// size 0; 2, 3 or 9 as for loading; 5 no name or an empty one. The buffer is emptied on every
// failure but 1.
int LmPlanReadName(tFmDrive *drive, uint32_t id, char *buffer, int size);
// Removes the file: 0; 2 not found; 9 drive failure; 1 bad id; 8 any other failure (an open file).
int LmPlanDeleteFile(tFmDrive *drive, uint32_t id);

// The ids of the drive's TVLIM files. *count in: how many are wanted (0 or more than there are: all);
// out: how many were given. With a buffer (room for *count ids) copies them there and answers it;
// without, answers a new array freed with LmPlanFreeFileList. Null with *count 0 when there are no
// files, no memory, or the folder changed while listing; null without touching anything when count
// is null.
uint32_t *LmPlanListFiles(tFmDrive *drive, uint32_t *buffer, int *count);
void LmPlanFreeFileList(uint32_t *list);

// --- Limits (lmparam.cpp) ------------------------------------------------------------------------

// Limit getters answer the slot's value (the two signed slots as signed numbers), LM_OFF when the
// slot is off or the kind has no such limit, LM_INVALID for a null plan or a kind above 6.
// Setters take a value or one of the LM_CMD_* commands or LM_OFF, clamp to the limit's range,
// store and answer the stored value (LM_OFF when off); a null plan or a kind above 6 answers
// LM_INVALID and a kind without this limit LM_OFF, both changing nothing. An argument above 126
// that is no command keeps the current value.
int32_t LmGetLevelMin(const tLmPlan *plan, int32_t kind);
int32_t LmSetLevelMin(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetLevelMax(const tLmPlan *plan, int32_t kind);
int32_t LmSetLevelMax(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetCnMin(const tLmPlan *plan, int32_t kind);
int32_t LmSetCnMin(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetVa1stMin(const tLmPlan *plan, int32_t kind);
int32_t LmSetVa1stMin(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetVa2ndMin(const tLmPlan *plan, int32_t kind);
int32_t LmSetVa2ndMin(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetVaNicamMin(const tLmPlan *plan, int32_t kind);
int32_t LmSetVaNicamMin(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetVa1stMax(const tLmPlan *plan, int32_t kind);
int32_t LmSetVa1stMax(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetVa2ndMax(const tLmPlan *plan, int32_t kind);
int32_t LmSetVa2ndMax(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetVaNicamMax(const tLmPlan *plan, int32_t kind);
int32_t LmSetVaNicamMax(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetMerQpskMin(const tLmPlan *plan, int32_t kind);
int32_t LmSetMerQpskMin(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetMerQam16Min(const tLmPlan *plan, int32_t kind);
int32_t LmSetMerQam16Min(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetMerQam64Min(const tLmPlan *plan, int32_t kind);
int32_t LmSetMerQam64Min(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetMerQam128Min(const tLmPlan *plan, int32_t kind);
int32_t LmSetMerQam128Min(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetMerQam256Min(const tLmPlan *plan, int32_t kind);
int32_t LmSetMerQam256Min(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetPreBerMax(const tLmPlan *plan, int32_t kind);
int32_t LmSetPreBerMax(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmGetPostBerMax(const tLmPlan *plan, int32_t kind);
int32_t LmSetPostBerMax(tLmPlan *plan, int32_t kind, int32_t value);
// The plan-wide level differences take no kind.
int32_t LmGetAndgDeltaMin(const tLmPlan *plan);
int32_t LmSetAndgDeltaMin(tLmPlan *plan, int32_t value);
int32_t LmGetAndgDeltaMax(const tLmPlan *plan);
int32_t LmSetAndgDeltaMax(tLmPlan *plan, int32_t value);
int32_t LmGetAllDeltaMax(const tLmPlan *plan);
int32_t LmSetAllDeltaMax(tLmPlan *plan, int32_t value);
int32_t LmGetAdjDeltaMax(const tLmPlan *plan);
int32_t LmSetAdjDeltaMax(tLmPlan *plan, int32_t value);

typedef int32_t (*tLmGetter)(const tLmPlan *plan, int32_t kind);
typedef int32_t (*tLmSetter)(tLmPlan *plan, int32_t kind, int32_t value);

// One limit of a plan as the channel-log page stores it: getter and setter with their kind, and the
// conversions between a limit value and the page's signed byte.
struct tLmItem
{
    tLmGetter get;
    tLmSetter set;
    int32_t kind; // LM_KIND_NONE for the plan-wide limits
    int8_t (*toByte)(int32_t value);
    int32_t (*fromByte)(int8_t byte);
};

// Every limit in the channel-log order, then one all-zero row.
extern const tLmItem LmItems[LM_ITEM_COUNT + 1];

// Limit value to page byte: LM_INVALID gives -1, LM_OFF -8, any other value its low byte.
int8_t LmItemValueToByte(int32_t value);
// Page byte to limit value: -8 gives LM_OFF, -1 LM_INVALID, any other byte sign-extended.
int32_t LmItemByteToValue(int8_t byte);

// The plan-wide limits in the per-kind getter and setter shape; the kind is not used.
int32_t LmKindGetAdjDeltaMax(const tLmPlan *plan, int32_t kind);
int32_t LmKindSetAdjDeltaMax(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmKindGetAllDeltaMax(const tLmPlan *plan, int32_t kind);
int32_t LmKindSetAllDeltaMax(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmKindGetAndgDeltaMax(const tLmPlan *plan, int32_t kind);
int32_t LmKindSetAndgDeltaMax(tLmPlan *plan, int32_t kind, int32_t value);
int32_t LmKindGetAndgDeltaMin(const tLmPlan *plan, int32_t kind);
int32_t LmKindSetAndgDeltaMin(tLmPlan *plan, int32_t kind, int32_t value);
