// Notifications of the data stream: tree changes, new objects, the end of an analysis, and error
// classes that mark nodes, are counted in the error statistics, logged and reported.
#include "engine/mpegcore_record.h"

#include <cstddef>
#include <initializer_list>

namespace {

// Can't be 0, because 0 is a real class, the one of code 4.
constexpr uint32_t kNoClass = 0xFFFFFFFFu;
// Switches the extra counting under a group class; enableBitOf gives the same bit to the group
// classes 35 and 36 themselves.
constexpr uint32_t kGroupBit = 16;

// Only the codes that get handling of their own are named; the rest are turned into error classes
// by number in classOf.
enum
{
    NOTE_TREE_CHANGE = 0,
    NOTE_NEW_OBJECT = 2,
    NOTE_END = 3,
    NOTE_STATUS_RELEASED = 31,
    NOTE_STATUS_SUPPRESSED = 32,
};

// The enable bit of a class; -1 for the classes that need none (and for no class).
int32_t enableBitOf(uint32_t errorClass)
{
    // The ranges don't overlap, so their order is free. Several classes may share a bit: 26 and 64
    // both hang on bit 10. Class 1 and classes 57-59 are left out, so the mask can't switch them
    // off.
    static const struct
    {
        uint8_t first, last, bit;
    } ranges[] = {
        {0, 0, 0},    {2, 2, 1},    {3, 5, 2},    {6, 6, 3},    {7, 8, 4},    {9, 9, 5},    {10, 10, 6},
        {11, 23, 7},  {24, 24, 8},  {25, 25, 9},  {26, 26, 10}, {27, 27, 11}, {28, 28, 12}, {29, 30, 13},
        {31, 33, 14}, {34, 34, 15}, {35, 36, 16}, {37, 37, 17}, {38, 40, 18}, {41, 41, 19}, {42, 45, 20},
        {46, 47, 21}, {48, 48, 22}, {49, 50, 23}, {51, 53, 24}, {64, 64, 10}, {65, 65, 11}, {75, 75, 2},
        {76, 76, 18}, {77, 77, 14}, {78, 78, 24},
    };
    for (const auto &range : ranges)
        if (errorClass >= range.first && errorClass <= range.last)
            return range.bit;
    return -1;
}

// The bit must be below 32, so a -1 from enableBitOf has to be sorted out before the call.
bool bitSet(uint32_t mask, uint32_t bit)
{
    return (mask >> bit & 1u) != 0;
}

// A class of a node type by table, kNoClass for the types the table leaves out.
struct tTypeClass
{
    uint8_t type;
    uint8_t errorClass;
};

template <size_t N>
uint32_t classOfType(const tTypeClass (&table)[N], uint32_t type)
{
    for (const tTypeClass &entry : table)
        if (entry.type == type)
            return entry.errorClass;
    return kNoClass;
}

bool typeIn(std::initializer_list<uint8_t> types, uint32_t type)
{
    for (uint8_t listed : types)
        if (listed == type)
            return true;
    return false;
}

// Code 12 and 13: a type's own class when its bit is set, else the group class for the types that
// have one.
template <size_t N>
uint32_t ownOrGroup(const tTypeClass (&own)[N], std::initializer_list<uint8_t> groupOnly, uint32_t type,
                    uint32_t mask, uint32_t groupClass)
{
    const uint32_t errorClass = classOfType(own, type);
    // Every class in the two tables passed here has an enable bit, so the cast never meets -1. For
    // code 12, type 2 gives class 3 while bit 2 is set and 36 otherwise; type 4 gives 36 directly,
    // and type 5 gives no class.
    if (errorClass != kNoClass)
        return bitSet(mask, static_cast<uint32_t>(enableBitOf(errorClass))) ? errorClass : groupClass;
    return typeIn(groupOnly, type) ? groupClass : kNoClass;
}

// Turns a notification code into an error class. Some codes have a fixed class, others depend on
// the node's type, and codes 12 and 13 also on the mask. The type is 0 when the code needs no
// node.
uint32_t classOf(uint16_t code, uint32_t type, uint32_t mask)
{
    static const tTypeClass code8[] = {{1, 5}, {5, 8}};
    static const tTypeClass code9[] = {{1, 4}, {3, 30}, {7, 32}, {10, 39}, {14, 45}, {19, 53}};
    static const tTypeClass code12[] = {{2, 3}, {6, 7}, {8, 31}, {9, 34}, {11, 38}, {12, 41}, {20, 51}};
    static const tTypeClass code13[] = {{8, 33}, {11, 40}, {15, 44}, {20, 52}, {23, 49}};
    static const tTypeClass code15[] = {{2, 11},  {4, 12},  {6, 13},  {8, 14},  {9, 15},  {11, 21}, {12, 22},
                                        {13, 20}, {15, 16}, {16, 18}, {17, 17}, {18, 19}, {21, 23}};
    static const tTypeClass code16[] = {{15, 42}, {17, 46}};
    static const tTypeClass code17[] = {{15, 43}, {17, 47}};
    switch (code) {
    case 4:
        return 0;
    case 5:
        return 2;
    case 6:
        return 10;
    case 7:
        return 6;
    case 8: {
        const uint32_t errorClass = classOfType(code8, type);
        if (errorClass != kNoClass)
            return errorClass;
        return typeIn({3, 7, 10, 14, 19, 22, 25, 27, 29, 32, 33, 34, 35, 36, 38, 40}, type) ? 29 : kNoClass;
    }
    case 9:
        return classOfType(code9, type);
    case 10:
    case 19:
        return 9;
    case 11:
        return 37;
    case 12:
        return ownOrGroup(code12, {4, 13, 15, 16, 17, 18, 21, 24, 41}, type, mask, 36);
    case 13:
        return ownOrGroup(code13, {2, 4, 6, 9, 13, 16, 17, 18, 21, 24, 37, 39, 41}, type, mask, 35);
    case 15:
        return classOfType(code15, type);
    case 16:
        return classOfType(code16, type);
    case 17:
        return classOfType(code17, type);
    case 18:
        return 48;
    case 20:
        return 28;
    case 21:
        return 24;
    case 22:
        return 25;
    case 23:
        return 26;
    case 24:
        return 64;
    case 25:
        return 27;
    case 26:
        return 65;
    case 29:
        return 59;
    case NOTE_STATUS_RELEASED:
        return 57;
    case NOTE_STATUS_SUPPRESSED:
        return 58;
    case 33:
        return 1;
    case 34:
        return 75;
    case 35:
        return 76;
    case 36:
        return 77;
    case 37:
        return 78;
    default:
        return kNoClass;
    }
}

// The group class counted besides these classes while bit 16 is set; 0 for none.
uint32_t groupClassOf(uint32_t errorClass)
{
    // These come from code 12 and the next list from code 13, so an error reported under its own
    // class can be counted under its group too.
    if (typeIn({3, 31, 34, 38, 41, 51}, errorClass))
        return 36;
    if (typeIn({33, 40, 44, 49, 52}, errorClass))
        return 35;
    return 0;
}

// Codes outside this set are handled without a look-up, and their id is passed on unchecked.
bool needsNode(uint16_t code)
{
    return code == 1 || (code >= 7 && code <= 26) || code >= 38;
}

bool asksObjectCallback(uint32_t errorClass)
{
    return (errorClass >= 3 && errorClass <= 9) || (errorClass >= 11 && errorClass <= 53) ||
           errorClass == 64 || errorClass == 65;
}

// The node of an id, looked up under the lock; an absent id makes a forced tree read and a second
// look. The node stays valid on the engine thread, the only one that changes the tree's shape.
uint32_t lookUp(tMpegCore *engine, uint32_t id, tMpegInfo **node, int32_t *record, bool *readFailed)
{
    uint32_t result = X_ERR_OK;
    *readFailed = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
            // Runs with the tree lock released, and only after the first look has missed. The flag
            // lets the caller tell a failed read from an id that is absent even from the fresh
            // tree.
            result = MpegBackend(engine).readTree(engine, 1);
            *readFailed = result != X_ERR_OK;
            if (*readFailed)
                return result;
        }
        if (!MpegTreeLock(engine))
            return X_ERR_INTFSEMAFORE;
        *node = MpegFindInfo(engine, &id, record, &result);
        MpegTreeUnlock(engine);
        if (*node)
            return X_ERR_OK;
    }
    return result;
}

