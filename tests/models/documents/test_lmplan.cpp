/*
 * Checks limit-plan documents and the eight table models that an open plan offers, one for each
 * limit class. Column 0 of a table holds minimums and column 1 maximums, and not every cell
 * exists. The models work directly on the plan of their file, so the tests write through one side
 * and read through the other, using setData and the Lm functions. Levels are converted to the
 * configured unit on the way, error rates are kept as exponents, and a limit that is switched off
 * has one special value throughout.
 */
#include "document_fixtures.h"
#include "documents/lmplanfile.h"
#include "documents/lmplanmodel.h"
#include "tree/treemodel.h"

#include "channels/lmplan.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <cstring>
#include <memory>

using namespace Ostrel::Models;
using DocumentFixtures::LevelUnitsSetting;
using DocumentFixtures::TempStore;
using DocumentFixtures::TvSystemSetting;

namespace {

// The value of a limit that is switched off, both in the plan and in the models. It is not a
// quantity, so unit conversion and range limits must let it through unchanged.
const int kOff = 2147483640;

// The caller owns the file until it is committed. After that the section owns it, and the caller
// has to release the pointer so that it is not deleted twice.
std::unique_ptr<LmPlanFile> newPlan(TempStore &store)
{
    return std::unique_ptr<LmPlanFile>(
        qobject_cast<LmPlanFile *>(store.section(LimitPlanType)->createNewFile()));
}

QVariant cell(LmPlanModel *model, int row, int column, int role = Qt::DisplayRole)
{
    return model->data(model->index(row, column), role);
}

} // namespace

TEST(LmPlanFile, NewPlanIsOpenWithEightModelsAndSavesToTheFirstFreeName)
{
    TempStore store;
    std::unique_ptr<LmPlanFile> file = newPlan(store);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isOpened());
    EXPECT_FALSE(file->allowsDuplicates());
    EXPECT_EQ(file->displayName(), QStringLiteral("Limit Plan 1"));
    EXPECT_EQ(file->readTitle(), QStringLiteral("Limit Plan 1"));
    // Row counts indexed by limit class, so the order has to follow the class numbers used by
    // model().
    const int rows[] = {3, 5, 2, 1, 2, 5, 6, 7};
    for (int c = 0; c < LimitClassCount; ++c) {
        LmPlanModel *model = file->model(c);
        ASSERT_TRUE(model) << c;
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(model->rowCount(), rows[c]);
        EXPECT_EQ(model->columnCount(), 2);
    }
    // Class numbers outside 0 to 7 give null on either side, not a model of some other class.
    EXPECT_FALSE(file->model(8));
    EXPECT_FALSE(file->model(-1));
    EXPECT_EQ(cell(file->model(AnalogLimits), 0, 0).toInt(), kOff); // a new plan starts switched off

    LmPlanFile *item = file.get();
    ASSERT_TRUE(item->commit());
    file.release(); // the section owns it now
    EXPECT_FALSE(item->isModified());
    EXPECT_NE(item->fileIdx(), 0u);
    const QByteArray written = store.read(QStringLiteral("TVLIM"), QStringLiteral("TVLIM01.INI"));
    EXPECT_TRUE(written.contains("name = Limit Plan 1\r\n")) << written.constData();
}

