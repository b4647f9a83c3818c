/*
 * Tests IP statistics pages, from header checks through writing and reading the text to page files
 * on a drive, and then the name, listing and deletion of MPEG analysis files. The text tests build
 * a page with samplePage, turn it into text with write and parse text with read. Where a certain
 * or a damaged text is needed, they start from the fixture text and swap one piece with replaced.
 * A Settings object has to exist before a page is written, since separators and date forms come
 * from it. The store tests use the drive of their fixture class and address files by ids made from
 * a kind and a path.
 */
#include "pages/ipstat.h"

#include "drive_fixture.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "stat_page_kinds.h"
#include "base/ztime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Kind = StatPageTest::IpStatKind;
using StatPageTest::lines;
using StatPageTest::localSeconds;
using StatPageTest::Settings;
using PagePtr = Kind::PagePtr;

// The default header is built anew at each call, so a test that needs other values changes its own
// copy and passes that in.
PagePtr samplePage(const tIpStatHeader &header = Kind::sampleHeader(), uint32_t records = 3)
{
    return StatPageTest::samplePage<Kind>(header, records);
}

// A test that expects the writer to refuse the page passes code and checks it itself.
std::string write(const tIpStatPage *page, int *code = nullptr)
{
    return StatPageTest::writeText<Kind>(page, code);
}

// The caller owns the raw pointer returned, so the tests put it straight into a PagePtr, also when
// they expect a refusal.
tIpStatPage *read(const std::string &text, int *code)
{
    return StatPageTest::readText<Kind>(text, code);
}

// Works on its own copy and changes the first match. The piece has to occur: otherwise find gives
// npos and std::string::replace throws, so a fixture text that has changed stops the test instead
// of letting it run on an undamaged page.
std::string replaced(std::string text, const char *from, const char *to)
{
    text.replace(text.find(from), std::strlen(from), to);
    return text;
}

} // namespace

TEST(IpStatPage, NewPageAndHeaderChecks)
{
    PagePtr page(IpStatCreate(2, nullptr));
    ASSERT_NE(page.page, nullptr);
    EXPECT_EQ(page->header.port, 0);

    // Each pass empties one text of a fresh header: name at 0, device at 1, deviceInfo at 2. A
    // refusal can then be tied to that one field.
    for (int field = 0; field < 3; ++field) {
        tIpStatHeader header = Kind::sampleHeader();
        (field == 0 ? header.name : field == 1 ? header.device : header.deviceInfo)[0] = '\0';
        EXPECT_EQ(IpStatSetHeader(page.page, &header), IPSTAT_ERR_ARGUMENT) << field;
    }
    const tIpStatHeader header = Kind::sampleHeader();
    EXPECT_EQ(IpStatSetHeader(page.page, &header), IPSTAT_OK);
    // The new page had port 0, so reading 1234 here shows that the accepted header was stored.
    tIpStatHeader out{};
    EXPECT_EQ(IpStatGetHeader(page.page, &out), IPSTAT_OK);
    EXPECT_EQ(out.port, 1234);
}

