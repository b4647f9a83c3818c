/*
 * Exercises RF statistics pages from memory to disk: filling a page, writing it as delimited text,
 * reading that text back, and saving, loading and deleting it as a file. The tests start from a
 * sample header and records or from a ready-made fixture text, change one thing, then check the
 * result code together with the page or text that comes out. Writing needs a Settings object
 * constructed first, because separators and time formats come from there. Reading needs none,
 * since the page's own Metadata line carries them.
 */
#include "pages/rfstat.h"

#include "drive_fixture.h"
#include "store/kinds.h"
#include "base/levelunit.h"
#include "stat_page_kinds.h"
#include "base/ztime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using StatPageTest::lines;
using StatPageTest::localSeconds;
using StatPageTest::Settings;
using Kind = StatPageTest::RfStatKind;
using PagePtr = Kind::PagePtr;

// The defaults give a DVB-T2 page with three records. Tests that look only at the header pass 0
// records, so the text ends after the two column heading lines.
PagePtr samplePage(const tRfStatHeader &header = Kind::sampleHeader(), uint32_t records = 3)
{
    return StatPageTest::samplePage<Kind>(header, records);
}

// With no code pointer a failed write is reported here, so callers can use the text directly. With
// one, the result is handed over unchecked and the caller has to compare it.
std::string write(const tRfStatPage *page, int unit, int *code = nullptr)
{
    std::string text;
    const tPageSink sink = PageStringSink(&text);
    const int result = RfStatWrite(page, unit, &sink);
    if (code)
        *code = result;
    else
        EXPECT_EQ(result, RFSTAT_OK);
    return text;
}

// Hands back a raw page that the caller must own, which is why the callers wrap it in a PagePtr at
// once. It is null when the text is refused.
tRfStatPage *read(const std::string &text, int *code)
{
    return StatPageTest::readText<Kind>(text, code);
}

// Exact equality works only because the sample values survive the text form. Bit counts are
// written with three significant digits: 12000 becomes 1.20e+04 and returns whole, but 12345 would
// become 1.23e+04 and return as 12300. Keep that in mind when changing the sample.
void expectSameHeader(const tRfStatHeader &a, const tRfStatHeader &b)
{
    EXPECT_STREQ(a.name, b.name);
    EXPECT_STREQ(a.device, b.device);
    EXPECT_STREQ(a.deviceInfo, b.deviceInfo);
    EXPECT_STREQ(a.channelName, b.channelName);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.interval, b.interval);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.channelType, b.channelType);
    EXPECT_EQ(a.streamId, b.streamId);
    EXPECT_EQ(a.option, b.option);
    EXPECT_EQ(a.source, b.source);
    EXPECT_EQ(a.power, b.power);
    EXPECT_EQ(a.referenceLevel, b.referenceLevel);
    EXPECT_EQ(a.attenuation, b.attenuation);
    // The index has a fixed meaning in each triple: bits are total, corrected, uncorrected;
    // errored is ES, SES, UAT; snr and level are min, avr, max. The streamed index tells which one
    // differs.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.bits[i], b.bits[i]) << i;
        EXPECT_EQ(a.errored[i], b.errored[i]) << i;
        EXPECT_EQ(a.snr[i], b.snr[i]) << i;
        EXPECT_EQ(a.level[i], b.level[i]) << i;
    }
}

void expectSameRecord(const tRfStatRecord &a, const tRfStatRecord &b)
{
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.corrected, b.corrected);
    EXPECT_EQ(a.uncorrected, b.uncorrected);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.errored[i], b.errored[i]) << i;
        EXPECT_EQ(a.snr[i], b.snr[i]) << i;
        EXPECT_EQ(a.level[i], b.level[i]) << i;
    }
}

} // namespace

