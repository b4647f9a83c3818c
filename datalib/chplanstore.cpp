// TVPLAN files through the file store: the INI line callbacks over the store's text lines, and
// load, save, name reading and deletion as thin wrappers around the dictionary form.
#include "chfields.h"
#include "chplan.h"
#include "fileops.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The value 496 is the text bit 16 plus 480 for the automatic separator, so no write bit is set.
constexpr uint32_t kReadFlags = FM_SEP_AUTO | FM_OPEN_TEXT; // 496: "r", text, automatic separator
constexpr uint32_t kWriteFlags = FM_OPEN_TEXT | 2u;         // 18: "w", text

// Callers may pass a null code when they do not want the reason for a failure.
void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

// Maps the store's result to this module's codes. A missing file, a volume or support problem, and
// all other failures stay distinct, because both readers hand the code straight to their caller.
// After CHPLAN_OK the caller owes an FmCloseFile.
int openForReading(tFmDrive *drive, uint32_t id)
{
    // FmOpenFile takes the id by pointer, so it gets a local copy and the reader's own id stays as
    // passed.
    uint32_t opened = id;
    const int store = FmOpenFile(drive, &opened, FM_KIND_TVPLAN, kReadFlags);
    if (store == FM_OK) {
        return CHPLAN_OK;
    }
    if (store == FM_ERR_NOT_FOUND) {
        return CHPLAN_ERR_NOT_FOUND;
    }
    return store == FM_ERR_VOLUME || store == FM_ERR_UNSUPPORTED ? CHPLAN_ERR_DRIVE : CHPLAN_ERR_UNREADABLE;
}

// Shared by line writes and the final close, so a drive error gives CHPLAN_ERR_WRITE_STORE at
// either point.
int writeFailure(int store)
{
    return store == FM_ERR_DRIVE ? CHPLAN_ERR_WRITE_STORE : CHPLAN_ERR_WRITE;
}

} // namespace

char *IniReadLine(char *buffer, int size, void *context)
{
    const auto *file = static_cast<const tChIniReadContext *>(context);
    if (buffer == nullptr || size < 1 || file == nullptr) {
        return nullptr;
    }
    // A null return ends the input for the loader. End of text and a store error look the same
    // here, since only FM_OK hands the buffer back.
    return FmReadLine(file->drive, file->id, buffer, uint32_t(size)) == FM_OK ? buffer : nullptr;
}

// Formats one piece of text into the context's buffer and writes it. The return value is the
// length written, or 0 on failure. An empty text also returns 0, so a failure must be read from
// the context's error field and not from this result.
int IniWriteLine(void *context, const char *format, ...)
{
    auto *file = static_cast<tChIniWriteContext *>(context);
    if (file == nullptr || format == nullptr) {
        return 0;
    }
    va_list arguments;
    va_start(arguments, format);
    // Text longer than the buffer is cut to fit, and the length returned below is that of the cut
    // text.
    std::vsnprintf(file->text, sizeof file->text, format, arguments);
    va_end(arguments);
    file->text[sizeof file->text - 1] = '\0';
    const int store = FmWriteText(file->drive, file->id, file->text);
    if (store == FM_OK) {
        return int(std::strlen(file->text));
    }
    // Only the first failure is recorded. Later calls may fail for a different reason and must not
    // hide the original one.
    if (file->error == 0) {
        file->error = writeFailure(store);
    }
    return 0;
}

// Opens the file, parses it into a dictionary and builds the plan from that. The arguments are
// checked before the store is touched, so an early refusal leaves nothing to close. A null return
// comes with the reason in code, if code is given.
tChPlan *ChPlanLoad(tFmDrive *drive, uint32_t id, uint32_t selection, uint32_t capacity, int *code)
{
    if (!ChFields::loadArgumentsValid(selection, capacity)) {
        setCode(code, CHPLAN_ERR_ARGUMENT);
        return nullptr;
    }
    int result = openForReading(drive, id);
    if (result != CHPLAN_OK) {
        setCode(code, result);
        return nullptr;
    }
    tChIniReadContext context = {drive, id};
    IniDict *dict = IniLoad(IniReadLine, &context, nullptr, INI_COMMENTS_BOTH);
    tChPlan *plan = nullptr;
    if (dict == nullptr) {
        result = CHPLAN_ERR_UNREADABLE;
    } else {
        plan = ChPlanFromDict(dict, selection, capacity, &result);
        IniDictFree(dict);
    }
    if (plan != nullptr) {
        // The text flags must be read while the file is still open. ChPlanSave reuses them to
        // write the plan in the same text form, so a plan without them is dropped and not returned
        // half filled.
        plan->textFlags = FmTextFlags(drive, id);
        if (plan->textFlags == FM_TEXT_FLAGS_NONE) {
            ChPlanDealloc(plan);
            plan = nullptr;
            result = CHPLAN_ERR_UNREADABLE;
        }
    }
    FmCloseFile(drive, id);
    setCode(code, result);
    return plan;
}