TEST(IpStatWrite, WritesTheHeaderRecordsAndTable)
{
    // The arguments are decimal, delimiter, date and time, here a decimal point and a semicolon as
    // the expected lines show.
    Settings settings(0, 1, 2, 0);
    tIpStatHeader header = Kind::sampleHeader();
    // ES keeps its sample value, yet the ES/SES line must come out blank, because the two are
    // written as a pair.
    header.ses = IPSTAT_NONE32;
    PagePtr page = samplePage(header, 2);
    const std::vector<std::string> got = lines(write(page.page));
    char measured[64];
    ASSERT_EQ(PageTimeText(header.time, 0, 2, measured, sizeof measured), 1);
    // The Metadata line packs the settings into one number. With decimal 0, delimiter 1, date 2
    // and time 0 it is 1 + (1 << 10) + (2 << 13) = 0x4401.
    const std::vector<std::string> expected{
        "IPTV Statistics page:     Head end",
        "Device:     QX-410 (SN 99)",
        std::string("Measured:     ") + measured,
        "Duration/Interval:     01:02:05 / 10 sec",
        "Stream Source/Type:     239.1.2.3:1234 / RTP",
        "IP/MPEG Bitrate:     4.500 / 3.250 Mbit/s",
        "ES/SES:     ",
        "MLT:     123456789012",
        "DF min/avr/max:     1.2 / 3.5 / 7.7 ms",
        "IAT min/avr/max:     0.1 / 2.0 / 30.0 ms",
        "Metadata:     00004401",
        "",
        "Time;ES;SES;MLR;DF min.;DF avr.;DF max.;IAT min.;IAT avr.;IAT max.",
        ";;;;ms;ms;ms;ms;ms;ms",
    };
    // The 14 expected lines are followed by the two records, at index 14 and 15. The size is
    // asserted first because the checks below index into got. The records are compared from their
    // first semicolon on, which leaves out the time column.
    ASSERT_EQ(got.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
    // A record whose SES is none has neither ES nor SES.
    EXPECT_EQ(got[14].substr(got[14].find(';')), ";0;0;17;1.0;1.5;1.9;0.3;0.4;0.5");
    EXPECT_EQ(got[15].substr(got[15].find(';')), ";;;17;1.0;;1.9;0.3;0.4;0.5");

    // With no records in the page, the refusal can come only from the header, whose protocol value
    // 2 the writer does not accept.
    tIpStatHeader udp = Kind::sampleHeader();
    udp.protocol = 2;
    PagePtr unknown = samplePage(udp, 0);
    int code = 0;
    write(unknown.page, &code);
    EXPECT_EQ(code, IPSTAT_ERR_VALUE);
}

TEST(IpStatRoundTrip, ReadsBackWhatItWroteInEverySetting)
{
    // Each row is a set of settings that must survive writing and reading. The language is varied
    // as well, although it has no place in the format flags checked at the end.
    const struct
    {
        uint32_t decimal, delimiter, date, time;
        int language;
    } cases[] = {{0, 1, 2, 0, 0}, {1, 0, 4, 1, 0}, {0, 2, 1, 0, 1}, {1, 1, 6, 1, 1}};
    for (const auto &c : cases) {
        // Lives until the end of the pass, so writing and reading run under the same settings.
        Settings settings(c.decimal, c.delimiter, c.date, c.time, c.language);
        PagePtr page = samplePage();
        const std::string text = write(page.page);
        int code = -1;
        PagePtr back(read(text, &code));
        ASSERT_EQ(code, IPSTAT_OK) << text;
        const tIpStatHeader &a = back->header, &b = page->header;
        EXPECT_STREQ(a.name, b.name);
        EXPECT_STREQ(a.device, b.device);
        EXPECT_STREQ(a.deviceInfo, b.deviceInfo);
        EXPECT_EQ(a.time, b.time);
        // The interval is written with its unit and read back.
        EXPECT_EQ(a.interval, b.interval);
        EXPECT_EQ(a.duration, b.duration);
        EXPECT_EQ(std::memcmp(a.address, b.address, 4), 0);
        EXPECT_EQ(a.port, b.port);
        EXPECT_EQ(a.protocol, b.protocol);
        // Bit rates are rounded back to the same bit/s.
        EXPECT_EQ(a.ipBitrate, b.ipBitrate);
        EXPECT_EQ(a.mpegBitrate, b.mpegBitrate);
        EXPECT_EQ(a.es, b.es);
        EXPECT_EQ(a.ses, b.ses);
        EXPECT_EQ(a.mlt, b.mlt);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a.df[i], b.df[i]);
            EXPECT_EQ(a.iat[i], b.iat[i]);
        }
        // Asserted, not just expected, because the loop below indexes three records.
        ASSERT_EQ(back->count, 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            const tIpStatRecord &r = back->records[i], &s = page->records[i];
            EXPECT_EQ(r.time, s.time);
            // A sample record may hold an ES while its SES is none. The writer then leaves both
            // out, so the ES that comes back is none rather than the one in memory.
            EXPECT_EQ(r.es, s.ses == IPSTAT_NONE32 ? IPSTAT_NONE32 : s.es) << i;
            EXPECT_EQ(r.ses, s.ses) << i;
            EXPECT_EQ(r.mlr, s.mlr) << i;
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(r.df[k], s.df[k]);
                EXPECT_EQ(r.iat[k], s.iat[k]);
            }
        }
        // Bit 0 is set and the settings start at bits 8, 10, 13 and 17. The last case, 1, 1, 6, 1,
        // gives 1 + 0x100 + 0x400 + 0xC000 + 0x20000 = 0x2C501.
        EXPECT_EQ(back->formatFlags, 1u | c.decimal << 8 | c.delimiter << 10 | c.date << 13 | c.time << 17);
    }
}

