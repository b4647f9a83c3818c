/*
 * Tests the text form of a measured page in both directions, and its storage on a drive. A page
 * built through the setters is written under chosen device settings and read back, and must agree
 * in its values and in its text when written again. Hand-built texts then give the reader orders,
 * gaps and errors that such a page does not contain. Writing depends on a live Settings object,
 * while reading takes separators and level unit from the flags that open the metadata. The store
 * tests save, list, load and delete pages as files by id.
 */
#include "pages/chlog.h"

#include "drive_fixture.h"
#include "store/attach.h"
#include "store/filestore.h"
#include "base/levelunit.h"
#include "test_chlog_fixtures.h"
#include "base/ztime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace ChLogTest;

namespace {

const uint32_t kNone = CHLOG_STREAM_NONE;

// Splits at '\n' and keeps blank lines in the middle, but a final newline does not add an empty
// line: "a\n\n" gives "a" and "". The line counts in the tests rely on this.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A measured page over every kind of channel: analog 21 (dual sound), FM, DVB-C 23, DVB-T 24 with
// both layers, DVB-T2 25 with PLPs 0 and 3, J.83-B 26.
Page measuredPage()
{
    ChPlan plan = emptyPlan();
    const uint32_t analog = addAnalog(plan.get(), 21, "TV 21");
    EXPECT_EQ(ChPlanSetSystem(plan.get(), analog, CH_COLOR_SECAM), CHPLAN_OK);
    EXPECT_EQ(ChPlanSetAudio(plan.get(), analog, CH_AUDIO_DUAL), CHPLAN_OK);
    EXPECT_EQ(ChPlanSetSnr(plan.get(), analog, CH_SNR_INBAND), CHPLAN_OK);
    // The FM channel lies below the others at 101.5 MHz, so it becomes index 0 and moves the
    // analog channel from 0 to 1. The index held in analog is stale from here on, which is why its
    // settings are made before this line.
    add(plan.get(), CH_TYPE_FM, 101500000, "Radio");
    const uint32_t cable = add(plan.get(), CH_TYPE_J83A, oirtCentre(23), "C23");
    EXPECT_EQ(ChPlanSetQam(plan.get(), cable, CH_QAM256), CHPLAN_OK);
    EXPECT_EQ(ChPlanSetSymbolRate(plan.get(), cable, 6875), CHPLAN_OK);
    add(plan.get(), CH_TYPE_DVBT, oirtCentre(24), "T24");
    const uint32_t t2 = add(plan.get(), CH_TYPE_DVBT2, oirtCentre(25), "T2 25");
    EXPECT_EQ(ChPlanSetBandwidth(plan.get(), t2, 7000000), CHPLAN_OK);
    add(plan.get(), CH_TYPE_J83B, oirtCentre(26), "B26");
    EXPECT_EQ(ChPlanSetName(plan.get(), "Roof"), CHPLAN_OK);

    LmPlan limits(LmPlanNewDefault(nullptr));
    LmPlanSetName(limits.get(), "Strict");
    LmSetCnMin(limits.get(), LM_KIND_DIGITAL, LM_OFF);
    // A real negative limit beside one that is off: the file has to keep the two apart, and the
    // metadata test looks for the byte of each.
    LmSetAndgDeltaMin(limits.get(), -1);

    Page page(ChLogCreate(plan.get(), limits.get(), nullptr));
    tChLogPage *p = page.get();
    // Indices after sorting by frequency, not in the order of the add calls. The two type checks
    // below guard the pair that changed places.
    const uint32_t fm = 0, tv = 1, c = 2, t = 3, t2ch = 4, b = 5;
    EXPECT_EQ(ChPlanGetType(p->chPlan, fm), CH_TYPE_FM);
    EXPECT_EQ(ChPlanGetType(p->chPlan, tv), CH_TYPE_ANALOG);
    ChLogSetName(p, "Block 7, riser");
    ChLogSetDeviceInfo(p, "SN 0042");
    ChLogSetSource(p, CHLOG_SOURCE_OPTICAL);
    // Power and reference level are positions in a list of choices, not volts or dB. Power 3 is
    // written as 18 V and reference 2 as 60 dBuV.
    ChLogSetPower(p, 3);
    ChLogSetRefLevel(p, 2);
    // Given in dB but kept in tenths, so the page read back holds 65.
    ChLogSetAttenuation(p, 6.5f);
    ChLogSetSpeed(p, CHLOG_SPEED_PRECISE);
    ChLogSetOption(p, 1);
    ChLogSetTime(p, 1600000000);

    EXPECT_EQ(ChLogSetLevel(p, fm, kNone, 55.2f), CHLOG_OK);
    // No lock is a stored result of its own and must survive the file. It differs from a value
    // that was never set, which leaves its field empty.
    EXPECT_EQ(ChLogSetSnr(p, fm, kNone, CHLOG_NO_LOCK), CHLOG_OK);
    EXPECT_EQ(ChLogSetLevel(p, tv, kNone, 72.4f), CHLOG_OK);
    EXPECT_EQ(ChLogSetVa1(p, tv, kNone, 13.1f), CHLOG_OK);
    EXPECT_EQ(ChLogSetVa2(p, tv, kNone, 20.0f), CHLOG_OK);
    EXPECT_EQ(ChLogSetSnr(p, tv, kNone, 47.7f), CHLOG_OK);
    EXPECT_EQ(ChLogSetError(p, tv, kNone, 1), CHLOG_OK);
    EXPECT_EQ(ChLogSetLevel(p, c, kNone, 61.0f), CHLOG_OK);
    EXPECT_EQ(ChLogSetMer(p, c, kNone, 36.3f), CHLOG_OK);
    EXPECT_EQ(ChLogSetBer1(p, c, kNone, 2.5e-5f), CHLOG_OK);
    EXPECT_EQ(ChLogSetBer3(p, c, kNone, 0.0f), CHLOG_OK);
    // The two DVB-T layers are streams 0 and 1, written as HI and LO.
    EXPECT_EQ(ChLogSetLevel(p, t, 0, 58.0f), CHLOG_OK);
    EXPECT_EQ(ChLogSetModulation(p, t, 0, CHLOG_QAM64), CHLOG_OK);
    EXPECT_EQ(ChLogSetBer1(p, t, 0, 1.2e-3f), CHLOG_OK);
    EXPECT_EQ(ChLogSetBer2(p, t, 0, CHLOG_NO_LOCK), CHLOG_OK);
    EXPECT_EQ(ChLogSetLevel(p, t, 1, 57.5f), CHLOG_OK);
    EXPECT_EQ(ChLogSetModulation(p, t, 1, CHLOG_QPSK), CHLOG_OK);
    // Stream ids are not positions: PLPs 0 and 3 give two neighbouring rows. With the two DVB-T
    // layers the six channels make eight rows.
    EXPECT_EQ(ChLogSetLevel(p, t2ch, 0, CHLOG_NO_LOCK), CHLOG_OK);
    EXPECT_EQ(ChLogSetModulation(p, t2ch, 3, CHLOG_QAM256), CHLOG_OK);
    EXPECT_EQ(ChLogSetMer(p, t2ch, 3, 29.9f), CHLOG_OK);
    EXPECT_EQ(ChLogSetLevel(p, b, kNone, 49.9f), CHLOG_OK);
    EXPECT_EQ(ChLogSetBer2(p, b, kNone, 3.3e-7f), CHLOG_OK);
    EXPECT_EQ(ChLogSetState(p, CHLOG_STATE_FAILED), CHLOG_OK);
    return page;
}

// Every value of every row of two pages is the same.
void expectSameRows(const tChLogPage *a, const tChLogPage *b)
{
    // A failed ASSERT leaves this helper but not the test that called it. It is needed here
    // because the loops below index both pages with the counts of the first.
    ASSERT_EQ(ChLogRowCount(a), ChLogRowCount(b));
    ASSERT_EQ(ChPlanCount(a->chPlan), ChPlanCount(b->chPlan));
    for (uint32_t ch = 0; ch < uint32_t(ChPlanCount(a->chPlan)); ++ch) {
        EXPECT_EQ(ChPlanChannelEquals(&a->chPlan->records[ch], b->chPlan, ch), 1) << "channel " << ch;
        EXPECT_EQ(ChLogChannelWord(a->chPlan, ch, 0), ChLogChannelWord(b->chPlan, ch, 0)) << ch;
    }
    typedef float (*tGetter)(const tChLogPage *, uint32_t, uint32_t, int *);
    // The order matters: the last three entries, from index 5 on, are the error ratios, and the
    // comparison below treats them differently by that index.
    const tGetter getters[] = {ChLogGetLevel, ChLogGetSnr,  ChLogGetVa1,  ChLogGetVa2,
                               ChLogGetMer,   ChLogGetBer1, ChLogGetBer2, ChLogGetBer3};
    for (uint32_t row = 0; row < ChLogRowCount(a); ++row) {
        uint32_t ch = 0, id = 0, chB = 0, idB = 0;
        // The row is turned into channel and stream on both pages before any value is read, so a
        // row that landed on another channel is reported as such and not just as a wrong number.
        ASSERT_EQ(ChLogRowToChannel(a, row, &ch, &id), CHLOG_OK);
        ASSERT_EQ(ChLogRowToChannel(b, row, &chB, &idB), CHLOG_OK);
        EXPECT_EQ(ch, chB);
        EXPECT_EQ(id, idB);
        for (size_t g = 0; g < sizeof getters / sizeof getters[0]; ++g) {
            const float va = getters[g](a, ch, id, nullptr);
            const float vb = getters[g](b, ch, id, nullptr);
            // Error ratios go through the file in the form 2.5E-05, so the value read back may
            // differ in its last bits and is compared with a small tolerance. The other values
            // must come back exactly.
            if (g >= 5)
                EXPECT_FLOAT_EQ(va, vb) << "row " << row << " value " << g;
            else
                EXPECT_EQ(va, vb) << "row " << row << " value " << g;
        }
        EXPECT_EQ(ChLogGetModulation(a, ch, id, nullptr), ChLogGetModulation(b, ch, id, nullptr)) << row;
        EXPECT_EQ(ChLogGetError(a, ch, id, nullptr), ChLogGetError(b, ch, id, nullptr)) << row;
    }
}

// The header and table of a hand-written page: rows follow the three title rows.
std::string fixture(const std::string &metadata, const std::vector<std::string> &rows,
                    const std::string &state = "errors found", const std::string &speed = "normal")
{
    // Eleven header lines and a blank one, in the fixed order the reader expects. The source line
    // is quoted because it holds commas, which are also the delimiter under kFlags.
    std::string text = "Channel data logger page:     Fixture\n"
                       "Device:     QX-410 (SN 7)\n"
                       "Measured at:     \n"
                       "State:     " +
                       state +
                       "\n"
                       "\"Source, Power, Reference level:     RF, off, Auto\"\n"
                       "Test point attenuation:     0.0 dB\n"
                       "Speed/Precision:     " +
                       speed +
                       "\n"
                       "Channel template:     OIRT\n"
                       "Channel plan:     Hand\n"
                       "Limit plan:     \n"
                       "Metadata:     " +
                       metadata + "\n\n";
    // Title rows appear only together with data rows, as in a written page. Their text can be
    // anything: t1 to t3 are enough, so the reader goes by their number and not by their wording.
    if (!rows.empty())
        text += "t1\nt2\nt3\n";
    for (const std::string &row : rows)
        text += row + "\n";
    return text;
}

// The flags of a fixture: version 2, check state 2, '.' and ',', dBuV.
const std::string kFlags = "00000202";

// The channel word of a DVB-T2 channel of 8 MHz (bit 6 for a further stream).
std::string t2Word(bool further)
{
    // The type sits in the low bits, the further-stream mark in bit 6 and the bandwidth in kHz
    // from bit 7 up. 8 MHz gives 8000 << 7 = 0xFA000, and the mark adds 0x40. The text is 'x' and
    // eight hex digits, ten bytes with the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "x%08x",
                  unsigned(CH_TYPE_DVBT2 | (further ? 1u << 6 : 0u) | 8000u << 7));
    return text;
}

