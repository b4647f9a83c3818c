// Loading, saving, naming and deleting TVLIM files through the file store.
#include "lmplan.h"

#include "fileops.h"
#include "filestore.h"
#include "ini.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// There is no write bit here. The separator is detected from the file, and LmPlanLoad fetches the
// resulting text flags afterwards.
const uint32_t kReadFlags = FM_OPEN_TEXT | FM_SEP_AUTO; // "r", text, the file's own separator
const uint32_t kWriteFlags = 18;                        // "w", text

// Names the open file for LmIniReadLine. It lives on the caller's stack and is needed only while
// IniLoad runs.
struct tLmReadContext
{
    tFmDrive *drive;
    uint32_t id;
};

// Shared by all LmIniWriteLine calls of one dump. It carries the target file, the formatting
// buffer and the error that LmPlanSave reads afterwards.
struct tLmWriteContext
{
    tFmDrive *drive;
    uint32_t id;
    int error; // the first write failure, kept to the end of the dump
    char text[256];
};

// Feeds the INI loader one line per call. Any store result other than FM_OK ends the input, so the
// end of the file and a read error are not told apart. The context must not be null.
char *LmIniReadLine(char *buffer, int size, void *context)
{
    const tLmReadContext *file = static_cast<const tLmReadContext *>(context);
    if (buffer == nullptr || size < 1) {
        return nullptr;
    }
    return FmReadLine(file->drive, file->id, buffer, uint32_t(size)) == FM_OK ? buffer : nullptr;
}

// The module's code of a store failure while writing.
int writeFailure(int result)
{
    return result == FM_ERR_DRIVE ? LMPLAN_ERR_WRITE_STORE : LMPLAN_ERR_WRITE;
}

// Formats into the shared buffer and writes the result. Text beyond 255 characters is cut off. The
// return value is the length written, and 0 for a failure or an empty text, so LmPlanSave relies
// on the error field instead.
int LmIniWriteLine(void *context, const char *format, ...)
{
    tLmWriteContext *file = static_cast<tLmWriteContext *>(context);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(file->text, sizeof file->text, format, arguments);
    va_end(arguments);
    file->text[sizeof file->text - 1] = '\0';
    const int result = FmWriteText(file->drive, file->id, file->text);
    if (result == FM_OK) {
        return int(std::strlen(file->text));
    }
    // Keeps the first cause; failures of later lines do not replace it.
    if (file->error == LMPLAN_OK) {
        file->error = writeFailure(result);
    }
    return 0;
}

void setCode(int *code, int value)
{
    if (code != nullptr) {
        *code = value;
    }
}

// Opens a TVLIM file for reading: LMPLAN_OK or the module's code of the store's failure.
int openForReading(tFmDrive *drive, uint32_t id)
{
    const int result = FmOpenFile(drive, &id, FM_KIND_TVLIM, kReadFlags);
    if (result == FM_OK) {
        return LMPLAN_OK;
    }
    if (result == FM_ERR_NOT_FOUND) {
        return LMPLAN_ERR_NOT_FOUND;
    }
    if (result == FM_ERR_VOLUME || result == FM_ERR_UNSUPPORTED) {
        return LMPLAN_ERR_DRIVE;
    }
    return LMPLAN_ERR_UNREADABLE;
}

} // namespace

// Parses the file into a dictionary and builds the plan from it. The caller owns the returned
// plan. Once the file is open, every path reaches the single close at the end.
tLmPlan *LmPlanLoad(tFmDrive *drive, uint32_t id, int *code)
{
    const int opened = openForReading(drive, id);
    if (opened != LMPLAN_OK) {
        setCode(code, opened);
        return nullptr;
    }
    tLmReadContext file = {drive, id};
    IniDict *dict = IniLoad(LmIniReadLine, &file, nullptr, INI_COMMENTS_BOTH);
    tLmPlan *plan = nullptr;
    if (dict == nullptr) {
        setCode(code, LMPLAN_ERR_UNREADABLE);
    } else {
        // The code pointer goes straight to LmPlanFromIni, so this function writes it only for
        // failures of its own.
        plan = LmPlanFromIni(dict, code);
        IniDictFree(dict);
    }
    if (plan != nullptr) {
        // Has to come before the close, since the flags are asked for by the open file's id.
        // LmPlanSave combines them with its write mode to keep the file's text form.
        plan->textFlags = FmTextFlags(drive, id);
        if (plan->textFlags == FM_TEXT_FLAGS_NONE) {
            LmPlanFree(plan);
            plan = nullptr;
            // Replaces whatever LmPlanFromIni reported, because the plan it built has just been
            // freed.
            setCode(code, LMPLAN_ERR_UNREADABLE);
        }
    }
    FmCloseFile(drive, id);
    return plan;
}