// The caller must hold the tree lock. A class without a counter is skipped entirely; one with a
// counter but no list is counted without recording the id.
void count(tMpegErrorStats *stats, uint32_t errorClass, uint32_t id)
{
    const int32_t counter = MpegErrorCounterOf(errorClass);
    if (counter < 0)
        return;
    ++MpegErrorCounter(*stats, static_cast<uint32_t>(counter));
    const int32_t list = MpegErrorListOf(errorClass);
    if (list >= 0)
        MpegErrorListAdd(&MpegErrorList(*stats, static_cast<uint32_t>(list)), id);
}

// Asks the object callback; answers 0 with the flag set make the object's data read now.
uint32_t askObjectCallback(tMpegCore *engine, uint32_t id, uint32_t reason, tMpegInfo *node)
{
    if (!engine->callbacks.object)
        return X_ERR_OK;
    uint8_t readNow = 0;
    // Called without the tree lock. A non-zero answer becomes the result of the notification, and
    // the object is then not read even if the flag was set.
    const int32_t answer = engine->callbacks.object(engine, &id, engine->userWord, reason, &readNow, node);
    if (answer != 0)
        return static_cast<uint32_t>(answer);
    return readNow ? MpegBackend(engine).readObject(engine, id) : uint32_t{X_ERR_OK};
}