TEST(RfStatPage, NewPageHasAnAutomaticReference)
{
    PagePtr page(RfStatCreate(5, nullptr));
    ASSERT_NE(page.page, nullptr);
    EXPECT_EQ(page->header.referenceLevel, RFSTAT_REFERENCE_AUTO);
    EXPECT_EQ(page->header.attenuation, 0u);
}

// Each case changes one field of a valid header, so the result depends on that field alone. The
// stream limit follows the channel type: 256 is refused for DVB-T2, the sample's own type, but
// accepted for DVB-S2, while DVB-T refuses 2 and accepts 65535, the value for no stream.
TEST(RfStatPage, SetHeaderRefusesInvalidFields)
{
    const struct
    {
        const char *name;
        void (*change)(tRfStatHeader &);
        int expected;
    } cases[] = {
        {"type 11", [](tRfStatHeader &h) { h.channelType = 11; }, RFSTAT_ERR_ARGUMENT},
        {"source 2", [](tRfStatHeader &h) { h.source = 2; }, RFSTAT_ERR_ARGUMENT},
        {"power 7", [](tRfStatHeader &h) { h.power = 7; }, RFSTAT_ERR_ARGUMENT},
        {"power 6", [](tRfStatHeader &h) { h.power = 6; }, RFSTAT_OK},
        {"DVB-T stream 2", [](tRfStatHeader &h) { h.channelType = RFSTAT_DVBT, h.streamId = 2; },
         RFSTAT_ERR_ARGUMENT},
        {"DVB-T no stream", [](tRfStatHeader &h) { h.channelType = RFSTAT_DVBT, h.streamId = 65535; },
         RFSTAT_OK},
        {"DVB-T2 stream 256", [](tRfStatHeader &h) { h.streamId = 256; }, RFSTAT_ERR_ARGUMENT},
        {"DVB-S2 stream 256", [](tRfStatHeader &h) { h.channelType = RFSTAT_DVBS2, h.streamId = 256; },
         RFSTAT_OK},
        {"empty name", [](tRfStatHeader &h) { h.name[0] = '\0'; }, RFSTAT_ERR_ARGUMENT},
        {"empty device", [](tRfStatHeader &h) { h.device[0] = '\0'; }, RFSTAT_ERR_ARGUMENT},
        {"empty device info", [](tRfStatHeader &h) { h.deviceInfo[0] = '\0'; }, RFSTAT_ERR_ARGUMENT},
        {"empty channel name", [](tRfStatHeader &h) { h.channelName[0] = '\0'; }, RFSTAT_ERR_ARGUMENT},
    };
    for (const auto &c : cases) {
        // A fresh page for each case, so that no header accepted earlier can hide a refusal that
        // still altered the page.
        PagePtr page(RfStatCreate(0, nullptr));
        tRfStatHeader header = Kind::sampleHeader();
        c.change(header);
        EXPECT_EQ(RfStatSetHeader(page.page, &header), c.expected) << c.name;
        // A refused header must leave the page as it was: the name is still the one a new page
        // gets, even where a later field was the bad one.
        if (c.expected != RFSTAT_OK) {
            EXPECT_STREQ(page->header.name, "new log") << c.name;
        }
    }
    PagePtr page(RfStatCreate(0, nullptr));
    const tRfStatHeader header = Kind::sampleHeader();
    ASSERT_EQ(RfStatSetHeader(page.page, &header), RFSTAT_OK);
    // Setting the header puts the channel type into the flags from bit 23 up, here 8 for DVB-T2,
    // next to the 1 in the lowest bits that a new page already has. The separator and date bits
    // are still clear, as no device settings have been read.
    EXPECT_EQ(page->formatFlags, 1u | 8u << 23 | 1u << 27);
    EXPECT_EQ(RfStatSetHeader(page.page, nullptr), RFSTAT_ERR_ARGUMENT);
}

