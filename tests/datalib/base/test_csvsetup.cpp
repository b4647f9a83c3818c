/*
 * Checks the semicolon dialect that CsvSetup gives a libcsv parser, and the field writer that
 * takes its delimiter and quote from that same parser. Parsing runs through two callbacks that
 * collect fields into a Records object, while writing goes through a helper that returns the text
 * and the length asked for. The last test joins both halves: fields are written into a record,
 * parsed again and compared.
 */
#include "base/csvsetup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Parser
{
    csv_parser p{};
    int setup = CsvSetup(&p);
    // Runs on early returns from a failed ASSERT too, so the parser's buffer is released on those
    // paths as well.
    ~Parser() { csv_free(&p); }
};

std::string writeField(const csv_parser &parser, const std::string &text, int last, size_t *needed = nullptr)
{
    char buffer[64];
    // The answer is the length the whole field needs, which can exceed the 64 bytes here. The
    // returned string is therefore cut to the buffer, and a test that wants the full text must
    // keep its fields short.
    const size_t n = CsvWriteField(&parser, buffer, sizeof buffer, text.data(), text.size(), last);
    if (needed)
        *needed = n;
    return std::string(buffer, n < sizeof buffer ? n : sizeof buffer);
}

struct Records
{
    // One open row is there from the start because fields arrive before the record that holds them
    // ends. Each record end opens another row, so input with two finished records leaves three
    // rows, the last one empty.
    std::vector<std::vector<std::string>> rows{{}};
    std::vector<bool> nullFields;
};

void onField(void *field, size_t length, void *data)
{
    auto *records = static_cast<Records *>(data);
    // This list runs on across records, unlike rows, so its index counts fields from the start of
    // the parse. The null is noted here because the row stores it as an empty string.
    records->nullFields.push_back(field == nullptr);
    records->rows.back().push_back(field ? std::string(static_cast<char *>(field), length) : std::string());
}

void onRecord(int, void *data)
{
    static_cast<Records *>(data)->rows.emplace_back();
}

} // namespace

TEST(CsvSetup, ConfiguresTheParserInTheDialect)
{
    Parser parser;
    ASSERT_EQ(parser.setup, 0);
    EXPECT_EQ(csv_get_opts(&parser.p), 31);
    EXPECT_EQ(csv_get_delim(&parser.p), ';');
    EXPECT_EQ(csv_get_quote(&parser.p), '"');
    EXPECT_EQ(parser.p.is_space, &CsvIsSpace);
    EXPECT_EQ(parser.p.is_term, &CsvIsTerm);
    EXPECT_EQ(parser.p.realloc_func, &std::realloc);
    EXPECT_EQ(parser.p.free_func, &std::free);
    EXPECT_EQ(parser.p.blk_size, 128u);
    EXPECT_EQ(CsvSetup(nullptr), -1);
}