uint32_t onNewObject(tMpegCore *engine, uint32_t id)
{
    tMpegInfo *node = nullptr;
    int32_t record = -1;
    bool readFailed = false;
    const uint32_t result = lookUp(engine, id, &node, &record, &readFailed);
    if (result != X_ERR_OK)
        return result;
    if (!MpegTreeLock(engine))
        return X_ERR_INTFSEMAFORE;
    // A newly reported object starts without an error mark, even if its node carried one before.
    node->errorMark = 0;
    MpegTreeUnlock(engine);
    if (engine->eventsOn.load())
        MpegSendEvent(engine, MPEG_EVENT_NEW_OBJECT, 0, &id, 0, nullptr);
    return askObjectCallback(engine, id, 0, node);
}

// Works in a fixed order: find the node, pick the class, test its enable bit, mark and count, then
// log, send the event and ask the callback. A class that is switched off leaves no trace in any of
// the later steps.
uint32_t onError(tMpegCore *engine, uint16_t code, uint32_t id)
{
    tMpegInfo *node = nullptr;
    int32_t record = -1;
    if (needsNode(code)) {
        bool readFailed = false;
        const uint32_t result = lookUp(engine, id, &node, &record, &readFailed);
        if (result != X_ERR_OK)
            return readFailed ? result : uint32_t{X_ERR_INVALID_OID};
        // For these codes the look-up, with the tree read it may cause, is the whole effect.
        if (code == 1 || code == 14 || code >= 38)
            return X_ERR_OK;
    }
    // Read afresh for each notification, so a changed mask applies from the next one on.
    const uint32_t mask = MpegRead32(engine->params + MPEG_PARAM_ERROR_MASK);
    const uint32_t errorClass = classOf(code, node ? node->type : 0, mask);
    if (errorClass == kNoClass)
        return X_ERR_OK;
    const int32_t bit = enableBitOf(errorClass);
    if (bit >= 0 && !bitSet(mask, static_cast<uint32_t>(bit)))
        return X_ERR_OK;
    if (code == NOTE_STATUS_RELEASED || code == NOTE_STATUS_SUPPRESSED) {
        // Classes 57 and 58 have no enable bit, so this switch is reached whatever the mask says.
        engine->periodicSuppressed = code == NOTE_STATUS_SUPPRESSED;
        MpegUpdateWaitTimeout(engine);
    }

    // Class 1 and classes 57-59 are only logged and sent as events; they touch neither marks nor
    // statistics.
    const bool marksAndCounts = errorClass != 1 && (errorClass < 57 || errorClass > 59);
    const uint32_t groupClass = bitSet(mask, kGroupBit) ? groupClassOf(errorClass) : 0;
    if (marksAndCounts) {
        // Marks and counts in one locked step, so that a caller's copy never sees a list growing.
        if (!MpegTreeLock(engine))
            return X_ERR_INTFSEMAFORE;
        if (node) {
            // The mark goes on the node and also on the info of the record it was found in, so the
            // error shows at that level as well.
            node->errorMark = 1;
            if (tMpegInfo *pidNode = engine->tree.records[record].info)
                pidNode->errorMark = 1;
        }
        count(&engine->errorStats, errorClass, id);
        if (groupClass)
            count(&engine->errorStats, groupClass, id);
        MpegTreeUnlock(engine);
    }
    // Logged after the unlock, as MpegLogAdd takes the lock itself. With group counting on, class
    // 3 leaves two entries, 36 and then 3. A full log doesn't stop the event or the callback.
    if (groupClass)
        MpegLogAdd(engine, groupClass, id);
    MpegLogAdd(engine, errorClass, id);
    // The event carries the notification code, whereas the log holds the class.
    if (engine->eventsOn.load())
        MpegSendEvent(engine, code, 0, &id, 0, nullptr);
    // The classes that pass this test come only from codes that needed a node, so the callback
    // gets a real one here.
    return asksObjectCallback(errorClass) ? askObjectCallback(engine, id, 1, node) : uint32_t{X_ERR_OK};
}

} // namespace

