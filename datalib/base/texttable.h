// The library's own bilingual texts: a fixed table of 89 English and Russian text pairs, addressed
// by index, and the two language names. The texts are NUL-terminated CP1251 bytes, the code page of
// the analyser's files. The language is chosen by the host: the Russian column when the hook that
// asks whether the system language is Russian says so, else the English one. This module only
// holds and picks texts; printing with a unit suffix and the other text helpers live in textutil.
#pragma once

// Two texts of one meaning: text[0] English, text[1] Russian.
struct tTextPair
{
    const char *text[2];
};

enum
{
    TEXT_LANGUAGE_ENGLISH = 0,
    TEXT_LANGUAGE_RUSSIAN = 1,
};

// Entries of the table that other modules name.
enum
{
    TEXT_OFF = 1,
    TEXT_ON = 2,
    TEXT_MS = 48,
    TEXT_VOLT = 55,
    TEXT_DBM = 57,
    TEXT_DBMV = 58,
    TEXT_DBUV = 59,
    TEXT_MHZ = 60,
    TEXT_DB = 64,
    TEXT_UNIT_FORMAT = 65, // " %s"
    TEXT_TABLE_SIZE = 89,
};

// The language index in force: 1 (Russian) when the host's hook answers non-zero, else 0.
int TextLanguage(void);

// The pair at index 0-88; null outside the table.
const tTextPair *TextPairAt(int index);

// The text of a pair in the language in force; null for a null pair.
const char *TextOfPair(const tTextPair *pair);

// The text at index 0-88 in the language in force; null outside the table.
const char *TextAt(int index);

// The name of language 0 (English) or 1 (Russian) in the language in force; null above 1 or below 0.
const char *LanguageName(int language);
