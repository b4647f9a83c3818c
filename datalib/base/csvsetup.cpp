/*
 * Configures a libcsv parser and writes single fields to match it. The writer takes its quote and
 * delimiter from the parser, so a delimiter changed after set-up applies to written fields too. It
 * keeps no state between calls.
 */
#include "base/csvsetup.h"

#include <cstdlib>

int CsvSetup(struct csv_parser *parser)
{
    if (!parser)
        return -1;
    const int result = csv_init(parser, CSV_SETUP_OPTIONS);
    if (result != 0)
        return result;
    // csv_init resets the parser, so these settings have to come after it.
    csv_set_delim(parser, ';');
    csv_set_quote(parser, '"');
    csv_set_space_func(parser, CsvIsSpace);
    csv_set_term_func(parser, CsvIsTerm);
    csv_set_realloc_func(parser, std::realloc);
    csv_set_free_func(parser, std::free);
    csv_set_blk_size(parser, 128);
    return 0;
}

int CsvIsSpace(unsigned char c)
{
    return (c == ' ' || c == '\t') ? 1 : 0;
}

int CsvIsTerm(unsigned char c)
{
    return c == '\n' ? 1 : 0;
}

size_t CsvWriteField(const struct csv_parser *parser, void *destination, size_t size, const void *source,
                     size_t length, int last)
{
    if (!parser)
        return 0;
    if ((!source && length > 0) || (!destination && size > 0))
        return 0;

    const unsigned char quote = parser->quote_char;
    const unsigned char delimiter = parser->delim_char;
    const unsigned char terminator = last ? '\n' : delimiter;
    const auto *src = static_cast<const unsigned char *>(source);
    auto *dst = static_cast<unsigned char *>(destination);

    bool quoted = false;
    for (size_t i = 0; i < length && !quoted; ++i)
        quoted = src[i] == quote || src[i] == delimiter;

    size_t written = 0;
    auto put = [&](unsigned char c) {
        if (written < size)
            dst[written] = c;
        // Counts bytes that do not fit as well, so the result is the full length: a;b gives 6, its
        // three bytes, two quotes and the terminator.
        ++written;
    };

    if (quoted)
        put(quote);
    for (size_t i = 0; i < length; ++i) {
        if (quoted && src[i] == quote)
            put(quote);
        put(src[i]);
    }
    if (quoted)
        put(quote);
    put(terminator);
    return written;
}
