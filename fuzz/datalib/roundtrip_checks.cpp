/*
 * Feeds arbitrary bytes to the library's loaders and checks that whatever loads survives being
 * saved and loaded again. A file check stores the input on a scratch drive, loads it, saves the
 * record, loads that file, compares the two records and compares the bytes of two saves. An empty
 * string means nothing to report, which covers input that the loader refuses; other text describes
 * the first difference found. INI text goes the same way in memory, and the MPEG analysis files
 * only have their name read. The seed writers build sample records with the library itself, beside
 * some texts written by hand, as starting inputs.
 */
#include "roundtrip_checks.h"

#include "base/hostcallbacks.h"
#include "base/levelunit.h"
#include "base/ini.h"
#include "channels/chplan.h"
#include "channels/lmplan.h"
#include "pages/chlog.h"
#include "pages/ipstat.h"
#include "pages/page.h"
#include "pages/rfstat.h"
#include "satellites/lnb.h"
#include "satellites/satellite.h"
#include "store/attach.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/fmpath.h"
#include "store/kinds.h"
#include "store/localdrive.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace RoundTrip {
namespace {

using Bytes = std::vector<uint8_t>;

// Owned wants a release function that answers int; this gives IniDictFree that shape.
int freeDict(IniDict *dict)
{
    IniDictFree(dict);
    return 0;
}

// --- The scratch drive ---------------------------------------------------------------------------

struct Scratch
{
    // The members are made in this order: root is built from folder, so it has to stay below it.
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/ostrel-roundtrip-XXXXXX")};
    QString root = folder.path() + QLatin1Char('/');
    tFmDrive drive;

