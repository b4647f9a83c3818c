/*
 * Tests the satellite LNB profile document and the Qt models over it: the LNB list, the settings
 * of one LNB, its oscillators and its satellite. Each test makes a fresh document store, takes a
 * new profile from its LNB section, edits through setData() or a choice list, then checks what the
 * models show and signal. Edits stay in memory until commit() first stores the profile; save()
 * then updates the stored file. Ownership moves at that commit: before it the test's unique_ptr
 * holds the file, after it the section does, so the test has to release its pointer.
 */
#include "doc_fixture.h"
#include "documents/lnbfile.h"
#include "documents/lnbmodels.h"
#include "documents/satmodel.h"
#include "documents/tpmodels.h"
#include "tree/treemodel.h"

#include "satellites/lnb.h"
#include "satellites/satellite.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace Ostrel::Models;

namespace {

using Tester = QAbstractItemModelTester;
// A broken model contract, such as rows that change without their signals, ends the test program
// at once instead of leaving a warning in the log.
constexpr auto kFatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

const QString kDegree = QString(QChar(0x00B0));

// Rows whose flags are not empty: those a view's row proxy shows.
QVector<int> shownRows(const QAbstractItemModel &model)
{
    QVector<int> rows;
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.flags(model.index(row, 0)) != Qt::NoItemFlags)
            rows.append(row);
    return rows;
}

// The result is null when the section makes a file of another class. It belongs to the caller
// until commit() succeeds; deleting it after that would free a file the section also holds.
LnbFile *newProfile(DocumentStore &store)
{
    Section *section = store.section(SatelliteLnbType);
    return qobject_cast<LnbFile *>(section->createNewFile());
}

} // namespace

