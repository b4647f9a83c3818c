/*
 * Checks the text-page layer in both directions without using a drive: records are written into a
 * string or into a sink that fails, and headers and tables are read from text held in memory. The
 * header and table helpers put a source over a reader of their own and pass it to PageReadHeader
 * or PageReadTable, whose callbacks gather what arrives in a Header or Table for the test to
 * compare. The value tests call the conversion functions directly. The device-settings test
 * installs a program-wide source, so it has to remove it again before it ends.
 */
#include "pages/page.h"

#include "store/filestore.h"
#include "base/hostcallbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// --- Lines from memory ---

std::vector<std::string> readAll(const std::string &text, uint32_t size)
{
    // The source is built over this local reader and the caller's text, so both have to stay alive
    // until the loop ends.
    tPageTextReader reader;
    const tPageSource source = PageTextSource(&reader, text.data(), text.size());
    std::vector<std::string> lines;
    std::vector<char> buffer(size);
    // Any result other than FM_OK ends the loop, so the end of the text and a read error look the
    // same to the caller.
    while (source.readLine(source.context, buffer.data(), size) == FM_OK)
        lines.emplace_back(buffer.data());
    return lines;
}

// --- A small kind for the readers: four header records, version 3, one title row ---

int acceptAll(uint32_t)
{
    // Accepts every argument, so a refusal seen in these tests has another cause than this
    // callback.
    return 1;
}

// What collect gathers from a header read. Values are appended, so a second read into the same
// object adds to those of the first.
struct Header
{
    std::vector<std::string> values; // "<none>" for a record without a value
    // Index at which collect refuses the record; -1 stands for no refusal.
    int refuseIndex = -1;
};

// A null value means a record without one and has to be replaced, because a std::string cannot be
// built from a null pointer. The value is stored before the refusal is decided; PageReadHeader
// turns the returned 1 into PAGE_MALFORMED.
int collect(void *context, int index, const char *value, uint32_t)
{
    auto *header = static_cast<Header *>(context);
    header->values.emplace_back(value ? value : "<none>");
    return index == header->refuseIndex ? 1 : 0;
}

tPageLayout layout(int spacesAtMost = 0, int extraData = 0)
{
    // The values are positional and must follow the member order of tPageLayout. Among them 28 is
    // the result for another version, 8 and 10 are the lowest bits of the decimal and delimiter
    // indexes, 64 is the table line size and the 1 after it the number of title rows.
    return tPageLayout{4, 3, 28, 12, spacesAtMost, extraData, 8, 10, 64, 1, acceptAll};
}

int readHeader(const std::string &text, Header *header, uint32_t *flags = nullptr,
               const tPageLayout &kind = layout(), char *extra = nullptr, size_t extraSize = 0)
{
    tPageTextReader reader;
    const tPageSource source = PageTextSource(&reader, text.data(), text.size());
    return PageReadHeader(&source, &kind, collect, header, extra, extraSize, flags);
}

// Flags of the small kind: version 3, decimal index bits 8-9, delimiter index bits 10-12.
std::string page(const std::string &metadata = "00000403", const std::string &body = "")
{
    // In the default flags 0x403 the low digit is version 3, bits 8-9 are 0 and bit 10 is set,
    // which gives delimiter index 1, the ';'. An empty line parts the header from the body.
    return "Name:     first\nTime:     12:30:05\nEmpty:     \nMetadata:     " + metadata + "\n\n" + body;
}

struct Table
{
    // Starts with one empty row because tableField writes to the last row. tableRow opens the next
    // one, so a complete read leaves an empty row at the end: two data lines give three entries.
    std::vector<std::vector<std::string>> rows{{}};
    // Returned by tableRow after each row. A non-zero value stops the read and comes back
    // unchanged as the result of PageReadTable.
    int rowResult = 0;
    // Field index that tableField refuses. Unlike rowResult, the refusal is reported as
    // PAGE_MALFORMED.
    int refuseField = -1;
};

int tableField(void *context, int index, const char *text, size_t length, uint32_t)
{
    auto *table = static_cast<Table *>(context);
    table->rows.back().emplace_back(text, length);
    return index == table->refuseField ? 1 : 0;
}

int tableRow(void *context)
{
    auto *table = static_cast<Table *>(context);
    table->rows.emplace_back();
    return table->rowResult;
}