TEST(RfStatWrite, WritesTheHeaderRecordsAndTable)
{
    // The arguments are decimal, delimiter, date and time indexes: '.' as decimal separator, ';'
    // as delimiter, date format 2 and time format 0. The expected lines below depend on all four.
    Settings settings(0, 1, 2, 0);
    tRfStatHeader header = Kind::sampleHeader();
    header.source = 0;
    PagePtr page = samplePage(header, 3);
    const std::vector<std::string> got = lines(write(page.page, LEVEL_UNIT_DBUV));
    char measured[64];
    // PageTimeText takes the time format before the date format, the reverse of the Settings
    // order. The expected text is computed rather than spelled out because it depends on the local
    // time zone.
    ASSERT_EQ(PageTimeText(header.time, 0, 2, measured, sizeof measured), 1);
    // The Metadata value is the format flags in hex. Here 0c004401 is made of delimiter 1 << 10
    // (0x400), date 2 << 13 (0x4000), type 8 << 23 (0x04000000), 1 << 27 (0x08000000) and the 1 at
    // the bottom; decimal, time and unit are 0 and add nothing.
    const std::vector<std::string> expected{
        "RF Statistics page:     Roof feed",
        "Device:     QX-410 (SN 1234)",
        std::string("Measured:     ") + measured,
        "Duration/Interval:     01:02:05 / 10 sec",
        "Channel Name/Type:     CH 21 / DVB-T2 (PLP = 3)",
        "Source, Power, Reference level:     RF, 13 V, 60 dBuV",
        "Test point attenuation:     3.5 dB",
        "Bit Total/Corrected/Uncorrected:     1.20e+04 / 1.20e+02 / 0.00e+00",
        "ES/SES/UAT:     1 / 2 / 3",
        "MER min/avr/max:     30.0 / 31.5 / 33.0 dB",
        "POW min/avr/max:     61.3 / 62.0 / 63.1 dBuV",
        "Metadata:     0c004401",
        "",
        "Time;Corrected;Uncorrected;ES;SES;UAT;POW min;POW avr;POW max;MER min;MER avr;MER max",
        ";bit;bit;;;;dBuV;dBuV;dBuV;dB;dB;dB",
    };
    ASSERT_EQ(got.size(), expected.size() + 3);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
    char when[64];
    PageTimeText(header.time + 10, 0, 2, when, sizeof when);
    // The second record, one 10 second interval after the start. Its uncorrected count and average
    // MER have no value and leave empty fields, so the columns after them keep their place. Rows
    // put POW before MER, while the header lines put MER first.
    EXPECT_EQ(got[16], std::string(when) + ";5.00e+03;;1;0;0;61.2;61.8;62.5;30.1;;32.9");
}

