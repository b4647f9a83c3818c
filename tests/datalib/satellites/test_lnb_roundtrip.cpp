// SATLNB round trips over the value space of the setters: every preset LNB and every type, each
// switch setting at every value its setter takes, oscillator rows at the ends and middle of their
// ranges, user bands and command bytes from none to the most, with the inputs' satellites; saved
// through the store to a local drive, loaded, compared with the module's own compare, saved again
// and compared byte by byte.
#include "roundtrip_fixture.h"
#include "satellites/lnb.h"
#include "satellites/satellite.h"

#include <functional>
#include <memory>

using namespace RoundTripTest;

namespace {

struct ProfileFree
{
    void operator()(tLnbProfile *profile) const { LnbProfileFree(profile); }
};
using ProfilePtr = std::unique_ptr<tLnbProfile, ProfileFree>;
struct CfgFree
{
    void operator()(tLnbCfg *record) const { LnbCfgFree(record); }
};
using CfgPtr = std::unique_ptr<tLnbCfg, CfgFree>;

// Provides the save, load and save cycle, and a builder for the profiles that go through it. The
// count of finished trips lets a test prove that it did not skip nearly everything.
class LnbRoundTrip : public AttachedDriveTest
{
protected:
    // An ASSERT leaves only this function. After a failed trip the calling test goes on with its
    // next value, the trip is not counted and its files stay on the drive; the trace text tells
    // which value it was.
    void roundTrip(tLnbProfile *profile, const std::string &what)
    {
        SCOPED_TRACE(what);
        uint32_t first = 0;
        ASSERT_EQ(LnbProfileSave(profile, &drive, &first), CFG_ERR_OK);
        int code = -1;
        ProfilePtr back(LnbProfileLoad(&drive, first, &code));
        ASSERT_EQ(code, CFG_ERR_OK);
        ASSERT_TRUE(back);
        EXPECT_EQ(LnbProfileEqual(profile, back.get()), CFG_ERR_EQUAL);
        // Names the slot that differs, which the comparison of whole profiles cannot do. Both
        // counts limit the loop, since they may differ when that comparison failed.
        for (uint32_t i = 0; i < profile->count && i < back->count; ++i)
            EXPECT_EQ(LnbCfgEqual(&profile->records[i], &back->records[i]), CFG_ERR_EQUAL) << "LNB " << i;
        uint32_t second = 0;
        ASSERT_EQ(LnbProfileSave(back.get(), &drive, &second), CFG_ERR_OK);
        EXPECT_EQ(fileText(&drive, first), fileText(&drive, second));
        // Both files are removed, so the many trips of one test do not pile up on the drive.
        LnbProfileDeleteFile(&drive, first);
        LnbProfileDeleteFile(&drive, second);
        ++trips;
    }

    // A profile of one LNB made from preset p, changed by edit; its satellite holds two rows.
    ProfilePtr onePreset(uint32_t p, const std::function<void(tLnbCfg *)> &edit)
    {
        ProfilePtr profile(LnbProfileNew(LNB_MAX_INPUTS, 8, nullptr));
        LnbProfileSetName(profile.get(), "Round trip");
        CfgPtr preset(LnbCfgPreset(p, nullptr));
        tLnbCfg *lnb = LnbProfileAddLnb(profile.get(), preset.get());
        tSatellite *sat = LnbCfgGetSatellite(lnb);
        SatSetName(sat, "Astra");
        SatAddTpText(sat, "11000,h,27500,34", nullptr);
        SatAddTpText(sat, "12000,v,22000,23,s2,8psk,isi,3", nullptr);
        // The edit comes last, on a slot that is already filled, so it can override anything set
        // above.
        edit(lnb);
        return profile;
    }

    int trips = 0;
};

} // namespace