int readTable(const std::string &text, uint32_t flags, Table *table, int lineSize = 64)
{
    tPageTextReader reader;
    const tPageSource source = PageTextSource(&reader, text.data(), text.size());
    // The layout is a local copy, so one read can have its own line size. The flags come in as an
    // argument because these texts have no header to take them from.
    tPageLayout kind = layout();
    kind.lineSize = lineSize;
    return PageReadTable(&source, &kind, flags, tableField, tableRow, table);
}

// --- Record writer over a sink that can fail ---

struct FailingSink
{
    // Store code that failingWrite gives back for every write.
    int result;
    std::string text;
};

int failingWrite(void *context, const char *text)
{
    auto *sink = static_cast<FailingSink *>(context);
    sink->text += text;
    return sink->result;
}

// Owns a csv_parser for the length of a test. The writer is given a pointer to p, so the Parser is
// declared before the writer and destroyed after it.
struct Parser
{
    csv_parser p{};
    explicit Parser(char delimiter = ';')
    {
        CsvSetup(&p);
        csv_set_delim(&p, static_cast<unsigned char>(delimiter));
    }
    ~Parser() { csv_free(&p); }
};

uint32_t g_settings[5];
bool g_supplied[5];

// A setting that is not supplied returns 0 and leaves *value alone, so the caller can tell it from
// a supplied zero.
int testSettings(int index, uint32_t *value)
{
    if (!g_supplied[index])
        return 0;
    *value = g_settings[index];
    return 1;
}

} // namespace

TEST(PageLines, MemorySourceGivesLinesAsTheStoreDoes)
{
    EXPECT_EQ(readAll("a\nbb\n", 16), (std::vector<std::string>{"a\n", "bb\n"}));
    // The last line gets its newline; a line longer than the buffer comes in pieces.
    EXPECT_EQ(readAll("one\ntwo", 16), (std::vector<std::string>{"one\n", "two\n"}));
    // A buffer of 4 holds three characters and the terminator, so the seven characters come as
    // "abc", "def" and a piece with the newline alone.
    EXPECT_EQ(readAll("abcdef\n", 4), (std::vector<std::string>{"abc", "def", "\n"}));
    // Empty text gives no line at all, not a single "\n".
    EXPECT_TRUE(readAll("", 16).empty());
}

TEST(PageRecordWriter, WritesHeaderRecordsAsLabelColonFiveSpacesValue)
{
    Parser parser(',');
    std::string text;
    tPageRecordWriter writer;
    PageRecordWriterInit(&writer, &parser.p, PageStringSink(&text), PAGE_WRITER_STATISTICS);
    EXPECT_EQ(PageRecordWriterHeader(&writer, PageHeaderFormat, "Device", "QX-410 (1)"), 0);
    EXPECT_EQ(PageRecordWriterHeader(&writer, PageHeaderFormat, "Empty", ""), 0);
    // With ',' as delimiter a label or value holding a comma is written between quotes.
    EXPECT_EQ(PageRecordWriterHeader(&writer, PageHeaderFormat, "Source, Power", "RF, off"), 0);
    // The last argument ends the record when it is 1. An empty field that is also the last one
    // therefore writes a bare newline, the empty line after the header.
    EXPECT_EQ(PageRecordWriterPut(&writer, "", 1), 0);
    EXPECT_EQ(PageRecordWriterPut(&writer, "a", 0), 0);
    EXPECT_EQ(PageRecordWriterPut(&writer, "b,c", 1), 0);
    EXPECT_EQ(text, "Device:     QX-410 (1)\nEmpty:     \n\"Source, Power:     RF, off\"\n\na,\"b,c\"\n");
}

TEST(PageRecordWriter, CutsAHeaderRecordAt127Characters)
{
    Parser parser;
    std::string text;
    tPageRecordWriter writer;
    PageRecordWriterInit(&writer, &parser.p, PageStringSink(&text), PAGE_WRITER_STATISTICS);
    ASSERT_EQ(PageRecordWriterHeader(&writer, PageHeaderFormat, "L", std::string(200, 'x').c_str()), 0);
    // The label, colon and five spaces take 7 characters, so 120 of the 200 x's fit into 127. The
    // newline is added beyond that limit, and the cut is not reported: the call still returns 0.
    EXPECT_EQ(text, "L:     " + std::string(120, 'x') + "\n");
}