// The channel type selects the values that reach the text, whatever the page holds. Analog drops
// the bit counts, digital drops everything but the levels, and pilot keeps levels and SNR. Dropped
// values leave their label or column in place and empty, so the line numbers and field positions
// are the same for each type.
TEST(RfStatWrite, TypeDecidesWhichValuesAreWritten)
{
    Settings settings(0, 1, 2, 0);
    const struct
    {
        int type;
        int stream;
        const char *channel;
        const char *bits;
        const char *errored;
        const char *snrLabel;
        const char *row;
    } cases[] = {
        {RFSTAT_DVBT, 1, "Channel Name/Type:     CH 21 / DVB-T (LP)", "1.20e+04 / 1.20e+02 / 0.00e+00",
         "1 / 2 / 3", "MER", ";5.00e+03;0.00e+00;0;0;0;61.2;61.8;62.5;30.1;31.5;32.9"},
        {RFSTAT_ANALOG, 65535, "Channel Name/Type:     CH 21 / Analog ", "", "1 / 2 / 3", "SNR",
         ";;;0;0;0;61.2;61.8;62.5;30.1;31.5;32.9"},
        {RFSTAT_DIGITAL, 3, "Channel Name/Type:     CH 21 / Digital ", "", "", "SNR",
         ";;;;;;61.2;61.8;62.5;;;"},
        {RFSTAT_PILOT, 65535, "Channel Name/Type:     CH 21 / Pilot ", "", "", "SNR",
         ";;;;;;61.2;61.8;62.5;30.1;31.5;32.9"},
    };
    for (const auto &c : cases) {
        tRfStatHeader header = Kind::sampleHeader();
        header.channelType = uint16_t(c.type);
        header.streamId = uint16_t(c.stream);
        PagePtr page = samplePage(header, 1);
        const std::vector<std::string> got = lines(write(page.page, LEVEL_UNIT_DBUV));
        ASSERT_EQ(got.size(), 16u);
        EXPECT_EQ(got[4], c.channel);
        EXPECT_EQ(got[7], std::string("Bit Total/Corrected/Uncorrected:     ") + c.bits);
        EXPECT_EQ(got[8], std::string("ES/SES/UAT:     ") + c.errored);
        // Only DVB-T among these types labels the ratio MER; the other three call it SNR.
        EXPECT_EQ(got[9].substr(0, 3), c.snrLabel);
        // Cutting at the first delimiter removes the row's time, which depends on the local time
        // zone.
        EXPECT_EQ(got[15].substr(got[15].find(';')), c.row) << c.type;

        // Each of these pages reads back with its own stream and type.
        int code = -1;
        PagePtr back(read(write(page.page, LEVEL_UNIT_DBUV), &code));
        ASSERT_EQ(code, RFSTAT_OK) << c.type;
        EXPECT_EQ(back->header.channelType, c.type);
        // Only DVB-T has its stream in the text, as LP for 1. The digital page was given stream 3
        // but its text shows none, so it reads back as 65535.
        EXPECT_EQ(back->header.streamId, c.type == RFSTAT_DVBT ? 1 : 65535);
    }
}

TEST(RfStatRoundTrip, ReadsBackWhatItWroteInEverySetting)
{
    const struct
    {
        uint32_t decimal, delimiter, date, time;
        int unit, language;
    } cases[] = {
        {0, 1, 2, 0, LEVEL_UNIT_DBUV, 0}, {1, 1, 5, 1, LEVEL_UNIT_DBMV, 0}, {0, 0, 0, 0, LEVEL_UNIT_DBM, 0},
        {1, 2, 3, 1, LEVEL_UNIT_DBUV, 1}, {0, 0, 6, 0, LEVEL_UNIT_DBM, 1},
    };
    for (const auto &c : cases) {
        // The writer takes its formats from these settings and the reader from the text, so the
        // cases vary separators, date, time, unit and language together.
        Settings settings(c.decimal, c.delimiter, c.date, c.time, c.language);
        PagePtr page = samplePage();
        const std::string text = write(page.page, c.unit);
        int code = -1;
        PagePtr back(read(text, &code));
        ASSERT_EQ(code, RFSTAT_OK) << text;
        ASSERT_NE(back.page, nullptr);
        expectSameHeader(back->header, page->header);
        ASSERT_EQ(back->count, page->count);
        for (uint32_t i = 0; i < page->count; ++i)
            expectSameRecord(back->records[i], page->records[i]);
        // The flags read back hold every choice in its own bit field. The fourth case, with
        // decimal 1, delimiter 2, date 3, time 1 and dBuV, gives 0x100 + 0x800 + 0x6000 + 0x20000
        // on top of 0x0c000001, which is 0x0c026901.
        EXPECT_EQ(back->formatFlags, c.decimal << 8 | c.delimiter << 10 | c.date << 13 | c.time << 17 |
                                         uint32_t(c.unit) << 20 | 8u << 23 | 1u << 27 | 1u);
    }
}

