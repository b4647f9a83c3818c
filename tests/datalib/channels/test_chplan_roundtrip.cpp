// TVPLAN round trips over the whole value space the setters accept: every channel type at its
// lowest, highest and a middle frequency, with every allowed coded value and every numeric field at
// its minimum, maximum and a middle value, saved through the store to a local drive, loaded,
// compared record by record, saved again and compared byte by byte; seeded random plans on top.
#include "roundtrip_fixture.h"
#include "channels/chplan.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

using namespace RoundTripTest;

namespace {

// Plans come from ChPlanNew or ChPlanLoad and have to go back through ChPlanFree, not through
// delete.
struct PlanFree
{
    void operator()(tChPlan *plan) const { ChPlanFree(plan); }
};
using PlanPtr = std::unique_ptr<tChPlan, PlanFree>;

// Values to try between low and high: both ends and the middle, rounded down to the coarsest of the
// steps that fields keep which still leaves it between them (a setter refuses what is off its
// raster; 1 MHz is on every raster).
std::vector<int64_t> spread(int64_t low, int64_t high)
{
    // Both ends are always tried; when low equals high the same value is simply tried twice.
    std::vector<int64_t> values = {low, high};
    const int64_t middle = low + (high - low) / 2;
    // The steps run from coarse to fine and the first that fits wins. For 250000 to 500000 the
    // middle is 375000: 1 MHz rounds it to 0, below the range, 250 kHz lands on the lower end, and
    // 125 kHz keeps 375000. If the ends are equal or one apart, no step fits and only the ends are
    // returned.
    for (int64_t step : {1000000, 250000, 125000, 50000, 1000, 1}) {
        // The remainder of a negative number is negative in C++, so it is shifted into 0 to step -
        // 1 first. For middle -62500 and step 125000 it becomes 62500 and v is -125000, which is
        // rounded down as for positive values; a plain remainder would round towards zero.
        const int64_t v = middle - (((middle % step) + step) % step);
        if (v > low && v < high) {
            values.push_back(v);
            break;
        }
    }
    return values;
}

// roundTrip is the check shared by the tests, and oneChannel builds its smallest input. The ASSERT
// macros in roundTrip leave only that function, so after a failed trip the calling test goes on
// with its next value.
class ChPlanRoundTrip : public AttachedDriveTest
{
protected:
    // Saves the plan as a new file, loads it, compares, saves the loaded plan and compares bytes.
    void roundTrip(tChPlan *plan, const std::string &what)
    {
        SCOPED_TRACE(what);
        // Zero on entry asks for a new file; the save stores the new file's id here, and the load,
        // the byte comparison and the deletion use it.
        uint32_t first = 0;
        ASSERT_EQ(ChPlanSave(plan, &drive, &first), CHPLAN_OK);
        int code = -1;
        PlanPtr back(ChPlanLoad(&drive, first, CHPLAN_SELECT_ALL, CHPLAN_MAX_CHANNELS, &code));
        ASSERT_EQ(code, CHPLAN_OK);
        ASSERT_TRUE(back);
        char name[CHPLAN_NAME_SIZE + 1];
        char backName[CHPLAN_NAME_SIZE + 1];
        ChPlanGetName(plan, name, sizeof name);
        ChPlanGetName(back.get(), backName, sizeof backName);
        EXPECT_STREQ(backName, name);
        // This has to stop the function on a mismatch, since the loop below uses the plan's
        // indices on the loaded one.
        ASSERT_EQ(ChPlanCount(back.get()), ChPlanCount(plan));
        EXPECT_EQ(ChPlanTvCount(back.get()), ChPlanTvCount(plan));
        EXPECT_EQ(ChPlanFmCount(back.get()), ChPlanFmCount(plan));
        for (uint32_t i = 0; i < uint32_t(ChPlanCount(plan)); ++i)
            EXPECT_EQ(ChPlanChannelEquals(&plan->records[i], back.get(), i), 1) << "channel " << i;
        EXPECT_EQ(ChPlanCrc(back.get()), ChPlanCrc(plan));
        uint32_t second = 0;
        ASSERT_EQ(ChPlanSave(back.get(), &drive, &second), CHPLAN_OK);
        // Comparing the files as well shows that saving a loaded plan changes nothing in the text,
        // which equal records alone would not prove.
        EXPECT_EQ(fileText(&drive, first), fileText(&drive, second));
        // Both files are removed after each trip, so that many hundreds of trips do not pile up on
        // the drive.
        ChPlanDeleteFile(&drive, first);
        ChPlanDeleteFile(&drive, second);
        // Reached only when no ASSERT above has failed; failed EXPECT checks still count as a
        // trip.
        ++trips;
    }