TEST(PageRecordWriter, RefusesAFieldThatDoesNotFitAndKeepsTheRecord)
{
    const struct
    {
        int kind;
        size_t capacity;
        int full;
    } kinds[] = {{PAGE_WRITER_STATISTICS, 1024, 12}, {PAGE_WRITER_CHANNEL_LOG, 512, 17}};
    for (const auto &k : kinds) {
        Parser parser;
        std::string text;
        tPageRecordWriter writer;
        PageRecordWriterInit(&writer, &parser.p, PageStringSink(&text), k.kind);
        // With capacity 1024 the field has 1021 characters and its delimiter brings used to 1022.
        // "abc" and a newline would need 1026 and are refused, while "a" and a newline end at
        // exactly 1024.
        const std::string field(k.capacity - 3, 'x');
        ASSERT_EQ(PageRecordWriterPut(&writer, field.c_str(), 0), 0);
        EXPECT_EQ(PageRecordWriterPut(&writer, "abc", 1), k.full) << k.kind;
        EXPECT_EQ(writer.used, k.capacity - 2);
        // What still fits goes on the same record.
        EXPECT_EQ(PageRecordWriterPut(&writer, "a", 1), 0);
        // The refused "abc" leaves no trace in the output, neither characters nor a second
        // delimiter.
        EXPECT_EQ(text, field + ";a\n");
    }
}

TEST(PageRecordWriter, MapsAFailedWriteToTheKindsCode)
{
    const struct
    {
        int kind;
        int store;
        int expected;
    } cases[] = {
        {PAGE_WRITER_STATISTICS, FM_ERR_DRIVE, 5},         {PAGE_WRITER_STATISTICS, FM_ERR_VOLUME, 5},
        {PAGE_WRITER_CHANNEL_LOG, FM_ERR_DRIVE, 29},       {PAGE_WRITER_CHANNEL_LOG, FM_ERR_VOLUME, 30},
        {PAGE_WRITER_CHANNEL_LOG, FM_ERR_UNSUPPORTED, 30}, {PAGE_WRITER_CHANNEL_LOG, FM_ERR_NOT_FOUND, 31},
        {PAGE_WRITER_CHANNEL_LOG, FM_ERR_NOT_OPEN, 5}};
    // Statistics writers give 5 for both store errors tried, while the channel-log writer tells
    // the drive, volume and missing-file errors apart.
    for (const auto &c : cases) {
        Parser parser;
        FailingSink sink{c.store, {}};
        tPageRecordWriter writer;
        PageRecordWriterInit(&writer, &parser.p, tPageSink{failingWrite, &sink}, c.kind);
        EXPECT_EQ(PageRecordWriterPut(&writer, "x", 1), c.expected) << c.kind << " " << c.store;
        // The failed record is dropped from the buffer, so a following record would not start with
        // its remains.
        EXPECT_EQ(writer.used, 0u);
    }
}

TEST(PageDeviceSettings, SuppliesNothingUntilASourceIsInstalled)
{
    // 77 is a marker: it shows that a call returning 0 has not written to the output.
    uint32_t value = 77;
    EXPECT_EQ(DevSettingGet(DEV_SETTING_DECIMAL, &value, sizeof value), 0);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(PageDeviceSetting(DEV_SETTING_DECIMAL, 3, &value), 0);

    DevSettingSetSource(testSettings);
    g_supplied[3] = true;
    g_settings[3] = 2;
    EXPECT_EQ(DevSettingGet(3, &value, sizeof value), 1);
    EXPECT_EQ(value, 2u);
    // A size of 2 is too small for the 32-bit setting and is refused, though the same index was
    // supplied just above.
    EXPECT_EQ(DevSettingGet(3, &value, 2), 0);
    // Index 5 lies past the five settings, whereas 4 is within them but not marked as supplied;
    // both give 0.
    EXPECT_EQ(DevSettingGet(5, &value, sizeof value), 0);
    EXPECT_EQ(DevSettingGet(4, &value, sizeof value), 0);
    // The second argument is a bound that the value must stay below: the setting 2 passes with 3
    // and is refused with 2.
    EXPECT_EQ(PageDeviceSetting(3, 3, &value), 1);
    EXPECT_EQ(PageDeviceSetting(3, 2, &value), 0);
    // Source and tables outlive the test, so both are put back for whichever test runs next.
    DevSettingSetSource(nullptr);
    g_supplied[3] = false;
}