TEST(RfStatRoundTrip, NoneValuesAndAutomaticReference)
{
    Settings settings(0, 0, 2, 0);
    tRfStatHeader header = Kind::sampleHeader();
    // One missing value in each triple is enough: the text has no form for a partly filled triple,
    // so the whole line stays empty.
    header.snr[1] = RFSTAT_NONE32;
    header.level[2] = RFSTAT_NONE32;
    header.bits[0] = RFSTAT_NONE64;
    header.referenceLevel = RFSTAT_REFERENCE_AUTO;
    header.power = 0;
    PagePtr page = samplePage(header, 0);
    const std::string text = write(page.page, LEVEL_UNIT_DBUV);
    const std::vector<std::string> got = lines(text);
    // Delimiter 0 is a comma, and this line contains commas of its own, so the writer has to quote
    // it to keep it a single field.
    EXPECT_EQ(got[5], "\"Source, Power, Reference level:     Optical, off, Auto\"");
    EXPECT_EQ(got[7], "Bit Total/Corrected/Uncorrected:     ");
    EXPECT_EQ(got[9], "MER min/avr/max:     ");
    EXPECT_EQ(got[10], "POW min/avr/max:     ");

    int code = -1;
    PagePtr back(read(text, &code));
    ASSERT_EQ(code, RFSTAT_OK);
    EXPECT_EQ(back->header.referenceLevel, RFSTAT_REFERENCE_AUTO);
    EXPECT_EQ(back->header.power, 0);
    EXPECT_EQ(back->header.source, 1);
    // All three members come back without a value, including the two that were set before the
    // write. Saving a partly filled triple therefore loses the rest of it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->header.bits[i], RFSTAT_NONE64);
        EXPECT_EQ(back->header.snr[i], RFSTAT_NONE32);
        EXPECT_EQ(back->header.level[i], RFSTAT_NONE32);
    }
    EXPECT_EQ(back->count, 0u);
}

TEST(RfStatWrite, RefusesValuesWithoutAText)
{
    Settings settings(0, 1, 2, 0);
    tRfStatHeader header = Kind::sampleHeader();
    // Power 6 passes RfStatSetHeader but has no wording in the text, so the refusal comes only
    // when the page is written.
    header.power = 6;
    PagePtr page = samplePage(header, 0);
    int code = 0;
    write(page.page, LEVEL_UNIT_DBUV, &code);
    EXPECT_EQ(code, RFSTAT_ERR_VALUE);
    // The page still holds power 6, yet the answer is the argument error: the unit is checked
    // before the header values.
    write(page.page, 3, &code);
    EXPECT_EQ(code, RFSTAT_ERR_ARGUMENT);

    PagePtr late = samplePage(Kind::sampleHeader(), 1);
    // One past the largest signed 32-bit value. It is set directly in the record, and the writer
    // is what refuses it.
    late->records[0].time = 0x80000000u;
    write(late.page, LEVEL_UNIT_DBUV, &code);
    EXPECT_EQ(code, RFSTAT_ERR_TIME);
}