std::string analogWord()
{
    // For an analog channel the standard starts at bit 6, the same place that marks a further
    // stream for DVB-T2. The meaning of the bits above the type therefore depends on the type.
    char text[16];
    std::snprintf(text, sizeof text, "x%08x", unsigned(CH_TYPE_ANALOG | CH_STD_D << 6));
    return text;
}

} // namespace

TEST(ChLogFile, PageWritesAndReadsBackInEverySetting)
{
    struct Case
    {
        // Decimal 1 is a comma, and delimiter 0 is also a comma. The last case uses both at once,
        // so a number such as 72,4 survives only if its field is quoted.
        uint32_t decimal, delimiter, date, time;
        int russian;
    } cases[] = {{0, 0, 0, 0, 0}, {1, 1, 3, 1, 0}, {0, 2, 6, 0, 1}, {1, 0, 2, 1, 1}};
    for (const Case &c : cases) {
        // The settings have to stay in place while the page is written. They also cover the second
        // write at the end of the loop body.
        Settings settings(c.decimal, c.delimiter, c.date, c.time, c.russian);
        Page page = measuredPage();
        const std::string text = written(page.get());
        int code = -1;
        Page back = readPage(text, &code);
        ASSERT_EQ(code, CHLOG_OK) << text;
        ASSERT_TRUE(back);
        expectSameRows(page.get(), back.get());
        char name[CHLOG_TEXT_SIZE];
        ChLogGetName(back.get(), name, sizeof name);
        EXPECT_STREQ(name, "Block 7, riser");
        ChLogGetDeviceInfo(back.get(), name, sizeof name);
        EXPECT_STREQ(name, "SN 0042");
        ChLogGetDevice(back.get(), name, sizeof name);
        EXPECT_STREQ(name, "QX-410");
        uint32_t time = 0;
        EXPECT_EQ(ChLogGetTime(back.get(), &time), CHLOG_OK);
        // 1600000000 leaves 40 seconds over the full minute, so 1599999960 comes back.
        EXPECT_EQ(time, 1600000000u - 1600000000u % 60) << "the time is written to the minute";
        EXPECT_EQ(ChLogGetSource(back.get()), CHLOG_SOURCE_OPTICAL);
        EXPECT_EQ(ChLogGetPower(back.get()), 3);
        EXPECT_EQ(ChLogGetRefLevel(back.get()), 2);
        EXPECT_EQ(back->attenuation, 65u);
        EXPECT_EQ(ChLogGetSpeed(back.get()), CHLOG_SPEED_PRECISE);
        EXPECT_EQ(ChLogGetOption(back.get()), 1);
        EXPECT_EQ(ChLogGetState(back.get()), CHLOG_STATE_FAILED);
        ChPlanGetName(back->chPlan, name, sizeof name);
        EXPECT_STREQ(name, "Roof");
        LmPlanGetName(back->lmPlan, name, sizeof name);
        EXPECT_STREQ(name, "Strict");
        ASSERT_TRUE(back->lmPlan);
        for (int i = 0; i < CHLOG_LIMIT_COUNT; ++i)
            EXPECT_EQ(ChLogLimitParam(back->lmPlan, i), ChLogLimitParam(page->lmPlan, i)) << i;
        EXPECT_EQ(LmGetAndgDeltaMin(back->lmPlan), -1);
        // Filling a page from a file must not leave it marked as changed, although the same kind
        // of filling by setters is how an edited page arises.
        EXPECT_EQ(ChLogIsModified(back.get()), 0);
        // Written again, the page gives the same text.
        EXPECT_EQ(written(back.get()), text);
    }
}