TEST(LmPlanFile, ListedPlansReadTheirTitleAndDamagedOnesStayCorruptedAndClosed)
{
    TempStore store;
    {
        std::unique_ptr<LmPlanFile> file = newPlan(store);
        file->setName(QStringLiteral("Head end"));
        LmSetLevelMin(file->plan(), LM_KIND_ANALOG, 65);
        ASSERT_TRUE(file->commit());
        file.release();
    }
    // The title can be read here, but the plan has no limits at all. That makes it corrupted, so
    // it does not list as "Broken".
    store.write(QStringLiteral("TVLIM"), QStringLiteral("TVLIM02.INI"), "\r\n[]\r\nname = Broken\r\n\r\n");

    // A second storage over the same folder has to read everything from disk, so the title and the
    // level of 65 cannot come from items that the first store still holds.
    Storage fresh(nullptr, store.root(), AnalyserStorage);
    fresh.loadChildren();
    Section *limits = fresh.section(LimitPlanType);
    limits->loadChildren();
    ASSERT_EQ(limits->childCount(), 2);
    int corrupted = 0;
    for (int i = 0; i < 2; ++i) {
        auto *file = qobject_cast<LmPlanFile *>(limits->file(i));
        ASSERT_TRUE(file);
        EXPECT_FALSE(file->isOpened());
        EXPECT_FALSE(file->model(0));
        if (file->isCorrupted()) {
            ++corrupted;
            file->open();
            EXPECT_FALSE(file->isOpened());
            EXPECT_FALSE(file->plan());
            EXPECT_FALSE(file->model(0)); // never models over a missing plan
            EXPECT_EQ(file->displayName(), QStringLiteral("*corrupted file*"));
        } else {
            EXPECT_EQ(file->displayName(), QStringLiteral("Head end"));
            file->open();
            ASSERT_TRUE(file->isOpened());
            EXPECT_FALSE(file->isModified());
            EXPECT_EQ(cell(file->model(AnalogLimits), 0, 0).toInt(), 65);
        }
    }
    EXPECT_EQ(corrupted, 1);
}

TEST(LmPlanModel, LevelsShowInTheConfiguredUnit)
{
    TempStore store;
    // dBmV is dBuV minus 60 and dBm is dBuV minus 108.8. A stored 80 therefore shows as 20 or as
    // -28.8, rounded to -29; entering 25 dBmV stores 85, and entering -25 dBm stores 83.8, rounded
    // to 84.
    const struct
    {
        int units;
        int shown;   // a stored 80 dBuV
        int entered; // entering 25 stores
        int stored;
        const char *header;
    } cases[] = {
        {0, 80, 25, 25, "Video level, dBuV"},
        {1, 20, 25, 85, "Video level, dBmV"},
        {2, -29, -25, 84, "Video level, dBm"}, // -28.8 and 83.8 rounded half away from zero
        {7, 80, 25, 25, "Video level, dBuV"},  // a unit outside the three reads as dBuV
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.units);
        // Set before the plan is created, so that its models start out in this unit.
        LevelUnitsSetting setting(c.units);
        std::unique_ptr<LmPlanFile> file = newPlan(store);
        LmPlanModel *model = file->model(AnalogLimits);
        LmSetLevelMax(file->plan(), LM_KIND_ANALOG, 80);
        EXPECT_EQ(cell(model, 0, 1).toInt(), c.shown);
        EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QLatin1String(c.header));
        EXPECT_TRUE(model->setData(model->index(0, 1), c.entered, Qt::EditRole));
        EXPECT_EQ(LmGetLevelMax(file->plan(), LM_KIND_ANALOG), c.stored);
        EXPECT_EQ(cell(model, 0, 0).toInt(), kOff); // off reads the same in every unit
        EXPECT_TRUE(model->setData(model->index(0, 1), kOff, Qt::EditRole));
        EXPECT_EQ(LmGetLevelMax(file->plan(), LM_KIND_ANALOG), kOff);
        // Range limits are converted like values: the lowest level is 20 dBuV, which reads as -40
        // when the unit is dBmV.
        EXPECT_EQ(cell(model, 0, 0, MinValueRole).toInt(), model->fromDbuv(20));
    }

    LevelUnitsSetting setting(0);
    std::unique_ptr<LmPlanFile> file = newPlan(store);
    LmPlanModel *model = file->model(FmLimits);
    // The spy stores the arguments of each signal, and for headerDataChanged it needs this type to
    // be known to the meta-type system.
    qRegisterMetaType<Qt::Orientation>();
    QSignalSpy header(model, &QAbstractItemModel::headerDataChanged);
    // Changing the unit of a live model must announce the header, or a view would go on showing
    // the old unit.
    model->setLevelUnits(1);
    EXPECT_EQ(header.count(), 1);
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("Level, dBmV"));
}