TEST(RfStatRead, ReadsAFixturePage)
{
    const std::string rows = Kind::kFixtureRows;
    int code = -1;
    PagePtr page(read(Kind::fixture(Kind::kFixtureFlags, rows), &code));
    ASSERT_EQ(code, RFSTAT_OK);
    const tRfStatHeader &h = page->header;
    EXPECT_STREQ(h.name, "Fixture");
    EXPECT_STREQ(h.device, "QX-410");
    EXPECT_STREQ(h.deviceInfo, "SN 7");
    EXPECT_STREQ(h.channelName, "CH 5");
    // The fixture writes this time as 12:00:00 01.02.2020, day before month, so it means 1
    // February.
    EXPECT_EQ(h.time, localSeconds(2020, 2, 1, 12, 0, 0));
    EXPECT_EQ(h.duration, 20u);
    EXPECT_EQ(h.interval, 10u);
    EXPECT_EQ(h.channelType, RFSTAT_DVBT2);
    EXPECT_EQ(h.streamId, 3);
    EXPECT_EQ(h.referenceLevel, RFSTAT_REFERENCE_AUTO);
    // Tenths are rounded: 0.7 dB is 7 tenths, 61.3 dBuV 613.
    EXPECT_EQ(h.attenuation, 7u);
    EXPECT_EQ(h.level[0], 613u);
    EXPECT_EQ(h.bits[0], 12000u);
    EXPECT_EQ(h.bits[1], 1u);
    ASSERT_EQ(page->count, 2u);

    const tRfStatRecord &r = page->records[0];
    EXPECT_EQ(r.time, localSeconds(2020, 2, 1, 12, 0, 10));
    EXPECT_EQ(r.corrected, 12000u);
    // A row value that is empty or unreadable becomes the none value and the page still loads.
    // Header values are stricter: the same mistake there refuses the whole page.
    EXPECT_EQ(r.uncorrected, RFSTAT_NONE64);
    // Errored seconds: empty or not a number is 0.
    EXPECT_EQ(r.errored[0], 0u);
    EXPECT_EQ(r.errored[1], 7u);
    EXPECT_EQ(r.errored[2], 0u);
    EXPECT_EQ(r.level[0], 613u);
    EXPECT_EQ(r.level[1], RFSTAT_NONE32);
    EXPECT_EQ(r.level[2], RFSTAT_NONE32);
    EXPECT_EQ(r.snr[0], 303u);
    // The decimal separator of this page is '.', so "31,5" is no number.
    EXPECT_EQ(r.snr[1], RFSTAT_NONE32);
    EXPECT_EQ(page->records[1].time, 0u);
}

// In flags 04004901, 0x100 selects decimal 1 (','), 0x800 delimiter 2 (tab) and 0x4000 date 2. The
// fixture builds its table with ';', so everything from the headings on is replaced by a tabbed
// table. Its headings name only three columns, yet the levels and MER are found, because row
// fields are taken by position: 61,3 is field 6 and 30,2 field 9, counting from 0.
TEST(RfStatRead, TakesTheSeparatorsFromItsOwnMetadata)
{
    // Decimal ',' and delimiter tab, whatever the reader's own settings.
    std::string text =
        Kind::fixture("04004901", "12:00:10 01.02.2020\t\t\t\t\t\t61,3\t\t\t30,2\t\t\n", "3,5 dB");
    text.replace(text.find("Time;"), std::string::npos,
                 "Time\tCorrected\tUncorrected\n\tbit\n12:00:10 01.02.2020\t\t\t\t\t\t61,3\t\t\t30,2\t\t\n");
    int code = -1;
    PagePtr page(read(text, &code));
    ASSERT_EQ(code, RFSTAT_OK);
    EXPECT_EQ(page->header.attenuation, 35u);
    ASSERT_EQ(page->count, 1u);
    EXPECT_EQ(page->records[0].level[0], 613u);
    EXPECT_EQ(page->records[0].snr[0], 302u);
}

// The first three cases put a value out of range into one bit field of the flags: 11 << 23 gives
// 05804401, 3 << 20 gives 04304401 and 2 << 17 gives 04044401. The others break the attenuation
// text, which must carry its unit and use the decimal separator that the flags name.
TEST(RfStatRead, RefusesBrokenPages)
{
    const struct
    {
        const char *name;
        std::string text;
        int expected;
    } cases[] = {
        {"channel type 11 in the flags", Kind::fixture("05804401"), RFSTAT_ERR_FORMAT},
        {"level unit 3 in the flags", Kind::fixture("04304401"), RFSTAT_ERR_FORMAT},
        {"time format 2 in the flags", Kind::fixture("04044401"), RFSTAT_ERR_FORMAT},
        {"attenuation without its unit", Kind::fixture(Kind::kFixtureFlags, "", "0.7"), RFSTAT_ERR_FORMAT},
        {"attenuation in the wrong separator", Kind::fixture(Kind::kFixtureFlags, "", "0,7 dB"),
         RFSTAT_ERR_FORMAT},
    };
    for (const auto &c : cases) {
        int code = -1;
        PagePtr page(read(c.text, &code));
        EXPECT_EQ(code, c.expected) << c.name;
        EXPECT_EQ(page.page != nullptr, c.expected == RFSTAT_OK) << c.name;
    }
}