    // A plan holding one channel of the type at freq, changed by edit; null when the type does not
    // take freq.
    PlanPtr oneChannel(uint32_t type, uint32_t freq, const std::function<void(tChPlan *)> &edit = nullptr)
    {
        PlanPtr plan(ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr));
        ChPlanSetName(plan.get(), "Round trip");
        if (ChPlanAddNew(plan.get(), type, freq, nullptr) < 0)
            return nullptr;
        // The default argument makes an empty function, and calling that would throw. Results of
        // the setters inside edit are not seen here, so a caller that needs them has to read the
        // values back.
        if (edit)
            edit(plan.get());
        return plan;
    }

    // Counts finished trips, so that a test which skips combinations can prove that it did not
    // skip nearly all of them.
    int trips = 0;
};

// The type code is the index, so the names have to stay in the order of the codes, with one for
// each code below CH_TYPE_COUNT.
const char *typeName(uint32_t type)
{
    static const char *const kNames[] = {"analog", "single", "fm",  "digital", "j83a",
                                         "j83b",   "j83c",   "dvbt", "dvbt2"};
    return type < CH_TYPE_COUNT ? kNames[type] : "?";
}

} // namespace

// The limits are asked from the plan itself and not repeated here. For each type a probe channel
// gives the frequency range; at each frequency tried, the untouched channel makes a trip first,
// then the SNR codes, then the fields that belong to the type.
TEST_F(ChPlanRoundTrip, EveryTypeWithEveryFieldAtItsEndsAndItsMiddle)
{
    for (uint32_t type = 0; type < CH_TYPE_COUNT; ++type) {
        // A channel must exist before its limits can be read, so the probe needs a frequency its
        // type accepts. Types that refuse 474 MHz get a second try at 48.25 MHz.
        PlanPtr probe = oneChannel(type, type == CH_TYPE_FM ? 100000000 : 474000000);
        if (!probe)
            probe = oneChannel(type, 48250000);
        ASSERT_TRUE(probe) << typeName(type);
        const uint32_t low = ChPlanGetFreqMin(probe.get(), 0);
        const uint32_t high = ChPlanGetFreqMax(probe.get(), 0);
        for (int64_t freq : spread(low, high)) {
            const std::string where = std::string(typeName(type)) + " at " + std::to_string(freq);
            PlanPtr base = oneChannel(type, uint32_t(freq));
            if (!base)
                continue; // a middle value off the type's raster
            roundTrip(base.get(), where);

            uint32_t codes[16];
            const int snrs = ChPlanListSnr(base.get(), 0, codes, 16);
            for (int k = 0; k < snrs; ++k) {
                // A new plan for each code, so that one setting does not carry over into the next
                // trip.
                PlanPtr plan = oneChannel(type, uint32_t(freq), [&](tChPlan *p) { ChPlanSetSnr(p, 0, int32_t(codes[k])); });
                roundTrip(plan.get(), where + " snr " + std::to_string(codes[k]));
            }
            if (type == CH_TYPE_ANALOG) {
                uint32_t standards[16];
                const int n = ChPlanListStandards(base.get(), 0, standards, 16);
                for (int s = 0; s < n; ++s) {
                    for (int32_t audio = CH_AUDIO_MONO; audio <= CH_AUDIO_DUAL; ++audio) {
                        for (int32_t system = CH_COLOR_AUTO; system <= CH_COLOR_NTSC; ++system) {
                            PlanPtr plan = oneChannel(type, uint32_t(freq), [&](tChPlan *p) {
                                ChPlanSetStandard(p, 0, int32_t(standards[s]));
                                ChPlanSetAudio(p, 0, audio);
                                ChPlanSetSystem(p, 0, system);
                            });
                            // The setters' results are ignored in the edit above, and a refused or
                            // adjusted value shows only here. Without this check the trip would
                            // run under a label that does not match the record.
                            if (ChPlanGetStandard(plan.get(), 0) != int32_t(standards[s]) ||
                                ChPlanGetAudio(plan.get(), 0) != audio || ChPlanGetSystem(plan.get(), 0) != system)
                                continue; // not allowed together
                            const std::string what = where + " standard " + std::to_string(standards[s]) +
                                                     " audio " + std::to_string(audio) + " system " +
                                                     std::to_string(system);
                            roundTrip(plan.get(), what);
                            if (audio == CH_AUDIO_MONO)
                                continue;
                            // The bounds are read after standard and sound mode are set, so they
                            // are those of this combination. Offsets the setter refuses are
                            // skipped.
                            for (int64_t offset : spread(ChPlanGetAudio2OffsetMin(plan.get(), 0),
                                                         ChPlanGetAudio2OffsetMax(plan.get(), 0))) {
                                if (ChPlanSetAudio2Offset(plan.get(), 0, int32_t(offset)) == CHPLAN_OK)
                                    roundTrip(plan.get(), what + " audio2 " + std::to_string(offset));
                            }
                        }
                    }
                }
            } else if (type == CH_TYPE_SINGLE) {
                for (int64_t bw : spread(ChPlanGetNoiseBwMin(base.get(), 0), ChPlanGetNoiseBwMax(base.get(), 0))) {
                    if (ChPlanSetNoiseBw(base.get(), 0, int32_t(bw)) != CHPLAN_OK)
                        continue;
                    // The bandwidth bounds were taken once, before the outer loop, but the offset
                    // bounds are read again for each bandwidth after it has been set. The same
                    // plan is changed in place throughout.
                    for (int64_t offset :
                         spread(ChPlanGetNoiseOffsetMin(base.get(), 0), ChPlanGetNoiseOffsetMax(base.get(), 0))) {
                        if (ChPlanSetNoiseOffset(base.get(), 0, int32_t(offset)) == CHPLAN_OK)
                            roundTrip(base.get(), where + " noise " + std::to_string(bw) + " " + std::to_string(offset));
                    }
                }
            } else if (type == CH_TYPE_DIGITAL || type == CH_TYPE_DVBT || type == CH_TYPE_DVBT2) {
                for (int64_t bw : spread(ChPlanGetBandwidthMin(base.get(), 0), ChPlanGetBandwidthMax(base.get(), 0))) {
                    if (ChPlanSetBandwidth(base.get(), 0, int32_t(bw)) == CHPLAN_OK)
                        roundTrip(base.get(), where + " bw " + std::to_string(bw));
                }
            } else if (type != CH_TYPE_FM) {
                uint32_t qams[8];
                const int n = ChPlanListQam(base.get(), 0, qams, 8);
                for (int q = 0; q < n; ++q) {
                    if (ChPlanSetQam(base.get(), 0, int32_t(qams[q])) != CHPLAN_OK)
                        continue;
                    // The symbol rate bounds are read after the QAM is set, so they belong to that
                    // QAM.
                    for (int64_t sr :
                         spread(ChPlanGetSymbolRateMin(base.get(), 0), ChPlanGetSymbolRateMax(base.get(), 0))) {
                        if (ChPlanSetSymbolRate(base.get(), 0, int32_t(sr)) == CHPLAN_OK)
                            roundTrip(base.get(), where + " qam " + std::to_string(qams[q]) + " sr " + std::to_string(sr));
                    }
                }
            }
        }
    }
    // Refused combinations are skipped silently above; this floor fails the test if so many are
    // refused that hardly anything is checked.
    EXPECT_GT(trips, 200);
}