TEST(LmPlanModel, BerCellsShowExponentTextsAndOff)
{
    TempStore store;
    std::unique_ptr<LmPlanFile> file = newPlan(store);
    LmPlanModel *dvbt = file->model(DvbtLimits);
    QAbstractItemModelTester tester(dvbt, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(cell(dvbt, 4, 1).toString(), QStringLiteral("Off"));
    EXPECT_EQ(cell(dvbt, 4, 1, BerValueRole).toInt(), kOff);
    // The number is the negated power of ten: 5 means 1E-05. The cell shows it as text, and the
    // plain number is available only through BerValueRole.
    ASSERT_TRUE(dvbt->setData(dvbt->index(4, 1), 5, Qt::EditRole));
    EXPECT_EQ(cell(dvbt, 4, 1).toString(), QStringLiteral("1E-05"));
    EXPECT_EQ(cell(dvbt, 4, 1, BerValueRole).toInt(), 5);
    EXPECT_EQ(LmGetPreBerMax(file->plan(), LM_KIND_DVBT), 5);
    const int largest = cell(dvbt, 4, 1, MaxValueRole).toInt();
    // One step above the range is not simply refused: the cell takes the largest allowed value,
    // and false tells the caller that the entry was altered.
    EXPECT_FALSE(dvbt->setData(dvbt->index(4, 1), largest + 1, Qt::EditRole)); // clamped, not taken
    EXPECT_EQ(cell(dvbt, 4, 1, BerValueRole).toInt(), largest);
    EXPECT_FALSE(cell(dvbt, 0, 0, BerValueRole).isValid());
    EXPECT_FALSE(cell(dvbt, 4, 1, Qt::EditRole).isValid());

    // Row 4 means something else in this class: here it is the error rate after correction, while
    // in the DVB-T table it is the one before.
    LmPlanModel *dvbc = file->model(DvbcLimits);
    ASSERT_TRUE(dvbc->setData(dvbc->index(4, 1), 7, Qt::EditRole));
    EXPECT_EQ(cell(dvbc, 4, 1).toString(), QStringLiteral("1E-07"));
    EXPECT_EQ(LmGetPostBerMax(file->plan(), LM_KIND_J83), 7);
    // The off value is far above the largest exponent, yet it is accepted and not clamped.
    ASSERT_TRUE(dvbc->setData(dvbc->index(4, 1), kOff, Qt::EditRole));
    EXPECT_EQ(cell(dvbc, 4, 1).toString(), QStringLiteral("Off"));
}

TEST(LmPlanModel, AbsentCellsAreEmptyAndRefuseEdits)
{
    TempStore store;
    std::unique_ptr<LmPlanFile> file = newPlan(store);
    // The number of cells that exist in each table. The analog one has 5 rows, so 9 of its 10
    // cells exist; the DVB-T one has 6 rows, but only 7 of 12.
    const struct
    {
        int limitClass;
        int present;
    } cases[] = {{GeneralLimits, 4}, {AnalogLimits, 9}, {PilotLimits, 3}, {FmLimits, 2},
                 {DigitalLimits, 3}, {DvbcLimits, 6},   {DvbtLimits, 7},  {Dvbt2Limits, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limitClass);
        LmPlanModel *model = file->model(c.limitClass);
        int present = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < 2; ++column) {
                const QModelIndex index = model->index(row, column);
                if (model->flags(index) == Qt::NoItemFlags) {
                    EXPECT_FALSE(model->data(index, MinValueRole).isValid());
                    EXPECT_FALSE(model->setData(index, 10, Qt::EditRole));
                } else {
                    ++present;
                    EXPECT_TRUE(model->flags(index) & Qt::ItemIsEditable);
                }
            }
        }
        EXPECT_EQ(present, c.present);
    }

    LmPlanModel *general = file->model(GeneralLimits);
    // This cell is editable, so the refusal comes from the role: only the edit role may write.
    EXPECT_FALSE(general->setData(general->index(0, 1), 10, Qt::DisplayRole));
    QSignalSpy changed(general, &LmPlanModel::changed);
    // A result of false does not mean that nothing happened, as the signal counted below shows.
    EXPECT_FALSE(general->setData(general->index(1, 0), 1000, Qt::EditRole)); // above the range
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(general->setData(general->index(1, 0), -5, Qt::EditRole));
    EXPECT_EQ(LmGetAndgDeltaMin(file->plan()), -5);
    EXPECT_EQ(cell(general, 1, 0).toInt(), -5);
}