TEST_F(LnbRoundTrip, EveryPresetTypeAndSwitchSetting)
{
    using Setter = int (*)(tLnbCfg *, uint32_t);
    // These setters share one signature, so a single loop can drive them all.
    const struct
    {
        const char *name;
        Setter set;
    } setters[] = {{"type", LnbCfgSetType},
                   {"lo control", LnbCfgSetLoControl},
                   {"pol control", LnbCfgSetPolControl},
                   {"tone burst", LnbCfgSetToneBurstInput},
                   {"diseqc 1.0", LnbCfgSetDiseqc10Input},
                   {"diseqc 1.1", LnbCfgSetDiseqc11Input},
                   {"switch order", LnbCfgSetSwitchOrder},
                   {"motor control", LnbCfgSetMotorControl},
                   {"motor param", LnbCfgSetMotorParam}};
    for (uint32_t p = 0; p < LNB_PRESET_COUNT; ++p) {
        roundTrip(onePreset(p, [](tLnbCfg *) {}).get(), "preset " + std::to_string(p));
        for (const auto &setter : setters) {
            // Every value the setter takes up to 255: its ends and what lies between.
            for (uint32_t value = 0; value < 256; ++value) {
                bool taken = false;
                // A new profile for each value keeps the changes from adding up, and a failure
                // depends on this one setting.
                ProfilePtr profile = onePreset(p, [&](tLnbCfg *lnb) { taken = setter.set(lnb, value) == CFG_ERR_OK; });
                // The setter is tried with each value, but only a selection goes through the
                // drive. For a setter that takes all of 0 to 255 these are 0 to 19, 85, 170 and
                // 255, which makes 23 trips.
                if (taken && (value < 20 || value % 85 == 0 || value == 255))
                    roundTrip(profile.get(), "preset " + std::to_string(p) + " " + setter.name + " " +
                                                 std::to_string(value));
            }
        }
        // Oscillator rows at the ends and middle of their ranges.
        for (uint32_t row = 0; row < LNB_MAX_LO; ++row) {
            for (uint32_t mhz : {0u, 5150u, 9750u, 10600u, 20000u, LNB_FREQ_MAX}) {
                bool taken = false;
                ProfilePtr profile = onePreset(p, [&](tLnbCfg *lnb) {
                    tLnbLo *lo = LnbCfgLo(lnb, row);
                    // A row that the preset's type does not have comes back as null, and the
                    // combination is skipped.
                    taken = lo != nullptr && LnbLoSetFreq(lo, mhz) == CFG_ERR_OK;
                    if (lo != nullptr) {
                        LnbLoSetSelect(lo, row % 2);
                        LnbLoSetPolarization(lo, row % 5);
                        // The band is set after the frequency, because LnbLoSetFreq fills in a
                        // band of its own. Saving does not require the band to fit the IF range:
                        // 9750 gets 4875..5875 here, far outside what LnbCfgCheckBands accepts.
                        LnbLoSetBandMin(lo, mhz / 2);
                        LnbLoSetBandMax(lo, mhz / 2 + 1000);
                    }
                });
                if (taken)
                    roundTrip(profile.get(), "preset " + std::to_string(p) + " lo " + std::to_string(row) + " " +
                                                 std::to_string(mhz));
            }
        }
        // User bands and command bytes: none, some, the most.
        for (uint32_t count : {0u, 4u, LNB_MAX_SCR}) {
            uint32_t bands[LNB_SCR_SLOTS];
            for (uint32_t k = 0; k < LNB_SCR_SLOTS; ++k)
                bands[k] = 1210 + 100 * k;
            bool taken = false;
            ProfilePtr profile =
                onePreset(p, [&](tLnbCfg *lnb) { taken = LnbCfgSetScrSlots(lnb, bands, count) == CFG_ERR_OK; });
            // Some types may refuse user bands, so a refused count is skipped, not reported.
            if (taken)
                roundTrip(profile.get(), "preset " + std::to_string(p) + " scr " + std::to_string(count));
        }
        // Other counts the setter takes are refused at save: the reader takes 0, 4 and 8 alone.
        for (uint32_t count : {1u, 3u, 7u}) {
            uint32_t bands[LNB_MAX_SCR] = {1210, 1420, 1680, 2040, 1000, 1100, 1200, 1300};
            // ASSERT_EQ needs a function that returns void, which this lambda does. If it fails it
            // leaves just the lambda, and the save below still runs.
            ProfilePtr profile = onePreset(p, [&](tLnbCfg *lnb) { ASSERT_EQ(LnbCfgSetScrSlots(lnb, bands, count), CFG_ERR_OK); });
            uint32_t id = 0;
            EXPECT_EQ(LnbProfileSave(profile.get(), &drive, &id), CFG_ERR_FORMAT_ERROR) << count;
        }
        for (uint32_t count : {0u, 1u, LNB_MAX_BYTES / 2, LNB_MAX_BYTES}) {
            // The values start with 0xE0, 0x05 and 0x2A, so the text gets hexadecimal numbers of
            // one digit as well as two.
            uint32_t bytes[LNB_MAX_BYTES];
            for (uint32_t k = 0; k < LNB_MAX_BYTES; ++k)
                bytes[k] = (k * 37 + 0xE0) & 0xFF;
            bool taken = false;
            ProfilePtr profile =
                onePreset(p, [&](tLnbCfg *lnb) { taken = LnbCfgSetBytes(lnb, bytes, count) == CFG_ERR_OK; });
            if (taken)
                roundTrip(profile.get(), "preset " + std::to_string(p) + " bytes " + std::to_string(count));
        }
    }
    // Refused values are skipped silently, so without this check the test could pass with hardly
    // any trip made.
    EXPECT_GT(trips, 100);
}

