#include "base/ini.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

const int kTextChars = INI_TEXT_SIZE - 1;

bool isSectionValue(const char *value)
{
    return value[0] == INI_SECTION_MARK;
}

// "''" and "\"\"" read as an empty value, in every form of a value line (the dialect's rule for
// empty values): no line gives them back as they are.
bool readsAsEmpty(const char *value)
{
    return std::strcmp(value, "\"\"") == 0 || std::strcmp(value, "''") == 0;
}

bool isSectionEntry(const tIniEntry &entry)
{
    return std::strchr(entry.key, ':') == nullptr;
}

// The key as it is stored: at most 63 characters.
void cutKey(const char *key, char *out)
{
    const size_t length = strnlen(key, INI_KEY_SIZE - 1);
    std::memcpy(out, key, length);
    out[length] = '\0';
}

// Slots of the index of a dictionary with room for capacity entries: a power of two at least twice
// the capacity, so that a probe meets an empty slot soon.
size_t indexSlots(int32_t capacity)
{
    size_t slots = 1;
    while (slots < size_t(capacity) * 2) {
        slots *= 2;
    }
    return slots;
}

// Each slot holds the position of an entry plus one, 0 when empty; an entry sits in the first slot
// free from its hash on (linear probing).
void indexEntry(int32_t *index, size_t slots, const tIniEntry *entries, int32_t position)
{
    const size_t mask = slots - 1;
    size_t slot = entries[position].hash & mask;
    while (index[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    index[slot] = position + 1;
}

void rebuildIndex(int32_t *index, size_t slots, const tIniEntry *entries, int32_t count)
{
    std::memset(index, 0, sizeof(int32_t) * slots);
    for (int32_t i = 0; i < count; ++i) {
        indexEntry(index, slots, entries, i);
    }
}

int32_t *newIndex(int32_t capacity)
{
    return static_cast<int32_t *>(std::calloc(indexSlots(capacity), sizeof(int32_t)));
}

int findEntry(const IniDict *dict, const char *key)
{
    char stored[INI_KEY_SIZE];
    cutKey(key, stored);
    const uint32_t hash = IniHash(stored);
    const size_t mask = indexSlots(dict->capacity) - 1;
    for (size_t slot = hash & mask; dict->index[slot] != 0; slot = (slot + 1) & mask) {
        const tIniEntry &entry = dict->entries[dict->index[slot] - 1];
        if (entry.hash == hash && std::strcmp(entry.key, stored) == 0) {
            return dict->index[slot] - 1;
        }
    }
    return -1;
}

void storeValue(tIniEntry &entry, const char *value)
{
    if (value == nullptr) {
        entry.value[0] = INI_SECTION_MARK;
        entry.value[1] = '\0';
        return;
    }
    const size_t length = strnlen(value, INI_VALUE_SIZE - 1);
    std::memcpy(entry.value, value, length);
    std::memset(entry.value + length, 0, INI_VALUE_SIZE - length);
}

// Doubles the room for entries and the index with it; false, with both as they were, when either
// cannot be had.
bool grow(IniDict *dict)
{
    if (dict->capacity > INT32_MAX / 2) {
        return false;
    }
    const int32_t capacity = dict->capacity * 2;
    int32_t *index = newIndex(capacity);
    if (index == nullptr) {
        return false;
    }
    void *entries = std::realloc(dict->entries, sizeof(tIniEntry) * size_t(capacity));
    if (entries == nullptr) {
        std::free(index);
        return false;
    }
    dict->entries = static_cast<tIniEntry *>(entries);
    std::memset(dict->entries + dict->capacity, 0, sizeof(tIniEntry) * size_t(capacity - dict->capacity));
    dict->capacity = capacity;
    std::free(dict->index);
    dict->index = index;
    rebuildIndex(dict->index, indexSlots(capacity), dict->entries, dict->count);
    return true;
}

// Does key begin with section followed by ':'?
bool inSection(const char *key, const char *section, size_t sectionLength)
{
    return std::strncmp(key, section, sectionLength) == 0 && key[sectionLength] == ':';
}

locale_t posixLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// Scans line with a two-field pattern; true when both fields were converted.
bool scanTwo(const char *line, const char *pattern, char *first, char *second)
{
    return std::sscanf(line, pattern, first, second) == 2;
}

const char *const kValuePatterns[] = {"%256[^=] = %256[^;#]", "%256[^=] = %256[^\n]", "%256[^=] = %256[^#]",
                                      "%256[^=] = %256[^;]"};
const char *const kEmptyValuePatterns[] = {"%256[^=] = %256[;#]", nullptr, "%256[^=] = %256[#]",
                                           "%256[^=] = %256[;]"};

// Whether the line "key = <form>" reads back, in comment mode 0 (the mode of every format module),
// as that key with that value. A line that the reader would join with the next one (it ends in
// '\\') does not.
bool readsBack(const char *key, const char *form, const char *value)
{
    char line[INI_TEXT_SIZE * 2];
    const int length = std::snprintf(line, sizeof line, "%s = %s", key, form);
    if (length <= 0 || length >= INI_TEXT_SIZE) {
        return false;
    }
    char stripped[INI_TEXT_SIZE];
    IniStrip(line, stripped);
    const size_t end = std::strlen(stripped);
    if (end > 0 && stripped[end - 1] == '\\') {
        return false;
    }
    char section[INI_TEXT_SIZE];
    char lowerKey[INI_TEXT_SIZE];
    char readKey[INI_TEXT_SIZE];
    char readValue[INI_TEXT_SIZE];
    if (IniParseLine(line, INI_COMMENTS_BOTH, section, readKey, readValue) != INI_LINE_VALUE) {
        return false;
    }
    IniLower(key, lowerKey);
    return std::strcmp(readKey, lowerKey) == 0 && std::strcmp(readValue, value) == 0;
}

// The value as the dump writes it: bare when that reads back; else between double quotes, between
// single quotes, or followed by " ;" (a value ending in '\\' that holds both quote marks), the
// first of these that reads back; bare when none does (the dialect cannot carry the value).
void valueForm(const char *key, const char *value, char *out, size_t size)
{
    std::snprintf(out, size, "%s", value);
    if (value[0] == '\0' || readsBack(key, out, value)) {
        return;
    }
    static const char *const kForms[] = {"\"%s\"", "'%s'", "%s ;"};
    for (const char *form : kForms) {
        std::snprintf(out, size, form, value);
        if (readsBack(key, out, value)) {
            return;
        }
    }
    std::snprintf(out, size, "%s", value);
}

void writeEntry(const char *key, const tIniEntry &entry, tIniWriter writer, void *context)
{
    char form[INI_VALUE_SIZE + 4];
    valueForm(key, isSectionValue(entry.value) ? "" : entry.value, form, sizeof form);
    writer(context, "%s = %s\n", key, form);
}

void writeSection(const IniDict *dict, const char *section, tIniWriter writer, void *context)
{
    const size_t length = std::strlen(section);
    writer(context, "\n[%s]\n", section);
    for (int i = 0; i < dict->count; ++i) {
        const tIniEntry &entry = dict->entries[i];
        if (inSection(entry.key, section, length)) {
            writeEntry(entry.key + length + 1, entry, writer, context);
        }
    }
    writer(context, "\n");
}

// The section part of a value entry's key (the text before its first ':').
void sectionPart(const tIniEntry &entry, char *out)
{
    const size_t length = size_t(std::strchr(entry.key, ':') - entry.key);
    std::memcpy(out, entry.key, length);
    out[length] = '\0';
}

// A value entry whose section has no entry of its own: IniDumpSection would never write it.
bool isOutsideSections(const IniDict *dict, const tIniEntry &entry, char *part)
{
    if (isSectionEntry(entry)) {
        return false;
    }
    sectionPart(entry, part);
    return findEntry(dict, part) < 0;
}

// Index of the first CR or LF among the length characters of text; length when there is none.
size_t lineBreakAt(const char *text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            return i;
        }
    }
    return length;
}

