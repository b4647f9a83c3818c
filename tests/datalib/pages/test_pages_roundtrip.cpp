// Channel-log, RF statistics and IPTV statistics pages saved through the store to a local drive
// and loaded back: channel logs with every check state, source, power, reference, speed and option
// and every value code (values, no value, no lock, error flags, modulations) over a plan of every
// channel type; RF pages of every channel type in every level unit; IPTV pages with values and
// missing values. Each loaded page is compared field by field with the page saved, and its file is
// then put through the fuzz targets' round trip (load, save, reload, same bytes).
#include "roundtrip_checks.h"
#include "roundtrip_fixture.h"
#include "stat_page_fixture.h"

#include "base/levelunit.h"
#include "channels/chplan.h"
#include "channels/lmplan.h"
#include "pages/chlog.h"
#include "pages/ipstat.h"
#include "pages/rfstat.h"

#include <cstring>
#include <memory>

using namespace RoundTripTest;

namespace {

// Deleter for the C-style page and plan types. The release function is a template argument, so the
// deleter holds no pointer of its own. unique_ptr does not call it for null, so a load that gives
// no page needs no special care.
template <typename T, int (*release)(T *)>
struct Releaser
{
    // The int that the release function returns is dropped, as a deleter has nobody to report it
    // to.
    void operator()(T *p) const { release(p); }
};
using ChLogPtr = std::unique_ptr<tChLogPage, Releaser<tChLogPage, ChLogFree>>;
using RfPtr = std::unique_ptr<tRfStatPage, Releaser<tRfStatPage, RfStatFree>>;
using IpPtr = std::unique_ptr<tIpStatPage, Releaser<tIpStatPage, IpStatFree>>;
using PlanPtr = std::unique_ptr<tChPlan, Releaser<tChPlan, ChPlanFree>>;
using LmPtr = std::unique_ptr<tLmPlan, Releaser<tLmPlan, LmPlanFree>>;

// Adds the file check to the attached-drive fixture, whose drive the tests save to and load from.
class PagesRoundTrip : public AttachedDriveTest
{
protected:
    using RoundTripCheck = std::string (*)(const uint8_t *, size_t);
    // The saved file through the fuzz targets' own round trip.
    void fileRoundTrips(uint32_t id, RoundTripCheck check)
    {
        // The file must still be on the drive at this point, so callers delete it afterwards. An
        // empty result from check means the round trip held; otherwise the string describes the
        // difference.
        const std::vector<uint8_t> bytes = fileBytes(&drive, id);
        // ASSERT leaves this helper but not the test that called it, so the caller goes on to its
        // own clean-up.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(check(bytes.data(), bytes.size()), "");
    }
};

// One channel of each type, added in type order, so that a channel's index is also its CH_TYPE
// value. The tests rely on this when they pass CH_TYPE_J83A and the like as a channel number.
PlanPtr everyTypePlan()
{
    PlanPtr plan(ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr));
    ChPlanSetName(plan.get(), "Every type");
    // One frequency for each type, in rising order; a new type needs an entry here, or its
    // frequency would be zero.
    const uint32_t freqs[CH_TYPE_COUNT] = {48250000,  55250000,  100050000, 306000000, 346000000,
                                           354000000, 362000000, 474000000, 482000000};
    for (uint32_t type = 0; type < CH_TYPE_COUNT; ++type)
        ChPlanAddNew(plan.get(), type, freqs[type], nullptr);
    ChPlanSetAudio(plan.get(), 0, CH_AUDIO_NICAM);
    return plan;
}

} // namespace