TEST(LnbFile, NewProfileIsNewLnbHoldingTheFirstPresetAndAddsClearedOneLoLnbs)
{
    // Declared before the file, so the file is destroyed first, while its store still exists.
    DocumentStore store;
    std::unique_ptr<LnbFile> file(newProfile(store));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isOpened());
    EXPECT_EQ(file->displayName(), QStringLiteral("New LNB"));
    EXPECT_EQ(file->readTitle(), QStringLiteral("New LNB"));
    EXPECT_EQ(file->maxTitleLength(), 31);
    SatLnbCfgModel *model = file->model();
    ASSERT_TRUE(model);
    Tester tester(model, kFatal);
    ASSERT_EQ(model->lnbCount(), 1);
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("LO_10750MHz"));
    EXPECT_EQ(model->index(0, 1).data().toString(),
              QStringLiteral("0.0") + kDegree + QStringLiteral("E empty satellite"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Satellite"));
    EXPECT_EQ(model->lnbCfg(0)->lnbType(), LNB_TYPE_1LO);
    EXPECT_EQ(model->lnbCfg(0)->loModelCount(), 1);
    EXPECT_EQ(model->lnbCfg(0)->loModel(0)->index(0, 0).data(Qt::EditRole).toUInt(), 10750u);
    model->removeLastLnb(); // the only LNB stays
    EXPECT_EQ(model->lnbCount(), 1);

    // The profile starts with one LNB and holds four at most: of the four calls below three insert
    // a row, giving 1 + 3 = 4, and the last one changes nothing and emits no rowsInserted.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 4; ++i)
        model->addLnb();
    EXPECT_EQ(model->lnbCount(), 4);
    EXPECT_EQ(inserted.count(), 3);
    LnbCfgModel *added = model->lnbCfg(1);
    EXPECT_EQ(added->name(), QStringLiteral("LO_10750MHz"));
    EXPECT_EQ(added->lnbType(), LNB_TYPE_1LO);
    EXPECT_EQ(LnbCfgGetSwitchOrder(added->lnb()), 0);
    // Valid indexes are now 0 to 3; one past the end answers null.
    EXPECT_EQ(model->lnbCfg(4), nullptr);
}

TEST(LnbFile, ChildModelsAViewHoldsStayAliveAndAreResetBeforeTheyChange)
{
    DocumentStore store;
    std::unique_ptr<LnbFile> file(newProfile(store));
    SatLnbCfgModel *model = file->model();
    model->addLnb();
    // A QPointer turns null when its object is deleted, so the isNull() checks further down tell
    // whether a model outlived the change made to its LNB.
    QPointer<LnbCfgModel> second = model->lnbCfg(1);
    QPointer<LnbCfgLoModel> lo = model->lnbCfg(0)->loModel(0);
    // The testers stay attached through the type change, the removal and the adding below, so a
    // reset or row signal left out there fails the test too.
    Tester loTester(lo.data(), kFatal);
    Tester lnbTester(second.data(), kFatal);

    // A type change gives the LNB two oscillators: the first model stays and is reset.
    LnbCfgModel *first = model->lnbCfg(0);
    QSignalSpy aboutToReset(lo.data(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy losChanged(first, &LnbCfgModel::losChanged);
    // Row 1 holds the LNB type. Going from one oscillator to two resets the existing oscillator
    // model once and announces the new set once through losChanged.
    ASSERT_TRUE(first->setData(first->index(1, 0), int(LNB_TYPE_2LO)));
    EXPECT_EQ(aboutToReset.count(), 1);
    EXPECT_EQ(losChanged.count(), 1);
    ASSERT_EQ(first->loModelCount(), 2);
    EXPECT_EQ(first->loModel(0), lo.data());
    EXPECT_EQ(lo->index(0, 0).data(Qt::EditRole).toUInt(), 9750u);
    EXPECT_EQ(first->loModel(1)->index(0, 0).data(Qt::EditRole).toUInt(), 10600u);
    // This type has no oscillator models to offer, yet the object a view may still hold is kept
    // alive.
    ASSERT_TRUE(first->setData(first->index(1, 0), int(LNB_TYPE_DLNB)));
    EXPECT_EQ(first->loModelCount(), 0);
    EXPECT_TRUE(first->satelliteModel()->isDlnb());
    EXPECT_FALSE(lo.isNull());

    // Removing the last LNB leaves its model to the view that shows it, pointing at nothing.
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    model->removeLastLnb();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model->lnbCount(), 1);
    ASSERT_FALSE(second.isNull());
    // The detached model has to answer without an LNB behind it: lnb() is null and its data are
    // invalid variants.
    EXPECT_EQ(second->lnb(), nullptr);
    EXPECT_FALSE(second->index(0, 0).data().isValid());
    model->addLnb();
    // The model left over from the removal is attached to the new LNB, so a view that kept the
    // pointer shows the new LNB.
    EXPECT_EQ(model->lnbCfg(1), second.data());
    EXPECT_EQ(second->name(), QStringLiteral("LO_10750MHz"));

    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    file->refresh();
    EXPECT_EQ(reset.count(), 1);
    // A refresh resets the list model but keeps the model object of the LNB, so pointers to it
    // remain good.
    EXPECT_EQ(model->lnbCfg(1), second.data());
}

// Row numbers are fixed for all types; a row that does not apply is hidden by empty flags, not
// removed. Code that addresses rows by number therefore works whatever the type is.
TEST(LnbCfgModel, RowsShownFollowTheTypeSwitchOrderAndSlots)
{
    DocumentStore store;
    std::unique_ptr<LnbFile> file(newProfile(store));
    LnbCfgModel *lnb = file->model()->lnbCfg(0);
    Tester tester(lnb, kFatal);
    EXPECT_EQ(shownRows(*lnb), (QVector<int>{0, 1, 3, 4}));
    // Row 4 is the switch order. Any order other than 0 tried here brings up rows 5 to 7, which
    // order 0 keeps hidden.
    ASSERT_TRUE(lnb->setData(lnb->index(4, 0), 1));
    EXPECT_EQ(shownRows(*lnb), (QVector<int>{0, 1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(lnb->index(4, 0).data().toString(), QStringLiteral("LNB->TB->1.1->1.0"));
    EXPECT_EQ(lnb->index(6, 0).data(MaxValueRole).toInt(), 16);

    ASSERT_TRUE(lnb->setData(lnb->index(1, 0), int(LNB_TYPE_SCR)));
    // Row 8 is the slot count and the slot frequencies start at row 9: four slots take rows 9 to
    // 12, so row 13 has no value yet.
    EXPECT_EQ(shownRows(*lnb), (QVector<int>{0, 1, 8, 9, 10, 11, 12}));
    EXPECT_EQ(lnb->index(9, 0).data().toString(), QStringLiteral("1210 MHz"));
    EXPECT_EQ(lnb->index(9, 0).data(DelegateRole).toInt(), 3);
    EXPECT_EQ(lnb->index(9, 0).data(MinValueRole).toInt(), 950);
    EXPECT_FALSE(lnb->index(13, 0).data(Qt::EditRole).isValid());
    ASSERT_TRUE(lnb->setData(lnb->index(8, 0), 8));
    // Eight slots fill rows 9 to 16, which with rows 0, 1 and 8 makes 3 + 8 = 11.
    EXPECT_EQ(shownRows(*lnb).size(), 11);
    QVector<uint> added;
    for (int row = 13; row <= 16; ++row)
        added.append(lnb->index(row, 0).data(Qt::EditRole).toUInt());
    // The slots added by the larger count arrive with frequencies already set, 102 MHz apart: 1484
    // + 102 = 1586, and so on up to 1790.
    EXPECT_EQ(added, (QVector<uint>{1484, 1586, 1688, 1790}));
    ASSERT_TRUE(lnb->setData(lnb->index(16, 0), 2100u));
    EXPECT_EQ(lnb->index(16, 0).data(Qt::EditRole).toUInt(), 2100u);

    // A count the file cannot hold, the present value and a refused value all answer false.
    QSignalSpy changed(lnb, &LnbCfgModel::changed);
    QSignalSpy dataChanged(lnb, &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(lnb->setData(lnb->index(8, 0), 3));
    EXPECT_FALSE(lnb->setData(lnb->index(8, 0), 8));
    EXPECT_FALSE(lnb->setData(lnb->index(1, 0), 9));
    EXPECT_FALSE(lnb->setData(lnb->index(0, 0), lnb->name()));
    // A write that changes nothing must stay silent as well as answer false, or listeners would
    // take it for an edit.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(dataChanged.count(), 0);
}

TEST(LnbCfgLoModel, OscillatorRowsNamesAndRestrictionsFollowTheLnb)
{
    DocumentStore store;
    std::unique_ptr<LnbFile> file(newProfile(store));
    LnbCfgModel *lnb = file->model()->lnbCfg(0);
    ASSERT_TRUE(lnb->setData(lnb->index(1, 0), int(LNB_TYPE_2LO)));
    LnbCfgLoModel *lo = lnb->loModel(1);
    Tester tester(lo, kFatal);
    EXPECT_EQ(lo->index(0, 0).data().toString(), QStringLiteral("10600 MHz"));
    EXPECT_EQ(lo->index(4, 0).data().toString(), QStringLiteral("High (22 kHz)"));
    EXPECT_EQ(lo->index(3, 0).data().toString(), QStringLiteral("V/H or R/L"));
    EXPECT_EQ(lo->index(3, 0).data(MaxValueRole).toInt(), 4);
    // LO control "0/22 kHz" selects the oscillator itself: the select row is hidden.
    EXPECT_EQ(lnb->heterodyneSelecting(), 1);
    EXPECT_EQ(shownRows(*lo), (QVector<int>{0, 1, 2, 3}));
    // With the LO control at 0 the oscillator is no longer picked by the 22 kHz tone, so the
    // select row, row 4, comes into view.
    ASSERT_TRUE(lnb->setData(lnb->index(2, 0), 0));
    EXPECT_EQ(shownRows(*lo), (QVector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(lo->allowedValues(lo->index(3, 0)).isEmpty());
    ASSERT_TRUE(lnb->setData(lnb->index(3, 0), 0));
    // The set was empty before row 3 of the LNB changed. At 0 it lists 0 to 3, leaving out 4, the
    // maximum the row reported above.
    EXPECT_EQ(lo->allowedValues(3), (QSet<int>{0, 1, 2, 3}));

    ASSERT_TRUE(lo->setData(lo->index(1, 0), 11800u));
    EXPECT_EQ(lo->index(1, 0).data(Qt::EditRole).toUInt(), 11800u);
    EXPECT_FALSE(lo->setData(lo->index(1, 0), 11800u));
    EXPECT_FALSE(lo->setData(lo->index(0, 0), 50000u)); // refused by the library

    ASSERT_TRUE(lnb->setData(lnb->index(1, 0), int(LNB_TYPE_3LO)));
    EXPECT_EQ(lnb->loModel(0)->index(3, 0).data().toString(), QStringLiteral("V (13 V)"));
    EXPECT_EQ(lnb->loModel(0)->polarizationName(2), QStringLiteral("L (18 V)"));
}

TEST(LnbFile, ProfileRoundTripsThroughTheStoreAndIsListedByName)
{
    DocumentStore store;
    {
        std::unique_ptr<LnbFile> file(newProfile(store));
        file->setName(QStringLiteral("Roof"));
        EXPECT_EQ(file->displayName(), QStringLiteral("New LNB")); // named only when committed
        file->model()->addLnb();
        ASSERT_TRUE(file->commit());
        file.release(); // the section owns it now
        EXPECT_EQ(store.storage->section(SatelliteLnbType)->file(0)->displayName(), QStringLiteral("Roof"));
    }
    // The profile is listed by its stored name but stays closed: profile() is null until open()
    // reads the two LNBs.
    Section *section = store.section(SatelliteLnbType);
    ASSERT_EQ(section->childCount(), 1);
    auto *file = qobject_cast<LnbFile *>(section->file(0));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->displayName(), QStringLiteral("Roof"));
    EXPECT_FALSE(file->isOpened());
    EXPECT_EQ(file->profile(), nullptr);
    file->open();
    ASSERT_TRUE(file->model());
    EXPECT_EQ(file->model()->lnbCount(), 2);
    EXPECT_FALSE(file->isModified());
    EXPECT_TRUE(
        store.readFile(QStringLiteral("SATLNB"), QStringLiteral("SATLNB01.INI")).contains("0 = Roof"));

    store.addFile(QStringLiteral("SATLNB"), QStringLiteral("SATLNB02.INI"), "[lnbsat]\n0 = Bad\n1 = 7\n");
    // A file that cannot be read as a profile still takes its place in the list, under the common
    // name for damaged files.
    Section *again = store.section(SatelliteLnbType);
    ASSERT_EQ(again->childCount(), 2);
    EXPECT_EQ(again->file(1)->displayName(), QStringLiteral("*corrupted file*"));
}

TEST(LnbFile, ProfileWhoseBandsDoNotFitTheIfRangeIsNotSaved)
{
    DocumentStore store;
    std::unique_ptr<LnbFile> file(newProfile(store));
    ASSERT_TRUE(file->commit());
    // Kept to prove later that a refused save leaves the stored bytes untouched.
    const QByteArray stored = store.readFile(QStringLiteral("SATLNB"), QStringLiteral("SATLNB01.INI"));
    LnbCfgLoModel *lo = file->model()->lnbCfg(0)->loModel(0);
    ASSERT_TRUE(lo->setData(lo->index(1, 0), 10600u)); // IF 10600 - 10750: the LO lies in its band
    EXPECT_FALSE(file->model()->checkBands());
    // A stale code is planted so that the format error checked below can come from this save
    // alone.
    file->setResult(99);
    EXPECT_FALSE(file->save());
    EXPECT_EQ(file->result(), CFG_ERR_FORMAT_ERROR);
    EXPECT_TRUE(file->saveFailure().contains(QStringLiteral("LNB 1")));
    EXPECT_TRUE(file->isModified());
    EXPECT_EQ(store.readFile(QStringLiteral("SATLNB"), QStringLiteral("SATLNB01.INI")), stored);

    // 11700 - 10750 = 950 MHz, so the oscillator lies outside its band again. The successful save
    // also clears the earlier failure text.
    ASSERT_TRUE(lo->setData(lo->index(1, 0), 11700u));
    EXPECT_TRUE(file->save());
    EXPECT_TRUE(file->saveFailure().isEmpty());
    EXPECT_FALSE(file->isModified());
    file.release();
}

TEST(LnbFile, ChoicesOfferOwnLnbsPresetsAndStoredSatellitesAndAnUnchangedChoiceKeepsItUnmodified)
{
    DocumentStore store;
    // The position is in tenths of a degree: 130 is offered below as 13.0 degrees east. The file
    // carries one transponder, which tpCount() finds once this satellite is chosen.
    store.addFile(
        QStringLiteral("SAT"), QStringLiteral("SAT001.INI"),
        "[sattype]\n1 = 130\n2 = Hot\n[update]\n0 = dec 14,2026\n[dvb]\n0 = 1\n1 = 11000,v,27500,34\n");
    std::unique_ptr<LnbFile> file(newProfile(store));
    ASSERT_TRUE(file->commit());
    SatLnbCfgModel *model = file->model();
    LnbCfgModel *lnb = model->lnbCfg(0);

    // The choice models are made for the caller, who has to delete them.
    std::unique_ptr<QStandardItemModel> types(model->lnbTypeChoices());
    ASSERT_EQ(types->rowCount(), 5);
    // Row 0 carries -1, an index no preset has. Presets follow from row 1, so preset n sits in row
    // n + 1.
    EXPECT_EQ(types->index(0, 0).data(Qt::UserRole).toInt(), -1);
    EXPECT_EQ(types->index(4, 0).data().toString(), QStringLiteral("Universal SCR"));
    lnb->lnbTypeChanged(types->index(1, 0)); // preset 0, what the LNB already is
    EXPECT_FALSE(file->isModified());
    lnb->lnbTypeChanged(types->index(3, 0)); // "Universal"
    EXPECT_EQ(lnb->lnbType(), LNB_TYPE_2LO);
    EXPECT_EQ(lnb->loModelCount(), 2);
    EXPECT_TRUE(file->isModified());
    lnb->lnbTypeChanged(types->index(1, 0));
    // Returning to the saved preset clears the mark: it tells whether the contents differ from the
    // stored ones, not whether an edit took place.
    EXPECT_FALSE(file->isModified());

    std::unique_ptr<QStandardItemModel> satellites(model->satelliteChoices());
    ASSERT_EQ(satellites->rowCount(), 2);
    EXPECT_EQ(satellites->index(0, 0).data().toString(),
              QStringLiteral("0.0") + kDegree + QStringLiteral("E - empty satellite"));
    EXPECT_EQ(satellites->index(1, 0).data().toString(),
              QStringLiteral("13.0") + kDegree + QStringLiteral("E - Hot"));
    lnb->satelliteChanged(satellites->index(0, 0)); // its own satellite
    EXPECT_FALSE(file->isModified());

    SatelliteModel *satellite = lnb->satelliteModel();
    // The transponder list is taken before the choice, because the same satellite model is
    // refilled and its list reset, not replaced.
    QSignalSpy reset(satellite->tpListModel(), &QAbstractItemModel::modelReset);
    lnb->satelliteChanged(satellites->index(1, 0));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(satellite->name(), QStringLiteral("Hot"));
    EXPECT_EQ(satellite->tpCount(), 1);
    EXPECT_TRUE(file->isModified());
    // Saving makes the chosen satellite the stored state, against which the repeated choice below
    // is compared.
    ASSERT_TRUE(file->save());
    EXPECT_FALSE(file->isModified());
    // Choosing the same stored satellite again changes nothing.
    lnb->satelliteChanged(satellites->index(1, 0));
    EXPECT_FALSE(file->isModified());
    file.release();
}