TEST(ChLogFile, WrittenPageHasTheRecordsTheAnalyserReads)
{
    Settings settings(0, 0, 0, 0);
    Page page = measuredPage();
    const std::vector<std::string> lines = linesOf(written(page.get()));
    // Eleven header lines, one blank, three title rows and eight data rows.
    ASSERT_EQ(lines.size(), 11u + 1u + 3u + 8u);
    // A value holding the delimiter is quoted.
    EXPECT_EQ(lines[0], "\"Channel data logger page:     Block 7, riser\"");
    EXPECT_EQ(lines[1], "Device:     QX-410 (SN 0042)");
    EXPECT_EQ(lines[3], "State:     errors found");
    EXPECT_EQ(lines[4], "\"Source, Power, Reference level:     Optical, 18 V, 60 dBuV\"");
    EXPECT_EQ(lines[5], "Test point attenuation:     6.5 dB");
    EXPECT_EQ(lines[6], "Speed/Precision:     precise");
    EXPECT_EQ(lines[7], "Channel template:     OIRT");
    EXPECT_EQ(lines[8], "Channel plan:     Roof");
    EXPECT_EQ(lines[9], "Limit plan:     Strict");
    // Flags, then 45 limit bytes as two digits each: off is f8, the real -1 ff.
    const std::string metadata = lines[10].substr(std::strlen("Metadata:     "));
    // Eight digits of flags and 45 limits of two digits make 8 + 90 = 98. Limit number n starts at
    // 8 + 2n, which the next checks use for numbers 3 and 20.
    ASSERT_EQ(metadata.size(), 98u);
    EXPECT_EQ(metadata.substr(0, 8), "02000202");
    EXPECT_EQ(metadata.substr(8 + 3 * 2, 2), "ff");
    EXPECT_EQ(metadata.substr(8 + 20 * 2, 2), "f8");
    // A negative limit must be cut to one byte before it is printed. Printed as a full integer, -1
    // would fill eight digits with f and push the later limits out of place.
    EXPECT_EQ(metadata.find("ffffff"), std::string::npos);
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12], "Meta,Err,Ch,Name,Frequency,Type,PLP,QAM,Level,V/A 1,V/A 2,SNR,MER,CBER,preBER,PER");
    EXPECT_EQ(lines[13], ",,,,MHz,,,,dBuV,dB,dB,dB,dB,,VBER,");
    EXPECT_EQ(lines[14], ",,,,,,,,,,,,,,LBER,");
    EXPECT_EQ(lines[15], "x00000002,,,Radio,101.500,FM,,,55.2,,,no lock,,,,");
    // The first nine characters, 'x' and eight digits, are the channel word, which is checked
    // separately below by parsing it as hex.
    EXPECT_EQ(lines[16].substr(9), ",X,21,TV 21,471.250,Analogue,,,72.4,13.1,20.0,47.7,,,,");
    EXPECT_EQ(unsigned(std::stoul(lines[16].substr(1, 8), nullptr, 16)),
              ChLogChannelWord(page->chPlan, 1, 0));
    // DVB-C: the first error ratio goes to column 15, column 14 stays empty.
    EXPECT_NE(lines[17].find(",23,C23,490.000,DVB-C,,QAM256,61.0,,,,36.3,,2.5E-05,0.0E+00"),
              std::string::npos)
        << lines[17];
    // No lock is written as 1 in an error-ratio column, whereas level and SNR columns carry the
    // words "no lock".
    EXPECT_NE(lines[18].find(",T24,498.000,DVB-T,HI,QAM64,58.0,,,,,1.2E-03,1,"), std::string::npos)
        << lines[18];
    EXPECT_NE(lines[19].find(",DVB-T,LO,QPSK,57.5,"), std::string::npos) << lines[19];
    EXPECT_NE(lines[20].find(",DVB-T2,0,,no lock,"), std::string::npos) << lines[20];
    EXPECT_NE(lines[21].find(",DVB-T2,3,QAM256,,,,,29.9,"), std::string::npos) << lines[21];
    // The second stream's channel word carries bit 6.
    const unsigned first = unsigned(std::stoul(lines[20].substr(1, 8), nullptr, 16));
    const unsigned second = unsigned(std::stoul(lines[21].substr(1, 8), nullptr, 16));
    EXPECT_EQ(first & 0x40u, 0u);
    // The two words may differ in bit 6 alone, so both rows describe the same channel.
    EXPECT_EQ(second, first | 0x40u);
    EXPECT_NE(lines[22].find(",J83B,,QAM"), std::string::npos) << lines[22];
    // The last 19 characters run from the level to the end of the row. They show the second error
    // ratio in the column before PER, with PER itself empty.
    EXPECT_EQ(lines[22].substr(lines[22].size() - 19), ",49.9,,,,,,3.3E-07,") << lines[22];
}

