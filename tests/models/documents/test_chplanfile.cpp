/*
 * Checks channel-plan documents from the bytes on disk up to the table model. The file tests write
 * raw text into a temporary store, let a section list it, then open, edit and commit the items and
 * read the bytes back. The model tests leave storage out and drive a ChPlanModel over a plan built
 * in memory. Both sorts set the TV system before they build a store or a model, because default
 * channels, names and neighbouring frequencies are derived from it. The listing tests at the end
 * feed content that cannot be a plan and check that it is flagged while its neighbours stay
 * usable.
 */
#include "documents/chplanfile.h"
#include "documents/channelmodel.h"
#include "document_fixtures.h"
#include "documents/tvsystem.h"

#include "tree/transfer.h"

#include "channels/chplan.h"
#include "store/kinds.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <memory>

using namespace Ostrel::Models;
using DocumentFixtures::TempStore;
using DocumentFixtures::TvSystemSetting;

namespace {

// A small plan as the analyser writes it: an analog channel 1 (OIRT) and an FM station.
const QByteArray kPlanText = "\r\n[]\r\nname = Town net\r\n\r\n"
                             "[0]\r\nname = 1 ch\r\ntype = analog\r\nfreq = 49750000\r\nsnr = inband\r\n"
                             "standard = d\r\nsystem = pal\r\naudio = mono\r\n\r\n"
                             "[1]\r\nname = Radio\r\ntype = fm\r\nfreq = 100000000\r\n\r\n\r\n";

// Gives null both when the section does not hold exactly one item and when that item is of another
// type, so a single ASSERT_TRUE in the caller covers both cases.
ChPlanFile *onlyPlan(Section *section)
{
    return section->childCount() == 1 ? qobject_cast<ChPlanFile *>(section->file(0)) : nullptr;
}

// A plan built in memory, freed with the fixture; channels are added by type and frequency.
struct MemoryPlan
{
    // The plan has to stay declared above the model: members are initialised in declaration order,
    // and the model is constructed on this pointer.
    tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
    std::unique_ptr<ChPlanModel> model{new ChPlanModel(plan)};

    // The model only refers to the plan, so it has to go first. Members are destroyed after this
    // body has run, so without the reset the model would outlive the plan it points to.
    ~MemoryPlan()
    {
        model.reset();
        ChPlanFree(plan);
    }
    // Returns the row of the new channel, or -1 when it is not taken. Rows follow frequency, so a
    // row kept from an earlier call can be out of date after the next one.
    int add(uint type, uint hz) { return ChPlanAddNew(plan, type, hz, nullptr); }
    // Channels lie 1 MHz apart, so no two share a frequency: 140 of them from the default start
    // cover 200 to 339 MHz.
    void fillTv(int count, uint fromHz = 200000000)
    {
        for (int i = 0; i < count; ++i)
            add(CH_TYPE_DVBT, fromHz + uint(i) * 1000000);
    }
    // The 100 kHz step puts 99 stations at 88.0 to 97.8 MHz, which is below the 100 MHz source
    // channel that the adding test places after them.
    void fillFm(int count)
    {
        for (int i = 0; i < count; ++i)
            add(CH_TYPE_FM, 88000000 + uint(i) * 100000);
    }
};

} // namespace

