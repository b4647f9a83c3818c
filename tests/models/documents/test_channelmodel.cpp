/*
 * Drives a channel model the way a view would: values go in through setData and come back through
 * data, flags and roles. OneChannel builds a real plan with one channel, wraps it in a plan model
 * and takes the channel model from that, so an edit runs through model and plan together. The
 * tests cover which rows a channel type shows, which writes are refused, which values change along
 * with another and how a channel keeps its identity when it moves in the plan. The TV-system
 * setting has to be in place before the models and the TvSystem the expected values come from.
 */
#include "documents/channelmodel.h"
#include "documents/chplanmodel.h"
#include "document_fixtures.h"
#include "tree/treemodel.h"
#include "documents/tvsystem.h"

#include "channels/chplan.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>
#include <set>
#include <vector>

using namespace Ostrel::Models;
using DocumentFixtures::TvSystemSetting;

namespace {

// A plan of one or more channels with its plan model and a channel model over channel 0.
struct OneChannel
{
    // Declared before planModel because members are initialised in this order and the plan model
    // takes this pointer.
    tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
    std::unique_ptr<ChPlanModel> planModel{new ChPlanModel(plan)};
    ChannelModel *model = nullptr;

    OneChannel(uint type, uint hz)
    {
        ChPlanAddNew(plan, type, hz, nullptr);
        model = planModel->createChannelModel(0);
    }
    ~OneChannel()
    {
        planModel.reset(); // owns the channel model
        // The plan is a raw pointer that has to outlive both models, so it is freed last. Left to
        // the implicit member destruction, the plan model would go only after this call.
        ChPlanFree(plan);
    }
    // A row that does not apply to the channel keeps its number and stays in rowCount; it is told
    // apart by having no item flags at all. Row numbers therefore mean the same for all types.
    std::set<int> shownRows() const
    {
        std::set<int> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->flags(model->index(row, 0)) != Qt::NoItemFlags)
                rows.insert(row);
        }
        return rows;
    }
    // The edit role gives the raw number, such as 100000000, where the display role gives the
    // formatted text "100.00 MHz".
    QVariant value(int row, int role = Qt::EditRole) const { return model->data(model->index(row, 0), role); }
    bool set(int row, const QVariant &v) { return model->setData(model->index(row, 0), v, Qt::EditRole); }
};

} // namespace