TEST(ChLogFile, MeasurementsStayOnTheirChannelWhateverTheRowOrder)
{
    // Rows in falling frequency: each measurement must follow its own channel into frequency order.
    const std::string text =
        fixture(kFlags, {
                            t2Word(false) + ",,,High,498.000,DVB-T2,5,QAM64,66.0,,,,30.0,,,",
                            t2Word(true) + ",,,High,498.000,DVB-T2,6,QAM16,65.0,,,,,,,",
                            analogWord() + ",X,,Mid,479.250,Analogue,,,55.0,,,,,,,",
                            analogWord() + ",,,Low,471.250,Analogue,,,44.0,,,,,,,",
                        });
    int code = -1;
    Page page = readPage(text, &code);
    ASSERT_EQ(code, CHLOG_OK);
    // Four rows give three channels, because bit 6 in the second row adds a PLP to the channel of
    // the row above it.
    ASSERT_EQ(ChPlanCount(page->chPlan), 3);
    char name[CH_NAME_SIZE];
    const char *names[] = {"Low", "Mid", "High"};
    const float levels[] = {44.0f, 55.0f};
    for (uint32_t ch = 0; ch < 3; ++ch) {
        ChPlanGetChName(page->chPlan, ch, name, sizeof name);
        EXPECT_STREQ(name, names[ch]);
        if (ch < 2) {
            // The level from the last row must reach index 0 and the one from the third row index
            // 1. High is left out because its levels are kept per PLP and are checked below.
            EXPECT_FLOAT_EQ(ChLogGetLevel(page.get(), ch, kNone, nullptr), levels[ch]);
        }
    }
    // The error flag has to move with its row as the measurements do: X stood on Mid, and on Low
    // there was none.
    EXPECT_EQ(ChLogGetError(page.get(), 1, kNone, nullptr), 1);
    EXPECT_EQ(ChLogGetError(page.get(), 0, kNone, nullptr), 0);
    EXPECT_EQ(ChLogStreamCount(page.get(), 2, nullptr), 2u);
    EXPECT_FLOAT_EQ(ChLogGetLevel(page.get(), 2, 5, nullptr), 66.0f);
    EXPECT_FLOAT_EQ(ChLogGetLevel(page.get(), 2, 6, nullptr), 65.0f);
    EXPECT_EQ(ChLogGetModulation(page.get(), 2, 6, nullptr), CHLOG_QAM16);
    EXPECT_FLOAT_EQ(ChLogGetMer(page.get(), 2, 5, nullptr), 30.0f);
    // Entries go by channel, not by row: the two PLPs of High share one.
    EXPECT_EQ(page->entryCount, 3u);
}