// Converts the plan before opening the file, so a failed conversion or allocation leaves the
// stored file alone. The id is passed to the store by pointer, and whatever it holds after the
// open is used for the writes and the close.
int ChPlanSave(tChPlan *plan, tFmDrive *drive, uint32_t *id)
{
    if (plan == nullptr || id == nullptr) {
        return CHPLAN_ERR_ARGUMENT;
    }
    int result = CHPLAN_OK;
    IniDict *dict = ChPlanToDict(plan, &result);
    if (dict == nullptr) {
        return result;
    }
    // Zeroed memory matters here: IniWriteLine takes an error of 0 to mean that nothing has failed
    // yet.
    auto *context = static_cast<tChIniWriteContext *>(std::calloc(1, sizeof(tChIniWriteContext)));
    if (context == nullptr) {
        IniDictFree(dict);
        return CHPLAN_ERR_NO_MEMORY;
    }
    const int store = FmOpenFile(drive, id, FM_KIND_TVPLAN, plan->textFlags | kWriteFlags);
    if (store == FM_OK) {
        context->drive = drive;
        context->id = *id;
        IniDump(dict, IniWriteLine, context);
        // The outcome of the dump is taken from the context, where IniWriteLine kept the first
        // failure.
        result = context->error;
        // The store puts the new text in place only when the close succeeds.
        const int closed = FmCloseFile(drive, *id);
        // A close failure is reported only if the writes succeeded, so the earlier cause wins.
        if (result == CHPLAN_OK && closed != FM_OK) {
            result = writeFailure(closed);
        }
    } else if (store == FM_ERR_DRIVE) {
        result = CHPLAN_ERR_WRITE_STORE;
    } else if (store == FM_ERR_NOT_FOUND) {
        result = CHPLAN_ERR_NO_FILE;
    } else if (store == FM_ERR_VOLUME || store == FM_ERR_UNSUPPORTED) {
        result = CHPLAN_ERR_DRIVE;
    } else {
        result = CHPLAN_ERR_WRITE;
    }
    // The checksum is renewed only after a complete save. After a failure the plan keeps its old
    // one.
    if (result == CHPLAN_OK) {
        plan->crc = ChPlanCrc(plan);
    }
    IniDictFree(dict);
    std::free(context);
    return result;
}

// Loads with a key list instead of building a whole plan. The buffer is emptied before the open,
// so a file that cannot be opened or parsed leaves an empty string.
int ChPlanReadName(tFmDrive *drive, uint32_t id, char *buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return CHPLAN_ERR_ARGUMENT;
    }
    buffer[0] = '\0';
    int result = openForReading(drive, id);
    if (result != CHPLAN_OK) {
        return result;
    }
    // The list ends with a null pointer. ChPlanLoad passes nullptr in its place.
    static const char *const kNameOnly[] = {":name", nullptr};
    tChIniReadContext context = {drive, id};
    IniDict *dict = IniLoad(IniReadLine, &context, kNameOnly, INI_COMMENTS_BOTH);
    result = dict != nullptr ? ChPlanNameFromDict(dict, buffer, size) : CHPLAN_ERR_UNREADABLE;
    IniDictFree(dict);
    FmCloseFile(drive, id);
    return result;
}

// Folds the store's results into this module's codes. A wrong file kind and a bad id both count as
// the caller's mistake, and unlisted results become CHPLAN_ERR_DELETE.
int ChPlanDeleteFile(tFmDrive *drive, uint32_t id)
{
    switch (FmDeleteFile(drive, id)) {
    case FM_OK:
        return CHPLAN_OK;
    case FM_ERR_NOT_FOUND:
        return CHPLAN_ERR_NOT_FOUND;
    case 6:
    case FM_ERR_UNSUPPORTED:
        return CHPLAN_ERR_DRIVE;
    case FM_ERR_KIND:
    case FM_ERR_BAD_ID:
        return CHPLAN_ERR_ARGUMENT;
    default:
        return CHPLAN_ERR_DELETE;
    }
}