TEST(CsvSetup, SpaceAndTerminatorCharacters)
{
    const struct
    {
        unsigned char c;
        int space;
        int term;
    } cases[] = {{' ', 1, 0}, {'\t', 1, 0}, {'\n', 0, 1}, {'\r', 0, 0}, {'\v', 0, 0}, {'a', 0, 0}, {0, 0, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(CsvIsSpace(c.c), c.space) << int(c.c);
        EXPECT_EQ(CsvIsTerm(c.c), c.term) << int(c.c);
    }
}

TEST(CsvSetup, ParsesARecordWithQuotesAndACarriageReturnAsData)
{
    Parser parser;
    Records records;
    // The carriage return is neither space nor terminator in this dialect, so it stays in the last
    // field as "d\r", while the blank before the d is trimmed. The doubled quote inside the quoted
    // field comes back as one.
    const std::string text = "a;\"b;c\";;\"x\"\"y\"; d\r\nnext\n";
    ASSERT_EQ(csv_parse(&parser.p, text.data(), text.size(), onField, onRecord, &records), text.size());
    ASSERT_GE(records.rows.size(), 2u);
    EXPECT_EQ(records.rows[0], (std::vector<std::string>{"a", "b;c", "", "x\"y", "d\r"}));
    EXPECT_TRUE(records.nullFields[2]); // an empty unquoted field arrives as null
    EXPECT_EQ(records.rows[1], (std::vector<std::string>{"next"}));
}

TEST(CsvWriteField, QuotesOnlyFieldsHoldingTheQuoteOrTheDelimiter)
{
    Parser parser;
    const struct
    {
        const char *text;
        int last;
        const char *written;
    } cases[] = {
        {"abc", 1, "abc\n"},
        {"abc", 0, "abc;"},
        {"a;b", 0, "\"a;b\";"},
        {";", 1, "\";\"\n"},
        {"say \"hi\"", 0, "\"say \"\"hi\"\"\";"},
        {"\"", 0, "\"\"\"\";"},
        {"", 0, ";"},
        {"", 1, "\n"},
        {"a,b", 0, "a,b;"},
        {"two\nlines", 1, "two\nlines\n"},
        {"  padded ", 0, "  padded ;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        size_t needed = 0;
        EXPECT_EQ(writeField(parser.p, c.text, c.last, &needed), c.written);
        EXPECT_EQ(needed, std::string(c.written).size());
    }
}

TEST(CsvWriteField, FollowsTheParsersCurrentDelimiterAndQuote)
{
    Parser parser;
    // The set of characters that force quoting moves with the parser: the comma now needs quotes
    // and the semicolon no longer does.
    csv_set_delim(&parser.p, ',');
    EXPECT_EQ(writeField(parser.p, "Source, power:     -10", 1), "\"Source, power:     -10\"\n");
    EXPECT_EQ(writeField(parser.p, "a;b", 0), "a;b,");
    csv_set_delim(&parser.p, '\t');
    csv_set_quote(&parser.p, '\'');
    EXPECT_EQ(writeField(parser.p, "it's", 0), "'it''s'\t");
}

TEST(CsvWriteField, NeverWritesPastTheDestinationAndAnswersTheFullLength)
{
    Parser parser;
    const struct
    {
        const char *text;
        size_t size;
        const char *written;
        size_t needed;
    } cases[] = {
        {"abcdef", 3, "abc", 7}, {"abcdef", 6, "abcdef", 7}, {"abcdef", 7, "abcdef;", 7},
        {"a;b", 4, "\"a;b", 6},  {"a\"b", 3, "\"a\"", 7},    {"a;b", 0, "", 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.size));
        // The filler shows a write past the given size, and also a terminating null, since the
        // characters after the written part must still be #.
        std::string buffer(16, '#');
        const std::string text = c.text;
        EXPECT_EQ(CsvWriteField(&parser.p, &buffer[0], c.size, text.data(), text.size(), 0), c.needed);
        const std::string expected =
            std::string(c.written) + std::string(16 - std::string(c.written).size(), '#');
        EXPECT_EQ(buffer, expected);
    }
}

TEST(CsvWriteField, MeasuresWithoutDestinationAndRefusesMissingArguments)
{
    Parser parser;
    EXPECT_EQ(CsvWriteField(&parser.p, nullptr, 0, "a\"b", 3, 1), 7u);
    // Null text is accepted when its length is 0 and counts as an empty field, which needs just
    // the newline. With length 1 it is refused below with 0.
    EXPECT_EQ(CsvWriteField(&parser.p, nullptr, 0, nullptr, 0, 1), 1u);
    char buffer[8];
    EXPECT_EQ(CsvWriteField(nullptr, buffer, sizeof buffer, "a", 1, 0), 0u);
    EXPECT_EQ(CsvWriteField(&parser.p, buffer, sizeof buffer, nullptr, 1, 0), 0u);
    EXPECT_EQ(CsvWriteField(&parser.p, nullptr, sizeof buffer, "a", 1, 0), 0u);
}

TEST(CsvWriteField, WrittenRecordsParseBackToTheSameFields)
{
    Parser parser;
    csv_set_delim(&parser.p, ',');
    const std::vector<std::string> fields = {
        "Date:     12.03.2024", "Source, power:     1,5", "\"quoted\" text", "", "a,\"b\",c", "x\ry"};
    std::string record;
    // The last field gets the newline in place of the delimiter, which completes the record so
    // that the parser reports its fields without a call to csv_fini.
    for (size_t i = 0; i < fields.size(); ++i)
        record += writeField(parser.p, fields[i], i + 1 == fields.size());

    Records records;
    ASSERT_EQ(csv_parse(&parser.p, record.data(), record.size(), onField, onRecord, &records), record.size());
    ASSERT_FALSE(records.rows.empty());
    EXPECT_EQ(records.rows[0], fields);
}