TEST(ChLogFile, PageWithoutLimitPlanLoadsWithItsErrorFlags)
{
    // The metadata ends after the flags, with no limit bytes, and that is what leaves the page
    // without a limit plan. The X is then taken from the file as it stands, since there is nothing
    // to judge the level by.
    const std::string text = fixture(kFlags, {analogWord() + ",X,,Only,471.250,Analogue,,,44.0,,,,,,,"});
    int code = -1;
    Page page = readPage(text, &code);
    ASSERT_EQ(code, CHLOG_OK);
    EXPECT_EQ(page->lmPlan, nullptr);
    EXPECT_EQ(ChLogGetError(page.get(), 0, kNone, nullptr), 1);
    EXPECT_FLOAT_EQ(ChLogGetLevel(page.get(), 0, kNone, nullptr), 44.0f);
}

TEST(ChLogFile, PageWithoutRowsWritesNoTitlesAndLoadsWithoutAChannelPlan)
{
    Settings settings(0, 1, 0, 0);
    LmPlan limits(LmPlanNewDefault(nullptr));
    Page page(ChLogCreate(nullptr, limits.get(), nullptr));
    const std::string text = written(page.get());
    // Eleven header lines and the blank one. With title rows there would be fifteen.
    EXPECT_EQ(linesOf(text).size(), 12u);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    int code = -1;
    Page back = readPage(text, &code);
    ASSERT_EQ(code, CHLOG_OK);
    // A page without rows comes back with no channel plan at all, not with an empty one, so users
    // of chPlan must allow for null.
    EXPECT_EQ(back->chPlan, nullptr);
    EXPECT_NE(back->lmPlan, nullptr);
    EXPECT_EQ(ChLogRowCount(back.get()), 0u);
}