TEST_F(PagesRoundTrip, ChannelLogsWithEveryStateAndValueCode)
{
    StatPageTest::Settings settings(0, 1, 0, 0);
    PlanPtr plan = everyTypePlan();
    LmPtr limits(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    // The two codes stand first in both tables, since the level calculation below tells them from
    // real values by position.
    const float values[] = {CHLOG_NO_VALUE, CHLOG_NO_LOCK, 0.0f, 12.3f, 45.6f, 99.9f};
    // An error ratio of exactly 1 is not carried: the file's "1" is no lock (see below).
    const float ratios[] = {CHLOG_NO_VALUE, CHLOG_NO_LOCK, 1e-9f, 2.5e-4f, 0.5f};
    // Counts the pages and also shifts the tables below, so each page has its values in other
    // places. It equals 6 * state + 3 * source + speed: page 10 has state 1, source 1 and speed 1.
    int pages = 0;
    for (int state = 0; state <= 2; ++state) {
        for (int source = 0; source <= 1; ++source) {
            for (int speed = 0; speed <= 2; ++speed) {
                ChLogPtr page(ChLogCreate(plan.get(), limits.get(), nullptr));
                ASSERT_TRUE(page);
                ChLogSetName(page.get(), "Log");
                ChLogSetDeviceInfo(page.get(), "SN 1");
                // The measurement time is written to the minute (see below).
                ChLogSetTime(page.get(), 1599999960u + 60u * uint32_t(pages));
                ChLogSetState(page.get(), state);
                ChLogSetSource(page.get(), source);
                // Power, reference level, option and attenuation have no loops of their own; they
                // are drawn from the page number. Over the 18 pages the power takes 0 to 4, the
                // reference level 0 to 8 and the attenuation 0 to 8.5 in steps of a half.
                ChLogSetPower(page.get(), (pages + source) % 5);
                ChLogSetRefLevel(page.get(), pages % 9);
                ChLogSetSpeed(page.get(), speed);
                ChLogSetOption(page.get(), pages % 2);
                ChLogSetAttenuation(page.get(), float(pages % 20) / 2.0f);
                for (uint32_t ch = 0; ch < CH_TYPE_COUNT; ++ch) {
                    // Nine channels on a page let k run through each of the tables at least once,
                    // whatever the page number.
                    const size_t k = size_t(pages) + ch;
                    // Real values are raised by 40 while the codes at 0 and 1 must stay exact: k %
                    // 6 of 3 gives 52.3, and k % 6 of 0 stays CHLOG_NO_VALUE.
                    ChLogSetLevel(page.get(), ch, CHLOG_STREAM_NONE, values[k % 6] + 40.0f * (k % 6 > 1));
                    // The steps of 1 to 4 give the measurements of a channel different table
                    // entries. With k % 6 of 0 the level has no value, the SNR no lock, and VA1,
                    // VA2 and MER hold 0, 12.3 and 45.6.
                    ChLogSetSnr(page.get(), ch, CHLOG_STREAM_NONE, values[(k + 1) % 6]);
                    ChLogSetVa1(page.get(), ch, CHLOG_STREAM_NONE, values[(k + 2) % 6]);
                    ChLogSetVa2(page.get(), ch, CHLOG_STREAM_NONE, values[(k + 3) % 6]);
                    ChLogSetMer(page.get(), ch, CHLOG_STREAM_NONE, values[(k + 4) % 6]);
                    // A J.83 annex B channel has no column for its first ratio (see below).
                    if (ch != CH_TYPE_J83B)
                        ChLogSetBer1(page.get(), ch, CHLOG_STREAM_NONE, ratios[k % 5]);
                    // J.83 annexes A and C have one ratio column for the first two (see below).
                    if (ch != CH_TYPE_J83A && ch != CH_TYPE_J83C)
                        ChLogSetBer2(page.get(), ch, CHLOG_STREAM_NONE, ratios[(k + 1) % 5]);
                    ChLogSetBer3(page.get(), ch, CHLOG_STREAM_NONE, ratios[(k + 2) % 5]);
                    const int modulations[] = {CHLOG_QPSK, CHLOG_QAM16, CHLOG_QAM32, CHLOG_QAM64,
                                               CHLOG_QAM128, CHLOG_QAM256, CHLOG_MODULATION_UNKNOWN};
                    ChLogSetModulation(page.get(), ch, CHLOG_STREAM_NONE, modulations[k % 7]);
                    // Error flags are set just on pages with a state other than 0, where they run
                    // through 0, 1 and 2.
                    if (state != 0)
                        ChLogSetError(page.get(), ch, CHLOG_STREAM_NONE, int(k % 3));
                }
                SCOPED_TRACE("page " + std::to_string(pages));
                uint32_t id = 0;
                ASSERT_EQ(ChLogSave(page.get(), &drive, &id), CHLOG_OK);
                // Starts at -1 so that a code left unwritten by the load is not taken for success.
                int code = -1;
                ChLogPtr back(ChLogLoad(&drive, id, &code));
                ASSERT_EQ(code, CHLOG_OK);
                // Compares the page in memory with the one loaded; the next check starts from the
                // file's bytes instead, and so must come before the delete.
                EXPECT_EQ(RoundTrip::sameChLogPages(page.get(), back.get()), "");
                fileRoundTrips(id, RoundTrip::checkChLog);
                ChLogDelete(&drive, id);
                ++pages;
            }
        }
    }
}

TEST_F(PagesRoundTrip, WhatAChannelLogDoesNotCarry)
{
    // An error ratio of 1.0 reads back as no lock (the file writes no lock as "1"); no J.83 channel
    // has a column for the first ratio: annexes A and C write it in the second ratio's column (so
    // their second ratio is lost), annex B loses its first.
    StatPageTest::Settings settings(0, 1, 0, 0);
    PlanPtr plan = everyTypePlan();
    LmPtr limits(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ChLogPtr page(ChLogCreate(plan.get(), limits.get(), nullptr));
    ChLogSetBer1(page.get(), CH_TYPE_DIGITAL, CHLOG_STREAM_NONE, 1.0f);
    // The second ratio is set and the first left unset. The shared column carries the first, so
    // the 1e-5 has no place in the file and reads back as no value.
    ChLogSetBer2(page.get(), CH_TYPE_J83A, CHLOG_STREAM_NONE, 1e-5f);
    ChLogSetBer1(page.get(), CH_TYPE_J83B, CHLOG_STREAM_NONE, 1e-5f);
    uint32_t id = 0;
    ASSERT_EQ(ChLogSave(page.get(), &drive, &id), CHLOG_OK);
    // No code is asked for here, so the page pointer is what shows that the load worked.
    ChLogPtr back(ChLogLoad(&drive, id, nullptr));
    ASSERT_TRUE(back);
    // The float comparison is exact on purpose: the expected results are codes, not measured
    // values.
    EXPECT_EQ(ChLogGetBer1(back.get(), CH_TYPE_DIGITAL, CHLOG_STREAM_NONE, nullptr), CHLOG_NO_LOCK);
    EXPECT_EQ(ChLogGetBer2(back.get(), CH_TYPE_J83A, CHLOG_STREAM_NONE, nullptr), CHLOG_NO_VALUE);
    EXPECT_EQ(ChLogGetBer1(back.get(), CH_TYPE_J83B, CHLOG_STREAM_NONE, nullptr), CHLOG_NO_VALUE);
    fileRoundTrips(id, RoundTrip::checkChLog);
}

TEST_F(PagesRoundTrip, TheSecondsOfAChannelLogTimeAreNotCarried)
{
    StatPageTest::Settings settings(0, 1, 0, 0);
    PlanPtr plan = everyTypePlan();
    LmPtr limits(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ChLogPtr page(ChLogCreate(plan.get(), limits.get(), nullptr));
    ChLogSetTime(page.get(), 1600000000u);
    uint32_t id = 0;
    ASSERT_EQ(ChLogSave(page.get(), &drive, &id), CHLOG_OK);
    ChLogPtr back(ChLogLoad(&drive, id, nullptr));
    ASSERT_TRUE(back);
    // 1600000000 lies 40 seconds past a full minute, so 1599999960 is expected: the time is cut to
    // the minute, not rounded.
    EXPECT_EQ(back->time, 1600000000u - 1600000000u % 60);
    fileRoundTrips(id, RoundTrip::checkChLog);
}

TEST_F(PagesRoundTrip, RfStatisticsPagesOfEveryTypeInEveryUnit)
{
    StatPageTest::Settings settings(1, 2, 1, 1);
    // The loop takes in both end units and relies on the unit constants being consecutive.
    for (int unit = LEVEL_UNIT_DBUV; unit <= LEVEL_UNIT_DBM; ++unit) {
        for (uint16_t type = 0; type < RFSTAT_TYPE_COUNT; ++type) {
            SCOPED_TRACE("unit " + std::to_string(unit) + " type " + std::to_string(type));
            RfPtr page(RfStatCreate(20, nullptr));
            // Zeroed first, so that fields not set below are the same on each run and the texts
            // are terminated.
            tRfStatHeader h{};
            std::strcpy(h.name, "Feed");
            std::strcpy(h.device, "QX-410");
            std::strcpy(h.deviceInfo, "SN 9");
            std::strcpy(h.channelName, "CH 1");
            h.time = 1600000000;
            h.interval = 10;
            h.duration = 200;
            h.channelType = type;
            // DVB-T gets stream 1, DVB-T2 and DVB-S2 stream 7, and the other types the marker for
            // no stream.
            h.streamId = type == RFSTAT_DVBT ? 1 : type == RFSTAT_DVBT2 || type == RFSTAT_DVBS2 ? 7 : RFSTAT_STREAM_NONE;
            h.power = uint16_t(type % RFSTAT_POWER_COUNT);
            // Odd types use the automatic reference level and even ones a fixed 20, so both forms
            // are written.
            h.referenceLevel = type % 2 ? RFSTAT_REFERENCE_AUTO : 20;
            h.attenuation = 35;
            h.bits[0] = 12300;
            h.bits[1] = 450;
            h.bits[2] = 0;
            for (int i = 0; i < 3; ++i) {
                h.errored[i] = uint32_t(i);
                h.snr[i] = 300 + uint32_t(i);
                h.level[i] = 600 + 10 * uint32_t(i);
            }
            ASSERT_EQ(RfStatSetHeader(page.get(), &h), RFSTAT_OK);
            // Records 1 to 4 each lack one quantity: corrected, uncorrected, SNR and level in
            // turn. Records 0 and 5 are complete, so a missing value is seen between present ones.
            for (uint32_t r = 0; r < 6; ++r) {
                tRfStatRecord record{};
                record.time = h.time + 10 * r;
                record.corrected = r == 1 ? RFSTAT_NONE64 : 1000 * r;
                record.uncorrected = r == 2 ? RFSTAT_NONE64 : 12 * r;
                for (int i = 0; i < 3; ++i) {
                    record.errored[i] = r + uint32_t(i);
                    record.snr[i] = r == 3 ? RFSTAT_NONE32 : 250 + r + uint32_t(i);
                    record.level[i] = r == 4 ? RFSTAT_NONE32 : 550 + 10 * r + uint32_t(i) * 10;
                }
                ASSERT_EQ(RfStatAddRecord(page.get(), &record), RFSTAT_OK);
            }
            uint32_t id = 0;
            // The unit is chosen at the time of saving, not stored in the header set above.
            ASSERT_EQ(RfStatSave(page.get(), &drive, unit, &id), RFSTAT_OK);
            int code = -1;
            RfPtr back(RfStatLoad(&drive, id, &code));
            ASSERT_EQ(code, RFSTAT_OK);
            // What a load keeps is what the file carries: the page written and read once.
            std::string text;
            // Writing to a string and reading it back gives the expected page without the store.
            // What the text form rounds in this unit is thus the same on both sides, and a
            // difference points to the way through the drive.
            const tPageSink sink = PageStringSink(&text);
            // The unit must be the one used for the save, or the two texts would differ.
            ASSERT_EQ(RfStatWrite(page.get(), unit, &sink), RFSTAT_OK);
            tPageTextReader reader;
            const tPageSource source = PageTextSource(&reader, text.data(), text.size());
            RfPtr expected(RfStatRead(&source, &code));
            ASSERT_TRUE(expected);
            EXPECT_EQ(RoundTrip::sameRfStatPages(expected.get(), back.get()), "");
            fileRoundTrips(id, RoundTrip::checkRfStat);
            RfStatDelete(&drive, id);
        }
    }
}

TEST_F(PagesRoundTrip, IptvStatisticsPagesWithValuesAndMissingValues)
{
    StatPageTest::Settings settings(0, 0, 2, 1);
    // Variant 0 has every header value; 1 lacks es and ses, 2 lacks mlt, and 3 lacks the df and
    // iat triples.
    for (int variant = 0; variant < 4; ++variant) {
        SCOPED_TRACE("variant " + std::to_string(variant));
        IpPtr page(IpStatCreate(20, nullptr));
        tIpStatHeader h{};
        std::strcpy(h.name, "Head end");
        std::strcpy(h.device, "QX-410");
        std::strcpy(h.deviceInfo, "SN 5");
        h.time = 1600000000;
        h.interval = 10;
        h.duration = 3600;
        const uint8_t address[4] = {239, uint8_t(variant), 2, 3};
        std::memcpy(h.address, address, 4);
        h.port = uint16_t(1234 + variant);
        h.protocol = variant % 2 ? IPSTAT_RTP : IPSTAT_UDP;
        h.ipBitrate = 4500000;
        h.mpegBitrate = 3250000;
        h.es = variant == 1 ? IPSTAT_NONE32 : 4;
        h.ses = variant == 1 ? IPSTAT_NONE32 : 1;
        // 123456789012 does not fit into 32 bits, so a narrowing anywhere on the way would show.
        h.mlt = variant == 2 ? IPSTAT_NONE64 : 123456789012ull;
        for (int i = 0; i < 3; ++i) {
            h.df[i] = variant == 3 ? IPSTAT_NONE32 : 12 + uint32_t(i);
            h.iat[i] = variant == 3 ? IPSTAT_NONE32 : 5 + uint32_t(i);
        }
        ASSERT_EQ(IpStatSetHeader(page.get(), &h), IPSTAT_OK);
        // Record 0 is complete; 1 lacks es and ses, 2 mlr, 3 df and 4 iat.
        for (uint32_t r = 0; r < 5; ++r) {
            tIpStatRecord record{};
            record.time = h.time + 10 * r;
            record.es = r == 1 ? IPSTAT_NONE32 : r;
            record.ses = r == 1 ? IPSTAT_NONE32 : r / 2;
            record.mlr = r == 2 ? IPSTAT_NONE64 : 7 * r;
            for (int i = 0; i < 3; ++i) {
                record.df[i] = r == 3 ? IPSTAT_NONE32 : 10 + r + uint32_t(i);
                record.iat[i] = r == 4 ? IPSTAT_NONE32 : 3 + r + uint32_t(i);
            }
            ASSERT_EQ(IpStatAddRecord(page.get(), &record), IPSTAT_OK);
        }
        uint32_t id = 0;
        ASSERT_EQ(IpStatSave(page.get(), &drive, &id), IPSTAT_OK);
        int code = -1;
        IpPtr back(IpStatLoad(&drive, id, &code));
        ASSERT_EQ(code, IPSTAT_OK);
        // Compared with the saved page itself, not with a written and reread copy as for RF pages:
        // these values have to come back unchanged.
        EXPECT_EQ(RoundTrip::sameIpStatPages(page.get(), back.get()), "");
        fileRoundTrips(id, RoundTrip::checkIpStat);
        IpStatDelete(&drive, id);
    }
}

// The bytes 1-255 that page texts do not carry, by position (first, middle, last character): LF
// anywhere, blanks and tabs at the end, ')' in a device info (it closes the parenthesis), '/' in an
// RF channel name (it ends the name before the type), and white space at the start of an IPTV or
// channel-log page name (the RF page name keeps it).
TEST_F(PagesRoundTrip, TheCharactersThatPageTextsCarry)
{
    StatPageTest::Settings settings(0, 1, 0, 0);
    // Turns the lists into one string with a pair of braces for each position, so that a failed
    // comparison shows the character codes: "{10 41 }" is LF and ')'.
    const auto printed = [](const std::vector<std::vector<int>> &lost) {
        std::string out;
        for (const auto &position : lost) {
            out += "{";
            for (int c : position)
                out += std::to_string(c) + " ";
            out += "}";
        }
        return out;
    };
    const auto rfText = [&](int field) {
        // The field number is captured by value because the outer lambda's parameter is gone by
        // the time the inner one runs. The drive and the other locals belong to the test and
        // outlive the call.
        return [&, field](const std::string &text) {
            RfPtr page(RfStatCreate(2, nullptr));
            tRfStatHeader h{};
            std::strcpy(h.name, "Feed");
            std::strcpy(h.device, "QX-410");
            std::strcpy(h.deviceInfo, "SN 9");
            std::strcpy(h.channelName, "CH 1");
            char *target = field == 0 ? h.name : field == 1 ? h.deviceInfo : h.channelName;
            // The "%s" keeps a '%' among the tried characters from being read as a format. The
            // text is cut to the field and terminated.
            std::snprintf(target, RFSTAT_TEXT_SIZE, "%s", text.c_str());
            h.time = 1600000000;
            h.interval = 10;
            h.channelType = RFSTAT_DVBT;
            h.streamId = 0;
            // An empty string stands for a text that did not come back, whether the header, the
            // save or the load refused it. It differs from the text tried, so a refusal counts as
            // a loss.
            if (RfStatSetHeader(page.get(), &h) != RFSTAT_OK)
                return std::string();
            uint32_t id = 0;
            if (RfStatSave(page.get(), &drive, LEVEL_UNIT_DBUV, &id) != RFSTAT_OK) {
                // A failed save is deleted too, so that whatever it left behind does not affect
                // the next character.
                RfStatDelete(&drive, id);
                return std::string();
            }
            RfPtr back(RfStatLoad(&drive, id, nullptr));
            // The loaded page is held in memory, so the file can go before the result is looked
            // at, and each way out leaves the drive as it was.
            RfStatDelete(&drive, id);
            if (!back)
                return std::string();
            return std::string(field == 0 ? back->header.name : field == 1 ? back->header.deviceInfo
                                                                          : back->header.channelName);
        };
    };
    // By position (first, middle, last character): what a save and reload do not give back.
    EXPECT_EQ(printed(lostCharacters(RFSTAT_TEXT_SIZE - 1, rfText(0))), "{10 }{10 }{9 10 32 }");
    // 41 is ')', lost at each of the three positions, even where it is the last character of the
    // device info.
    EXPECT_EQ(printed(lostCharacters(RFSTAT_TEXT_SIZE - 1, rfText(1))), "{10 41 }{10 41 }{10 41 }");
    // 47 is '/', which cuts the channel name at whatever position it stands.
    EXPECT_EQ(printed(lostCharacters(RFSTAT_TEXT_SIZE - 1, rfText(2))), "{10 47 }{10 47 }{10 47 }");
    const auto ipText = [&](int field) {
        return [&, field](const std::string &text) {
            IpPtr page(IpStatCreate(2, nullptr));
            tIpStatHeader h{};
            std::strcpy(h.name, "Head end");
            std::strcpy(h.device, "QX-410");
            std::strcpy(h.deviceInfo, "SN 5");
            // The same steps as for RF pages, with the name or the device info as the text under
            // test.
            std::snprintf(field == 0 ? h.name : h.deviceInfo, IPSTAT_TEXT_SIZE, "%s", text.c_str());
            h.time = 1600000000;
            h.interval = 10;
            if (IpStatSetHeader(page.get(), &h) != IPSTAT_OK)
                return std::string();
            uint32_t id = 0;
            if (IpStatSave(page.get(), &drive, &id) != IPSTAT_OK) {
                IpStatDelete(&drive, id);
                return std::string();
            }
            IpPtr back(IpStatLoad(&drive, id, nullptr));
            IpStatDelete(&drive, id);
            return back ? std::string(field == 0 ? back->header.name : back->header.deviceInfo) : std::string();
        };
    };
    // 9 to 13 and 32 are the white-space characters, all lost at the start. At the end just tab,
    // LF and blank are lost, so a CR there survives.
    EXPECT_EQ(printed(lostCharacters(IPSTAT_TEXT_SIZE - 1, ipText(0))), "{9 10 11 12 13 32 }{10 }{9 10 32 }");
    EXPECT_EQ(printed(lostCharacters(IPSTAT_TEXT_SIZE - 1, ipText(1))), "{10 41 }{10 41 }{10 41 }");
    // One plan and one limit plan serve all the pages made below; the lambdas hold references to
    // them, so they have to be declared first.
    PlanPtr plan = everyTypePlan();
    LmPtr limits(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    const auto logText = [&](int field) {
        return [&, field](const std::string &text) {
            ChLogPtr page(ChLogCreate(plan.get(), limits.get(), nullptr));
            // Both setters report a text they refuse, and that counts as a loss like a failed
            // save.
            if ((field == 0 ? ChLogSetName(page.get(), text.c_str()) : ChLogSetDeviceInfo(page.get(), text.c_str())) !=
                CHLOG_OK)
                return std::string();
            uint32_t id = 0;
            if (ChLogSave(page.get(), &drive, &id) != CHLOG_OK) {
                ChLogDelete(&drive, id);
                return std::string();
            }
            int code = -1;
            ChLogPtr back(ChLogLoad(&drive, id, &code));
            ChLogDelete(&drive, id);
            // A page alone is not enough: one that comes with a code other than CHLOG_OK is
            // treated as not read back.
            return back && code == CHLOG_OK ? std::string(field == 0 ? back->name : back->deviceInfo) : std::string();
        };
    };
    // The name loses the same characters as an IPTV page name, and the device info below the same
    // as in the other two page kinds.
    EXPECT_EQ(printed(lostCharacters(CHLOG_TEXT_SIZE - 1, logText(0))), "{9 10 11 12 13 32 }{10 }{9 10 32 }");
    EXPECT_EQ(printed(lostCharacters(CHLOG_TEXT_SIZE - 1, logText(1))), "{10 41 }{10 41 }{10 41 }");
}