// Characters after the break at index that belong to it: the LF of a CR LF pair.
size_t breakLength(const char *text, size_t length, size_t index)
{
    return text[index] == '\r' && index + 1 < length && text[index + 1] == '\n' ? 1 : 0;
}

bool filterHasSection(const char *const *filter, const char *section)
{
    const size_t length = std::strlen(section);
    for (; *filter != nullptr; ++filter) {
        const char *colon = std::strchr(*filter, ':');
        const size_t partLength = colon != nullptr ? size_t(colon - *filter) : std::strlen(*filter);
        if (partLength == length && std::strncmp(*filter, section, length) == 0) {
            return true;
        }
    }
    return false;
}

bool filterHasKey(const char *const *filter, const char *key)
{
    for (; *filter != nullptr; ++filter) {
        if (std::strcmp(*filter, key) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

uint32_t IniHash(const char *key)
{
    uint32_t hash = 0;
    for (const char *c = key; *c != '\0'; ++c) {
        hash += uint32_t(int32_t(static_cast<signed char>(*c)));
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    return hash;
}

IniDict *IniDictNew(int wanted)
{
    const int capacity = wanted > INI_MIN_CAPACITY ? wanted : INI_MIN_CAPACITY;
    IniDict *dict = static_cast<IniDict *>(std::calloc(1, sizeof(IniDict)));
    if (dict == nullptr) {
        return nullptr;
    }
    dict->entries = static_cast<tIniEntry *>(std::calloc(size_t(capacity), sizeof(tIniEntry)));
    dict->index = newIndex(capacity);
    if (dict->entries == nullptr || dict->index == nullptr) {
        std::free(dict->entries);
        std::free(dict->index);
        std::free(dict);
        return nullptr;
    }
    dict->capacity = capacity;
    return dict;
}

void IniDictFree(IniDict *dict)
{
    if (dict == nullptr) {
        return;
    }
    std::free(dict->entries);
    std::free(dict->index);
    std::free(dict);
}

void IniFreeDict(IniDict *dict)
{
    IniDictFree(dict);
}

int IniValueStorable(const char *value)
{
    return value == nullptr || (value[0] != INI_SECTION_MARK && std::strpbrk(value, "\r\n") == nullptr &&
                                !readsAsEmpty(value))
               ? 1
               : 0;
}

int IniDictSet(IniDict *dict, const char *key, const char *value)
{
    if (dict == nullptr || key == nullptr || !IniValueStorable(value)) {
        return -1;
    }
    const int found = findEntry(dict, key);
    if (found >= 0) {
        storeValue(dict->entries[found], value);
        return 0;
    }
    if (dict->count >= dict->capacity && !grow(dict)) {
        return -1;
    }
    tIniEntry &entry = dict->entries[dict->count];
    std::memset(&entry, 0, sizeof entry);
    cutKey(key, entry.key);
    entry.hash = IniHash(entry.key);
    storeValue(entry, value);
    indexEntry(dict->index, indexSlots(dict->capacity), dict->entries, dict->count);
    ++dict->count;
    return 0;
}

const char *IniDictGet(const IniDict *dict, const char *key, const char *fallback)
{
    if (dict == nullptr || key == nullptr) {
        return fallback;
    }
    const int found = findEntry(dict, key);
    if (found < 0) {
        return fallback;
    }
    const tIniEntry &entry = dict->entries[found];
    return isSectionValue(entry.value) ? nullptr : entry.value;
}

void IniDictUnset(IniDict *dict, const char *key)
{
    if (dict == nullptr || key == nullptr) {
        return;
    }
    const int found = findEntry(dict, key);
    if (found < 0) {
        return;
    }
    std::memmove(dict->entries + found, dict->entries + found + 1,
                 sizeof(tIniEntry) * size_t(dict->count - found - 1));
    --dict->count;
    std::memset(dict->entries + dict->count, 0, sizeof(tIniEntry));
    // The later entries moved down one place.
    rebuildIndex(dict->index, indexSlots(dict->capacity), dict->entries, dict->count);
}

int IniDictEntry(const IniDict *dict, int index, const char **key, const char **value)
{
    const bool valid = dict != nullptr && index >= 0 && index < dict->count;
    const tIniEntry *entry = valid ? &dict->entries[index] : nullptr;
    if (key != nullptr) {
        *key = entry != nullptr ? entry->key : nullptr;
    }
    if (value != nullptr) {
        *value = entry != nullptr && !isSectionValue(entry->value) ? entry->value : nullptr;
    }
    return valid ? 0 : -1;
}

int IniDictEqual(const IniDict *first, const IniDict *second)
{
    if (first == nullptr || second == nullptr || first->count != second->count) {
        return -1;
    }
    for (int i = 0; i < first->count; ++i) {
        const tIniEntry &a = first->entries[i];
        const tIniEntry &b = second->entries[i];
        if (a.hash != b.hash || std::strcmp(a.key, b.key) != 0) {
            return -1;
        }
        const bool aSection = isSectionValue(a.value);
        if (aSection != isSectionValue(b.value) || (!aSection && std::strcmp(a.value, b.value) != 0)) {
            return -1;
        }
    }
    return 0;
}

int IniSectionCount(const IniDict *dict)
{
    if (dict == nullptr) {
        return -1;
    }
    int sections = 0;
    for (int i = 0; i < dict->count; ++i) {
        sections += isSectionEntry(dict->entries[i]) ? 1 : 0;
    }
    return sections;
}

const char *IniSectionName(const IniDict *dict, int n)
{
    if (dict == nullptr || n < 0) {
        return nullptr;
    }
    for (int i = 0; i < dict->count; ++i) {
        if (isSectionEntry(dict->entries[i]) && n-- == 0) {
            return dict->entries[i].key;
        }
    }
    return nullptr;
}

int IniSectionNames(const IniDict *dict, const char **names, int size)
{
    if (dict == nullptr || names == nullptr || size <= 0) {
        return 0;
    }
    for (int i = 0; i < size; ++i) {
        names[i] = nullptr;
    }
    int filled = 0;
    for (int i = 0; i < dict->count && filled < size; ++i) {
        if (isSectionEntry(dict->entries[i])) {
            names[filled++] = dict->entries[i].key;
        }
    }
    return filled;
}

int IniSectionKeyCount(const IniDict *dict, const char *section)
{
    if (dict == nullptr || section == nullptr || findEntry(dict, section) < 0) {
        return 0;
    }
    const size_t length = std::strlen(section);
    int keys = 0;
    for (int i = 0; i < dict->count; ++i) {
        keys += inSection(dict->entries[i].key, section, length) ? 1 : 0;
    }
    return keys;
}

const char **IniSectionKeys(const IniDict *dict, const char *section)
{
    if (dict == nullptr || section == nullptr || findEntry(dict, section) < 0) {
        return nullptr;
    }
    const int keys = IniSectionKeyCount(dict, section);
    // One slot at least, so an existing section without keys still answers an array.
    const char **array = static_cast<const char **>(std::calloc(size_t(keys > 0 ? keys : 1), sizeof(char *)));
    if (array == nullptr) {
        return nullptr;
    }
    const size_t length = std::strlen(section);
    int filled = 0;
    for (int i = 0; i < dict->count && filled < keys; ++i) {
        if (inSection(dict->entries[i].key, section, length)) {
            array[filled++] = dict->entries[i].key;
        }
    }
    return array;
}

const char *IniGetString(const IniDict *dict, const char *key, const char *fallback)
{
    if (dict == nullptr || key == nullptr) {
        return fallback;
    }
    char lower[INI_TEXT_SIZE];
    return IniDictGet(dict, IniLower(key, lower), fallback);
}

int IniGetIndex(const IniDict *dict, const char *key, int fallback, const char *const *words)
{
    const char *value = IniGetString(dict, key, nullptr);
    if (value == nullptr || words == nullptr) {
        return fallback;
    }
    for (int i = 0; words[i] != nullptr; ++i) {
        if (std::strcmp(words[i], value) == 0) {
            return i;
        }
    }
    return fallback;
}

int32_t IniGetInt(const IniDict *dict, const char *key, int32_t fallback)
{
    const char *value = IniGetString(dict, key, nullptr);
    if (value == nullptr) {
        return fallback;
    }
    char *end = nullptr;
    const long long number = std::strtoll(value, &end, 10);
    if (*end != '\0') {
        return fallback;
    }
    // A 32-bit long saturates at its limits; keep that on a 64-bit host.
    if (number > INT32_MAX) {
        return INT32_MAX;
    }
    if (number < INT32_MIN) {
        return INT32_MIN;
    }
    return int32_t(number);
}

uint32_t IniGetULong(const IniDict *dict, const char *key, uint32_t fallback)
{
    const char *value = IniGetString(dict, key, nullptr);
    if (value == nullptr) {
        return fallback;
    }
    // Read the magnitude, then apply the sign the way a 32-bit unsigned reader does: a magnitude
    // beyond 32 bits saturates, a minus sign negates in 32 bits.
    const char *digits = value;
    while (std::isspace(static_cast<unsigned char>(*digits))) {
        ++digits;
    }
    bool negative = false;
    if (*digits == '+' || *digits == '-') {
        negative = *digits == '-';
        ++digits;
    }
    if (*digits == '\0') {
        // No digits: an empty value reads as 0, a lone sign is not a number.
        return digits == value ? 0u : fallback;
    }
    if (!std::isdigit(static_cast<unsigned char>(*digits))) {
        return fallback;
    }
    char *end = nullptr;
    errno = 0;
    const unsigned long long magnitude = std::strtoull(digits, &end, 10);
    if (*end != '\0') {
        return fallback;
    }
    if (errno == ERANGE || magnitude > UINT32_MAX) {
        return UINT32_MAX;
    }
    const uint32_t number = uint32_t(magnitude);
    return negative ? uint32_t(0u - number) : number;
}

double IniGetDouble(const IniDict *dict, const char *key, double fallback)
{
    const char *value = IniGetString(dict, key, nullptr);
    if (value == nullptr) {
        return fallback;
    }
    char *end = nullptr;
    const locale_t locale = posixLocale();
    const double number = locale != locale_t(0) ? strtod_l(value, &end, locale) : std::strtod(value, &end);
    return *end == '\0' ? number : fallback;
}

int IniGetBool(const IniDict *dict, const char *key, int fallback)
{
    const char *value = IniGetString(dict, key, nullptr);
    if (value == nullptr || value[0] == '\0' || value[1] != '\0') {
        return fallback;
    }
    if (std::strchr("yYtT1", value[0]) != nullptr) {
        return 1;
    }
    if (std::strchr("nNfF0", value[0]) != nullptr) {
        return 0;
    }
    return fallback;
}

int IniHasKey(const IniDict *dict, const char *key)
{
    if (dict == nullptr || key == nullptr) {
        return 0;
    }
    char lower[INI_TEXT_SIZE];
    return findEntry(dict, IniLower(key, lower)) >= 0 ? 1 : 0;
}

int IniSet(IniDict *dict, const char *key, const char *value)
{
    if (key == nullptr) {
        return -1;
    }
    char lower[INI_TEXT_SIZE];
    return IniDictSet(dict, IniLower(key, lower), value);
}

void IniUnset(IniDict *dict, const char *key)
{
    if (key == nullptr) {
        return;
    }
    char lower[INI_TEXT_SIZE];
    IniDictUnset(dict, IniLower(key, lower));
}

void IniDump(const IniDict *dict, tIniWriter writer, void *context)
{
    if (dict == nullptr || writer == nullptr) {
        return;
    }
    char part[INI_KEY_SIZE];
    // Keys outside any section without a "[]" header: above the first header they read back as
    // ":key".
    for (int i = 0; i < dict->count; ++i) {
        const tIniEntry &entry = dict->entries[i];
        if (isOutsideSections(dict, entry, part) && part[0] == '\0') {
            writeEntry(entry.key + 1, entry, writer, context);
        }
    }
    for (int i = 0; i < dict->count; ++i) {
        if (isSectionEntry(dict->entries[i])) {
            writeSection(dict, dict->entries[i].key, writer, context);
        }
    }
    // Keys of a section that has no entry: a header of their own, once per section name.
    for (int i = 0; i < dict->count; ++i) {
        if (!isOutsideSections(dict, dict->entries[i], part) || part[0] == '\0') {
            continue;
        }
        bool written = false;
        char earlier[INI_KEY_SIZE];
        for (int j = 0; j < i && !written; ++j) {
            written = isOutsideSections(dict, dict->entries[j], earlier) && std::strcmp(earlier, part) == 0;
        }
        if (!written) {
            writeSection(dict, part, writer, context);
        }
    }
    writer(context, "\n");
}

void IniDumpSection(const IniDict *dict, const char *section, tIniWriter writer, void *context)
{
    if (dict == nullptr || section == nullptr || writer == nullptr || findEntry(dict, section) < 0) {
        return;
    }
    writeSection(dict, section, writer, context);
}

char *IniLower(const char *text, char *out)
{
    int i = 0;
    for (; i < kTextChars && text[i] != '\0'; ++i) {
        out[i] = char(std::tolower(static_cast<unsigned char>(text[i])));
    }
    out[i] = '\0';
    return out;
}

int IniTextIsBlank(const char *text)
{
    if (text == nullptr) {
        return 1;
    }
    for (; *text != '\0'; ++text) {
        if (!std::isspace(static_cast<unsigned char>(*text))) {
            return 0;
        }
    }
    return 1;
}

char *IniTrimEnd(char *text)
{
    if (text == nullptr) {
        return text;
    }
    size_t length = std::strlen(text);
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) {
        text[--length] = '\0';
    }
    if (readsAsEmpty(text)) {
        // Every byte of the quotes goes, as trimmed blanks do: records compared or written byte by
        // byte keep nothing of them behind the terminator.
        std::memset(text, 0, length);
    }
    return text;
}

char *IniStrip(const char *text, char *out)
{
    while (std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    size_t length = strnlen(text, kTextChars);
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1]))) {
        --length;
    }
    std::memcpy(out, text, length);
    out[length] = '\0';
    return out;
}