TEST(ChLogFile, DeviceLineWithAnEmptyPartReadsBackAndSavesToAPageThatLoads)
{
    const std::string row = analogWord() + ",,,A,471.250,Analogue,,,44.0,,,,,,,";
    struct Case
    {
        const char *line, *device, *info;
    } cases[] = {
        {"QX-410 (SN 7)", "QX-410", "SN 7"},
        {"QX-410 ()", "QX-410", ""},
        {" ()", "", ""}, // what a page without device and info writes
        {"(SN 7)", "", "SN 7"},
        {"", "", ""},
    };
    Settings settings(0, 0, 0, 0);
    for (const Case &c : cases) {
        std::string text = fixture(kFlags, {row});
        // Replaces the whole Device line up to its newline, with the five spaces after the colon
        // put back, so that the case text is exactly what follows them.
        const size_t start = text.find("Device:");
        text.replace(start, text.find('\n', start) - start, std::string("Device:     ") + c.line);
        int code = -1;
        Page page = readPage(text, &code);
        ASSERT_EQ(code, CHLOG_OK) << c.line;
        ASSERT_TRUE(page);
        // The first pass checks the hand-written line and the second the page's own output. Each
        // pass ends by writing and reading again, so the output of the second pass is shown to
        // load as well.
        for (int pass = 0; pass < 2; ++pass) {
            char part[CHLOG_TEXT_SIZE];
            ChLogGetDevice(page.get(), part, sizeof part);
            EXPECT_STREQ(part, c.device) << c.line << " pass " << pass;
            ChLogGetDeviceInfo(page.get(), part, sizeof part);
            EXPECT_STREQ(part, c.info) << c.line << " pass " << pass;
            page = readPage(written(page.get()), &code);
            ASSERT_EQ(code, CHLOG_OK) << c.line << " pass " << pass;
            ASSERT_TRUE(page);
        }
    }
}

TEST(ChLogFile, MalformedPagesAreRefusedWithTheirCodes)
{
    // Ninety digits are 45 limit bytes, the full set. The table holds the lengths on either side
    // that are refused, 43 and 46 bytes, while 44 is accepted, as ReaderEdgeCases shows.
    const std::string limits45 = std::string(90, '0');
    const std::string row = analogWord() + ",,,A,471.250,Analogue,,,44.0,,,,,,,";
    struct Case
    {
        // The texts include a further-stream word with no channel row before it, a PLP id of 256,
        // one more than a byte can hold, a word that does not start with 'x', and a level below
        // zero.
        std::string text;
        int code;
        bool page; // a page is made before the failure
    } cases[] = {
        {fixture("00000201", {row}), CHLOG_ERR_VERSION, false},
        {fixture("00000000", {row}), CHLOG_ERR_FORMAT, false},
        {fixture(kFlags, {row}, ""), CHLOG_ERR_FORMAT, false},
        {fixture(kFlags + std::string(86, '0'), {row}), CHLOG_ERR_METADATA, true}, // 43 bytes
        {fixture(kFlags + std::string(92, '0'), {row}), CHLOG_ERR_METADATA, true}, // 46 bytes
        {fixture(kFlags + "zz" + std::string(88, '0'), {row}), CHLOG_ERR_LMPLAN, true},
        {fixture(kFlags, {analogWord() + ",,,A,,Analogue,,,44.0,,,,,,,"}), CHLOG_ERR_FORMAT, true},
        {fixture(kFlags, {analogWord() + ",,,A,471.250,Analogue,,,loud,,,,,,,"}), CHLOG_ERR_FORMAT, true},
        {fixture(kFlags, {"y00000000,,,A,471.250,Analogue,,,44.0,,,,,,,"}), CHLOG_ERR_FORMAT, true},
        {fixture(kFlags, {t2Word(true) + ",,,A,474.000,DVB-T2,1,,44.0,,,,,,,"}), CHLOG_ERR_FORMAT, true},
        {fixture(kFlags, {t2Word(false) + ",,,A,474.000,DVB-T2,256,,44.0,,,,,,,"}), CHLOG_ERR_FORMAT, true},
        {fixture(kFlags, {analogWord() + ",,,A,471.300,Analogue,,,44.0,,,,,,,"}), CHLOG_ERR_CHPLAN, true},
        {fixture(kFlags, {analogWord() + ",,,A,471.250,Analogue,,,-0.1,,,,,,,"}), CHLOG_ERR_ENCODE, true},
    };
    for (const Case &c : cases) {
        int code = -1;
        Page page = readPage(c.text, &code);
        // Failures in the flags or the check state come before a page exists; later ones return
        // the page together with the code. A page that is not null is therefore no sign of
        // success, and the code has to be read.
        EXPECT_EQ(code, c.code) << c.text;
        EXPECT_EQ(bool(page), c.page) << c.text;
    }
    int code = -1;
    // The same row loads once the metadata has its full length, so the refusals above with 43 and
    // 46 bytes are due to the length.
    EXPECT_TRUE(readPage(fixture(kFlags + limits45, {row}), &code));
    EXPECT_EQ(code, CHLOG_OK);
}