    Scratch()
    {
        // Zeroed before the binding, so that a slot LocalDriveBind does not fill is null, which
        // the store's code tests for before it uses an optional slot. Zeroing later would wipe the
        // bound slots.
        std::memset(&drive, 0, sizeof drive);
        LocalDriveBind(&drive, &root);
        FmAttachDrive(&drive);
    }
    ~Scratch() { FmDetachDrive(&drive); }
};

// The drive, with the kind's folder emptied.
tFmDrive *scratchDrive(uint32_t kind)
{
    // Made at the first call and shared by the later ones, so a fuzzing run attaches one drive and
    // each input pays only for the emptying of one folder.
    static Scratch *scratch = new Scratch; // kept to the end of the process
    char folder[FM_PATH_SIZE];
    FmKindFolder(kind, folder);
    QDir dir(scratch->root + QString::fromUtf8(folder));
    // What earlier inputs stored goes first, so that a result depends on the present input alone
    // and the folder does not fill up over many runs. Ids from an earlier call for this kind are
    // void afterwards.
    dir.removeRecursively();
    QDir().mkpath(dir.path());
    return &scratch->drive;
}

// The input as a new file of the kind; 0 when it cannot be stored.
uint32_t storeInput(tFmDrive *drive, uint32_t kind, const uint8_t *data, size_t size)
{
    uint32_t id = 0;
    // An empty input may come with a null pointer; the store then gets the address of a real byte
    // and the size 0.
    static const uint8_t nothing = 0;
    if (FmWriteWholeFile(drive, &id, kind, uint32_t(size), size ? data : &nothing) != FM_OK)
        return 0;
    return id;
}

Bytes fileBytes(tFmDrive *drive, uint32_t id)
{
    // The extra byte keeps the buffer from being empty for an empty file. The resize below cuts it
    // to what was read.
    Bytes bytes(size_t(FmFileSize(drive, id)) + 1);
    uint32_t length = 0;
    // A failed read and an empty file both come back as no bytes; sameBytes counts both as a
    // failure.
    if (FmReadWholeFile(drive, id, bytes.data(), uint32_t(bytes.size()), &length) != FM_OK)
        return {};
    bytes.resize(length);
    return bytes;
}

// Declared apart from the definition to carry the attribute, with which the compiler checks the
// arguments against the format as it does for printf.
std::string text(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string text(const char *format, ...)
{
    // Longer messages are cut at 511 characters. That does not change a verdict, which depends
    // only on whether the text is empty.
    char buffer[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

std::string sameBytes(tFmDrive *drive, uint32_t first, uint32_t second)
{
    const Bytes a = fileBytes(drive, first);
    const Bytes b = fileBytes(drive, second);
    // The test for empty comes first, as two failed reads would otherwise pass for equal files.
    if (a.empty() || a != b)
        return text("the second save wrote other bytes (%zu and %zu bytes)", a.size(), b.size());
    return {};
}

void writeSeed(const char *folder, const char *name, const Bytes &bytes)
{
    QFile file(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(name));
    // The QFile above only holds the path; the folder has to exist by the open below, not before.
    QDir().mkpath(QString::fromUtf8(folder));
    // A file that cannot be opened is passed over without a word, so a missing seed is the only
    // sign of it.
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
}

void writeSeed(const char *folder, const char *name, const std::string &bytes)
{
    writeSeed(folder, name, Bytes(bytes.begin(), bytes.end()));
}

// The first file of the kind on the scratch drive as a seed.
void seedFromDrive(const char *folder, const char *name, tFmDrive *drive, uint32_t id)
{
    // The bytes come from the file that the library has just saved, so the seed has exactly the
    // form its writer gives.
    writeSeed(folder, name, fileBytes(drive, id));
}

template <typename T, int (*release)(T *)>
struct Owned
{
    T *p;
    explicit Owned(T *value = nullptr) : p(value) {}
    // Called for a null pointer too, as after a failed load, so a release function used here has
    // to accept null.
    ~Owned() { release(p); }
    // A copy would release the same record twice.
    Owned(const Owned &) = delete;
    Owned &operator=(const Owned &) = delete;
    T *get() const { return p; }
    T *operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// The device settings and language that the page writers ask for, while a check runs.
struct PageSettings
{
    static int supply(int index, uint32_t *value)
    {
        // Decimal '.', delimiter ';', the first date and time forms.
        static const uint32_t kSettings[5] = {0, 0, 0, 0, 1};
        *value = kSettings[index];
        return 1;
    }
    // A source the caller installed is kept (the unit tests supply their own).
    PageSettings()
    {
        uint32_t value = 0;
        // An answer of 0 is taken to mean that no source is set. With a source in place, be it the
        // caller's or that of an outer PageSettings, nothing is changed here or in the destructor.
        installed = DevSettingGet(DEV_SETTING_DECIMAL, &value, sizeof value) == 0;
        if (installed)
            DevSettingSetSource(supply);
    }
    ~PageSettings()
    {
        if (installed)
            DevSettingSetSource(nullptr);
    }
    // True only when this object set the source, so that the destructor takes away no other.
    bool installed = false;
};

// --- INI ----------------------------------------------------------------------------------------

// Lines of a text as the store's reader gives them: up to room - 1 characters, the separator '\n'
// kept, a last line without one given one.
struct MemoryLines
{
    const char *data;
    size_t size;
    // The next character to give out; it only moves forward, so a text is read once per
    // MemoryLines.
    size_t position;
};

// Long lines come out in pieces: with room 4, "abcdef\n" gives "abc", "def" and "\n" in three
// calls, and the fourth answers null.
char *memoryLine(char *buffer, int room, void *context)
{
    auto *in = static_cast<MemoryLines *>(context);
    // At least one character is left and fits beyond this point, so the loop below runs at least
    // once and buffer[n - 1] exists.
    if (in->position >= in->size || room < 2)
        return nullptr;
    int n = 0;
    while (n < room - 1 && in->position < in->size) {
        const char c = in->data[in->position++];
        buffer[n++] = c;
        if (c == '\n')
            break;
    }
    // The line end is added only where it fits beside the null: a last line "ab" becomes "ab\n"
    // with room 8 but stays "ab" with room 3.
    if (in->position >= in->size && buffer[n - 1] != '\n' && n < room - 1)
        buffer[n++] = '\n';
    buffer[n] = '\0';
    return buffer;
}

// The print function handed to IniDump: each formatted piece is appended to the string that
// context points to, so the pieces add up to the dump in the order written.
int collect(void *context, const char *format, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    static_cast<std::string *>(context)->append(line);
    return n;
}

IniDict *loadText(const std::string &input)
{
    // The lines point into input without copying it, so input has to stay unchanged until IniLoad
    // returns.
    MemoryLines lines = {input.data(), input.size(), 0};
    return IniLoad(memoryLine, &lines, nullptr, INI_COMMENTS_BOTH);
}

std::string dumpText(const IniDict *dict)
{
    std::string out;
    IniDump(dict, collect, &out);
    return out;
}

// Both hold the same keys with the same values, in any order.
std::string sameEntries(const IniDict *a, const IniDict *b)
{
    // With equal counts it is enough to look up the keys of a in b, as long as a dictionary holds
    // a key only once.
    if (a->count != b->count)
        return text("%d entries, %d after the reload", a->count, b->count);
    for (int i = 0; i < a->count; ++i) {
        const char *key = nullptr;
        const char *value = nullptr;
        IniDictEntry(a, i, &key, &value);
        // Handed to IniDictGet as its default and recognised by its address, not its text. Null
        // would not do, as it is the value of a section, and a stored value with the same text
        // still counts as found.
        const char *missing = "\x01";
        const char *other = IniDictGet(b, key, missing);
        if (other == missing)
            return text("the key [%s] is lost", key);
        // Null on one side only is a difference; strcmp runs only when both are strings.
        if ((value == nullptr) != (other == nullptr) || (value && std::strcmp(value, other) != 0))
            return text("the key [%s] holds [%s], after the reload [%s]", key, value ? value : "(section)",
                        other ? other : "(section)");
    }
    return {};
}

// --- Record comparisons ----------------------------------------------------------------------------

std::string sameChPlan(const tChPlan *a, const tChPlan *b)
{
    // strncmp stops at the null, so bytes behind the end of the name do not count.
    if (std::strncmp(a->name, b->name, CHPLAN_NAME_SIZE) != 0)
        return text("plan name [%s] reads back as [%s]", a->name, b->name);
    // The message gives only the totals. Two equal numbers in it mean that the split into TV and
    // FM channels differs.
    if (a->count != b->count || a->tvCount != b->tvCount || a->fmCount != b->fmCount)
        return text("%u channels read back as %u", a->count, b->count);
    for (uint32_t i = 0; i < a->count; ++i) {
        // The whole record is compared, unused bytes and padding included, so a loader has to fill
        // these the same way each time.
        if (std::memcmp(&a->records[i], &b->records[i], sizeof(tChannel)) != 0)
            return text("channel %u [%s] reads back changed", i, a->records[i].name);
    }
    if (a->textFlags != b->textFlags)
        return text("text flags %u read back as %u", a->textFlags, b->textFlags);
    // Comes after the single fields, so that a difference they can name is reported by name and
    // not just as a checksum.
    if (ChPlanCrc(a) != ChPlanCrc(b))
        return "the plan checksums differ";
    return {};
}

std::string sameLmPlan(const tLmPlan *a, const tLmPlan *b)
{
    // All bytes of the name count here, those behind a null too. The %.16s in the message ends the
    // print after 16 characters even where no null follows.
    if (std::memcmp(a->name, b->name, LM_NAME_SIZE) != 0)
        return text("limit plan name [%.16s] reads back as [%.16s]", a->name, b->name);
    for (int slot = 0; slot < LM_SLOT_COUNT; ++slot) {
        // The first number in the message is the slot, the next two are its limits before and
        // after.
        if (a->limits[slot] != b->limits[slot])
            return text("limit slot %d %d reads back as %d", slot, a->limits[slot], b->limits[slot]);
    }
    return {};
}

std::string sameSat(const tSatellite *a, const tSatellite *b)
{
    // The library's own comparison gives the verdict; the tests inside only look for something to
    // name. When none of them finds it, the headers are left as the place of the difference.
    if (SatCompare(a, b, 3) != SAT_ERR_EQUAL) {
        if (std::strncmp(a->name, b->name, SAT_NAME_SIZE) != 0)
            return text("satellite name [%.32s] reads back as [%.32s]", a->name, b->name);
        if (a->count != b->count)
            return text("%u transponders read back as %u", a->count, b->count);
        for (uint32_t i = 0; i < a->count; ++i) {
            if (!SatTpEqual(&a->transponders[i], &b->transponders[i])) {
                char first[64] = {}, second[64] = {};
                SatTpFormat(&a->transponders[i], first, sizeof first);
                SatTpFormat(&b->transponders[i], second, sizeof second);
                return text("transponder %u [%s] reads back as [%s]", i, first, second);
            }
        }
        return "the satellite headers differ";
    }
    // Position and date are compared here in their own right, for satellites that SatCompare calls
    // equal.
    if (a->orbPos != b->orbPos)
        return text("orbital position %u reads back as %u", a->orbPos, b->orbPos);
    if (std::memcmp(&a->date, &b->date, sizeof a->date) != 0)
        return "the update date reads back changed";
    return {};
}

std::string sameLnbProfile(const tLnbProfile *a, const tLnbProfile *b)
{
    if (std::strncmp(a->name, b->name, LNB_NAME_SIZE) != 0)
        return text("profile name [%s] reads back as [%s]", a->name, b->name);
    if (a->count != b->count)
        return text("%u inputs read back as %u", a->count, b->count);
    for (uint32_t i = 0; i < a->count; ++i) {
        if (LnbCfgEqual(&a->records[i], &b->records[i]) != CFG_ERR_EQUAL)
            return text("LNB %u [%s] reads back changed", i, a->records[i].name);
        // Input i has its LNB in records and its satellite in satellites under the same index.
        // sameSat reads through both pointers, so neither may be null.
        const std::string sat = sameSat(a->satellites[i], b->satellites[i]);
        if (!sat.empty())
            return text("input %u: %s", i, sat.c_str());
    }
    // The library's verdict on the whole profile comes last, for what the comparisons per input
    // did not see.
    if (LnbProfileEqual(a, b) != CFG_ERR_EQUAL)
        return "the profiles differ";
    return {};
}

std::string sameChLog(const tChLogPage *a, const tChLogPage *b)
{
    if (std::strcmp(a->name, b->name) != 0 || std::strcmp(a->device, b->device) != 0 ||
        std::strcmp(a->deviceInfo, b->deviceInfo) != 0)
        return text("page texts [%s] [%s] [%s] read back as [%s] [%s] [%s]", a->name, a->device, a->deviceInfo,
                    b->name, b->device, b->deviceInfo);
    if (a->time != b->time || a->stateSource != b->stateSource || a->powerReference != b->powerReference ||
        a->attenuation != b->attenuation || a->speed != b->speed)
        return text("header time %u state %u power %u attenuation %u speed %u reads back as %u %u %u %u %u",
                    a->time, a->stateSource, a->powerReference, a->attenuation, a->speed, b->time,
                    b->stateSource, b->powerReference, b->attenuation, b->speed);
    // The mask keeps bits 25 to 27. Differences in the other format flags are not reported.
    if ((a->formatFlags & 0x0E000000u) != (b->formatFlags & 0x0E000000u))
        return "the option reads back changed";
    // After this test a plan is there on both sides or on neither, so a look at a's pointer is
    // enough below.
    if ((a->chPlan == nullptr) != (b->chPlan == nullptr) || (a->lmPlan == nullptr) != (b->lmPlan == nullptr))
        return "a plan is lost";
    if (a->chPlan) {
        // A shallow copy: its channel records still belong to a, and it must not be released.
        tChPlan first = *a->chPlan;
        // Both sides get b's text flags, so sameChPlan passes its test of them: a log page may
        // change the text flags of its plan without a report, while a plan file may not.
        first.textFlags = b->chPlan->textFlags;
        const std::string plan = sameChPlan(&first, b->chPlan);
        if (!plan.empty())
            return "channel plan: " + plan;
    }
    if (a->lmPlan) {
        const std::string plan = sameLmPlan(a->lmPlan, b->lmPlan);
        if (!plan.empty())
            return "limit plan: " + plan;
    }
    if (a->entryCount != b->entryCount)
        return text("%u entries read back as %u", a->entryCount, b->entryCount);
    for (uint32_t i = 0; i < a->entryCount; ++i) {
        const tChLogEntry &x = a->entries[i];
        const tChLogEntry &y = b->entries[i];
        // Compared as raw bytes; the message prints the fields in hexadecimal, so that a changed
        // bit can be seen.
        if (std::memcmp(&x.record, &y.record, sizeof x.record) != 0) {
            const tChLogRecord &r = x.record;
            const tChLogRecord &q = y.record;
            return text("the record of channel %u (%04x %04x %04x %04x %04x %04x %02x) reads back as (%04x %04x "
                        "%04x %04x %04x %04x %02x)",
                        i, r.flagsLevel, r.snr, r.valueA, r.valueB, r.valueC, r.valueD, r.modulation, q.flagsLevel,
                        q.snr, q.valueA, q.valueB, q.valueC, q.valueD, q.modulation);
        }
        if (x.streamCount != y.streamCount)
            return text("channel %u: %u streams read back as %u", i, x.streamCount, y.streamCount);
        // The stream counts are equal by now, so s stays within both entries. The id and the
        // record of a stream are compared together.
        for (uint32_t s = 0; s < x.streamCount; ++s) {
            if (x.streamIds[s] != y.streamIds[s] ||
                std::memcmp(&x.streams[s], &y.streams[s], sizeof(tChLogRecord)) != 0)
                return text("channel %u stream %u reads back changed", i, s);
        }
    }
    return {};
}

std::string sameRfHeader(const tRfStatHeader &a, const tRfStatHeader &b)
{
    if (std::strcmp(a.name, b.name) != 0 || std::strcmp(a.device, b.device) != 0 ||
        std::strcmp(a.deviceInfo, b.deviceInfo) != 0 || std::strcmp(a.channelName, b.channelName) != 0)
        return text("texts [%s] [%s] [%s] [%s] read back as [%s] [%s] [%s] [%s]", a.name, a.device, a.deviceInfo,
                    a.channelName, b.name, b.device, b.deviceInfo, b.channelName);
    if (a.time != b.time || a.interval != b.interval || a.duration != b.duration)
        return text("times %u %u %u read back as %u %u %u", a.time, a.interval, a.duration, b.time, b.interval,
                    b.duration);
    // These settings share one message without values; a debugger or OSTREL_ROUNDTRIP_SHOW tells
    // which one changed.
    if (a.channelType != b.channelType || a.streamId != b.streamId || a.option != b.option ||
        a.source != b.source || a.power != b.power || a.referenceLevel != b.referenceLevel ||
        a.attenuation != b.attenuation)
        return "channel settings read back changed";
    for (int i = 0; i < 3; ++i) {
        // The four values of a column are tested together and printed together, so the message
        // shows which of them moved.
        if (a.bits[i] != b.bits[i] || a.errored[i] != b.errored[i] || a.snr[i] != b.snr[i] ||
            a.level[i] != b.level[i])
            return text("header statistics column %d (%" PRIu64 " %u %u %u) reads back as (%" PRIu64 " %u %u %u)",
                        i, a.bits[i], a.errored[i], a.snr[i], a.level[i], b.bits[i], b.errored[i], b.snr[i],
                        b.level[i]);
    }
    return {};
}

std::string sameIpHeader(const tIpStatHeader &a, const tIpStatHeader &b)
{
    if (std::strcmp(a.name, b.name) != 0 || std::strcmp(a.device, b.device) != 0 ||
        std::strcmp(a.deviceInfo, b.deviceInfo) != 0)
        return text("texts [%s] [%s] [%s] read back as [%s] [%s] [%s]", a.name, a.device, a.deviceInfo, b.name,
                    b.device, b.deviceInfo);
    if (a.time != b.time || a.interval != b.interval || a.duration != b.duration)
        return text("times %u %u %u read back as %u %u %u", a.time, a.interval, a.duration, b.time, b.interval,
                    b.duration);
    // The address is four raw bytes, not a string, and is compared as such: a byte 0 in it does
    // not end the comparison.
    if (std::memcmp(a.address, b.address, 4) != 0 || a.port != b.port || a.protocol != b.protocol ||
        a.ipBitrate != b.ipBitrate || a.mpegBitrate != b.mpegBitrate || a.es != b.es || a.ses != b.ses ||
        a.mlt != b.mlt)
        return "stream settings read back changed";
    for (int i = 0; i < 3; ++i) {
        if (a.df[i] != b.df[i] || a.iat[i] != b.iat[i])
            return text("header statistics column %d (%u %u) reads back as (%u %u)", i, a.df[i], a.iat[i], b.df[i],
                        b.iat[i]);
    }
    return {};
}

std::string sameRfRecord(const tRfStatRecord &a, const tRfStatRecord &b)
{
    // Field by field and not with memcmp, so padding inside the record does not count.
    bool same = a.time == b.time && a.corrected == b.corrected && a.uncorrected == b.uncorrected;
    for (int i = 0; i < 3; ++i)
        same = same && a.errored[i] == b.errored[i] && a.snr[i] == b.snr[i] && a.level[i] == b.level[i];
    // A row is reported as a whole, the old values and then the new, in the order time, corrected,
    // uncorrected, errored, snr, level.
    return same ? std::string()
                : text("the row of time %u (%" PRIu64 " %" PRIu64 " %u %u %u %u %u %u %u %u %u) reads back as "
                       "%u (%" PRIu64 " %" PRIu64 " %u %u %u %u %u %u %u %u %u)",
                       a.time, a.corrected, a.uncorrected, a.errored[0], a.errored[1], a.errored[2], a.snr[0],
                       a.snr[1], a.snr[2], a.level[0], a.level[1], a.level[2], b.time, b.corrected,
                       b.uncorrected, b.errored[0], b.errored[1], b.errored[2], b.snr[0], b.snr[1], b.snr[2],
                       b.level[0], b.level[1], b.level[2]);
}

std::string sameIpRecord(const tIpStatRecord &a, const tIpStatRecord &b)
{
    // As in sameRfRecord, the fields are gathered into one verdict and the message prints both
    // rows in full.
    bool same = a.time == b.time && a.es == b.es && a.ses == b.ses && a.mlr == b.mlr;
    for (int i = 0; i < 3; ++i)
        same = same && a.df[i] == b.df[i] && a.iat[i] == b.iat[i];
    return same ? std::string()
                : text("the row of time %u (%u %u %" PRIu64 " %u %u %u %u %u %u) reads back as %u (%u %u %" PRIu64
                       " %u %u %u %u %u %u)",
                       a.time, a.es, a.ses, a.mlr, a.df[0], a.df[1], a.df[2], a.iat[0], a.iat[1], a.iat[2], b.time,
                       b.es, b.ses, b.mlr, b.df[0], b.df[1], b.df[2], b.iat[0], b.iat[1], b.iat[2]);
}

// --- The generic file round trip -----------------------------------------------------------------

// load (drive, id, code) answers a record or null; save (record, drive, id) a code, 0 done;
// same (first, second) the difference.
template <typename T, int (*release)(T *), typename Load, typename Save, typename Same>
std::string fileRoundTrip(uint32_t kind, const uint8_t *data, size_t size, Load load, Save save, Same same)
{
    // Three files end up in the emptied folder: the input, the first save and the save of the
    // reloaded record.
    tFmDrive *drive = scratchDrive(kind);
    const uint32_t input = storeInput(drive, kind, data, size);
    if (input == 0)
        return {};
    // Not 0, so that a loader that leaves the code alone is not taken for a success.
    int code = -1;
    Owned<T, release> first(load(drive, input, &code));
    // Refusing an input is no error. From here on the loader has accepted a record, and each
    // failure that follows is a finding.
    if (!first || code != 0)
        return {};
    uint32_t saved = 0;
    code = save(first.get(), drive, &saved);
    if (code != 0)
        return text("a record that loaded does not save (code %d)", code);
    // The code is 0 from the save when this load begins, so the loader has to set it itself on a
    // failure.
    Owned<T, release> second(load(drive, saved, &code));
    if (!second || code != 0)
        return text("the saved file does not load (code %d)", code);
    std::string difference = same(first.get(), second.get());
    if (!difference.empty()) {
        // Set this environment variable, to whatever value, to see the saved file on stderr next
        // to the reported difference.
        if (std::getenv("OSTREL_ROUNDTRIP_SHOW")) {
            const Bytes written = fileBytes(drive, saved);
            std::fprintf(stderr, "--- written:\n%.*s\n---\n", int(written.size()),
                         reinterpret_cast<const char *>(written.data()));
        }
        return difference;
    }
    // A new id, 0 like the first, so that the second save becomes a file of its own and the first
    // is still there to compare.
    uint32_t again = 0;
    code = save(second.get(), drive, &again);
    if (code != 0)
        return text("the reloaded record does not save (code %d)", code);
    // The two saves are compared with each other and not with the input, which may hold the same
    // record in another spelling or order. This also catches what the same function does not look
    // at.
    return sameBytes(drive, saved, again);
}

int rfUnit(const tRfStatPage *page)
{
    // The field has three bits and so eight values; those above LEVEL_UNIT_DBM name no unit and
    // fall back to LEVEL_UNIT_DBUV. checkRfStat saves in this unit, so a page goes out in the one
    // it was loaded with.
    const uint32_t unit = (page->formatFlags >> RFSTAT_UNIT_SHIFT) & 7u;
    return unit <= LEVEL_UNIT_DBM ? int(unit) : LEVEL_UNIT_DBUV;
}

// --- Seeds ----------------------------------------------------------------------------------------

tChPlan *samplePlan()
{
    // The caller owns the plan; the seed writers hand it to an Owned.
    tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
    ChPlanSetName(plan, "Seed plan");
    const struct
    {
        uint32_t type;
        uint32_t freq;
    } channels[] = {{CH_TYPE_ANALOG, 48250000},  {CH_TYPE_SINGLE, 55250000}, {CH_TYPE_FM, 100050000},
                    {CH_TYPE_DIGITAL, 306000000}, {CH_TYPE_J83A, 346000000},  {CH_TYPE_J83B, 354000000},
                    {CH_TYPE_J83C, 362000000},    {CH_TYPE_DVBT, 474000000},  {CH_TYPE_DVBT2, 482000000}};
    for (const auto &c : channels)
        ChPlanAddNew(plan, c.type, c.freq, nullptr);
    // The indexes count the list above from 0: 0 is the analog channel, 7 the DVBT one. The
    // frequencies rise down the list, so an order by frequency gives the same indexes.
    ChPlanSetAudio(plan, 0, CH_AUDIO_NICAM);
    ChPlanSetSnr(plan, 7, CH_STEP_UP);
    return plan;
}

} // namespace

// --- Checks ---------------------------------------------------------------------------------------

std::string sameChLogPages(const tChLogPage *a, const tChLogPage *b)
{
    // Makes the comparison inside the unnamed namespace callable from other sources.
    return sameChLog(a, b);
}

std::string sameRfStatPages(const tRfStatPage *a, const tRfStatPage *b)
{
    std::string difference = sameRfHeader(a->header, b->header);
    if (!difference.empty())
        return difference;
    if (a->count != b->count)
        return text("%u rows read back as %u", a->count, b->count);
    // Ends at the first row that differs. The counts are equal by now, so i is valid in both
    // pages.
    for (uint32_t i = 0; i < a->count && difference.empty(); ++i)
        difference = sameRfRecord(a->records[i], b->records[i]);
    return difference;
}

std::string sameIpStatPages(const tIpStatPage *a, const tIpStatPage *b)
{
    // The header goes first, then the number of rows, then the rows, so the message names the
    // outermost difference.
    std::string difference = sameIpHeader(a->header, b->header);
    if (!difference.empty())
        return difference;
    if (a->count != b->count)
        return text("%u rows read back as %u", a->count, b->count);
    for (uint32_t i = 0; i < a->count && difference.empty(); ++i)
        difference = sameIpRecord(a->records[i], b->records[i]);
    return difference;
}

std::string checkIni(const uint8_t *data, size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    Owned<IniDict, freeDict> first(loadText(input));
    // Text that IniLoad refuses is no finding; a refusal of the library's own dump, below, is one.
    if (!first)
        return {};
    const std::string dumped = dumpText(first.get());
    Owned<IniDict, freeDict> second(loadText(dumped));
    if (!second)
        return "the dump does not load";
    std::string difference = sameEntries(first.get(), second.get());
    if (!difference.empty())
        return difference;
    // sameEntries ignores the order of the entries; this comparison does not, so a dump has to
    // come back character for character.
    if (dumpText(second.get()) != dumped)
        return "the reloaded dictionary dumps other text";
    return {};
}

std::string checkTvPlan(const uint8_t *data, size_t size)
{
    // The lambda fixes the selection and the channel limit, which leaves the three arguments that
    // fileRoundTrip passes to a loader.
    return fileRoundTrip<tChPlan, ChPlanFree>(
        FM_KIND_TVPLAN, data, size,
        [](tFmDrive *drive, uint32_t id, int *code) {
            return ChPlanLoad(drive, id, CHPLAN_SELECT_ALL, CHPLAN_MAX_CHANNELS, code);
        },
        ChPlanSave, sameChPlan);
}

std::string checkTvLim(const uint8_t *data, size_t size)
{
    return fileRoundTrip<tLmPlan, LmPlanFree>(FM_KIND_TVLIM, data, size, LmPlanLoad, LmPlanSave, sameLmPlan);
}

std::string checkSat(const uint8_t *data, size_t size)
{
    return fileRoundTrip<tSatellite, SatFree>(
        FM_KIND_SAT, data, size, SatLoad, SatSave, [](const tSatellite *a, const tSatellite *b) {
            // The text flags are tested here and not in sameSat, because sameSat also compares the
            // satellites inside an LNB profile, where a difference in them is not reported.
            std::string difference = sameSat(a, b);
            if (difference.empty() && a->textFlags != b->textFlags)
                difference = text("text flags %u read back as %u", a->textFlags, b->textFlags);
            return difference;
        });
}

std::string checkSatLnb(const uint8_t *data, size_t size)
{
    return fileRoundTrip<tLnbProfile, LnbProfileFree>(FM_KIND_SATLNB, data, size, LnbProfileLoad, LnbProfileSave,
                                                      sameLnbProfile);
}

std::string checkChLog(const uint8_t *data, size_t size)
{
    // Has to live until the round trip is over, as both saves ask for these settings; its
    // destructor then takes the source away again.
    PageSettings settings;
    return fileRoundTrip<tChLogPage, ChLogFree>(FM_KIND_TVLOG, data, size, ChLogLoad, ChLogSave, sameChLogPages);
}

std::string checkRfStat(const uint8_t *data, size_t size)
{
    PageSettings settings;
    // The save gets the unit from the page itself, through rfUnit, so both saves of a check write
    // the levels in the same unit unless the reload changed it.
    return fileRoundTrip<tRfStatPage, RfStatFree>(
        FM_KIND_RFSTAT, data, size, RfStatLoad,
        [](tRfStatPage *page, tFmDrive *drive, uint32_t *id) { return RfStatSave(page, drive, rfUnit(page), id); },
        sameRfStatPages);
}

std::string checkIpStat(const uint8_t *data, size_t size)
{
    PageSettings settings;
    return fileRoundTrip<tIpStatPage, IpStatFree>(
        FM_KIND_IPSTAT, data, size, IpStatLoad,
        [](tIpStatPage *page, tFmDrive *drive, uint32_t *id) { return IpStatSave(page, drive, id); },
        sameIpStatPages);
}

std::string checkMpegAn(const uint8_t *data, size_t size)
{
    // No round trip here: the name that the library reads from the stored file is checked against
    // the one it takes from the input bytes directly.
    tFmDrive *drive = scratchDrive(FM_KIND_MPEGAN);
    const uint32_t id = storeInput(drive, FM_KIND_MPEGAN, data, size);
    if (id == 0)
        return {};
    char name[64];
    // Filled so that a read which fails without touching the buffer is noticed: the test below
    // wants an empty name after a failure.
    std::memset(name, 'x', sizeof name);
    const int code = MpegAnReadName(drive, id, name, sizeof name);
    if (code != MPEGAN_OK)
        return name[0] == '\0' ? std::string() : "a failed read leaves a name";
    // Also keeps MpegAnNameFromHead, which gets no size, from being handed a head that is too
    // short.
    if (size < MPEGAN_HEAD_SIZE)
        return "a file shorter than its head gives a name";
    char expected[64];
    MpegAnNameFromHead(data, expected, sizeof expected);
    if (std::strcmp(name, expected) != 0 || std::strlen(name) > MPEGAN_NAME_LENGTH)
        return text("the name [%s] is not the head's [%s]", name, expected);
    // Room for four characters and the null: a name "Transport" has to arrive as "Tran".
    char small[5];
    // Cuts the expected name to the same four characters; a shorter name ends at its own null
    // before that.
    expected[4] = '\0';
    if (MpegAnReadName(drive, id, small, sizeof small) != MPEGAN_OK || std::strcmp(small, expected) != 0)
        return "a small buffer does not get the name's start";
    return {};
}

// --- Seed writers -----------------------------------------------------------------------------------

void seedsIni(const char *folder)
{
    writeSeed(folder, "plan.ini",
              std::string("\n[]\nname = Plan\n\n\n[0]\nname = CH 21\ntype = dvbt\nfreq = 474000000\nbw = 8000000\n\n\n"));
    // One text with the forms a plan file seldom has: both comment signs, blanks inside a section
    // name, a comment behind a value, both kinds of quotes, a line continued after a backslash and
    // an empty value.
    writeSeed(folder, "comments.ini",
              std::string("; comment\n# other\ntop = 1\n[ Plan ]\nFreq = 100 ; note\nq = \"a;b\"\ns = 'x#y'\n"
                          "cont = 1\\\n2\nempty =\n[dvb]\n1 = 11727 H 27500 3/4\n"));
    tFmDrive *drive = scratchDrive(FM_KIND_TVPLAN);
    Owned<tChPlan, ChPlanFree> plan(samplePlan());
    uint32_t id = 0;
    // When the save fails there is simply no seed of this name; the texts above are written all
    // the same.
    if (ChPlanSave(plan.get(), drive, &id) == CHPLAN_OK)
        seedFromDrive(folder, "written.ini", drive, id);
}

void seedsTvPlan(const char *folder)
{
    tFmDrive *drive = scratchDrive(FM_KIND_TVPLAN);
    Owned<tChPlan, ChPlanFree> plan(samplePlan());
    uint32_t id = 0;
    if (ChPlanSave(plan.get(), drive, &id) == CHPLAN_OK)
        seedFromDrive(folder, "all-types.ini", drive, id);
    // Lines that end in a bare line feed, and sections numbered 7 and then 2, so the loader meets
    // numbers with gaps and in falling order.
    writeSeed(folder, "lf.ini",
              std::string("\n[]\nname = LF plan\n\n\n[7]\nname = B\ntype = fm\nfreq = 100050000\n\n\n[2]\nname = A\n"
                          "type = analog\nfreq = 48250000\nstandard = b\nsystem = pal\naudio = dual\n"
                          "audio2-offset = 5742000\n\n\n"));
}

void seedsTvLim(const char *folder)
{
    tFmDrive *drive = scratchDrive(FM_KIND_TVLIM);
    // The number goes to LmPlanNew as the mode: 0 gives the seed defaults.ini, 1 gives off.ini.
    for (int mode = 0; mode < 2; ++mode) {
        Owned<tLmPlan, LmPlanFree> plan(LmPlanNew(mode, nullptr));
        LmPlanSetName(plan.get(), mode ? "All off" : "Defaults");
        // Starts at 0 on each turn, so that the second plan becomes a file of its own.
        uint32_t id = 0;
        if (LmPlanSave(plan.get(), drive, &id) == LMPLAN_OK)
            seedFromDrive(folder, mode ? "off.ini" : "defaults.ini", drive, id);
    }
}

void seedsSat(const char *folder)
{
    tFmDrive *drive = scratchDrive(FM_KIND_SAT);
    Owned<tSatellite, SatFree> sat(SatCreate(SAT_MAX_TRANSPONDERS, nullptr));
    SatSetName(sat.get(), "Astra 19.2E");
    // Tenths of a degree: 192 goes with the 19.2E in the name.
    SatSetOrbPos(sat.get(), 192);
    SatSetUpdateDateText(sat.get(), "dec 14,2026");
    // Between them the lines use all four polarisation letters, transponders with and without s2,
    // a FEC of 0, and the extra fields if, isi and pls.
    const char *const lines[] = {"10714,h,22000,56",          "10729,v,22000,23,s2,8psk",
                                 "11053,h,22000,23,s2,qpsk",   "11097,l,4340,0",
                                 "12480,r,27500,910,s2,32apsk", "10800,h,22000,0,if:1100,isi:4,pls:262140"};
    // The answer is not looked at: a line that is not taken is just missing from the seed.
    for (const char *line : lines)
        SatAddTpText(sat.get(), line, nullptr);
    uint32_t id = 0;
    if (SatSave(sat.get(), drive, &id) == SAT_ERR_OK)
        seedFromDrive(folder, "written.ini", drive, id);
}

void seedsSatLnb(const char *folder)
{
    tFmDrive *drive = scratchDrive(FM_KIND_SATLNB);
    Owned<tLnbProfile, LnbProfileFree> profile(LnbProfileNew(4, 20, nullptr));
    LnbProfileSetName(profile.get(), "Seed profile");
    for (uint32_t i = 0; i < 4; ++i) {
        // Takes every second preset, 0, 2, 4 and 6, and the remainder keeps the index below
        // LNB_PRESET_COUNT. The preset is released at the end of each turn, so the profile must
        // not depend on it afterwards.
        Owned<tLnbCfg, LnbCfgFree> preset(LnbCfgPreset(i * 2 % LNB_PRESET_COUNT, nullptr));
        LnbProfileAddLnb(profile.get(), preset.get());
    }
    uint32_t id = 0;
    if (LnbProfileSave(profile.get(), drive, &id) == CFG_ERR_OK)
        seedFromDrive(folder, "written.ini", drive, id);
}

void seedsChLog(const char *folder)
{
    PageSettings settings;
    tFmDrive *drive = scratchDrive(FM_KIND_TVLOG);
    Owned<tChPlan, ChPlanFree> plan(samplePlan());
    Owned<tLmPlan, LmPlanFree> limits(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    // Declared after the plans it is made from, so it is released before them.
    Owned<tChLogPage, ChLogFree> page(ChLogCreate(plan.get(), limits.get(), nullptr));
    ChLogSetName(page.get(), "Seed log");
    ChLogSetTime(page.get(), 1600000000);
    ChLogSetState(page.get(), CHLOG_STATE_FAILED);
    // Nine is the number of channels in samplePlan; the two have to change together.
    for (uint32_t ch = 0; ch < 9; ++ch) {
        // The levels run from 60.5 to 68.5, so that each channel has one of its own and a mix-up
        // of rows would show.
        ChLogSetLevel(page.get(), ch, CHLOG_STREAM_NONE, 60.5f + float(ch));
        ChLogSetSnr(page.get(), ch, CHLOG_STREAM_NONE, 35.0f);
        ChLogSetMer(page.get(), ch, CHLOG_STREAM_NONE, 31.2f);
        // The error argument goes 0, 1, 2 and starts again, so each value occurs three times.
        ChLogSetError(page.get(), ch, CHLOG_STREAM_NONE, int(ch % 3));
    }
    uint32_t id = 0;
    if (ChLogSave(page.get(), drive, &id) == CHLOG_OK)
        seedFromDrive(folder, "written.csv", drive, id);
}

void seedsRfStat(const char *folder)
{
    PageSettings settings;
    tFmDrive *drive = scratchDrive(FM_KIND_RFSTAT);
    Owned<tRfStatPage, RfStatFree> page(RfStatCreate(10, nullptr));
    // Zeroed first: what is not set below, such as bits[2], is written as 0 and not as chance
    // memory.
    tRfStatHeader h{};
    std::strcpy(h.name, "Roof feed");
    std::strcpy(h.device, "QX-410");
    std::strcpy(h.deviceInfo, "SN 1234");
    std::strcpy(h.channelName, "CH 21");
    h.time = 1600000000;
    h.interval = 10;
    h.duration = 3725;
    h.channelType = RFSTAT_DVBT2;
    h.streamId = 3;
    h.option = 1;
    h.source = 1;
    h.power = 3;
    h.referenceLevel = 10;
    h.attenuation = 35;
    h.bits[0] = 12000;
    h.bits[1] = 120;
    h.errored[0] = 1;
    h.snr[0] = 300;
    h.snr[1] = 315;
    h.snr[2] = 330;
    h.level[0] = 613;
    h.level[1] = 620;
    h.level[2] = 631;
    RfStatSetHeader(page.get(), &h);
    for (uint32_t i = 0; i < 3; ++i) {
        tRfStatRecord r{};
        // Rows lie one header interval apart: the start time, then 10 and 20 more.
        r.time = 1600000000 + 10 * i;
        r.corrected = 5000;
        // The middle row lacks this value and snr[1], the last one level[2], so the seed also has
        // the form in which the writer puts missing values.
        r.uncorrected = i == 1 ? RFSTAT_NONE64 : 0;
        r.errored[0] = i;
        r.snr[0] = 301;
        r.snr[1] = i == 1 ? RFSTAT_NONE32 : 315;
        r.snr[2] = 329;
        r.level[0] = 612;
        r.level[1] = 618;
        r.level[2] = i == 2 ? RFSTAT_NONE32 : 625;
        RfStatAddRecord(page.get(), &r);
    }
    // The same page is saved once in each unit, which gives one seed per unit; the loop relies on
    // the unit constants being consecutive.
    for (int unit = LEVEL_UNIT_DBUV; unit <= LEVEL_UNIT_DBM; ++unit) {
        uint32_t id = 0;
        if (RfStatSave(page.get(), drive, unit, &id) == RFSTAT_OK)
            seedFromDrive(folder, unit == 0 ? "dbuv.csv" : unit == 1 ? "dbmv.csv" : "dbm.csv", drive, id);
    }
}

void seedsIpStat(const char *folder)
{
    PageSettings settings;
    tFmDrive *drive = scratchDrive(FM_KIND_IPSTAT);
    Owned<tIpStatPage, IpStatFree> page(IpStatCreate(10, nullptr));
    tIpStatHeader h{};
    std::strcpy(h.name, "Head end");
    std::strcpy(h.device, "QX-410");
    std::strcpy(h.deviceInfo, "SN 99");
    h.time = 1600000000;
    h.interval = 10;
    h.duration = 3725;
    const uint8_t address[4] = {239, 1, 2, 3};
    std::memcpy(h.address, address, 4);
    h.port = 1234;
    h.protocol = IPSTAT_RTP;
    h.ipBitrate = 4500000;
    h.mpegBitrate = 3250000;
    h.es = 4;
    h.ses = 1;
    // More than 32 bits can hold (4,294,967,295 at most), so a loader or writer that cuts the
    // value is found.
    h.mlt = 123456789012ull;
    h.df[0] = 12;
    h.df[1] = 35;
    h.df[2] = 77;
    h.iat[0] = 1;
    h.iat[1] = 20;
    h.iat[2] = 300;
    IpStatSetHeader(page.get(), &h);
    for (uint32_t i = 0; i < 3; ++i) {
        tIpStatRecord r{};
        r.time = 1600000000 + 10 * i;
        r.es = i;
        // The middle row has no ses and the last one no mlr, so missing values of both widths
        // occur in the seed.
        r.ses = i == 1 ? IPSTAT_NONE32 : 0;
        r.mlr = i == 2 ? IPSTAT_NONE64 : 7;
        for (int k = 0; k < 3; ++k) {
            r.df[k] = 10 + uint32_t(k);
            r.iat[k] = 5 + uint32_t(k);
        }
        IpStatAddRecord(page.get(), &r);
    }
    uint32_t id = 0;
    if (IpStatSave(page.get(), drive, &id) == IPSTAT_OK)
        seedFromDrive(folder, "written.csv", drive, id);
}

void seedsMpegAn(const char *folder)
{
    Bytes head(64, 0);
    const char name[] = "Transport stream analysis 01";
    // Copied without its null: 28 characters, behind which the zeros of the vector end the name.
    std::memcpy(head.data() + MPEGAN_NAME_OFFSET, name, sizeof name - 1);
    writeSeed(folder, "head.bin", head);
    // Exactly the shortest file from which checkMpegAn accepts a name. With no zero byte in it,
    // the name has to be ended by the length limit.
    Bytes full(MPEGAN_HEAD_SIZE, 'A');
    writeSeed(folder, "full.bin", full);
}

} // namespace RoundTrip