// TVPLAN01.INI is taken beforehand, so the commit has to choose TVPLAN02.INI. The title is
// numbered separately from the file name and is still "Channel Plan 1".
TEST(ChPlanFile, NewPlanIsOpenWithTheFirstChannelOfTheTvSystemAndSavesToTheFirstFreeName)
{
    TvSystemSetting setting(0);
    TempStore store;
    store.write(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI"), kPlanText);
    Section *plans = store.section(ChannelPlanType);
    std::unique_ptr<File> created(plans->createNewFile());
    auto *file = qobject_cast<ChPlanFile *>(created.get());
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isOpened());
    EXPECT_FALSE(file->allowsDuplicates());
    EXPECT_EQ(file->displayName(), QStringLiteral("Channel Plan 1"));
    EXPECT_EQ(file->readTitle(), QStringLiteral("Channel Plan 1"));
    ASSERT_TRUE(file->model());
    ChPlanModel *model = file->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->channelType(0), CH_TYPE_ANALOG);
    EXPECT_EQ(model->channelFrequency(0), 49750000u);
    EXPECT_EQ(model->channelName(0), QStringLiteral("1 ch"));
    EXPECT_EQ(model->channelStandard(0), int(TvSystem().standard(0)));
    EXPECT_EQ(model->channelSnrMethod(0), CH_SNR_INBAND);
    // A plan that was never saved counts as modified before any edit; the commit below clears that
    // state.
    EXPECT_TRUE(file->isModified());

    QSignalSpy modification(file, &File::modificationStateChanged);
    // A failed ASSERT leaves the test here, while the unique_ptr still owns the file and deletes
    // it. Only after a successful commit may the pointer be released, or the file would have two
    // owners.
    ASSERT_TRUE(file->commit());
    created.release(); // the section owns it now
    EXPECT_GE(modification.count(), 1);
    EXPECT_FALSE(file->isNew());
    EXPECT_NE(file->fileIdx(), 0u);
    EXPECT_TRUE(plans->containsChild(file));
    EXPECT_FALSE(file->isModified());
    const QByteArray written = store.read(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN02.INI"));
    EXPECT_TRUE(written.contains("name = Channel Plan 1\r\n")) << written.constData();
    EXPECT_TRUE(written.contains("freq = 49750000\r\n"));
}

TEST(ChPlanFile, WithoutTvSystemNewPlanHasNoChannel)
{
    // An invalid variant stands for no TV system chosen. The plan still opens and still has a
    // model; it just has no channel to start from.
    TvSystemSetting setting{QVariant()};
    TempStore store;
    std::unique_ptr<File> file(store.section(ChannelPlanType)->createNewFile());
    auto *plan = qobject_cast<ChPlanFile *>(file.get());
    ASSERT_TRUE(plan && plan->model());
    EXPECT_EQ(plan->model()->rowCount(), 0);
    // An empty plan answers 0 to a removal, whereas the removal test further down gets 1 for a row
    // past the end and for the last remaining channel. A result of 0 alone therefore does not show
    // that a row went.
    EXPECT_EQ(plan->model()->removeChannel(0), 0);
    EXPECT_EQ(plan->model()->systemRowOfChannel(0), 0u);
}