TEST(IpStatRoundTrip, EmptyTotalsReadAsNone)
{
    Settings settings(0, 1, 2, 0);
    tIpStatHeader header = Kind::sampleHeader();
    // One missing part is enough to lose its whole group: ES takes SES with it, df[2] the other
    // two DF values and iat[0] the other two IAT values. The checks below therefore expect none in
    // parts that had a value.
    header.es = IPSTAT_NONE32;
    header.mlt = IPSTAT_NONE64;
    header.df[2] = IPSTAT_NONE32;
    header.iat[0] = IPSTAT_NONE32;
    PagePtr page = samplePage(header, 0);
    int code = -1;
    PagePtr back(read(write(page.page), &code));
    ASSERT_EQ(code, IPSTAT_OK);
    EXPECT_EQ(back->header.es, IPSTAT_NONE32);
    EXPECT_EQ(back->header.ses, IPSTAT_NONE32);
    EXPECT_EQ(back->header.mlt, IPSTAT_NONE64);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->header.df[i], IPSTAT_NONE32);
        EXPECT_EQ(back->header.iat[i], IPSTAT_NONE32);
    }
}

TEST(IpStatRead, ReadsAFixturePage)
{
    const std::string rows = Kind::kFixtureRows;
    int code = -1;
    // The appended row has an empty time and becomes the second record. No Settings object is made
    // here; the text carries its own format flags.
    PagePtr page(read(Kind::fixture(Kind::kFixtureFlags, rows + ";1;2;3;4;5;6;7;8;9\n"), &code));
    ASSERT_EQ(code, IPSTAT_OK);
    const tIpStatHeader &h = page->header;
    EXPECT_STREQ(h.name, "Fixture");
    EXPECT_STREQ(h.deviceInfo, "SN 7");
    EXPECT_EQ(h.time, localSeconds(2020, 2, 1, 12, 0, 0));
    EXPECT_EQ(h.interval, 10u);
    EXPECT_EQ(h.protocol, uint32_t(IPSTAT_RTP));
    // 0.29 x 1000000 is 289999.99... in binary; the rate is rounded, not truncated.
    EXPECT_EQ(h.ipBitrate, 290000u);
    EXPECT_EQ(h.mpegBitrate, 3250000u);
    EXPECT_EQ(h.es, 1u);
    EXPECT_EQ(h.ses, 2u);
    EXPECT_EQ(h.mlt, 99u);
    // Delays are held in tenths of a millisecond: 2.5 ms reads as 25 and 0.5 ms as 5.
    EXPECT_EQ(h.df[1], 25u);
    EXPECT_EQ(h.iat[0], 5u);
    ASSERT_EQ(page->count, 2u);
    const tIpStatRecord &r = page->records[0];
    EXPECT_EQ(r.time, localSeconds(2020, 2, 1, 12, 0, 10));
    // ES and SES are written as a pair: one without the other reads as neither.
    EXPECT_EQ(r.es, IPSTAT_NONE32);
    EXPECT_EQ(r.ses, IPSTAT_NONE32);
    EXPECT_EQ(r.mlr, IPSTAT_NONE64);
    // Either decimal separator is accepted in the delay columns.
    EXPECT_EQ(r.df[0], 13u);
    EXPECT_EQ(r.df[1], IPSTAT_NONE32);
    EXPECT_EQ(r.df[2], IPSTAT_NONE32);
    EXPECT_EQ(r.iat[0], 1u);
    // An empty time is 0, which is written as the start of 1970.
    EXPECT_EQ(page->records[1].time, 0u);
}

