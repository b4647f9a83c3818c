// INI documents in the file store: the line reader and writer that put the INI parser and dumper on
// an open text file of the store, and the flows that the channel-plan, limit-plan, satellite and
// LNB-profile modules share around them: open-read-close of a dictionary, build-dump-close of a
// dictionary into a file, and the answer to a delete. Each module passes a small table of its own
// result codes and the callbacks that turn a dictionary into its record; the dictionary forms
// themselves stay in the modules (each format's *_dict.cpp), and the record flows built on these
// (build-then-save, whole or header reads) are in dictionary_store.h. The contexts serve every INI
// kind.
#pragma once

#include "base/ini.h"

#include <cstdint>

struct tFmDrive;

// The failure words of the line writer, which every INI module answers with the same numbers.
enum
{
    INISTORE_OK = 0,
    INISTORE_ERR_WRITE = 6,       // a write or close failure
    INISTORE_ERR_WRITE_STORE = 7, // a failure the store answered with 5
};

// The longest line the INI reader takes from a file: 256 characters and a CR LF separator.
constexpr uint32_t INISTORE_LINE_BYTES = INI_TEXT_SIZE - 1 + 2;

// The size bound of a kind whose fullest file, as its module writes it, has the given number of
// lines: every line at the longest the reader takes, and as many lines again for the comments,
// blank lines and keys that the reader passes over. Real files keep far below it (their lines are
// a few dozen characters long).
constexpr uint32_t IniStoreMostBytes(uint32_t lines)
{
    return 2 * lines * INISTORE_LINE_BYTES;
}

// Context of IniReadLine: the open file, and the characters it may still give: lines stop at the
// kind's size bound (a file that grows while it is read), which is then noted in overrun.
struct tIniReadContext
{
    tFmDrive *drive;
    uint32_t id;
    uint32_t mostBytes; // characters the reader gives at most, each separator counted as one
    uint32_t given;     // characters given since the open or the last rewind
    int overrun;        // 1 once a line would have passed mostBytes
};

// Context of IniWriteLine: the open file, the first write failure (INISTORE_ERR_WRITE or
// INISTORE_ERR_WRITE_STORE; 0 while none) and the text of the line being written.
struct tIniWriteContext
{
    tFmDrive *drive;
    uint32_t id;
    int error;
    char text[256];
};

// INI line reader over the store: the next line of the open file, null at its end, on failure or
// once the line would pass the context's bound.
char *IniReadLine(char *buffer, int size, void *context);

// Back to the start of the open file, the bound's count with it: 1, or 0 when the file could not
// be positioned.
int IniRewindReading(tIniReadContext *file);
// INI writer over the store: formats one line (at most 255 characters) and writes it; answers its
// length, or 0 on failure after noting the first failure in the context. Later lines are still
// written.
int IniWriteLine(void *context, const char *format, ...);

// A module's file kind and the codes it answers for what the store reports (0 is done for all).
struct tIniStoreKind
{
    uint32_t fileKind;
    int argument;     // delete: a bad id or a file of another kind
    int notFound;     // reading or deleting: the store found no such file
    int unreadable;   // reading: another open failure, or text that does not parse
    int noMemory;     // saving: no room for the writer
    int noFile;       // saving: no file of the given id
    int drive;        // the store answered a drive failure (8 or 12; 6 or 12 for a delete)
    int deleteFailed; // delete: any other failure
    int keepsId;      // saving: the caller's id changes only when the file was opened
    // reading: the largest file the kind's format can hold (IniStoreMostBytes); a larger one is
    // unreadable, refused before it is parsed
    uint32_t mostBytes;
};

// Loads the dictionary of the open file; null when its text does not parse.
typedef IniDict *(*tIniStoreLoad)(tIniReadContext *file, void *context);

// Makes the module's record of the dictionary read from the open file and answers the module's code.
typedef int (*tIniStoreMake)(const IniDict *dict, const tIniReadContext *file, void *context);

// Opens the file of the id for reading, loads its dictionary (through load, or without it every
// key, or those named in keys, with both comment marks), hands it to make and closes the file.
// The module's code of an open failure, unreadable when the file is larger than the kind's bound
// (at the open or while it is read) or no dictionary could be read, else make's.
int IniStoreRead(tFmDrive *drive, uint32_t id, const tIniStoreKind *kind, const char *const *keys,
                 tIniStoreLoad load, tIniStoreMake make, void *context);

// The file's text flags into *textFlags: 1, or 0 when the store holds no text state for it.
int IniStoreTextFlags(const tIniReadContext *file, uint32_t *textFlags);

// Writes the dictionary to the file of *id, or with *id 0 to a new file of the kind whose id is
// written back (also the store's failed-create id, unless the kind keeps the id). The store puts
// the new text in place only when the close succeeds. 0, or the module's code of the failure.
int IniStoreSave(tFmDrive *drive, uint32_t *id, uint32_t textFlags, const IniDict *dict,
                 const tIniStoreKind *kind);

// Deletes the file: 0, or the module's code of the store's failure.
int IniStoreDelete(tFmDrive *drive, uint32_t id, const tIniStoreKind *kind);