TEST(PageHeaderReader, ReadsTheMetadataFlagsAndEveryOtherRecord)
{
    Header header;
    uint32_t flags = 0;
    ASSERT_EQ(readHeader(page(), &header, &flags), PAGE_OK);
    EXPECT_EQ(flags, 0x403u);
    // A value holding colons is read whole; an empty value is no value.
    EXPECT_EQ(header.values, (std::vector<std::string>{"first", "12:30:05", "<none>"}));
}

// The flags cases differ from 0x403 in one part each: 0xc03 has delimiter index 3 and 0x603
// decimal index 2, neither of which has a character. Version 0 counts as malformed, not as another
// version. A short header of version 1 still gives 28, so the version is judged before the missing
// record.
TEST(PageHeaderReader, RefusesMalformedHeaders)
{
    const struct
    {
        const char *name;
        std::string text;
        int expected;
    } cases[] = {
        {"empty file", "", PAGE_MALFORMED},
        {"zero flags", page("00000000"), PAGE_MALFORMED},
        {"other version", page("00000402"), 28},
        {"missing Metadata", "Name:     first\nTime:     1\nEmpty:     \nOther:     x\n\n", PAGE_MALFORMED},
        {"flags not hexadecimal", page("0000040g"), PAGE_MALFORMED},
        {"Metadata without a value", page(""), PAGE_MALFORMED},
        {"short header", "Name:     first\nTime:     1\nMetadata:     00000403\n\n", PAGE_MALFORMED},
        {"short header of another version", "Name:     a\nTime:     1\nMetadata:     00000401\n\n", 28},
        {"empty second line", "Name:     first\n\nMetadata:     00000403\n\n", PAGE_MALFORMED},
        {"ends inside the header", "Name:     first\nTime:     1\n", PAGE_MALFORMED},
        {"delimiter index without a character", page("00000c03"), PAGE_MALFORMED},
        {"decimal index without a character", page("00000603"), PAGE_MALFORMED},
        {"record of two fields", "Name:     a;b\nTime:     1\nEmpty:     \nMetadata:     00000403\n",
         PAGE_MALFORMED},
        {"record without a label", "Name\nTime:     1\nEmpty:     \nMetadata:     00000403\n",
         PAGE_MALFORMED},
        {"unterminated quote", "\"Name:     a\nTime:     1\nEmpty:     \nMetadata:     00000403\n",
         PAGE_MALFORMED},
        {"line longer than a header record",
         "Name:     " + std::string(150, 'n') + "\nTime:     1\nEmpty:     \nMetadata:     00000403\n",
         PAGE_MALFORMED},
    };
    for (const auto &c : cases) {
        Header header;
        EXPECT_EQ(readHeader(c.text, &header), c.expected) << c.name;
    }
    // The text itself is good here; the failure comes from the callback's refusal at index 1.
    Header refusing;
    refusing.refuseIndex = 1;
    EXPECT_EQ(readHeader(page(), &refusing), PAGE_MALFORMED);
}

// Metadata comes last but its delimiter governs the records before it, so those cannot be split
// until the flags are known. With ',' the "a;b" that the ';' case above refuses is one plain
// field.
TEST(PageHeaderReader, ParsesRecordsWithTheDelimiterOfTheFlags)
{
    // Delimiter index 0 (','): the quoted record is one field, read with its comma.
    const std::string text = "Name:     a;b\n\"Time, Zone:     1, 2\"\nEmpty:     \nMetadata:     00000003\n";
    Header header;
    ASSERT_EQ(readHeader(text, &header), PAGE_OK);
    EXPECT_EQ(header.values, (std::vector<std::string>{"a;b", "1, 2", "<none>"}));
}

TEST(PageHeaderReader, TakesExtraDataAfterEightFlagDigits)
{
    Header header;
    uint32_t flags = 0;
    char extra[8];
    // The first eight digits are the flags and the ten letters after them the extra data. The
    // buffer of 8 keeps seven letters and the terminator.
    ASSERT_EQ(readHeader(page("00000403ABCDEFGHIJ"), &header, &flags, layout(0, 1), extra, sizeof extra),
              PAGE_OK);
    EXPECT_EQ(flags, 0x403u);
    EXPECT_STREQ(extra, "ABCDEFG");
    // With extra data allowed the flags need all eight digits, since nothing else marks where they
    // end; "403" is refused.
    EXPECT_EQ(readHeader(page("403"), &header, &flags, layout(0, 1)), PAGE_MALFORMED);
}