TEST_F(LnbRoundTrip, FourInputsWithTheirSatellites)
{
    // 300 is the largest capacity LnbProfileNew accepts.
    ProfilePtr profile(LnbProfileNew(LNB_MAX_INPUTS, 300, nullptr));
    LnbProfileSetName(profile.get(), "Four inputs");
    for (uint32_t i = 0; i < LNB_MAX_INPUTS; ++i) {
        CfgPtr preset(LnbCfgPreset(i % LNB_PRESET_COUNT, nullptr));
        tLnbCfg *lnb = LnbProfileAddLnb(profile.get(), preset.get());
        tSatellite *sat = LnbCfgGetSatellite(lnb);
        // The third satellite has no name, which the reader must accept.
        SatSetName(sat, i == 2 ? "" : "Satellite");
        SatSetOrbPos(sat, 130 + 100 * i);
        // The inputs get 0, 40, 80 and 120 rows, so an empty list is covered too. The frequencies
        // rise in steps of 10, up to 11890 on the last input.
        for (uint32_t k = 0; k < 40 * i; ++k)
            SatAddTp(sat, k % 3, 10700 + 10 * k, nullptr);
        for (uint32_t k = 0; k < sat->count; ++k) {
            // The system is a field of three bits that starts at bit 2 of the flags, hence the
            // shift and the mask.
            if (((sat->transponders[k].flags >> 2) & 7) == SAT_SYS_UNKNOWN)
                sat->transponders[k].ifFreq = -1;
        }
    }
    roundTrip(profile.get(), "four inputs");
}

TEST_F(LnbRoundTrip, NamesCarryEveryCharacterButBlanksAtTheEndsAndLineBreaks)
{
    // Returns what is left of a name after a save and a load. A refused save gives an empty string
    // and not a test failure, so it enters the comparison as lost text.
    const auto profileName = [&](const std::string &text) {
        ProfilePtr profile = onePreset(0, [](tLnbCfg *) {});
        LnbProfileSetName(profile.get(), text.c_str());
        uint32_t id = 0;
        if (LnbProfileSave(profile.get(), &drive, &id) != CFG_ERR_OK)
            return std::string();
        ProfilePtr back(LnbProfileLoad(&drive, id, nullptr));
        LnbProfileDeleteFile(&drive, id);
        // One larger than a full name buffer, and zeroed, so the string is terminated in any case.
        char out[LNB_NAME_SIZE + 1] = {};
        LnbProfileGetName(back.get(), out, sizeof out);
        return std::string(out);
    };
    // The longest text is one below the buffer size, which leaves room for the terminating zero.
    EXPECT_EQ(lostCharacters(LNB_NAME_SIZE - 1, profileName), iniNotCarried());
    // The same path for the name of the LNB, which is stored in its own section and not in the
    // profile's.
    const auto lnbName = [&](const std::string &text) {
        ProfilePtr profile = onePreset(0, [&](tLnbCfg *lnb) { LnbCfgSetName(lnb, text.c_str()); });
        uint32_t id = 0;
        if (LnbProfileSave(profile.get(), &drive, &id) != CFG_ERR_OK)
            return std::string();
        ProfilePtr back(LnbProfileLoad(&drive, id, nullptr));
        LnbProfileDeleteFile(&drive, id);
        char out[LNB_NAME_SIZE + 1] = {};
        LnbCfgGetName(LnbProfileLnb(back.get(), 0), out, sizeof out);
        return std::string(out);
    };
    EXPECT_EQ(lostCharacters(LNB_NAME_SIZE - 1, lnbName), iniNotCarried());
}