TEST(ChLogFile, ReaderEdgeCases)
{
    int code = -1;
    // 44 limit bytes: the last limit is off.
    std::string bytes44;
    LmPlan defaults(LmPlanNewDefault(nullptr));
    for (int i = 0; i < 44; ++i) {
        char hex[3];
        // The cast to uint8_t keeps a negative limit to two digits. An off limit becomes f8, where
        // the plain integer would print as fffffff8 and not fit the buffer.
        std::snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(ChLogLimitParam(defaults.get(), i))));
        bytes44 += hex;
    }
    Page page = readPage(fixture(kFlags + bytes44, {}), &code);
    ASSERT_EQ(code, CHLOG_OK);
    // The 45th byte is missing and its limit counts as off, while a limit with a byte of its own
    // keeps the default value.
    EXPECT_EQ(LmGetMerQam256Min(page->lmPlan, LM_KIND_DVBT2), LM_OFF);
    EXPECT_EQ(LmGetMerQam256Min(page->lmPlan, LM_KIND_J83), LmGetMerQam256Min(defaults.get(), LM_KIND_J83));

    // An unknown speed is speed 3; frequencies round to whole kHz; 1 is no lock.
    page = readPage(fixture(kFlags, {t2Word(false) + ",,,R,474.0004,DVB-T2,,,1.0,,,,,1,1,1"}, "x", "turbo"),
                    &code);
    ASSERT_EQ(code, CHLOG_OK);
    EXPECT_EQ(ChLogGetSpeed(page.get()), CHLOG_SPEED_UNKNOWN);
    // 474.0004 MHz is 474000.4 kHz, which becomes 474000 kHz.
    EXPECT_EQ(ChPlanGetFreq(page->chPlan, 0), 474000000u);
    EXPECT_EQ(ChLogGetBer1(page.get(), 0, kNone, nullptr), CHLOG_NO_LOCK);
    EXPECT_EQ(ChLogGetBer2(page.get(), 0, kNone, nullptr), CHLOG_NO_LOCK);
    EXPECT_EQ(ChLogGetBer3(page.get(), 0, kNone, nullptr), CHLOG_NO_LOCK);
    {
        Settings settings(0, 0, 0, 0);
        const std::vector<std::string> lines = linesOf(written(page.get()));
        // What was read as no lock goes out as 1 again, so the marker is stable over a full turn.
        EXPECT_EQ(lines.back().substr(lines.back().size() - 6), ",1,1,1") << lines.back();
    }

    // Levels in dBmV, with ';' and ',' from the page's own flags.
    const uint32_t flags = CHLOG_VERSION | 2u << CHLOG_STATE_SHIFT | 1u << CHLOG_DECIMAL_SHIFT |
                           1u << CHLOG_DELIMITER_SHIFT | uint32_t(LEVEL_UNIT_DBMV) << CHLOG_UNIT_SHIFT;
    char hexFlags[9];
    std::snprintf(hexFlags, sizeof hexFlags, "%08x", unsigned(flags));
    // With ';' as delimiter the comma in 471,250 needs no quotes. No Settings object is alive
    // here, so the separators can only come from the flags.
    std::string text = fixture(hexFlags, {analogWord() + ";;;A;471,250;Analogue;;;10,7;;;no lock;;;;"});
    // The reference level has to be given in the unit named by the flags. -10 dBmV is 50 dBuV, one
    // choice below the 60 dBuV that measuredPage() sets as 2.
    text.replace(text.find("RF, off, Auto"), 13, "RF, 5 V, -10 dBmV");
    text.replace(text.find("0.0 dB"), 6, "2,5 dB");
    page = readPage(text, &code);
    ASSERT_EQ(code, CHLOG_OK) << text;
    // Pages hold levels in dBuV whatever the unit of the file. 0 dBmV is 60 dBuV, so 10.7 becomes
    // 70.7.
    EXPECT_FLOAT_EQ(ChLogGetLevel(page.get(), 0, kNone, nullptr), 70.7f);
    EXPECT_EQ(ChLogGetSnr(page.get(), 0, kNone, nullptr), CHLOG_NO_LOCK);
    EXPECT_EQ(ChLogGetPower(page.get()), 1);
    EXPECT_EQ(ChLogGetRefLevel(page.get()), 1);
    EXPECT_EQ(page->attenuation, 25u);
}

TEST(ChLogFile, RealLimitThatReadsAsOffIsNotWritten)
{
    Settings settings(0, 0, 0, 0);
    Page page = measuredPage();
    // -8 as a signed byte is f8, the very code for off. Written out, this limit would come back as
    // no limit, so the writer refuses the page and gives no text.
    LmSetAndgDeltaMax(page->lmPlan, -8);
    int code = -1;
    EXPECT_EQ(written(page.get(), &code), "");
    EXPECT_EQ(code, CHLOG_ERR_METADATA);
}

class ChLogStore : public DriveTest
{
protected:
    void SetUp() override
    {
        // The base class runs first because the store is attached to its drive. If attaching
        // fails, the ASSERT keeps the test body from running.
        DriveTest::SetUp();
        ASSERT_EQ(FmAttachDrive(&drive), FM_OK);
    }
};

