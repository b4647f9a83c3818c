// The library's CSV dialect: the set-up of a libcsv parser for the analyser's measurement pages and
// a field writer of the library's own that quotes the way those pages are written. The dialect:
// ';' between fields (a page may choose another delimiter after set-up), '"' around a field that
// holds the quote or the delimiter, blanks and tabs as white space, and only '\n' ending a record
// (a CR is field data). Parsing itself is libcsv's; this module only configures it.
#pragma once

#include <csv.h>

#include <cstddef>

// The options that CsvSetup passes to csv_init: strict, every newline reported, strict finish,
// NUL-terminated fields, an empty unquoted field passed as null.
enum
{
    CSV_SETUP_OPTIONS = CSV_STRICT | CSV_REPALL_NL | CSV_STRICT_FINI | CSV_APPEND_NULL | CSV_EMPTY_IS_NULL
};

// Initialises parser in the dialect; answers csv_init's result (0 success, -1 for a null parser)
// and configures nothing further when it fails. The caller releases the parser with csv_free.
int CsvSetup(struct csv_parser *parser);

// 1 for a blank or a tab, else 0.
int CsvIsSpace(unsigned char c);

// 1 only for '\n', else 0.
int CsvIsTerm(unsigned char c);

// Writes one field of length source bytes into destination (size bytes) with the parser's quote and
// delimiter characters, then its terminator: '\n' when last is non-zero, else the delimiter. The
// field is quoted only when it holds the quote or the delimiter; inside quotes each quote is doubled.
// Bytes that do not fit in size are left out. Answers the length the whole field with its
// terminator needs, so a result above size means it was cut; with a null destination and size 0 it
// only measures. Answers 0 for a null parser, a null source with a length or a null destination
// with a size. Nothing is NUL-terminated.
size_t CsvWriteField(const struct csv_parser *parser, void *destination, size_t size, const void *source,
                     size_t length, int last);