// The result is 1 for a value, 0 for none and -1 for a missing colon or label. A limit of 0 skips
// any run of blanks, even an empty one. A limit of 5 needs at least one blank and skips no more
// than five, so seven blanks leave two in the value.
TEST(PageHeaderReader, BoundedBlanksAfterTheColon)
{
    const struct
    {
        const char *field;
        int spaces;
        int found;
        const char *value;
    } cases[] = {
        {"Label:     value", 0, 1, "value"}, {"Label:value", 0, 1, "value"},  {"Label:value", 5, 0, ""},
        {"Label: value", 5, 1, "value"},     {"Label:       v", 5, 1, "  v"}, {"Label:     ", 5, 0, ""},
        {"Label:     ", 0, 0, ""},           {"no colon", 0, -1, ""},         {":     value", 0, -1, ""},
    };
    for (const auto &c : cases) {
        char value[16];
        EXPECT_EQ(PageHeaderValue(c.field, c.spaces, value, sizeof value), c.found) << c.field;
        EXPECT_STREQ(value, c.value) << c.field;
    }
    char small[4];
    // A value that is too long is cut to the buffer and still counts as found.
    EXPECT_EQ(PageHeaderValue("L:     abcdef", 0, small, sizeof small), 1);
    EXPECT_STREQ(small, "abc");
}

TEST(PageTableReader, SkipsEmptyLinesAndTitleRowsAndReadsEachRow)
{
    Table table;
    // The empty line ahead of the title does not use up the one title row. The quoted "2;3" stays
    // one field, and the two delimiters in "4;;5" give an empty field between them.
    ASSERT_EQ(readTable("\nTitle;Row\n1;\"2;3\"\n\n4;;5\n", 0x400, &table), PAGE_OK);
    const std::vector<std::vector<std::string>> expected{{"1", "2;3"}, {"4", "", "5"}, {}};
    EXPECT_EQ(table.rows, expected);

    Table commas;
    ASSERT_EQ(readTable("Title\n1,2;3\n", 0, &commas), PAGE_OK);
    EXPECT_EQ(commas.rows.front(), (std::vector<std::string>{"1", "2;3"}));
}

// The field cases use a line size of 1024 so that the limit of 128 characters decides, not the
// line. In the line cases 62 characters, the newline and the terminator fill the 64 bytes exactly.
TEST(PageTableReader, RefusesRowsThatDoNotParse)
{
    const struct
    {
        const char *name;
        std::string text;
        int lineSize;
        int expected;
    } cases[] = {
        {"unterminated quote", "T\n\"1;2\n", 64, PAGE_MALFORMED},
        {"field of 129 characters", "T\n1;" + std::string(129, 'x') + "\n", 1024, PAGE_MALFORMED},
        {"field of 128 characters", "T\n1;" + std::string(128, 'x') + "\n", 1024, PAGE_OK},
        {"line longer than the buffer", "T\n" + std::string(70, 'x') + "\n", 64, PAGE_MALFORMED},
        {"line that fits the buffer", "T\n" + std::string(62, 'x') + "\n", 64, PAGE_OK},
    };
    for (const auto &c : cases) {
        Table table;
        EXPECT_EQ(readTable(c.text, 0x400, &table, c.lineSize), c.expected) << c.name;
    }
    Table refusing;
    refusing.refuseField = 1;
    EXPECT_EQ(readTable("T\n1;2\n", 0x400, &refusing), PAGE_MALFORMED);
    Table full;
    full.rowResult = 1;
    EXPECT_EQ(readTable("T\n1;2\n3\n", 0x400, &full), 1);
    // Row "1;2" and the empty row opened after it make two entries; the line "3" was not read.
    EXPECT_EQ(full.rows.size(), 2u);
}

TEST(PageValues, DurationTexts)
{
    char text[16];
    PageDurationText(3725, text, sizeof text);
    EXPECT_STREQ(text, "01:02:05");
    // The hours wrap at 256: 257 hours are written as 01.
    PageDurationText(257 * 3600 + 59, text, sizeof text);
    EXPECT_STREQ(text, "01:00:59");

    uint32_t seconds = 0;
    EXPECT_EQ(PageDurationParse("01:02:05", &seconds), 1);
    EXPECT_EQ(seconds, 3725u);
    EXPECT_EQ(PageDurationParse("100:0:1", &seconds), 1);
    EXPECT_EQ(seconds, 360001u);
    // 1193047 hours are 4294969200 seconds, just above the largest 32-bit value, 4294967295.
    for (const char *bad : {"01:02", "1:2:3:4", "a:b:c", "-1:00:00", "1193047:00:00", ""})
        EXPECT_EQ(PageDurationParse(bad, &seconds), 0) << bad;
}