TEST(IpStatRead, StreamProtocolAndDelayValues)
{
    tPageTextReader reader;
    // A protocol other than UDP and RTP leaves the one the header had.
    const std::string other = replaced(Kind::fixture(), "/ RTP", "/ SRT");
    tPageSource source = PageTextSource(&reader, other.data(), other.size());
    tIpStatHeader header{};
    // Set before the read, so that finding it afterwards shows the unknown protocol left it alone
    // while the address and port on the same line were still taken.
    header.protocol = IPSTAT_RTP;
    ASSERT_EQ(IpStatReadHeader(&source, &header, nullptr), IPSTAT_OK);
    EXPECT_EQ(header.protocol, uint32_t(IPSTAT_RTP));
    EXPECT_EQ(header.address[0], 239);
    EXPECT_EQ(header.address[3], 3);
    EXPECT_EQ(header.port, 1234);

    // An IAT part that is no number keeps its value; the same text in DF refuses the page.
    const std::string iat = replaced(Kind::fixture(), "0.5 / 1.0 / 1.5 ms", "0.5 / x / 1.5 ms");
    // The source is made again so that the reader starts on the second text. The header is reused
    // on purpose, with 42 as a mark for the part that cannot be parsed.
    source = PageTextSource(&reader, iat.data(), iat.size());
    header.iat[1] = 42;
    ASSERT_EQ(IpStatReadHeader(&source, &header, nullptr), IPSTAT_OK);
    EXPECT_EQ(header.iat[0], 5u);
    EXPECT_EQ(header.iat[1], 42u);
    int code = -1;
    PagePtr refused(read(replaced(Kind::fixture(), "1.0 / 2.5 / 3.0 ms", "1.0 / x / 3.0 ms"), &code));
    EXPECT_EQ(code, IPSTAT_ERR_FORMAT);
}

TEST(IpStatRead, RefusesBrokenPages)
{
    // Each text differs from the fixture in one place. The limits are passed narrowly or plainly:
    // port 65536 is one more than 16 bits hold, and 300 does not fit an address byte. The last row
    // is the exception that must be accepted: 00104401 is 0x4401 with bit 20 added.
    const struct
    {
        const char *name;
        std::string text;
        int expected;
    } cases[] = {
        {"address part too large", replaced(Kind::fixture(), "239.1.2.3", "239.1.2.300"), IPSTAT_ERR_FORMAT},
        {"address of three parts", replaced(Kind::fixture(), "239.1.2.3", "239.1.2"), IPSTAT_ERR_FORMAT},
        {"port too large", replaced(Kind::fixture(), ":1234", ":65536"), IPSTAT_ERR_FORMAT},
        {"bit rate without its unit", replaced(Kind::fixture(), " Mbit/s", ""), IPSTAT_ERR_FORMAT},
        {"bit rate no number", replaced(Kind::fixture(), "0.290 /", "fast /"), IPSTAT_ERR_FORMAT},
        {"interval no number", replaced(Kind::fixture(), "10 sec", "ten sec"), IPSTAT_ERR_FORMAT},
        {"one errored count", replaced(Kind::fixture(), "1 / 2\n", "1\n"), IPSTAT_ERR_FORMAT},
        {"MLT no number", replaced(Kind::fixture(), "MLT:     99", "MLT:     many"), IPSTAT_ERR_FORMAT},
        {"delays without a unit", replaced(Kind::fixture(), "3.0 ms", "3.0"), IPSTAT_ERR_FORMAT},
        {"bit rate missing", replaced(Kind::fixture(), "0.290 / 3.250 Mbit/s", ""), IPSTAT_ERR_FORMAT},
        {"bits above 8 in the flags", Kind::fixture("00104401"), IPSTAT_OK},
    };
    for (const auto &c : cases) {
        int code = -1;
        PagePtr page(read(c.text, &code));
        EXPECT_EQ(code, c.expected) << c.name;
        // A page must come back exactly when the result is IPSTAT_OK.
        EXPECT_EQ(page.page != nullptr, c.expected == IPSTAT_OK) << c.name;
    }
}