int IniParseLine(const char *line, int commentMode, char *section, char *key, char *value)
{
    if (commentMode < INI_COMMENTS_BOTH || commentMode > INI_COMMENTS_SEMICOLON) {
        return INI_LINE_ERROR;
    }
    char text[INI_TEXT_SIZE];
    char scratch[INI_TEXT_SIZE];
    IniStrip(line, text);
    const size_t length = std::strlen(text);
    if (length == 0) {
        return INI_LINE_EMPTY;
    }
    const char first = text[0];
    if ((first == ';' && (commentMode == INI_COMMENTS_BOTH || commentMode == INI_COMMENTS_SEMICOLON)) ||
        (first == '#' && (commentMode == INI_COMMENTS_BOTH || commentMode == INI_COMMENTS_HASH))) {
        return INI_LINE_COMMENT;
    }
    if (first == '[' && text[length - 1] == ']') {
        // "[]" is the section with the empty name, as the dumper writes it.
        scratch[0] = '\0';
        std::sscanf(text, "[%256[^]]", scratch);
        char stripped[INI_TEXT_SIZE];
        IniLower(IniStrip(scratch, stripped), section);
        return INI_LINE_SECTION;
    }
    char rawKey[INI_TEXT_SIZE];
    char rawValue[INI_TEXT_SIZE];
    if (scanTwo(text, "%256[^=] = \"%256[^\"]\"", rawKey, rawValue) ||
        scanTwo(text, "%256[^=] = '%256[^']'", rawKey, rawValue) ||
        scanTwo(text, kValuePatterns[commentMode], rawKey, rawValue)) {
        IniLower(IniStrip(rawKey, scratch), key);
        IniStrip(rawValue, value);
        if (readsAsEmpty(value)) {
            value[0] = '\0';
        }
        return INI_LINE_VALUE;
    }
    const char *emptyPattern = kEmptyValuePatterns[commentMode];
    if ((emptyPattern != nullptr && scanTwo(text, emptyPattern, rawKey, rawValue)) ||
        scanTwo(text, "%256[^=] %256[=]", rawKey, rawValue)) {
        IniLower(IniStrip(rawKey, scratch), key);
        value[0] = '\0';
        return INI_LINE_VALUE;
    }
    return INI_LINE_ERROR;
}