TEST(RfStatRead, RefusesHeaderValuesItCannotRead)
{
    const struct
    {
        const char *name;
        const char *from;
        const char *to;
    } cases[] = {
        {"device without info", "QX-410 (SN 7)", "QX-410"},
        {"unknown source", "RF, off, Auto", "Cable, off, Auto"},
        {"unknown voltage", "RF, off, Auto", "RF, 7 V, Auto"},
        {"reference without a unit", "RF, off, Auto", "RF, off, 60"},
        {"time of day", "12:00:00 01.02.2020", "12:00 01.02.2020"},
        {"duration", "00:00:20 / 10 sec", "00:20 / 10 sec"},
        {"interval", "00:00:20 / 10 sec", "00:00:20 / ten sec"},
        {"stream number", "(PLP = 3)", "(PLP = x)"},
        {"bit count", "1.20e+04 / 1.00e+00", "many / 1.00e+00"},
        {"errored seconds", "1 / 2 / 3", "1 / 2"},
        {"MER without its unit", "30.0 / 31.5 / 33.0 dB", "30.0 / 31.5 / 33.0"},
        {"name missing", "RF Statistics page:     Fixture", "RF Statistics page:     "},
    };
    for (const auto &c : cases) {
        std::string text = Kind::fixture();
        // The searched text has to occur in the fixture. If it is changed there, find gives npos
        // and replace throws, so a case cannot pass without having altered anything.
        text.replace(text.find(c.from), std::strlen(c.from), c.to);
        int code = -1;
        PagePtr page(read(text, &code));
        EXPECT_EQ(code, RFSTAT_ERR_FORMAT) << c.name;
    }
}

// The replaced lengths, 13 and 23, are those of the texts searched for. Levels are kept in tenths
// of dBuV and 0 dBmV is 60 dBuV, so 1.3 dBmV is stored as 613. The reference is a code of its own:
// 10 dBmV is 70 dBuV, but the field holds 20.
TEST(RfStatRead, ReadsRussianWordsAndOtherUnits)
{
    std::string text = Kind::fixture("04104401");
    // Радиочастотный, выкл.; the reference in dBmV.
    text.replace(text.find("RF, off, Auto"), 13,
                 "\xD0\xE0\xE4\xE8\xEE\xF7\xE0\xF1\xF2\xEE\xF2\xED\xFB\xE9, 24 V, 10 dBmV");
    text.replace(text.find("61.3 / 62.0 / 63.1 dBuV"), 23, "1.3 / 2.0 / 3.1 dBmV");
    int code = -1;
    PagePtr page(read(text, &code));
    ASSERT_EQ(code, RFSTAT_OK);
    EXPECT_EQ(page->header.source, 0);
    EXPECT_EQ(page->header.power, 5);
    EXPECT_EQ(page->header.referenceLevel, 20);
    EXPECT_EQ(page->header.level[0], 613u);
    EXPECT_EQ(page->header.level[2], 631u);
}

TEST(RfStatRead, HeaderOnlyReadTakesTheHeaderAndType)
{
    // The row has an unterminated quote, which makes a full read fail. The header read succeeds
    // because it stops before the table.
    const std::string text = Kind::fixture(Kind::kFixtureFlags, "garbage \"\n");
    tPageTextReader reader;
    const tPageSource source = PageTextSource(&reader, text.data(), text.size());
    tRfStatHeader header{};
    uint32_t flags = 0;
    ASSERT_EQ(RfStatReadHeader(&source, &header, &flags), RFSTAT_OK);
    EXPECT_STREQ(header.name, "Fixture");
    EXPECT_EQ(header.channelType, RFSTAT_DVBT2);
    EXPECT_EQ(flags, 0x04004401u);

    // The last hex digit of the flags is the page version, and 2 is refused with its own code
    // rather than as a format error.
    const std::string old = Kind::fixture("04004402");
    const tPageSource oldSource = PageTextSource(&reader, old.data(), old.size());
    EXPECT_EQ(RfStatReadHeader(&oldSource, &header, nullptr), RFSTAT_ERR_VERSION);
}

