// Path text routines of the file store: components, slices, appending, base names and extensions of
// '/'-separated relative paths such as ./QX410MEM/TVPLAN/TVPLAN01.INI. They work on plain texts only
// and never touch a drive. Path buffers hold FM_PATH_SIZE bytes, so a path has at most 255
// characters; every routine that writes stops there and keeps the text NUL-terminated.
#pragma once

constexpr int FM_PATH_SIZE = 256;
constexpr int FM_PATH_MAX = FM_PATH_SIZE - 1;

// Number of components; a leading or trailing '/' adds none. 0 for a null or empty path or one
// that contains "//".
int FmPathCount(const char *path);

// Index of the first character of component n (endFlag 0) or of its last character (endFlag 1);
// -1 for an empty path, a "//", or an n outside the components.
int FmPathCompPos(const char *path, int n, int endFlag);

// Copies components from..to into out (FM_PATH_SIZE bytes). A negative index counts from the end
// (-1 is the last component); indices are clamped into the path. Answers 1, or 0 with out emptied
// for an empty range. (path, 0, -2) is the parent folder.
int FmPathSlice(const char *path, int from, int to, char *out);

// FmPathSlice that answers 0 for a null path or out buffer.
int FmPathPart(const char *path, int from, int to, char *out);

// Appends text to buffer (FM_PATH_SIZE bytes) with one '/' between them, dropping a leading '/' of
// text; nothing when text is empty or buffer is full; the result is cut at 255 characters.
void FmPathAppend(char *buffer, const char *text);

// FmPathAppend when both pointers are given; answers buffer.
char *FmPathJoin(char *buffer, const char *text);

// The last component; null for an empty path, one longer than 256 characters, one ending in '/'
// or one without components.
const char *FmPathBaseName(const char *path);

// The text behind the last '.', searched from the second-last character back to the first; the end
// of the text (an empty extension) for a name that ends in '.', has no '.', is empty or is longer
// than 256 characters.
const char *FmPathExtension(const char *name);

// Whether two paths or names read the same with ASCII letters taken without case, as a FAT
// volume compares them (the C locale's, whatever locale the program runs in).
bool FmPathTextEqual(const char *a, const char *b);