TEST(MpegAnName, TakesTheNameFromTheFileHead)
{
    // The name starts at offset 4 and takes up to 37 bytes, with no terminator needed when it
    // fills them. The leading x bytes would show up in the name if it were read from the wrong
    // place.
    uint8_t head[MPEGAN_HEAD_SIZE];
    std::memset(head, 'x', 4);
    std::memset(head + 4, 'N', 37);
    char name[64];
    EXPECT_EQ(MpegAnNameFromHead(head, name, sizeof name), MPEGAN_OK);
    EXPECT_EQ(std::string(name), std::string(37, 'N'));
    // A buffer that is too small is no error: ten bytes take nine characters and the terminator.
    char small[10];
    EXPECT_EQ(MpegAnNameFromHead(head, small, sizeof small), MPEGAN_OK);
    EXPECT_STREQ(small, "NNNNNNNNN");

    // A zero byte ends the name early. The 13 bytes are five of name, the zero and seven that must
    // not appear.
    std::memcpy(head + 4, "Mux 3\0garbage", 13);
    EXPECT_EQ(MpegAnNameFromHead(head, name, sizeof name), MPEGAN_OK);
    EXPECT_STREQ(name, "Mux 3");
    // The buffer still holds "Mux 3" here, so the empty text found after these two calls shows
    // that a refusal does not leave an old name behind.
    EXPECT_EQ(MpegAnNameFromHead(head, name, 0), MPEGAN_ERR_ARGUMENT);
    EXPECT_EQ(MpegAnNameFromHead(nullptr, name, sizeof name), MPEGAN_ERR_ARGUMENT);
    EXPECT_STREQ(name, "");
}