TEST(ChannelModel, EachTypeShowsItsOwnRows)
{
    // As the first local it is set before the models are built and removed after they are
    // destroyed.
    TvSystemSetting setting(0);
    const struct
    {
        uint type;
        uint hz;
        std::set<int> rows;
    } cases[] = {
        {CH_TYPE_ANALOG, 49750000, {0, 1, 2, 3, 4, 5, 6, 9}}, // mono: no second audio offset
        {CH_TYPE_SINGLE, 50000000, {0, 1, 2, 3, 9, 10, 11}},  {CH_TYPE_FM, 100000000, {0, 2, 3}},
        {CH_TYPE_DIGITAL, 474000000, {0, 1, 2, 3, 8, 9}},     {CH_TYPE_J83A, 474000000, {0, 1, 2, 3, 12, 13}},
        {CH_TYPE_J83B, 474000000, {0, 1, 2, 3, 12, 13}},      {CH_TYPE_J83C, 474000000, {0, 1, 2, 3, 12, 13}},
        {CH_TYPE_DVBT, 474000000, {0, 1, 2, 3, 8}},           {CH_TYPE_DVBT2, 474000000, {0, 1, 2, 3, 8}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        OneChannel channel(c.type, c.hz);
        ASSERT_EQ(uint(channel.model->channelType()), c.type);
        // In Fatal mode a broken model rule ends the whole test program instead of failing just
        // this case.
        QAbstractItemModelTester tester(channel.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(channel.shownRows(), c.rows);
        // Asked of hidden rows too: analog does not show row 8 and still answers 3. The comparison
        // relies on the DVB-T types having the highest numbers of the types listed.
        EXPECT_EQ(channel.value(8, DelegateRole).toInt(), c.type >= CH_TYPE_DVBT ? 2 : 3);
    }

    OneChannel analog(CH_TYPE_ANALOG, 49750000);
    // Range mode takes away number, frequency and name, so rows 1, 2 and 3 drop out of the mono
    // analog set above.
    analog.model->setRangeMode(true);
    EXPECT_EQ(analog.shownRows(), (std::set<int>{0, 4, 5, 6, 9}));
}

TEST(ChannelModel, RolesOfTheRows)
{
    TvSystemSetting setting(0);
    OneChannel fm(CH_TYPE_FM, 100000000);
    ChannelModel &model = *fm.model;
    EXPECT_EQ(model.roleNames(), parameterRoleNames());
    EXPECT_EQ(model.roleNames().size(), 12);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Value"));
    EXPECT_EQ(model.headerData(4, Qt::Vertical).toString(), QStringLiteral("Standart"));
    EXPECT_FALSE(model.headerData(14, Qt::Vertical).isValid());
    // FM shows just rows 0, 2 and 3, but the hidden ones must answer their id as well.
    for (int row = 0; row < ChannelModel::RowCount; ++row)
        EXPECT_EQ(fm.value(row, IdRole).toInt(), row);
    // Two decimals are enough for the FM step: 50000 Hz is 0.05 MHz.
    EXPECT_EQ(fm.value(2, DecimalsValueRole).toInt(), 2);
    EXPECT_FALSE(fm.value(3, DecimalsValueRole).isValid());
    EXPECT_EQ(fm.value(2, StepValueRole).toUInt(), 50000u);
    EXPECT_EQ(fm.value(2, MinValueRole).toUInt(), ChFreqMin(CH_TYPE_FM));
    EXPECT_EQ(fm.value(3, MaxValueRole).toInt(), 10);
    EXPECT_EQ(fm.value(3, DelegateRole).toInt(), 1);
    EXPECT_EQ(fm.value(13, DelegateRole).toInt(), 4);
    EXPECT_EQ(fm.value(0).toUInt(), uint(CH_TYPE_FM));
    EXPECT_EQ(fm.value(2).toUInt(), 100000000u);
    EXPECT_EQ(fm.value(2, Qt::DisplayRole).toString(), QStringLiteral("100.00 MHz"));
    EXPECT_EQ(fm.value(1).toInt(), -1); // an FM frequency lies in no TV channel here

    OneChannel analog(CH_TYPE_ANALOG, 49750000);
    // Analog needs a third decimal, since one 125 kHz step up from 49.750 MHz is 49.875 MHz.
    EXPECT_EQ(analog.value(2, DecimalsValueRole).toInt(), 3);
    // The edit value counts the TV system's channels from zero, while the display text is the
    // channel's label: 0 is shown as "1".
    EXPECT_EQ(analog.value(1).toInt(), 0);
    EXPECT_EQ(analog.value(1, Qt::DisplayRole).toString(), QStringLiteral("1"));
}

TEST(ChannelModel, SetDataTakesTheEditRoleOnlyAndAnswersFalseWhenRefused)
{
    TvSystemSetting setting(0);
    OneChannel channel(CH_TYPE_ANALOG, 49750000);
    const QString name = channel.value(3).toString();
    EXPECT_FALSE(channel.model->setData(channel.model->index(3, 0), "X", Qt::DisplayRole));
    // Right role, wrong column: the write must be refused for the index alone.
    EXPECT_FALSE(channel.model->setData(channel.model->index(3, 0).sibling(3, 1), "X", Qt::EditRole));
    EXPECT_EQ(channel.value(3).toString(), name);

    EXPECT_TRUE(channel.set(3, name)); // the same value: nothing to do
    EXPECT_TRUE(channel.set(3, QStringLiteral("Main")));
    EXPECT_EQ(channel.value(3).toString(), QStringLiteral("Main"));

    // Created after the accepted renames, so the count below comes from the refused writes alone.
    QSignalSpy changed(channel.planModel.get(), &ChPlanModel::changed);
    // 49750000 is 398 steps of 125000 Hz; 49760000 would be 398.08 steps. The old frequency must
    // stay, not a rounded one.
    EXPECT_FALSE(channel.set(2, 49760000u)); // off the 125 kHz raster
    EXPECT_EQ(channel.value(2).toUInt(), 49750000u);
    EXPECT_FALSE(channel.set(13, 6875u)); // an analog channel has no symbol rate
    // -1 is what the row reads when the frequency lies in no channel; it cannot be chosen.
    EXPECT_FALSE(channel.set(1, -1));
    EXPECT_GE(changed.count(), 1); // views still hear of the attempt

    // CH_STEP_UP is a command, not a method, so the row must read back a real method afterwards
    // and not the number written.
    EXPECT_TRUE(channel.set(9, uint(CH_STEP_UP))); // stepping commands pass through
    EXPECT_EQ(channel.value(9).toUInt(), uint(CH_SNR_INBAND));
}

TEST(ChannelModel, ChoicesSetTheirCompanionValues)
{
    TvSystemSetting setting(0);
    const struct
    {
        const char *what;
        uint type;
        int row;
        uint value;
        int companionRow;
        // Zero makes the test compare with the value read just before the write.
        uint companion; // 0: unchanged
        bool accepted;
    } cases[] = {
        {"NICAM", CH_TYPE_ANALOG, 6, CH_AUDIO_NICAM, 7, 5850000, true},
        {"Stereo", CH_TYPE_ANALOG, 6, CH_AUDIO_DUAL, 7, 5742000, true},
        {"J.83-B QAM256", CH_TYPE_J83B, 12, CH_QAM256, 13, 5361, true},
        {"J.83-B QAM128 is refused", CH_TYPE_J83B, 12, CH_QAM128, 13, 0, false},
        {"DVB-C QAM128", CH_TYPE_J83A, 12, CH_QAM128, 13, 6875, true},
        {"J.83-C QAM256", CH_TYPE_J83C, 12, CH_QAM256, 13, 5274, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OneChannel channel(c.type, c.type == CH_TYPE_ANALOG ? 49750000 : 474000000);
        if (c.type == CH_TYPE_ANALOG) {
            ASSERT_TRUE(channel.set(4, uint(CH_STD_D))); // a standard with NICAM
        }
        // Read after the standard is set, so a change the standard itself makes is not taken for
        // an effect of the tested write. The spy below starts here for the same reason.
        const uint before = channel.value(c.companionRow).toUInt();
        QSignalSpy dataChanged(channel.model, &QAbstractItemModel::dataChanged);
        ASSERT_EQ(channel.set(c.row, c.value), c.accepted);
        // Covers both outcomes: an accepted value must be read back, and a refused one must not
        // show up in the row.
        EXPECT_EQ(channel.value(c.row).toUInt() == c.value, c.accepted);
        EXPECT_EQ(channel.value(c.companionRow).toUInt(), c.companion ? c.companion : before);
        // The refused QAM128 has to signal too, although nothing in the channel changed.
        EXPECT_GE(dataChanged.count(), 1);
    }

    // J.83-B back to QAM64 from QAM256.
    OneChannel j83b(CH_TYPE_J83B, 474000000);
    // The detour through QAM256 first puts 5361 into row 13, so the 5057 checked below must come
    // from the return to QAM64.
    ASSERT_TRUE(j83b.set(12, uint(CH_QAM256)));
    ASSERT_TRUE(j83b.set(12, uint(CH_QAM64)));
    EXPECT_EQ(j83b.value(13).toUInt(), 5057u);

    OneChannel analog(CH_TYPE_ANALOG, 49750000);
    ASSERT_TRUE(analog.set(4, uint(CH_STD_D)));
    ASSERT_TRUE(analog.set(6, uint(CH_AUDIO_NICAM)));
    // Row 7 is hidden for mono and appears once an audio mode with a second carrier is chosen.
    EXPECT_TRUE(analog.shownRows().count(7));
    EXPECT_EQ(analog.value(7, Qt::DisplayRole).toString(), QStringLiteral("5.850 MHz"));
}

TEST(ChannelModel, FrequencyAndTypeChangesFollowTheTvSystem)
{
    TvSystemSetting setting(0);
    TvSystem system;

    OneChannel fm(CH_TYPE_FM, 100000000);
    ASSERT_TRUE(fm.set(2, 98100000u));
    EXPECT_EQ(fm.value(3).toString(), QStringLiteral("98.10 FM"));

    // Moving an analog channel onto channel 3 takes that channel's label and defaults.
    OneChannel analog(CH_TYPE_ANALOG, 49750000);
    // Moves the method off its default first; otherwise the CH_SNR_INBAND expected after the move
    // would prove nothing.
    ASSERT_TRUE(analog.set(9, uint(CH_SNR_OUTBAND)));
    ASSERT_TRUE(analog.set(2, system.channelFrequency(2, CH_TYPE_ANALOG)));
    EXPECT_EQ(analog.value(3).toString(), system.channelId(2) + " ch");
    EXPECT_EQ(analog.value(9).toUInt(), uint(CH_SNR_INBAND));
    EXPECT_EQ(analog.value(4).toUInt(), system.standard(2));
    // Within the same channel the name stays.
    ASSERT_TRUE(analog.set(3, QStringLiteral("Mine")));
    // One raster step up is a valid frequency that still lies in channel 3, so the label is not
    // taken again.
    ASSERT_TRUE(analog.set(2, system.channelFrequency(2, CH_TYPE_ANALOG) + 125000));
    EXPECT_EQ(analog.value(3).toString(), QStringLiteral("Mine"));

    // The channel number picks the channel's frequency.
    ASSERT_TRUE(analog.set(1, 3));
    EXPECT_EQ(analog.value(2).toUInt(), system.channelFrequency(3, CH_TYPE_ANALOG));
    EXPECT_EQ(analog.value(1).toInt(), 3);

    // A type change keeps the name, takes the channel's centre and the type's defaults.
    OneChannel channel(CH_TYPE_ANALOG, 49750000);
    ASSERT_TRUE(channel.set(3, QStringLiteral("Keep")));
    QSignalSpy typeChanged(channel.model, &ChannelModel::typeChanged);
    ASSERT_TRUE(channel.set(0, uint(CH_TYPE_DVBT)));
    ASSERT_EQ(typeChanged.count(), 1);
    EXPECT_EQ(typeChanged.at(0).at(0).toUInt(), uint(CH_TYPE_DVBT));
    EXPECT_EQ(channel.value(3).toString(), QStringLiteral("Keep"));
    // The centre depends on the type as well as the channel, so the frequency changes though the
    // channel number does not.
    EXPECT_EQ(channel.value(2).toUInt(), system.channelFrequency(0, CH_TYPE_DVBT));
    EXPECT_EQ(channel.value(8).toUInt(), 8000000u);
    EXPECT_EQ(channel.shownRows(), (std::set<int>{0, 1, 2, 3, 8}));
}

TEST(ChannelModel, EditsFollowTheChannelWhenItMovesPastItsNeighbours)
{
    TvSystemSetting setting(0);
    OneChannel channel(CH_TYPE_DVBT, 474000000);
    ChPlanAddNew(channel.plan, CH_TYPE_DVBT, 482000000, nullptr);
    ChPlanAddNew(channel.plan, CH_TYPE_DVBT, 490000000, nullptr);
    // Started once all three channels are in the plan, so that it watches the move itself.
    QAbstractItemModelTester tester(channel.planModel.get(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(channel.model->channelIndex(), 0u);
    // 498 MHz lies above the neighbours at 482 and 490 MHz, so the edited channel goes from index
    // 0 to index 2.
    ASSERT_TRUE(channel.set(2, 498000000u));
    EXPECT_EQ(channel.model->channelIndex(), 2u);
    // A model still holding index 0 would rename the 482 MHz channel here.
    ASSERT_TRUE(channel.set(3, QStringLiteral("Moved")));
    EXPECT_EQ(channel.planModel->channelName(2), QStringLiteral("Moved"));
    EXPECT_EQ(channel.planModel->channelFrequency(2), 498000000u);
}

TEST(ChannelModel, AllowedTypesLeaveTheEditedChannelOutOfTheCount)
{
    TvSystemSetting setting(0);
    // Fills upwards from 600 MHz in 1 MHz steps, so the added channels never share a frequency
    // with the edited one at 474 or 100 MHz.
    auto fillTv = [](tChPlan *plan, int count) {
        for (int i = 0; i < count; ++i)
            ChPlanAddNew(plan, CH_TYPE_DVBT, 600000000 + uint(i) * 1000000, nullptr);
    };
    const QSet<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};

    OneChannel tv(CH_TYPE_DVBT, 474000000);
    fillTv(tv.plan, 139); // 140 TV channels with the edited one
    // Leaving out the edited channel gives 139 others, so it may still become any TV type. If it
    // counted itself, the total of 140 would already be full.
    EXPECT_EQ(tv.model->allowedValues(0), all);
    tv.model->setFmExcluded(true);
    EXPECT_EQ(tv.model->allowedValues(0), all - QSet<int>{2});

    OneChannel fm(CH_TYPE_FM, 100000000);
    fillTv(fm.plan, 140);
    // Here 140 others are TV channels, so the edited FM channel can only stay FM, which is type 2.
    EXPECT_EQ(fm.model->allowedValues(0), QSet<int>{2});

    OneChannel dvbt(CH_TYPE_DVBT, 474000000);
    EXPECT_EQ(dvbt.model->allowedValues(12), QSet<int>());
    EXPECT_TRUE(dvbt.model->allowedValues(8).contains(8000000));
    OneChannel analog(CH_TYPE_ANALOG, 49750000);
    EXPECT_TRUE(analog.model->allowedValues(6).contains(CH_AUDIO_MONO));
    // An empty set does not mean a hidden row: the frequency is shown, but it is bounded by the
    // minimum and maximum roles instead of a list.
    EXPECT_TRUE(analog.model->allowedValues(2).isEmpty());
}

TEST(ChannelModel, EachTypeTakesItsDefaultsWhenItMovesToAnotherChannelOrChangesType)
{
    TvSystemSetting setting(1); // its first channels are 7 MHz wide (B), its UHF ones 8 MHz (G)
    TvSystem system;
    const int vhf = 0;
    const int uhf = system.rowForFrequency(474000000);
    // The move has to change both width and standard, or the defaults could not be told from
    // values carried over. These checks stop the test if the TV system does not offer such a pair.
    ASSERT_EQ(system.bandwidth(vhf), 7000000u);
    ASSERT_EQ(system.bandwidth(uhf), 8000000u);
    ASSERT_NE(system.standard(vhf), system.standard(uhf));
    const uint vhfBandwidth = system.bandwidth(vhf);

    enum Rows
    {
        Standard = ChannelModel::StandardRow,
        Color = ChannelModel::ColorSystemRow,
        Audio = ChannelModel::AudioRow,
        Bandwidth = ChannelModel::BandwidthRow,
        Snr = ChannelModel::SnrMethodRow,
        NoiseBandwidth = ChannelModel::NoiseBandwidthRow,
        NoiseOffset = ChannelModel::NoiseOffsetRow,
        Qam = ChannelModel::ConstellationRow,
        SymbolRate = ChannelModel::SymbolRateRow
    };
    // The two expected values part ways for the bandwidth: a move takes the channel's own 7 MHz,
    // while a type change on that same channel gives 8 MHz.
    struct Value
    {
        int row;
        uint other;    // set before the move, so that the default shows
        uint onMove;   // after a move into the first channel
        uint onChange; // after a change into the type on the first channel
    };
    const struct
    {
        uint type;
        std::vector<Value> values;
    } cases[] = {
        {CH_TYPE_ANALOG,
         {{Standard, CH_STD_G, system.standard(vhf), system.standard(vhf)},
          {Color, CH_COLOR_PAL, CH_COLOR_AUTO, CH_COLOR_AUTO},
          {Audio, CH_AUDIO_NICAM, CH_AUDIO_MONO, CH_AUDIO_MONO},
          {Snr, CH_SNR_OUTBAND, CH_SNR_INBAND, CH_SNR_INBAND}}},
        {CH_TYPE_SINGLE,
         {{Snr, CH_SNR_OUTBAND, CH_SNR_OFF, CH_SNR_OFF},
          {NoiseBandwidth, 5000000, 6000000, 6000000},
          {NoiseOffset, 2000000, 1000000, 1000000}}},
        {CH_TYPE_DIGITAL,
         {{Snr, CH_SNR_OUTBAND, CH_SNR_OFF, CH_SNR_OFF}, {Bandwidth, 8000000, vhfBandwidth, 8000000}}},
        {CH_TYPE_J83A, {{Qam, CH_QAM64, CH_QAM256, CH_QAM256}, {SymbolRate, 6900, 6875, 6875}}},
        {CH_TYPE_J83B, {{Qam, CH_QAM64, CH_QAM256, CH_QAM256}, {SymbolRate, 5057, 5361, 5361}}},
        {CH_TYPE_J83C, {{Qam, CH_QAM64, CH_QAM256, CH_QAM256}, {SymbolRate, 5000, 5274, 5274}}},
        {CH_TYPE_DVBT, {{Bandwidth, 8000000, vhfBandwidth, 8000000}}},
        {CH_TYPE_DVBT2, {{Bandwidth, 8000000, vhfBandwidth, 8000000}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Starts on the UHF channel, so choosing the first channel below is a real move.
        OneChannel moved(c.type, system.channelFrequency(uhf, c.type));
        for (const Value &v : c.values) {
            // Rows are written in table order, and Qam stands before SymbolRate because choosing a
            // constellation also sets the symbol rate. The result is not checked here; the next
            // line catches a write that left the default in place.
            moved.set(v.row, v.other);
            ASSERT_NE(moved.value(v.row).toUInt(), v.onMove) << v.row;
        }
        ASSERT_TRUE(moved.set(ChannelModel::NumberRow, vhf));
        for (const Value &v : c.values)
            EXPECT_EQ(moved.value(v.row).toUInt(), v.onMove) << v.row;

        // The starting type must differ from the tested one, so analog starts from DVB-T and the
        // rest from analog.
        const uint before = c.type == CH_TYPE_ANALOG ? CH_TYPE_DVBT : CH_TYPE_ANALOG;
        OneChannel changed(before, system.channelFrequency(vhf, before));
        ASSERT_TRUE(changed.set(ChannelModel::TypeRow, c.type));
        // The type change must stay on the first channel, since the expected defaults are those
        // for that channel.
        ASSERT_EQ(changed.value(ChannelModel::NumberRow).toInt(), vhf);
        for (const Value &v : c.values)
            EXPECT_EQ(changed.value(v.row).toUInt(), v.onChange) << v.row;
    }
}
