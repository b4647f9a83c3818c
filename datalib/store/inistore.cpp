/*
 * Loads and saves INI dictionaries through the store's open, line and close calls, turning store
 * results into the codes each kind supplies. Reading opens the file, parses it through a line
 * callback that counts bytes against the kind's limit, and hands the dictionary to the caller's
 * make while the file is still open. Saving dumps the dictionary through a callback that remembers
 * the first write error, since the outcome is judged only after the dump and the close.
 */
#include "store/inistore.h"

#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kReadFlags = FM_SEP_AUTO | FM_OPEN_TEXT; // 496: "r", text, automatic separator
constexpr uint32_t kWriteFlags = FM_OPEN_TEXT | 2u;         // 18: "w", text

int writeFailure(int store)
{
    return store == FM_ERR_DRIVE ? INISTORE_ERR_WRITE_STORE : INISTORE_ERR_WRITE;
}

} // namespace

char *IniReadLine(char *buffer, int size, void *context)
{
    auto *file = static_cast<tIniReadContext *>(context);
    if (buffer == nullptr || size < 1 || file == nullptr || file->overrun) {
        return nullptr;
    }
    if (FmReadLine(file->drive, file->id, buffer, uint32_t(size)) != FM_OK) {
        return nullptr;
    }
    const size_t length = strnlen(buffer, size_t(size));
    // given stays within mostBytes, so the subtraction cannot wrap. With a limit of 100 and 90
    // given, a line of 12 exceeds the 10 left and sets overrun, after which further calls answer
    // null.
    if (length > file->mostBytes - file->given) {
        file->overrun = 1;
        return nullptr;
    }
    file->given += uint32_t(length);
    return buffer;
}

int IniRewindReading(tIniReadContext *file)
{
    // A second pass gets the full byte allowance again, but overrun stays set, so a file once
    // found too large remains refused.
    file->given = 0;
    return FmBlockIo(file->drive, file->id, 0, 0, nullptr) == FM_OK ? 1 : 0;
}

int IniWriteLine(void *context, const char *format, ...)
{
    auto *file = static_cast<tIniWriteContext *>(context);
    if (file == nullptr || format == nullptr) {
        return 0;
    }
    va_list arguments;
    va_start(arguments, format);
    // Text longer than the buffer is cut, and the length answered below is that of the cut text.
    std::vsnprintf(file->text, sizeof file->text, format, arguments);
    va_end(arguments);
    file->text[sizeof file->text - 1] = '\0';
    const int store = FmWriteText(file->drive, file->id, file->text);
    if (store == FM_OK) {
        return int(std::strlen(file->text));
    }
    // The first failure is kept even if more lines are written after it; IniStoreSave reads this
    // field rather than the dump's answer.
    if (file->error == 0) {
        file->error = writeFailure(store);
    }
    return 0;
}

int IniStoreRead(tFmDrive *drive, uint32_t id, const tIniStoreKind *kind, const char *const *keys,
                 tIniStoreLoad load, tIniStoreMake make, void *context)
{
    uint32_t opened = id;
    const int store = FmOpenFile(drive, &opened, kind->fileKind, kReadFlags);
    if (store != FM_OK) {
        if (store == FM_ERR_NOT_FOUND) {
            return kind->notFound;
        }
        return store == FM_ERR_VOLUME || store == FM_ERR_UNSUPPORTED ? kind->drive : kind->unreadable;
    }
    // A file larger than its format can hold is refused before a line of it is read: parsing it
    // would keep the drive busy for nothing.
    const int64_t size = FmOpenFileSize(drive, id);
    if (size > int64_t(kind->mostBytes)) {
        FmCloseFile(drive, id);
        return kind->unreadable;
    }
    tIniReadContext file = {drive, id, kind->mostBytes, 0, 0};
    IniDict *dict =
        load != nullptr ? load(&file, context) : IniLoad(IniReadLine, &file, keys, INI_COMMENTS_BOTH);
    int result = kind->unreadable;
    // The reader ends a file that grew past the bound as if it ended there: what it gave is not
    // the file.
    if (dict != nullptr && !file.overrun) {
        // make runs before the close because it may still need the open file, for instance to ask
        // IniStoreTextFlags for its flags. Its answer becomes the result; a null dictionary or an
        // overrun leaves unreadable.
        result = make(dict, &file, context);
    }
    IniDictFree(dict);
    FmCloseFile(drive, id);
    return result;
}

int IniStoreTextFlags(const tIniReadContext *file, uint32_t *textFlags)
{
    *textFlags = FmTextFlags(file->drive, file->id);
    return *textFlags != FM_TEXT_FLAGS_NONE ? 1 : 0;
}

int IniStoreSave(tFmDrive *drive, uint32_t *id, uint32_t textFlags, const IniDict *dict,
                 const tIniStoreKind *kind)
{
    // Zeroed memory starts error at 0, which the first-failure test in IniWriteLine relies on.
    auto *context = static_cast<tIniWriteContext *>(std::calloc(1, sizeof(tIniWriteContext)));
    if (context == nullptr) {
        return kind->noMemory;
    }
    // A kind that keeps the id opens a copy, so that a failed create can be tried again.
    uint32_t fileId = *id;
    uint32_t *opened = kind->keepsId ? &fileId : id;
    const int store = FmOpenFile(drive, opened, kind->fileKind, textFlags | kWriteFlags);
    int result = INISTORE_OK;
    if (store == FM_OK) {
        *id = *opened;
        context->drive = drive;
        context->id = *id;
        IniDump(dict, IniWriteLine, context);
        result = context->error;
        // The store puts the new text in place only when the close succeeds.
        const int closed = FmCloseFile(drive, *id);
        // A write error met during the dump wins over a failed close; the close is made either
        // way.
        if (result == INISTORE_OK && closed != FM_OK) {
            result = writeFailure(closed);
        }
    } else if (store == FM_ERR_DRIVE) {
        result = INISTORE_ERR_WRITE_STORE;
    } else if (store == FM_ERR_NOT_FOUND) {
        result = kind->noFile;
    } else if (store == FM_ERR_VOLUME || store == FM_ERR_UNSUPPORTED) {
        result = kind->drive;
    } else {
        result = INISTORE_ERR_WRITE;
    }
    std::free(context);
    return result;
}

int IniStoreDelete(tFmDrive *drive, uint32_t id, const tIniStoreKind *kind)
{
    switch (FmDeleteFile(drive, id)) {
    case FM_OK:
        return INISTORE_OK;
    case FM_ERR_NOT_FOUND:
        return kind->notFound;
    case 6:
    case FM_ERR_UNSUPPORTED:
        return kind->drive;
    case FM_ERR_KIND:
    case FM_ERR_BAD_ID:
        return kind->argument;
    default:
        return kind->deleteFailed;
    }
}