// The second file has a channel type the reader does not know, which is enough to make the whole
// plan corrupted.
TEST(ChPlanFile, ListingReadsTheTitleAndLeavesItClosedAndDamagedFilesCorrupted)
{
    TvSystemSetting setting(0);
    TempStore store;
    store.write(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI"), kPlanText);
    store.write(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN02.INI"), "[0]\r\ntype = nothing\r\n");
    Section *plans = store.section(ChannelPlanType);
    ASSERT_EQ(plans->childCount(), 2);
    int corrupted = 0;
    // The order in which the section lists the two files is not assumed. Each item is judged by
    // its own state, and the count after the loop proves that both branches ran once.
    for (int i = 0; i < 2; ++i) {
        auto *file = qobject_cast<ChPlanFile *>(plans->file(i));
        ASSERT_TRUE(file);
        EXPECT_FALSE(file->isOpened());
        // Listing takes the title out of the file but keeps no plan and no model; those exist only
        // while the file is open.
        EXPECT_FALSE(file->plan());
        EXPECT_FALSE(file->model());
        if (file->isCorrupted()) {
            ++corrupted;
            EXPECT_EQ(file->displayName(), QStringLiteral("*corrupted file*"));
            // Opening a corrupted item has to fail cleanly: it stays closed, gets no model and
            // reports a nonzero result.
            file->open();
            EXPECT_FALSE(file->isOpened());
            EXPECT_FALSE(file->model());
            EXPECT_NE(file->result(), 0);
        } else {
            EXPECT_EQ(file->displayName(), QStringLiteral("Town net"));
        }
    }
    EXPECT_EQ(corrupted, 1);
}

// The modified state comes from comparing content with the checksum taken at load, not from a flag
// set by edits, so undoing an edit by hand makes the file unmodified again.
TEST(ChPlanFile, ModifiedWhileTheChecksumDiffersAndSavingWritesTheFileBack)
{
    TvSystemSetting setting(0);
    TempStore store;
    store.write(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI"), kPlanText);
    ChPlanFile *file = onlyPlan(store.section(ChannelPlanType));
    ASSERT_TRUE(file);
    file->open();
    ASSERT_TRUE(file->isOpened());
    ChPlanModel *model = file->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(file->isModified());
    EXPECT_EQ(model->rowCount(), 2);

    QSignalSpy modification(file, &File::modificationStateChanged);
    file->setName(QStringLiteral("Other"));
    EXPECT_TRUE(file->isModified());
    EXPECT_EQ(file->displayName(), QStringLiteral("Town net")); // the item is renamed on commit
    file->setName(QStringLiteral("Town net"));
    EXPECT_FALSE(file->isModified()); // back to the loaded content
    model->setChannelName(QStringLiteral("Radio 1"), 1);
    EXPECT_TRUE(file->isModified());
    // The signal reports changes of state, not edits: "Other" turns it on, "Town net" turns it
    // off, and "Radio 1" turns it on again, which makes three.
    EXPECT_EQ(modification.count(), 3);

    ASSERT_TRUE(file->commit());
    EXPECT_FALSE(file->isModified());
    const QByteArray written = store.read(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI"));
    EXPECT_TRUE(written.contains("name = Radio 1\r\n")) << written.constData();

    // Reopening reads the plan from disk, so this proves that the edit was really stored. The
    // model is asked for again instead of using the earlier pointer.
    file->reopen();
    ASSERT_TRUE(file->model());
    EXPECT_EQ(file->model()->channelName(1), QStringLiteral("Radio 1"));
    EXPECT_FALSE(file->isModified());
}

TEST(ChPlanFile, AFailedSaveKeepsTheItemsSavedTitle)
{
    TvSystemSetting setting(0);
    TempStore store;
    store.write(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI"), kPlanText);
    ChPlanFile *file = onlyPlan(store.section(ChannelPlanType));
    ASSERT_TRUE(file);
    // The plan must be in memory before its file is replaced below, so that only the save can fail
    // and not the loading.
    file->open();
    file->setName(QStringLiteral("Renamed"));
    // The file went and a folder took its name: the save fails.
    ASSERT_TRUE(QFile::remove(store.path(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI"))));
    ASSERT_TRUE(QDir().mkpath(store.path(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI"))));
    EXPECT_FALSE(file->commit());
    // The two titles differ on purpose: displayName keeps the last title that reached the disk,
    // while readTitle gives the name in the edited plan. The file stays modified, so the edit is
    // not lost and can be saved later.
    EXPECT_EQ(file->displayName(), QStringLiteral("Town net"));
    EXPECT_TRUE(file->isModified());
    EXPECT_EQ(file->readTitle(), QStringLiteral("Renamed"));
}

TEST(ChPlanModel, HeadersTextsAndStatistics)
{
    TvSystemSetting setting(0);
    MemoryPlan p;
    for (uint hz : {49750000u, 59250000u, 77250000u})
        p.add(CH_TYPE_ANALOG, hz);
    p.add(CH_TYPE_DVBT, 474000000);
    p.add(CH_TYPE_DVBT, 482000000);
    p.add(CH_TYPE_FM, 88000000);
    p.add(CH_TYPE_DIGITAL, 600000000);
    p.add(CH_TYPE_DVBT, 70000000); // in the gap between channels 2 and 3
    ChPlanModel &model = *p.model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Type"));
    // Columns run from 0 to 3, so 4 is the first one without a header.
    EXPECT_FALSE(model.headerData(4, Qt::Horizontal).isValid());
    // The table only displays: the edit role gives nothing even for a cell that has text.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::EditRole).isValid());

    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("49.750 MHz"));
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), QStringLiteral("Analog"));

    // The additions sort to 49.75, 59.25, 70, 77.25, 88, 474, 482 and 600 MHz, so the DVB-T
    // channel added last lands in row 2 and pushes the later ones down.
    const int gap = 2, fm = 4, digital = 7; // in frequency order
    ASSERT_EQ(model.channelType(fm), CH_TYPE_FM);
    // FM frequencies are shown with two decimals, TV frequencies with three.
    EXPECT_EQ(model.frequencyText(fm).toString(), QStringLiteral("88.00 MHz"));
    ASSERT_EQ(model.channelFrequency(gap), 70000000u);
    EXPECT_EQ(model.channelIdText(gap).toString(), QString());
    // The two lookups differ when no system channel matches: this one answers -1, the next one
    // settles for the nearest channel and so still gives a usable row.
    EXPECT_EQ(model.systemRowForChannel(gap), -1);
    EXPECT_EQ(model.systemRowOfChannel(gap), 1u); // 4 MHz above channel 2, 6 MHz below channel 3
    const int dvbt = 5;
    // Whole megahertz are shown without decimals and other widths with three, so 8000000 reads "8
    // MHz" and 7250000 reads "7.250 MHz".
    ASSERT_EQ(ChPlanSetBandwidth(p.plan, dvbt, 8000000), 0);
    EXPECT_EQ(model.bandwidthText(dvbt).toString(), QStringLiteral("8 MHz"));
    ASSERT_EQ(model.channelType(digital), CH_TYPE_DIGITAL);
    ASSERT_EQ(ChPlanSetBandwidth(p.plan, digital, 7250000), 0);
    EXPECT_EQ(model.bandwidthText(digital).toString(), QStringLiteral("7.250 MHz"));
    EXPECT_EQ(model.standardText(gap).toString(), QString()); // no standard for DVB-T
    EXPECT_FALSE(model.typeText(99).isValid());

    // The list is flat and alternates a type name with its count.
    EXPECT_EQ(model.typeStatistics(),
              (QStringList{"Analog", "3", "FM radio", "1", "Digital", "1", "DVB-T", "3"}));
    // Every type except FM counts as TV: 3 analog, 1 digital and 3 DVB-T make 7. A family number
    // that does not exist counts 0 instead of failing.
    EXPECT_EQ(model.channelCount(ChPlanModel::TvChannels), 7);
    EXPECT_EQ(model.channelCount(ChPlanModel::FmChannels), 1);
    EXPECT_EQ(model.channelCount(5), 0);
}

TEST(ChPlanModel, RemovingAndClearingAnnounceRowsAndKeepOneChannel)
{
    TvSystemSetting setting(0);
    MemoryPlan p;
    p.add(CH_TYPE_FM, 100000000);
    p.add(CH_TYPE_DVBT, 474000000);
    p.add(CH_TYPE_DVBT, 482000000);
    ChPlanModel &model = *p.model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Row 1 is the 474 MHz channel, since the FM station sorts first. The views have to hear of it
    // as one removed row, not as a reset.
    EXPECT_EQ(model.removeChannel(1), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.removeChannel(5), 1);
    EXPECT_EQ(model.rowCount(), 2);

    // Clearing does not leave an empty plan: it puts in the first channel of the TV system, as a
    // new plan has, and announces the whole change as one model reset.
    model.clear();
    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.channelType(0), CH_TYPE_ANALOG);
    EXPECT_EQ(model.channelFrequency(0), 49750000u);
    EXPECT_EQ(model.channelName(0), QStringLiteral("1 ch"));
    EXPECT_EQ(model.channelSnrMethod(0), CH_SNR_INBAND);
    EXPECT_EQ(model.removeChannel(0), 1); // the last channel stays
    EXPECT_EQ(model.rowCount(), 1);
}

// The copy moves on within its own family while there is room: a TV channel goes to the next row
// of the TV system, an FM station goes up by 400 kHz. Only when the family is full does the copy
// change to the other one.
TEST(ChPlanModel, AddingAfterAChannelCopiesItOntoTheNextChannelOrIntoTheOtherFamily)
{
    TvSystemSetting setting(0);
    TvSystem system;
    const int lastRow = system.channelCount() - 1;
    // In the full FM case the source at 100 MHz is matched to a TV system row, and the analog copy
    // takes the row after it. In the full TV case the 474 MHz source keeps the FM step and becomes
    // a station at 474.4 MHz.
    const struct
    {
        const char *what;
        uint type;
        uint hz;
        // Filler channels added before the source. They stop one short of the family limit, so the
        // source itself fills it: 139 + 1 = 140 TV channels, or 99 + 1 = 100 FM stations.
        int fillTv;
        int fillFm;
        uint expectedType;
        uint expectedHz;
        // An empty string skips the name check for that case.
        QString expectedName;
    } cases[] = {
        {"TV channel: the next channel", CH_TYPE_DVBT, system.channelFrequency(0, CH_TYPE_DVBT), 0, 0,
         CH_TYPE_DVBT, system.channelFrequency(1, CH_TYPE_DVBT), system.channelId(1) + " ch"},
        {"last TV-system channel: the same channel", CH_TYPE_ANALOG, system.channelFrequency(lastRow, 0), 0,
         0, CH_TYPE_ANALOG, system.channelFrequency(lastRow, 0), system.channelId(lastRow) + " ch"},
        {"FM: 400 kHz higher", CH_TYPE_FM, 100000000, 0, 0, CH_TYPE_FM, 100400000, "100.40 FM"},
        {"FM family full: an analog channel", CH_TYPE_FM, 100000000, 0, 99, CH_TYPE_ANALOG,
         system.channelFrequency(system.rowForFrequency(100000000) + 1, 0), QString()},
        {"TV family full: an FM channel", CH_TYPE_DVBT, 474000000, 139, 0, CH_TYPE_FM, 474400000,
         "474.40 FM"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryPlan p;
        // Starting at 600 MHz keeps the fillers, which reach 738 MHz, above the 474 MHz source, so
        // that source gets row 0.
        p.fillTv(c.fillTv, 600000000);
        p.fillFm(c.fillFm);
        const int source = p.add(c.type, c.hz);
        ASSERT_NE(source, -1);
        QAbstractItemModelTester tester(p.model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The spy exists before the trial, so the single signal expected at the end covers the
        // trial and the real addition together.
        QSignalSpy changed(p.model.get(), &ChPlanModel::changed);
        const int count = p.model->rowCount();
        EXPECT_TRUE(p.model->canAddChannel(uint(source)));
        EXPECT_EQ(p.model->rowCount(), count); // the trial runs on a copy
        // The checks use the returned row and not source + 1, because the new channel is placed by
        // its frequency.
        const int added = p.model->addChannelAfter(uint(source));
        ASSERT_NE(added, -1);
        EXPECT_EQ(p.model->rowCount(), count + 1);
        EXPECT_EQ(uint(p.model->channelType(uint(added))), c.expectedType);
        EXPECT_EQ(p.model->channelFrequency(uint(added)), c.expectedHz);
        if (!c.expectedName.isEmpty()) {
            EXPECT_EQ(p.model->channelName(uint(added)), c.expectedName);
        }
        EXPECT_EQ(changed.count(), 1);
    }
}

// Three ways for an insertion to fail: the TV family is full, the FM family is full, or no TV
// system is there to accept the frequency. In all three the row count must stay the same and no
// change may be announced.
TEST(ChPlanModel, InsertingIntoAFullFamilyOrWithARefusedFrequencyLeavesThePlanAsItWas)
{
    enum Fill
    {
        FullTv,
        FullFm,
        NoTvSystem
    };
    const struct
    {
        const char *what;
        Fill fill;
    } cases[] = {{"140 TV channels", FullTv}, {"100 FM channels", FullFm}, {"frequency refused", NoTvSystem}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The setting has to be in place before the plan and its model are built, since the
        // refused frequency depends on the TV system being absent.
        TvSystemSetting setting(c.fill == NoTvSystem ? QVariant() : QVariant(0));
        MemoryPlan p;
        if (c.fill == FullTv)
            p.fillTv(140);
        else if (c.fill == FullFm)
            p.fillFm(100);
        else
            p.add(CH_TYPE_ANALOG, 49750000);
        QAbstractItemModelTester tester(p.model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        const int count = p.model->rowCount();
        // The record is a separate copy that belongs to the caller. A failed insertion does not
        // take it over, so it is still freed below.
        tChannel *record = p.model->copyChannel(0);
        ASSERT_TRUE(record);
        QSignalSpy changed(p.model.get(), &ChPlanModel::changed);
        EXPECT_EQ(p.model->insertChannel(record, 3), -1);
        ChPlanModel::freeChannel(record);
        EXPECT_EQ(p.model->rowCount(), count);
        if (c.fill == NoTvSystem) {
            // The copy whose frequency was refused is gone, and no channel of the other family
            // takes its place.
            EXPECT_EQ(p.model->addChannelAfter(0), -1);
            EXPECT_FALSE(p.model->canAddChannel(0));
            EXPECT_EQ(p.model->rowCount(), count);
        }
        EXPECT_EQ(changed.count(), 0);
        // This asks only whether the TV family has room. Without a TV system it still answers
        // true, although canAddChannel has just answered false for the same plan.
        EXPECT_EQ(p.model->canAddTvChannel(), c.fill != FullTv);
    }
}

TEST(ChPlanModel, WorkingCopyCarriesTheChecksumAndTheTrialAdditionNeverTouchesIt)
{
    TvSystemSetting setting(0);
    MemoryPlan p;
    p.add(CH_TYPE_DVBT, 474000000);
    // A plan built in memory has no checksum from loading. Storing the current one makes this
    // state count as saved, so that later differences show up as modifications.
    p.plan->crc = ChPlanCrc(p.plan); // as loaded
    ASSERT_FALSE(ChPlanModified(p.plan));

    // Later calls hand out this same object, filled again from the plan. The pointer stays good
    // between dialogs, but edits that were not applied are dropped by the next call.
    ChPlanModel *copy = p.model->workingCopy();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->plan(), p.plan);
    QAbstractItemModelTester tester(copy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The copy carries the stored checksum back along with the channels; otherwise accepting an
    // untouched dialog would mark the plan as modified.
    p.model->applyWorkingCopy(); // a dialog accepted without change
    EXPECT_FALSE(ChPlanModified(p.plan));

    EXPECT_EQ(p.model->workingCopy(), copy);
    copy->setChannelName(QStringLiteral("Edited"), 0);
    EXPECT_TRUE(p.model->canAddChannel(0));
    EXPECT_EQ(copy->rowCount(), 1); // the dialog's copy keeps its own edits only
    EXPECT_EQ(copy->channelName(0), QStringLiteral("Edited"));
    EXPECT_EQ(p.model->rowCount(), 1);

    // Created after the first apply, so it counts only the second one. The rename and the added
    // channel arrive together as one reset, not as separate row changes.
    QSignalSpy reset(p.model.get(), &QAbstractItemModel::modelReset);
    copy->addChannelAfter(0);
    p.model->applyWorkingCopy();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(p.model->rowCount(), 2);
    EXPECT_EQ(p.model->channelName(0), QStringLiteral("Edited"));
    EXPECT_TRUE(ChPlanModified(p.plan));

    // The next dialog starts from the plan again.
    copy->setChannelName(QStringLiteral("Cancelled"), 0);
    EXPECT_EQ(p.model->workingCopy()->channelName(0), QStringLiteral("Edited"));
}

// Random bytes in a settings document list as "*corrupted file*" in every kind: plans and limit plans
// are read whole, satellite tables and LNB profiles by their header, and none of these gives a title.
TEST(DocumentListing, RandomBytesListAsCorruptedInEveryKind)
{
    TvSystemSetting setting(0);
    const struct
    {
        int type;
        const char *folder;
        const char *name;
    } kinds[] = {{ChannelPlanType, "TVPLAN", "TVPLAN04.INI"},
                 {LimitPlanType, "TVLIM", "TVLIM04.INI"},
                 {SatelliteTableType, "SAT", "SAT004.INI"},
                 {SatelliteLnbType, "SATLNB", "SATLNB04.INI"}};
    // Fixed seeds give the same bytes on every run, so a failing case can be repeated from the
    // seed in its trace.
    for (quint32 seed : {1u, 2u, 3u}) {
        QRandomGenerator random(seed);
        // The upper bound is exclusive, so the length lies between 200 and 2199 bytes.
        QByteArray bytes(int(200 + random.bounded(2000)), '\0');
        for (char &c : bytes)
            c = char(random.bounded(256));
        for (const auto &kind : kinds) {
            SCOPED_TRACE(std::string(kind.folder) + " seed " + std::to_string(seed));
            // A fresh store for every kind and seed keeps the count of listed files at exactly
            // one.
            TempStore store;
            store.write(QString::fromLatin1(kind.folder), QString::fromLatin1(kind.name), bytes);
            Section *section = store.section(kind.type);
            ASSERT_EQ(section->childCount(), 1);
            EXPECT_TRUE(section->file(0)->isCorrupted());
            EXPECT_EQ(section->file(0)->displayName(), QStringLiteral("*corrupted file*"));
        }
    }
}

// A plan of 50 MiB (a plan followed by keys its reader would pass over) is more than a plan can
// hold: it lists as "*corrupted file*" at once, and the plan beside it opens and copies.
TEST(DocumentListing, APlanTooLargeForItsFormatListsAsCorruptedAtOnce)
{
    TvSystemSetting setting(0);
    TempStore store;
    // About 1 MiB of well-formed key lines, written 50 times after a valid plan. The content is
    // readable as such, so only its size can rule it out.
    QByteArray keys;
    for (int n = 0; keys.size() < 1024 * 1024; ++n)
        keys += "key" + QByteArray::number(n) + " = " + QByteArray::number(n) + "\r\n";
    store.write(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN01.INI"), kPlanText + keys.repeated(50));
    store.write(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN02.INI"), kPlanText);
    // Started after both files are written, so the limit of one second applies to the listing
    // alone.
    QElapsedTimer timer;
    timer.start();
    Section *plans = store.section(ChannelPlanType);
    EXPECT_LT(timer.elapsed(), 1000);
    ASSERT_EQ(plans->childCount(), 2);
    // With two files listed, both pointers can be set only if exactly one file is corrupted and
    // the other is not.
    ChPlanFile *big = nullptr;
    ChPlanFile *valid = nullptr;
    for (int i = 0; i < 2; ++i) {
        auto *file = qobject_cast<ChPlanFile *>(plans->file(i));
        ASSERT_TRUE(file);
        (file->isCorrupted() ? big : valid) = file;
    }
    ASSERT_TRUE(big && valid);
    EXPECT_EQ(big->displayName(), QStringLiteral("*corrupted file*"));
    // A corrupted item still has its proper id, made from the kind and the path, so it can be told
    // apart from other files.
    EXPECT_EQ(big->fileIdx(), FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN01.INI"));
    EXPECT_EQ(valid->displayName(), QStringLiteral("Town net"));

    valid->open();
    ASSERT_TRUE(valid->isOpened());
    ASSERT_TRUE(valid->plan());
    EXPECT_EQ(ChPlanCount(valid->plan()), 2);
    valid->close();

    TempStore other;
    Transfer transfer(other.storage());
    transfer.add(valid);
    // There is one result for each item added. The copy keeps the name TVPLAN02.INI, although the
    // first name is free in the other store, and its bytes are identical to the source.
    EXPECT_EQ(transfer.run(), QVector<bool>{true});
    EXPECT_EQ(other.read(QStringLiteral("TVPLAN"), QStringLiteral("TVPLAN02.INI")), kPlanText);
}