// Handles one 6-byte entry, a 16-bit code followed by a 32-bit id. The end of an analysis is
// returned as X_TS_STOPANALYZE, which is a signal to the caller and not a failure.
uint32_t MpegOnNotification(tMpegCore *engine, const uint8_t *notification, uint16_t left)
{
    if (!engine || !notification || left < 6)
        return X_ERR_INVALID_INPUT_PARAMETERS;
    const uint16_t code = MpegRead16(notification);
    const uint32_t id = MpegRead32(notification + 2);
    uint32_t result = X_ERR_OK;
    switch (code) {
    case NOTE_NEW_OBJECT:
        result = onNewObject(engine, id);
        break;
    case NOTE_END:
        return X_TS_STOPANALYZE;
    case NOTE_TREE_CHANGE:
        if (engine->eventsOn.load())
            MpegSendEvent(engine, MPEG_EVENT_TREE_CHANGE, 0, nullptr, 0, nullptr);
        result = MpegBackend(engine).readTree(engine, 0);
        break;
    default:
        result = onError(engine, code, id);
        break;
    }
    // A tree read that is still to be waited for is no error for the stream, so it is reported as
    // success.
    return result == X_ERR_WAIT_READTREE ? uint32_t{X_ERR_OK} : result;
}

uint32_t MpegOnNotifications(tMpegCore *engine, const uint8_t *packet, uint16_t length)
{
    uint32_t result = X_ERR_OK;
    bool ended = false;
    // Starts after the packet's kind and stops at the last whole entry. With a length of 15,
    // entries at 2 and 8 are handled and the odd byte at 14 is ignored.
    for (uint32_t at = 2; at + 6 <= length; at += 6) {
        result = MpegOnNotification(engine, packet + at, static_cast<uint16_t>(length - at));
        // An end is remembered while the remaining entries are still handled, so a later result
        // can't hide it. Without an end, the last entry's result is returned.
        ended = ended || result == X_TS_STOPANALYZE;
    }
    return ended ? uint32_t{X_TS_STOPANALYZE} : result;
}
