/*
 * Splits '/'-separated paths into components and builds new ones in fixed buffers, without
 * allocating. Counting and locating share one rule: a component starts at a non-slash character
 * that is first or follows a '/'. Slicing resolves its indices against the count, then copies
 * between the two positions found. Base names and extensions point into the caller's text and live
 * only as long as it does.
 */
#include "store/fmpath.h"

#include <cstring>

namespace {

bool hasDoubleSlash(const char *path)
{
    return std::strstr(path, "//") != nullptr;
}

} // namespace

int FmPathCount(const char *path)
{
    if (!path || !*path || hasDoubleSlash(path))
        return 0;
    int count = 0;
    for (const char *p = path; *p; ++p) {
        if (*p != '/' && (p == path || p[-1] == '/'))
            ++count;
    }
    return count;
}

int FmPathCompPos(const char *path, int n, int endFlag)
{
    if (!path || !*path || n < 0 || hasDoubleSlash(path))
        return -1;
    int index = -1;
    for (int i = 0; path[i]; ++i) {
        if (path[i] == '/')
            continue;
        if (i == 0 || path[i - 1] == '/')
            ++index;
        if (index != n)
            continue;
        if (!endFlag)
            return i;
        int end = i;
        while (path[end + 1] && path[end + 1] != '/')
            ++end;
        return end;
    }
    return -1;
}

int FmPathSlice(const char *path, int from, int to, char *out)
{
    if (out)
        out[0] = '\0';
    if (!path || !out)
        return 0;
    const int count = FmPathCount(path);
    if (count == 0)
        return 0;
    // Negative indices become positions from the start: with four components, (0, -2) gives to = 2
    // and copies the first three.
    if (from < 0)
        from += count;
    if (to < 0)
        to += count;
    if (from < 0)
        from = 0;
    if (to > count - 1)
        to = count - 1;
    // Also catches a from past the last component, and a to still negative after adding the count.
    if (from > to)
        return 0;
    const int start = FmPathCompPos(path, from, 0);
    const int end = FmPathCompPos(path, to, 1);
    if (start < 0 || end < start)
        return 0;
    int length = end - start + 1;
    if (length > FM_PATH_MAX)
        length = FM_PATH_MAX;
    std::memcpy(out, path + start, size_t(length));
    out[length] = '\0';
    return 1;
}

int FmPathPart(const char *path, int from, int to, char *out)
{
    if (!path || !out)
        return 0;
    return FmPathSlice(path, from, to, out);
}

void FmPathAppend(char *buffer, const char *text)
{
    if (!buffer || !text || !*text)
        return;
    // The bounded scan stays inside the buffer even when it holds no NUL; a full buffer only gets
    // its last byte terminated again.
    size_t length = strnlen(buffer, FM_PATH_SIZE);
    if (length >= size_t(FM_PATH_MAX)) {
        buffer[FM_PATH_MAX] = '\0';
        return;
    }
    if (length > 0 && buffer[length - 1] != '/')
        buffer[length++] = '/';
    if (*text == '/')
        ++text;
    while (*text && length < size_t(FM_PATH_MAX))
        buffer[length++] = *text++;
    buffer[length] = '\0';
}

char *FmPathJoin(char *buffer, const char *text)
{
    if (buffer && text)
        FmPathAppend(buffer, text);
    return buffer;
}

const char *FmPathBaseName(const char *path)
{
    if (!path)
        return nullptr;
    // Scanning one character past the limit tells a path of exactly 256 characters, still
    // accepted, from a longer one.
    const size_t length = strnlen(path, FM_PATH_SIZE + 1);
    if (length == 0 || length > size_t(FM_PATH_SIZE) || path[length - 1] == '/' || FmPathCount(path) == 0)
        return nullptr;
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

const char *FmPathExtension(const char *name)
{
    if (!name)
        return nullptr;
    const size_t length = strnlen(name, FM_PATH_SIZE + 1);
    if (length > size_t(FM_PATH_SIZE))
        return name + std::strlen(name);
    if (length == 0 || name[length - 1] == '.')
        return name + length;
    // i starts at length - 2: TVPLAN01.INI has 12 characters, so the scan runs from 10 down to the
    // '.' at 8 and answers the text at 9.
    for (size_t i = length - 1; i-- > 0;) {
        if (name[i] == '.')
            return name + i + 1;
    }
    return name + length;
}

bool FmPathTextEqual(const char *a, const char *b)
{
    for (; *a && *b; ++a, ++b) {
        const unsigned char x = static_cast<unsigned char>(*a);
        const unsigned char y = static_cast<unsigned char>(*b);
        const unsigned char upperX = x >= 'a' && x <= 'z' ? static_cast<unsigned char>(x - 'a' + 'A') : x;
        const unsigned char upperY = y >= 'a' && y <= 'z' ? static_cast<unsigned char>(y - 'a' + 'A') : y;
        if (upperX != upperY)
            return false;
    }
    // True only if both texts ended together, so a mere prefix fails here. Neither pointer may be
    // null.
    return *a == *b;
}