TEST_F(ChLogStore, SaveLoadListAndDeleteThroughTheStore)
{
    Settings settings(0, 1, 1, 0);
    Page page = measuredPage();
    uint32_t id = 0;
    // The id comes from the store. Later calls use it to reach the file, and nothing in the test
    // assumes its value beyond it not being zero.
    ASSERT_EQ(ChLogSave(page.get(), &drive, &id), CHLOG_OK);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(ChLogIsModified(page.get()), 0);
    EXPECT_TRUE(exists("QX410MEM/TVLOG/TVLOG001.CSV"));
    // New files are written with CR LF.
    EXPECT_TRUE(readFile("QX410MEM/TVLOG/TVLOG001.CSV").contains("\r\n"));

    int code = -1;
    Page back(ChLogLoad(&drive, id, &code));
    ASSERT_EQ(code, CHLOG_OK);
    expectSameRows(page.get(), back.get());

    tChLogHeader header;
    // Reads the title data without building a page. The attenuation is given here in dB, 6.5, not
    // in the tenths that a page holds.
    ASSERT_EQ(ChLogLoadHeader(&drive, id, &header), CHLOG_OK);
    EXPECT_STREQ(header.name, "Block 7, riser");
    EXPECT_STREQ(header.tvSystem, "OIRT");
    EXPECT_STREQ(header.chPlanName, "Roof");
    EXPECT_STREQ(header.lmPlanName, "Strict");
    EXPECT_STREQ(header.device, "QX-410");
    EXPECT_STREQ(header.deviceInfo, "SN 0042");
    EXPECT_EQ(header.state, CHLOG_STATE_FAILED);
    EXPECT_EQ(header.source, CHLOG_SOURCE_OPTICAL);
    EXPECT_EQ(header.power, 3);
    EXPECT_EQ(header.reference, 2);
    EXPECT_FLOAT_EQ(header.attenuation, 6.5f);
    EXPECT_EQ(header.speed, uint32_t(CHLOG_SPEED_PRECISE));
    EXPECT_EQ(header.option, 1u);

    uint32_t second = 0;
    // Saving the same page again does not replace its file: it makes another one with an id of its
    // own.
    ASSERT_EQ(ChLogSave(page.get(), &drive, &second), CHLOG_OK);
    int count = 0;
    uint32_t *ids = ChLogListFiles(&drive, nullptr, &count);
    ASSERT_EQ(count, 2);
    // Both orders are accepted, so the list promises no order. It is an array that goes back
    // through ChLogFreeList after its last use.
    EXPECT_TRUE((ids[0] == id && ids[1] == second) || (ids[0] == second && ids[1] == id));
    ChLogFreeList(ids);

    EXPECT_EQ(ChLogDelete(&drive, second), CHLOG_OK);
    // Deleting again reports that the file is gone, as loading does. The header reader has a code
    // of its own for the same case, so callers cannot compare against one code for both.
    EXPECT_EQ(ChLogDelete(&drive, second), CHLOG_ERR_STORE_NOT_FOUND);
    EXPECT_EQ(ChLogLoad(&drive, second, &code), nullptr);
    EXPECT_EQ(code, CHLOG_ERR_STORE_NOT_FOUND);
    EXPECT_EQ(ChLogLoadHeader(&drive, second, &header), CHLOG_ERR_HEADER_OPEN);
}

TEST_F(ChLogStore, SaveWithoutDeviceSettingsLeavesAnEmptyFileThatNoReaderTakes)
{
    Page page = measuredPage();
    uint32_t id = 0;
    // No Settings object is alive, so the page cannot be turned into text. The file has been
    // created by then: the id is set and an empty file remains although the call reports an error.
    EXPECT_EQ(ChLogSave(page.get(), &drive, &id), CHLOG_ERR_SETTING);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(exists("QX410MEM/TVLOG/TVLOG001.CSV"));
    EXPECT_TRUE(readFile("QX410MEM/TVLOG/TVLOG001.CSV").isEmpty());
    int code = -1;
    EXPECT_EQ(ChLogLoad(&drive, id, &code), nullptr);
    // The file is found but has no header, hence a format error and not the code for a missing
    // file.
    EXPECT_EQ(code, CHLOG_ERR_FORMAT);
    EXPECT_EQ(ChLogSave(nullptr, &drive, &id), CHLOG_ERR_ARGUMENT);
}

TEST_F(ChLogStore, FixtureFileLoadsWithItsPageName)
{
    // Puts the file on the drive without ChLogSave, with plain LF endings where saved files have
    // CR LF. The reader takes both.
    writeFile(
        "QX410MEM/TVLOG/TVLOG007.CSV",
        QByteArray::fromStdString(fixture(kFlags, {analogWord() + ",,,A,471.250,Analogue,,,44.0,,,,,,,"})));
    int count = 0;
    uint32_t *ids = ChLogListFiles(&drive, nullptr, &count);
    // The id is taken from the list, not worked out from the number in the file name.
    ASSERT_EQ(count, 1);
    int code = -1;
    Page page(ChLogLoad(&drive, ids[0], &code));
    ChLogFreeList(ids);
    ASSERT_EQ(code, CHLOG_OK);
    char name[CHLOG_TEXT_SIZE];
    ChLogGetName(page.get(), name, sizeof name);
    // The page name comes from the first line of the text and has no tie to TVLOG007.
    EXPECT_STREQ(name, "Fixture");
}
