// The analyser's INI dialect: a flat dictionary of entries keyed section:key in insertion order, a
// loader that pulls text lines from the caller's line reader, a dumper that pushes formatted lines
// through the caller's printf-like writer, and typed getters. The module never touches a file: the
// format modules hand it the file store's line reader and line writer.
//
// A section is an entry whose key has no ':' and whose value is the section mark; a value entry is
// keyed "section:key" (":key" outside any section). Keys are kept to 63 characters and values to
// 127; the loader, IniSet and the public getters lower-case keys, values keep their case.
#pragma once

#include <cstdint>

enum
{
    INI_VALUE_SIZE = 128,  // value field: 127 characters and a NUL
    INI_KEY_SIZE = 64,     // key field: 63 characters and a NUL
    INI_TEXT_SIZE = 257,   // work texts of the reader: 256 characters and a NUL
    INI_MIN_CAPACITY = 128 // a new dictionary has room for at least this many entries
};

// First byte of the value of a section entry.
#define INI_SECTION_MARK '\x03'

// Comment modes of IniLoad and IniParseLine.
enum
{
    INI_COMMENTS_BOTH = 0,     // ';' and '#' start a comment line and end a value
    INI_COMMENTS_NONE = 1,     // no comments: a value runs to the end of the line
    INI_COMMENTS_HASH = 2,     // only '#'
    INI_COMMENTS_SEMICOLON = 3 // only ';'
};

// What IniParseLine found on a line.
enum
{
    INI_LINE_ERROR = 1,
    INI_LINE_EMPTY = 2,
    INI_LINE_COMMENT = 3,
    INI_LINE_SECTION = 4,
    INI_LINE_VALUE = 5
};

struct tIniEntry
{
    char value[INI_VALUE_SIZE]; // begins with INI_SECTION_MARK for a section entry
    char key[INI_KEY_SIZE];
    uint32_t hash; // IniHash of key, in memory only
};

struct IniDict
{
    int32_t count;
    int32_t capacity;
    tIniEntry *entries;
    // Positions of the entries by key hash, beside them (ini.cpp keeps it in step): a lookup never
    // walks the entries.
    int32_t *index;
};

// Fills buffer with one NUL-terminated line ending in '\n', writing at most room - 1 characters, and
// answers buffer; answers null at the end of the input.
typedef char *(*tIniLineReader)(char *buffer, int room, void *context);

// Called once per header, value line and blank line with a printf format and its arguments.
typedef int (*tIniWriter)(void *context, const char *format, ...);

// One-at-a-time hash over the key's characters taken as signed bytes; 0 for an empty key.
uint32_t IniHash(const char *key);

// New empty dictionary with room for max(wanted, 128) entries; null without memory.
IniDict *IniDictNew(int wanted);
void IniDictFree(IniDict *dict);
void IniFreeDict(IniDict *dict);

// The raw operations take the key as given (not lower-cased). A key longer than 63 characters is
// cut to 63 before it is stored or looked up.
//
// Replaces the value of an existing key or appends an entry; a null value makes a section entry.
// Answers 0, or -1 for a null dictionary or key, a value that IniValueStorable refuses, or when the
// dictionary cannot grow (it then keeps its entries as they were).
int IniDictSet(IniDict *dict, const char *key, const char *value);
// The stored value; null for a section entry; fallback when the key is absent.
const char *IniDictGet(const IniDict *dict, const char *key, const char *fallback);
// Removes the entry, moving the later ones down; nothing when absent.
void IniDictUnset(IniDict *dict, const char *key);
// Key and value of entry index (value null for a section). Outside 0..count-1 both are null and the
// answer is -1, else 0.
int IniDictEntry(const IniDict *dict, int index, const char **key, const char **value);
// 0 when both hold the same entries in the same order, else -1 (also when either is null).
int IniDictEqual(const IniDict *first, const IniDict *second);