// The statistics pages answer a busy store as a failed delete (StatPageKind.MapsStoreResultsOfADelete);
// an analysis file answers it as busy.
TEST(MpegAnDelete, MapsStoreResults)
{
    // A wrong kind and a bad id both count as a bad argument, while a file that cannot be opened
    // is a failed delete.
    const struct
    {
        int store;
        int expected;
    } cases[] = {
        {FM_OK, MPEGAN_OK},
        {FM_ERR_NOT_FOUND, MPEGAN_ERR_NOT_FOUND},
        {FM_ERR_KIND, MPEGAN_ERR_ARGUMENT},
        {FM_ERR_BAD_ID, MPEGAN_ERR_ARGUMENT},
        {FM_ERR_UNSUPPORTED, MPEGAN_ERR_BUSY},
        {FM_ERR_FILE_OPEN, MPEGAN_ERR_DELETE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MpegAnDeleteResult(c.store), c.expected) << c.store;
}

TEST_F(DriveTest, MpegAnListsTheFilesOfItsKind)
{
    // The statistics file is there to be skipped: three files exist and the count must be 2.
    writeFile("QX410MEM/IPSTAT/IPSTAT01.CSV");
    writeFile("QX410MEM/MPEGAN/MPEGAN01.BIN");
    writeFile("QX410MEM/MPEGAN/MPEGAN02.BIN");
    int count = 0;
    uint32_t *ids = MpegAnListFiles(&drive, nullptr, &count);
    EXPECT_EQ(count, 2);
    // The list belongs to the caller and goes back through MpegAnFreeList.
    MpegAnFreeList(ids);
}

namespace {

// Adds nothing to its base; it gives the store tests below a suite name of their own.
class IpStatStoreTest : public AttachedDriveTest
{
};

} // namespace

TEST_F(IpStatStoreTest, SavesLoadsAndDeletesAPageFile)
{
    Settings settings(0, 0, 2, 0);
    PagePtr page = samplePage();
    uint32_t id = 0;
    ASSERT_EQ(IpStatSave(page.page, &drive, &id), IPSTAT_OK);
    // An id follows from the kind and the path, so this also proves that the first page saved went
    // to IPSTAT01.CSV.
    EXPECT_EQ(id, FmMakeFileId(FM_KIND_IPSTAT, "./QX410MEM/IPSTAT/IPSTAT01.CSV"));
    int code = -1;
    PagePtr back(IpStatLoad(&drive, id, &code));
    ASSERT_EQ(code, IPSTAT_OK);
    EXPECT_STREQ(back->header.name, "Head end");
    EXPECT_EQ(back->header.interval, 10u);
    EXPECT_EQ(back->header.ipBitrate, 4500000u);
    EXPECT_EQ(back->count, 3u);
    // Starts zeroed, so the port has to come from the file.
    tIpStatHeader header{};
    EXPECT_EQ(IpStatLoadHeader(&drive, id, &header), IPSTAT_OK);
    EXPECT_EQ(header.port, 1234);
    EXPECT_EQ(IpStatDelete(&drive, id), IPSTAT_OK);
    // The id is still well formed after the delete, so the answer is not found rather than a bad
    // argument.
    EXPECT_EQ(IpStatDelete(&drive, id), IPSTAT_ERR_NOT_FOUND);
}

TEST_F(IpStatStoreTest, ReadsTheNameOfAnMpegAnalysisFile)
{
    QByteArray head("\x01\x02\x03\x04", 4);
    head += QByteArray(37, 'N');
    head += "tail";
    writeFile("QX410MEM/MPEGAN/MPEGAN01.BIN", head);
    // The length is given because the text starts with zero bytes, which would otherwise end it at
    // once. Nine bytes are fewer than the head needs, which makes reading the name fail.
    writeFile("QX410MEM/MPEGAN/MPEGAN02.BIN", QByteArray("\0\0\0\0short", 9));
    const uint32_t id = FmMakeFileId(FM_KIND_MPEGAN, "./QX410MEM/MPEGAN/MPEGAN01.BIN");
    char name[64] = "x";
    ASSERT_EQ(MpegAnReadName(&drive, id, name, sizeof name), MPEGAN_OK);
    EXPECT_EQ(std::string(name), std::string(37, 'N'));
    char small[10];
    ASSERT_EQ(MpegAnReadName(&drive, id, small, sizeof small), MPEGAN_OK);
    EXPECT_STREQ(small, "NNNNNNNNN");

    // In turn a file that is too short, one that does not exist, and an id of the statistics kind,
    // whose file this test does not write.
    const struct
    {
        uint32_t id;
        int expected;
    } failures[] = {
        {FmMakeFileId(FM_KIND_MPEGAN, "./QX410MEM/MPEGAN/MPEGAN02.BIN"), MPEGAN_ERR_READ},
        {FmMakeFileId(FM_KIND_MPEGAN, "./QX410MEM/MPEGAN/MPEGAN09.BIN"), MPEGAN_ERR_NOT_FOUND},
        {FmMakeFileId(FM_KIND_IPSTAT, "./QX410MEM/IPSTAT/IPSTAT01.CSV"), MPEGAN_ERR_NOT_FOUND},
    };
    for (const auto &f : failures) {
        // Filled again on each pass, so that each failure has to clear the name itself.
        std::strcpy(name, "old");
        EXPECT_EQ(MpegAnReadName(&drive, f.id, name, sizeof name), f.expected) << f.id;
        EXPECT_STREQ(name, "");
    }
    EXPECT_EQ(MpegAnReadName(&drive, id, nullptr, 10), MPEGAN_ERR_ARGUMENT);
    EXPECT_EQ(MpegAnDelete(&drive, id), MPEGAN_OK);
    EXPECT_EQ(MpegAnDelete(&drive, id), MPEGAN_ERR_NOT_FOUND);
}