// Fetches just the name, without building a plan. The buffer is emptied first, so a failed open or
// parse leaves an empty string. A size of zero or less is refused before the buffer is touched.
int LmPlanReadName(tFmDrive *drive, uint32_t id, char *buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        return LMPLAN_ERR_ARGUMENT;
    }
    buffer[0] = '\0';
    const int opened = openForReading(drive, id);
    if (opened != LMPLAN_OK) {
        return opened;
    }
    // A list of keys ended by a null pointer; LmPlanLoad passes nullptr here.
    static const char *const kNameOnly[] = {":name", nullptr};
    tLmReadContext file = {drive, id};
    IniDict *dict = IniLoad(LmIniReadLine, &file, kNameOnly, INI_COMMENTS_BOTH);
    // The dictionary is already in memory, so one close before the check serves both success and
    // failure.
    FmCloseFile(drive, id);
    if (dict == nullptr) {
        return LMPLAN_ERR_UNREADABLE;
    }
    const int result = LmPlanNameFromIni(dict, buffer, size);
    IniDictFree(dict);
    return result;
}

// Prepares the dictionary and the write context before opening the file, so running out of memory
// cannot disturb the stored text. The plan is changed only by a successful save, which updates its
// checksum.
int LmPlanSave(tLmPlan *plan, tFmDrive *drive, uint32_t *id)
{
    if (plan == nullptr || id == nullptr) {
        return LMPLAN_ERR_ARGUMENT;
    }
    int code = LMPLAN_OK;
    IniDict *dict = LmPlanToIni(plan, &code);
    if (dict == nullptr) {
        return code;
    }
    tLmWriteContext *file = static_cast<tLmWriteContext *>(std::calloc(1, sizeof(tLmWriteContext)));
    if (file == nullptr) {
        IniDictFree(dict);
        return LMPLAN_ERR_NO_MEMORY;
    }
    // The caller's id changes only when the file was opened, so a failed create can be tried again.
    uint32_t fileId = *id;
    const int opened = FmOpenFile(drive, &fileId, FM_KIND_TVLIM, plan->textFlags | kWriteFlags);
    if (opened == FM_OK) {
        *id = fileId;
        file->drive = drive;
        file->id = fileId;
        file->error = LMPLAN_OK;
        // The dump's own result is not used; the first write failure is waiting in file->error.
        IniDump(dict, LmIniWriteLine, file);
        code = file->error;
        // The new text replaces the file only when the close finds every write done.
        const int closed = FmCloseFile(drive, fileId);
        // The file is closed even after a failed write, but the close result counts only if the
        // writes were fine.
        if (code == LMPLAN_OK && closed != FM_OK) {
            code = writeFailure(closed);
        }
        // Computed last, so that after a failed save the plan still carries its previous checksum.
        if (code == LMPLAN_OK) {
            plan->crc = LmPlanCrc(plan);
        }
    } else if (opened == FM_ERR_DRIVE) {
        code = writeFailure(opened);
    } else if (opened == FM_ERR_NOT_FOUND) {
        code = LMPLAN_ERR_NO_FILE;
    } else if (opened == FM_ERR_VOLUME || opened == FM_ERR_UNSUPPORTED) {
        code = LMPLAN_ERR_DRIVE;
    } else {
        code = LMPLAN_ERR_WRITE;
    }
    std::free(file);
    IniDictFree(dict);
    return code;
}

// Translates the store's answer. A bad id or a file of another kind is an argument error, and
// results not listed become LMPLAN_ERR_DELETE.
int LmPlanDeleteFile(tFmDrive *drive, uint32_t id)
{
    switch (FmDeleteFile(drive, id)) {
    case FM_OK:
        return LMPLAN_OK;
    case FM_ERR_NOT_FOUND:
        return LMPLAN_ERR_NOT_FOUND;
    case 6:
    case FM_ERR_UNSUPPORTED:
        return LMPLAN_ERR_DRIVE;
    case FM_ERR_KIND:
    case FM_ERR_BAD_ID:
        return LMPLAN_ERR_ARGUMENT;
    default:
        return LMPLAN_ERR_DELETE;
    }
}