IniDict *IniLoad(tIniLineReader reader, void *context, const char *const *filter, int commentMode)
{
    if (reader == nullptr || commentMode < INI_COMMENTS_BOTH || commentMode > INI_COMMENTS_SEMICOLON) {
        return nullptr;
    }
    IniDict *dict = IniDictNew(INI_MIN_CAPACITY);
    if (dict == nullptr) {
        return nullptr;
    }
    int filterCount = 0;
    for (; filter != nullptr && filter[filterCount] != nullptr; ++filterCount) {
    }
    int filterFound = 0;

    char line[INI_TEXT_SIZE] = {};
    char section[INI_TEXT_SIZE] = {};
    char key[INI_TEXT_SIZE];
    char value[INI_TEXT_SIZE];
    // Section, ':' and key: two texts and the colon, never cut before the filter sees it.
    char fullKey[2 * INI_TEXT_SIZE];
    int last = 0; // where the next physical line goes: over the '\' of a continued line
    // A line break inside what the reader gave (a lone LF or CR that the file's own separator did
    // not end the line at, which a writer would not give back) ends the line there; the rest waits
    // here for the next turn.
    char pending[INI_TEXT_SIZE] = {};
    size_t pendingLength = 0;

    for (;;) {
        const int room = INI_TEXT_SIZE - last;
        line[last] = '\0';
        size_t read = 0;
        if (pendingLength > 0) {
            const size_t lf = lineBreakAt(pending, pendingLength);
            size_t take = lf < pendingLength ? lf + 1 : pendingLength;
            size_t skip = lf < pendingLength ? breakLength(pending, pendingLength, lf) : 0;
            if (lf < pendingLength) {
                pending[lf] = '\n';
            }
            if (take > size_t(room - 1)) {
                take = size_t(room - 1);
                skip = 0;
            }
            std::memcpy(line + last, pending, take);
            std::memmove(pending, pending + take + skip, pendingLength - take - skip);
            pendingLength -= take + skip;
            read = take;
        } else {
            if (reader(line + last, room, context) == nullptr) {
                return dict;
            }
            // Bound the answer by the room, whatever the reader wrote.
            read = strnlen(line + last, size_t(room - 1));
            const size_t lf = lineBreakAt(line + last, read);
            if (lf + 1 < read) {
                const size_t skip = breakLength(line + last, read, lf);
                line[last + lf] = '\n';
                const size_t kept = lf + 1;
                pendingLength = read - kept - skip;
                std::memcpy(pending, line + last + kept + skip, pendingLength);
                read = kept;
            }
        }
        line[last + read] = '\0';
        if (read == 0) {
            continue;
        }
        if (line[last + read - 1] != '\n') {
            IniDictFree(dict);
            return nullptr;
        }
        size_t length = size_t(last) + read;
        while (length > 0 &&
               (line[length - 1] == '\n' || std::isspace(static_cast<unsigned char>(line[length - 1])))) {
            line[--length] = '\0';
        }
        if (length > 0 && line[length - 1] == '\\') {
            last = int(length - 1);
            continue;
        }
        last = 0;

        int stored = 0;
        switch (IniParseLine(line, commentMode, section, key, value)) {
        case INI_LINE_EMPTY:
        case INI_LINE_COMMENT:
            break;
        case INI_LINE_SECTION:
            // A section name holding ':' would read as a key, and one longer than a key as another
            // section: neither comes back from a dump as it was read.
            if (std::strchr(section, ':') != nullptr || std::strlen(section) >= INI_KEY_SIZE) {
                stored = -1;
            } else if (filter == nullptr || filterHasSection(filter, section)) {
                stored = IniDictSet(dict, section, nullptr);
            }
            break;
        case INI_LINE_VALUE:
            std::snprintf(fullKey, sizeof fullKey, "%s:%s", section, key);
            // A key cut to its field would merge with others or with its section entry.
            if (std::strlen(fullKey) >= INI_KEY_SIZE) {
                stored = -1;
                break;
            }
            // A value that begins with the section mark would be stored as a section.
            if (value[0] == INI_SECTION_MARK) {
                stored = -1;
                break;
            }
            // A value cut to its field is what the reader of a dump gives: no blank at its end, and
            // empty when what is left reads as empty ("''" followed by blanks).
            if (std::strlen(value) >= INI_VALUE_SIZE) {
                value[INI_VALUE_SIZE - 1] = '\0';
                IniTrimEnd(value);
            }
            if (filter == nullptr) {
                stored = IniDictSet(dict, fullKey, value);
            } else if (filterHasKey(filter, fullKey)) {
                const bool known = findEntry(dict, fullKey) >= 0;
                stored = IniDictSet(dict, fullKey, value);
                filterFound += known ? 0 : 1;
            }
            break;
        default:
            stored = -1;
            break;
        }
        if (stored != 0) {
            IniDictFree(dict);
            return nullptr;
        }
        if (filter != nullptr && filterFound >= filterCount) {
            return dict;
        }
    }
}