TEST_F(ChPlanRoundTrip, SeededRandomPlansOfDistinctFrequencies)
{
    const uint32_t s = seed();
    SCOPED_TRACE("seed " + std::to_string(s) + " (OSTREL_ROUNDTRIP_SEED repeats it)");
    // The numbers of mt19937 are fixed by the C++ standard, and plain remainders are used instead
    // of the library's distributions, whose results may differ between implementations. The same
    // seed therefore gives the same plans anywhere.
    std::mt19937 random(s);
    for (int round = 0; round < 20; ++round) {
        PlanPtr plan(ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr));
        const std::string name = "Plan " + std::to_string(random() % 100000);
        ChPlanSetName(plan.get(), name.c_str());
        std::set<uint32_t> used;
        const int channels = int(random() % 60) + 1;
        for (int k = 0; k < channels; ++k) {
            const uint32_t type = random() % CH_TYPE_COUNT;
            PlanPtr probe = oneChannel(type, type == CH_TYPE_FM ? 100000000 : 474000000);
            if (!probe)
                continue;
            const uint32_t low = ChPlanGetFreqMin(probe.get(), 0);
            const uint32_t high = ChPlanGetFreqMax(probe.get(), 0);
            const uint32_t raster = type == CH_TYPE_FM ? 50000 : 125000;
            // The + 1 lets the upper end be drawn too: a range of 300 kHz with a 50 kHz raster
            // gives seven choices, 0 to 6 steps above low.
            const uint32_t freq = low + (random() % ((high - low) / raster + 1)) * raster;
            // With distinct frequencies the records have one possible order, which keeps the
            // comparison by index in roundTrip unambiguous. A repeated draw is dropped, so a plan
            // may hold fewer channels than were drawn.
            if (used.count(freq))
                continue;
            // The index stays right only until the next channel is added, as a lower frequency
            // would move this one up; the name and the field steps are therefore done before that.
            const int32_t at = ChPlanAddNew(plan.get(), type, freq, nullptr);
            if (at < 0)
                continue;
            used.insert(freq);
            char chName[CH_NAME_SIZE];
            std::snprintf(chName, sizeof chName, "CH%u", unsigned(random() % 100000));
            ChPlanSetChName(plan.get(), uint32_t(at), chName);
            // A few random steps of the fields; each setter keeps the record valid.
            for (int step = 0; step < 4; ++step) {
                const int32_t direction = random() % 2 ? CH_STEP_UP : CH_STEP_DOWN;
                // The field is drawn without regard to the type, so some calls address a field the
                // channel does not have. Their results are ignored, and roundTrip compares
                // whatever state the record ends in.
                switch (random() % 8) {
                case 0: ChPlanSetSnr(plan.get(), uint32_t(at), direction); break;
                case 1: ChPlanSetStandard(plan.get(), uint32_t(at), direction); break;
                case 2: ChPlanSetAudio(plan.get(), uint32_t(at), direction); break;
                case 3: ChPlanSetSystem(plan.get(), uint32_t(at), direction); break;
                case 4: ChPlanSetBandwidth(plan.get(), uint32_t(at), direction); break;
                case 5: ChPlanSetQam(plan.get(), uint32_t(at), direction); break;
                case 6: ChPlanSetSymbolRate(plan.get(), uint32_t(at), direction); break;
                default: ChPlanSetNoiseBw(plan.get(), uint32_t(at), direction); break;
                }
            }
        }
        roundTrip(plan.get(), "round " + std::to_string(round));
    }
}