TEST(LmPlanModel, AskingRangesNeverTouchesTheEditedPlan)
{
    TempStore store;
    {
        std::unique_ptr<LmPlanFile> file = newPlan(store);
        ASSERT_TRUE(file->commit());
        file.release();
    }
    auto *file = qobject_cast<LmPlanFile *>(store.section(LimitPlanType)->file(0));
    ASSERT_TRUE(file);
    file->open();
    ASSERT_TRUE(file->isOpened());
    // Comparing the raw bytes of the whole structure finds any write to the plan, including one
    // that the modified state would not reveal. Absent cells are asked for their ranges as well.
    tLmPlan before;
    std::memcpy(&before, file->plan(), sizeof before);
    for (int c = 0; c < LimitClassCount; ++c) {
        LmPlanModel *model = file->model(c);
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < 2; ++column) {
                cell(model, row, column, MinValueRole);
                cell(model, row, column, MaxValueRole);
            }
        }
    }
    EXPECT_EQ(std::memcmp(&before, file->plan(), sizeof before), 0);
    EXPECT_FALSE(file->isModified());
    LmPlanModel *dvbc = file->model(DvbcLimits);
    // The exponent range is 4 to 8, that is from 1E-04 to 1E-08.
    EXPECT_EQ(cell(dvbc, 4, 1, MinValueRole).toInt(), 4);
    EXPECT_EQ(cell(dvbc, 4, 1, MaxValueRole).toInt(), 8);

    QSignalSpy modification(file, &File::modificationStateChanged);
    ASSERT_TRUE(dvbc->setData(dvbc->index(1, 0), 30, Qt::EditRole));
    EXPECT_EQ(modification.count(), 1);
    EXPECT_TRUE(file->isModified());
    ASSERT_TRUE(file->save());
    EXPECT_FALSE(file->isModified());
}

TEST(LmPlanModel, NavigationVisitsEditableCellsRowByRowAndWraps)
{
    TempStore store;
    std::unique_ptr<LmPlanFile> file = newPlan(store);
    LmPlanModel *general = file->model(GeneralLimits);
    auto at = [general](int row, int column) { return general->index(row, column); };
    // Four cells exist in this table: (0,1), (1,0), (1,1) and (2,1). The first and last editable
    // cells are therefore both in column 1, and a step from (0,1) goes on to the next row.
    EXPECT_EQ(general->firstEditableIndex(), at(0, 1));
    EXPECT_EQ(general->lastEditableIndex(), at(2, 1));
    EXPECT_EQ(general->nextEditableIndex(at(0, 1)), at(1, 0));
    EXPECT_EQ(general->nextEditableIndex(at(1, 1)), at(2, 1));
    EXPECT_EQ(general->nextEditableIndex(at(2, 1)), at(0, 1)); // wraps to the first
    EXPECT_EQ(general->previousEditableIndex(at(0, 1)), at(2, 1));
    // Without a current cell, going forward starts at the first editable cell and going back
    // starts at the last.
    EXPECT_EQ(general->nextEditableIndex(QModelIndex()), at(0, 1));
    EXPECT_EQ(general->previousEditableIndex(QModelIndex()), at(2, 1));

    // A table with a single row wraps within it: forward from the maximum leads to the minimum,
    // and back from the minimum to the maximum.
    LmPlanModel *fm = file->model(FmLimits);
    EXPECT_EQ(fm->nextEditableIndex(fm->index(0, 1)), fm->index(0, 0));
    EXPECT_EQ(fm->previousEditableIndex(fm->index(0, 0)), fm->index(0, 1));
}