// Number of entries whose key has no ':'; -1 for null.
int IniSectionCount(const IniDict *dict);
// Key of the n-th section from 0 in entry order; null when out of range.
const char *IniSectionName(const IniDict *dict, int n);
// Clears size slots of names, then fills up to size section names in order; answers how many.
int IniSectionNames(const IniDict *dict, const char **names, int size);
// Number of keys beginning with section followed by ':' (section as given); 0 when the section does
// not exist.
int IniSectionKeyCount(const IniDict *dict, const char *section);
// New array (release it with free) of pointers to the full section:key texts of that section; null
// when the section does not exist or memory is missing.
const char **IniSectionKeys(const IniDict *dict, const char *section);

// The public getters lower-case the asked key. The typed ones answer fallback for a section entry.
const char *IniGetString(const IniDict *dict, const char *key, const char *fallback);
// Index of the first word of the null-terminated list equal to the value (case-sensitive).
int IniGetIndex(const IniDict *dict, const char *key, int fallback, const char *const *words);
// The whole value as a signed base-10 number; a value beyond the 32-bit range reads as the nearest
// limit. An empty value reads as 0.
int32_t IniGetInt(const IniDict *dict, const char *key, int32_t fallback);
// The same, unsigned 32-bit; a negative number wraps as the runtime's unsigned reader does.
uint32_t IniGetULong(const IniDict *dict, const char *key, uint32_t fallback);
// The whole value as a floating-point number in the POSIX locale.
double IniGetDouble(const IniDict *dict, const char *key, double fallback);
// 1 for exactly "y", "Y", "t", "T" or "1"; 0 for exactly "n", "N", "f", "F" or "0".
int IniGetBool(const IniDict *dict, const char *key, int fallback);
// 1 when the lower-cased key exists as a value or a section entry.
int IniHasKey(const IniDict *dict, const char *key);

// IniDictSet and IniDictUnset with the key lower-cased.
int IniSet(IniDict *dict, const char *key, const char *value);
void IniUnset(IniDict *dict, const char *key);

// Writes the whole dictionary: "\n[%s]\n" per section, "%s = %s\n" per value, "\n" after each
// section and once more at the end. Keys outside every section are written too, in a form that
// reads back to the same keys: ":key" entries before the first header, "name:key" entries of a
// missing section under a header of their own after the others. Without any section every entry is
// written as "%s = %s\n" with its full key.
void IniDump(const IniDict *dict, tIniWriter writer, void *context);
// Writes one section; nothing when it does not exist or an argument is null.
void IniDumpSection(const IniDict *dict, const char *section, tIniWriter writer, void *context);

// Reads the whole input into a new dictionary, or, with a filter (a null-terminated list of
// lower-case section:key texts), only the listed keys and their sections, stopping once all are
// found. Null on a comment mode above 3, missing memory, a logical line longer than 256 characters
// or without a final '\n', a line that is no comment, section or key-value, or a refused entry.
IniDict *IniLoad(tIniLineReader reader, void *context, const char *const *filter, int commentMode);

// Classifies one line (INI_LINE_*); a section fills section, a value fills key and value. The three
// outputs are 257-byte texts.
int IniParseLine(const char *line, int commentMode, char *section, char *key, char *value);

// 1 when a value can be stored and written: it does not begin with the section mark, holds no
// line break (CR or LF) and is not "''" or "\"\"" (which the reader takes for an empty value in
// every form), since a written file would not give these back; 1 for null (a section).
int IniValueStorable(const char *value);

// 1 when the text holds nothing but white space (a value that reads back empty); also for null.
int IniTextIsBlank(const char *text);

// Removes the white space at the end of text, in place, and answers it: a value cut to a record's
// field must not end in a blank, which the reader of the written file would strip. What is then
// left as "''" or "\"\"" is emptied too, as that reader would read it.
char *IniTrimEnd(char *text);

// Lower-cased and stripped copies into a 257-byte text (at most 256 characters); answer out.
char *IniLower(const char *text, char *out);
char *IniStrip(const char *text, char *out);