// Each lambda sends one text through a save and a load and returns what came back, and
// lostCharacters uses it to find what is lost.
TEST_F(ChPlanRoundTrip, TextFieldsCarryEveryCharacterButBlanksAtTheEndsAndLineBreaks)
{
    const auto planName = [&](const std::string &text) {
        PlanPtr plan(ChPlanNew(4, nullptr));
        ChPlanSetName(plan.get(), text.c_str());
        uint32_t id = 0;
        // A refused save returns an empty string, so the text counts as not carried instead of
        // ending the test.
        if (ChPlanSave(plan.get(), &drive, &id) != CHPLAN_OK)
            return std::string();
        PlanPtr back(ChPlanLoad(&drive, id, CHPLAN_SELECT_ALL, 4, nullptr));
        ChPlanDeleteFile(&drive, id);
        char name[CHPLAN_NAME_SIZE + 1] = {};
        ChPlanGetName(back.get(), name, sizeof name);
        return std::string(name);
    };
    // The comparison is for equality, so the test fails both when an additional character is lost
    // and when one listed as not carried comes through.
    EXPECT_EQ(lostCharacters(CHPLAN_NAME_SIZE - 1, planName), iniNotCarried());
    const auto channelName = [&](const std::string &text) {
        // oneChannel gives the plan a fixed name, so a refusal here cannot come from the plan's
        // name.
        PlanPtr plan = oneChannel(CH_TYPE_FM, 100000000, [&](tChPlan *p) { ChPlanSetChName(p, 0, text.c_str()); });
        uint32_t id = 0;
        if (ChPlanSave(plan.get(), &drive, &id) != CHPLAN_OK)
            return std::string();
        PlanPtr back(ChPlanLoad(&drive, id, CHPLAN_SELECT_ALL, 4, nullptr));
        ChPlanDeleteFile(&drive, id);
        char name[CH_NAME_SIZE + 1] = {};
        ChPlanGetChName(back.get(), 0, name, sizeof name);
        return std::string(name);
    };
    EXPECT_EQ(lostCharacters(CH_NAME_SIZE - 1, channelName), iniNotCarried());
    // A plan without a name is refused at save (its reader would refuse the file); the old file stays.
    PlanPtr plan(ChPlanNew(4, nullptr));
    uint32_t id = 0;
    // No name has been set, yet this save succeeds, so a new plan already carries a name that is
    // not blank.
    ASSERT_EQ(ChPlanSave(plan.get(), &drive, &id), CHPLAN_OK);
    const std::vector<uint8_t> old = fileBytes(&drive, id);
    for (const char *blank : {"", "   ", "\t"}) {
        ChPlanSetName(plan.get(), blank);
        // Passing the existing id aims the save at the old file, so the byte comparison shows that
        // a refusal comes before anything there is overwritten.
        uint32_t again = id;
        EXPECT_EQ(ChPlanSave(plan.get(), &drive, &again), CHPLAN_ERR_FORMAT) << "[" << blank << "]";
        EXPECT_EQ(fileBytes(&drive, id), old);
    }
    // An empty channel name is carried.
    PlanPtr empty = oneChannel(CH_TYPE_FM, 100000000, [](tChPlan *p) { ChPlanSetChName(p, 0, ""); });
    roundTrip(empty.get(), "empty channel name");
}