TEST(PageValues, TimeAndDateTextsReadBackInEveryFormat)
{
    const uint32_t when = 1600000000;
    for (int timeCode : {0, 1}) {
        for (int dateCode : {0, 1, 2, 3, 4, 5, 6}) {
            char text[PAGE_TEXT_SIZE];
            ASSERT_EQ(PageTimeText(when, timeCode, dateCode, text, sizeof text), 1) << timeCode << dateCode;
            uint32_t seconds = 0;
            ASSERT_EQ(PageTimeParse(text, timeCode, dateCode, &seconds), 1) << text;
            EXPECT_EQ(seconds, when) << text;
        }
    }
    char text[PAGE_TEXT_SIZE];
    EXPECT_EQ(PageTimeText(when, 2, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    // 0x80000000 is the first value past the signed 32-bit range and is refused, not written as a
    // wrong date.
    EXPECT_EQ(PageTimeText(0x80000000u, 0, 0, text, sizeof text), 0);
    uint32_t seconds = 0;
    EXPECT_EQ(PageTimeParse("12:00:00", 0, 2, &seconds), 0);
    EXPECT_EQ(PageTimeParse("25:00:00 01.01.2020", 0, 2, &seconds), 0);
}

TEST(PageValues, ScaledValuesAreRoundedToTheNearest)
{
    uint64_t value = 0;
    ASSERT_EQ(PageScale(0.29L, 1000000.0L, UINT32_MAX, &value), 1);
    EXPECT_EQ(value, 290000u);
    // The double 0.7 lies slightly below seven tenths, so cutting its tenfold product could give
    // 6; rounding gives 7. The next case, 32.5, shows a half going up.
    ASSERT_EQ(PageScale(static_cast<long double>(0.7), 10.0L, UINT32_MAX, &value), 1);
    EXPECT_EQ(value, 7u);
    ASSERT_EQ(PageScale(3.25L, 10.0L, UINT32_MAX, &value), 1);
    EXPECT_EQ(value, 33u);
    EXPECT_EQ(PageScale(-0.1L, 10.0L, UINT32_MAX, &value), 0);
    // 5000 times a million is above UINT32_MAX, the limit passed in, and is refused, not wrapped.
    EXPECT_EQ(PageScale(5000.0L, 1000000.0L, UINT32_MAX, &value), 0);

    EXPECT_EQ(PageParseUnsigned("4294967295", UINT32_MAX, &value), 1);
    EXPECT_EQ(PageParseUnsigned("4294967296", UINT32_MAX, &value), 0);
    EXPECT_EQ(PageParseUnsigned("12a", UINT32_MAX, &value), 0);
    EXPECT_EQ(PageParseUnsigned("", UINT32_MAX, &value), 0);
}

TEST(PageValues, SplitsBoundedParts)
{
    char parts[3][PAGE_TEXT_SIZE];
    ASSERT_EQ(PageSplit("1.5 / 2 /3", '/', parts, 3), 1);
    EXPECT_STREQ(parts[0], "1.5");
    EXPECT_STREQ(parts[1], "2");
    EXPECT_STREQ(parts[2], "3");
    // The number of parts must match exactly: two or four are refused, as are a blank part and one
    // too long for its buffer.
    EXPECT_EQ(PageSplit("1 / 2", '/', parts, 3), 0);
    EXPECT_EQ(PageSplit("1 / 2 / 3 / 4", '/', parts, 3), 0);
    EXPECT_EQ(PageSplit("1 /  / 3", '/', parts, 3), 0);
    EXPECT_EQ(PageSplit((std::string(200, 'x') + "/1/2").c_str(), '/', parts, 3), 0);

    char text[32] = "3.5 dB";
    EXPECT_EQ(PageCutUnit(text, "dB"), 1);
    EXPECT_STREQ(text, "3.5");
    std::strcpy(text, "10 dBmV");
    // "dBmV" does not end in "dB", so nothing is cut and the text is still whole for the next
    // call, which accepts the longer unit.
    EXPECT_EQ(PageCutUnit(text, "dB"), 0);
    EXPECT_EQ(PageCutDecibels(text), 1);
    EXPECT_STREQ(text, "10");
    std::strcpy(text, "10 ms");
    EXPECT_EQ(PageCutDecibels(text), 0);
}