namespace {

class RfStatStoreTest : public AttachedDriveTest
{
};

} // namespace

TEST_F(RfStatStoreTest, SavesLoadsAndDeletesAPageFile)
{
    Settings settings(1, 1, 2, 1);
    PagePtr page = samplePage();
    uint32_t id = 0;
    ASSERT_EQ(RfStatSave(page.page, &drive, LEVEL_UNIT_DBMV, &id), RFSTAT_OK);
    // The id is built from the kind and the path, so a test can work it out without asking the
    // store. The first save into an empty folder takes number 01.
    EXPECT_EQ(id, FmMakeFileId(FM_KIND_RFSTAT, "./QX410MEM/RFSTAT/RFSTAT01.CSV"));
    const QByteArray bytes = readFile("QX410MEM/RFSTAT/RFSTAT01.CSV");
    // Compared as raw bytes, which pins the CR LF line ends of the stored file.
    EXPECT_TRUE(bytes.startsWith("RF Statistics page:     Roof feed\r\nDevice:     QX-410 (SN 1234)\r\n"));

    int code = -1;
    PagePtr back(RfStatLoad(&drive, id, &code));
    ASSERT_EQ(code, RFSTAT_OK);
    expectSameHeader(back->header, page->header);
    ASSERT_EQ(back->count, 3u);
    expectSameRecord(back->records[2], page->records[2]);

    tRfStatHeader header{};
    EXPECT_EQ(RfStatLoadHeader(&drive, id, &header), RFSTAT_OK);
    EXPECT_STREQ(header.name, "Roof feed");
    // Every load closed its file again.
    EXPECT_EQ(RfStatDelete(&drive, id), RFSTAT_OK);
    EXPECT_FALSE(exists("QX410MEM/RFSTAT/RFSTAT01.CSV"));
    EXPECT_EQ(RfStatDelete(&drive, id), RFSTAT_ERR_NOT_FOUND);
    EXPECT_EQ(RfStatDelete(&drive, 0), RFSTAT_ERR_ARGUMENT);
    // Loading a deleted file answers with the format error, not the not-found code that a second
    // delete gives. A caller cannot tell a missing file from a broken one by the load result.
    PagePtr gone(RfStatLoad(&drive, id, &code));
    EXPECT_EQ(code, RFSTAT_ERR_FORMAT);
    EXPECT_EQ(RfStatLoadHeader(&drive, id, &header), RFSTAT_ERR_FORMAT);
}

// No Settings object is made here, so the load has only the file's Metadata line to find its
// separators.
TEST_F(RfStatStoreTest, LoadsAFileWrittenWithAnotherSeparator)
{
    writeFile(
        "QX410MEM/RFSTAT/RFSTAT07.CSV",
        QByteArray::fromStdString(Kind::fixture(Kind::kFixtureFlags, "12:00:10 01.02.2020;;;1;2;3;;;;;;\n")));
    const uint32_t id = FmMakeFileId(FM_KIND_RFSTAT, "./QX410MEM/RFSTAT/RFSTAT07.CSV");
    int code = -1;
    PagePtr page(RfStatLoad(&drive, id, &code));
    ASSERT_EQ(code, RFSTAT_OK);
    EXPECT_STREQ(page->header.name, "Fixture");
    ASSERT_EQ(page->count, 1u);
    EXPECT_EQ(page->records[0].errored[2], 3u);
}
