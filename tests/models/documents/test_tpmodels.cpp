/*
 * Checks the two transponder models that a SatelliteModel hands out: TpModel, a form with one row
 * for each visible field of one transponder, and TpListModel, a table with one row for each
 * transponder. An edit enters through TpModel, is written to the shared satellite, and may change
 * which rows the form has or where the transponder stands in the list. Because fields come and go,
 * a row number is not a field number; the tests read IdRole to tell them apart.
 */
#include "documents/satmodel.h"
#include "documents/tpmodels.h"
#include "tree/treemodel.h"

#include "satellites/satellite.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace Ostrel::Models;

namespace {

// The library handle must outlive the models built on it, so each test declares this struct ahead
// of its SatelliteModel.
struct OwnSatellite
{
    tSatellite *sat = SatCreate(SAT_MAX_TRANSPONDERS, nullptr);
    ~OwnSatellite() { SatFree(sat); }
};

// Collects the ids in row order, so one comparison covers both which fields are visible and how
// they are arranged.
QVector<int> idsOf(const QAbstractItemModel &model)
{
    QVector<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(IdRole).toInt());
    return ids;
}

} // namespace

// Ids 4 and 6, Modulation and PLS, are hidden for DVB-S and shown for DVB-S2 and for an unknown
// standard. Id 7 depends on the DLNB flag alone.
TEST(TpModel, VisibleRowsFollowTheStandardAndTheDlnbFlag)
{
    struct Case
    {
        const char *line;
        bool dlnb;
        QVector<int> ids;
    } const cases[] = {
        {"11000,v,27500,34", false, {0, 1, 2, 3, 5}},
        {"11000,v,27500,34,s2,8psk", false, {0, 1, 2, 3, 4, 5, 6}},
        {"11000,v,27500", false, {0, 1, 2, 3, 4, 5, 6}},
        {"11000,v,27500,34", true, {0, 1, 2, 3, 5, 7}},
        {"11000,v,27500,34,s2,8psk", true, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.dlnb ? " dlnb" : ""));
        OwnSatellite own;
        SatAddTpText(own.sat, c.line, nullptr);
        SatelliteModel satellite(own.sat);
        // Set before the form is created, so the form is built with the flag already in force and
        // no row has to be inserted later.
        satellite.setDlnb(c.dlnb);
        TpModel *model = satellite.createTpModel(0);
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(idsOf(*model), c.ids);
        for (int row = 0; row < model->rowCount(); ++row)
            EXPECT_TRUE(model->flags(model->index(row, 0)) & Qt::ItemIsEditable) << row;
        // Row 4 is where the layouts part: with Modulation hidden, FEC (id 5) moves up into it,
        // and the header has to follow.
        EXPECT_EQ(model->headerData(4, Qt::Vertical).toString(),
                  QLatin1String(c.ids[4] == 5 ? "FEC" : "Modulation"));
    }
}

// Going from DVB-S to DVB-S2 turns ids {0, 1, 2, 3, 5, 7} into 0 to 7. The new rows belong at 4
// and at 6 with FEC between them, so one insertion cannot cover both and two are expected. The way
// back removes them in two steps as well.
TEST(TpModel, ChangingTheStandardAnnouncesTheRowsThatComeAndGo)
{
    OwnSatellite own;
    SatAddTpText(own.sat, "11000,v,27500,34", nullptr);
    SatelliteModel satellite(own.sat);
    satellite.setDlnb(true);
    TpModel *model = satellite.createTpModel(0);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&satellite, &SatelliteModel::changed);
    ASSERT_TRUE(model->setData(model->index(3, 0), uint(SAT_SYS_DVBS2)));
    EXPECT_EQ(idsOf(*model), (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(inserted.count(), 2); // Modulation and PLS, each where it belongs
    EXPECT_GE(changed.count(), 1);
    // The limit is the highest value, not the number of choices: four modulations give 0 to 3.
    EXPECT_EQ(model->index(4, 0).data(MaxValueRole).toUInt(), 3u);
    EXPECT_EQ(model->index(6, 0).data(MaxValueRole).toUInt(), 262142u);
    EXPECT_EQ(model->index(6, 0).data(MinValueRole).toUInt(), 1u);
    // Value 0 is "<Unknown>" in the standard names, so a minimum of 1 keeps an editor from
    // choosing it.
    EXPECT_EQ(model->index(3, 0).data(MinValueRole).toUInt(), 1u);
    EXPECT_EQ(model->index(7, 0).data().toString(), QStringLiteral("Off"));
    EXPECT_EQ(model->index(6, 0).data().toString(), QStringLiteral("Off"));
    // The editor works with unsigned values, so "off" is 4294967295, the unsigned form of the -1
    // that tpIf() returns below.
    EXPECT_EQ(model->index(7, 0).data(Qt::EditRole).toUInt(), 4294967295u);
    EXPECT_EQ(model->index(7, 0).data(DelegateRole).toUInt(), 7u);

    // The IF editor's "off" and a value both reach the library.
    EXPECT_TRUE(model->setData(model->index(7, 0), 1200u));
    EXPECT_EQ(satellite.tpIf(0), 1200);
    EXPECT_TRUE(model->setData(model->index(7, 0), 4294967295u));
    EXPECT_EQ(satellite.tpIf(0), -1);

    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    ASSERT_TRUE(model->setData(model->index(3, 0), uint(SAT_SYS_DVBS)));
    EXPECT_EQ(idsOf(*model), (QVector<int>{0, 1, 2, 3, 5, 7}));
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(model->index(4, 0).data(IdRole).toInt(), 5);
}

// The transponder is DVB-S2, so rows 0 to 6 carry the ids 0 to 6. Several values are the first one
// past their range: polarization 4 with choices 0 to 3, standard 3 with 0 to 2, and PLS 0x3FFFF,
// which is 262143 against a maximum of 262142.
TEST(TpModel, RefusedValuesAnswerFalseAndChangeNothing)
{
    OwnSatellite own;
    SatAddTpText(own.sat, "11000,v,27500,34,s2,8psk", nullptr);
    SatelliteModel satellite(own.sat);
    TpModel *model = satellite.createTpModel(0);
    QSignalSpy changed(model, &TpModel::changed);
    struct Case
    {
        int row;
        uint value;
    } const cases[] = {{0, 500}, {1, 4}, {2, 100}, {3, 3}, {4, 7}, {5, 12}, {6, 0x3FFFF}};
    for (const Case &c : cases) {
        const QVariant before = model->index(c.row, 0).data(Qt::EditRole);
        EXPECT_FALSE(model->setData(model->index(c.row, 0), c.value)) << c.row;
        EXPECT_EQ(model->index(c.row, 0).data(Qt::EditRole), before) << c.row;
    }
    EXPECT_EQ(changed.count(), 0);
    // The frequency itself would be acceptable; it is refused because the role is not the edit
    // role.
    EXPECT_FALSE(model->setData(model->index(0, 0), 12000u, Qt::DisplayRole));
}

// Transponders stay sorted by frequency, so moving 10800 to 11500 places it after 11000 and before
// 12000, at index 1. The form has to follow it there, or its next edit would hit the neighbour.
// Reverting restores 10800 and moves it back to 0.
TEST(TpModel, FrequencyEditMovesTheTransponderAndTheIndexFollows)
{
    OwnSatellite own;
    for (const char *line : {"10800,v,27500,34", "11000,v,27500,34", "12000,h,27500,34"})
        SatAddTpText(own.sat, line, nullptr);
    SatelliteModel satellite(own.sat);
    TpModel *model = satellite.createTpModel(0);
    ASSERT_TRUE(model->setData(model->index(0, 0), 11500u));
    EXPECT_EQ(model->tpIndex(), 1);
    EXPECT_EQ(satellite.tpListModel()->index(1, 0).data().toString(), QStringLiteral("11500 MHz"));
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("11500 MHz"));
    model->revert();
    EXPECT_EQ(model->tpIndex(), 0);
    EXPECT_EQ(satellite.tpFrequency(0), 10800);
}

// A name's place in the list is the value an editor writes. The FEC list depends on the
// transponder: the 32APSK one offers six names without 2/3, and an unknown standard offers none. A
// field without a fixed set of choices, such as the frequency, gives an empty list.
TEST(TpModel, OptionNamesAreThePlainTablesInValueOrder)
{
    OwnSatellite own;
    SatAddTpText(own.sat, "11000,v,27500,34,s2,32apsk", nullptr);
    SatAddTpText(own.sat, "11100,v,27500,34", nullptr);
    SatAddTpText(own.sat, "11200,v,27500", nullptr);
    SatelliteModel satellite(own.sat);
    const TpModel *s2 = satellite.createTpModel(0);
    const TpModel *dvbs = satellite.createTpModel(1);
    const TpModel *unknown = satellite.createTpModel(2);
    EXPECT_EQ(s2->optionNames(TpFec), (QStringList{"Auto", "3/4", "4/5", "5/6", "8/9", "9/10"}));
    EXPECT_EQ(dvbs->optionNames(TpFec).size(), 6);
    EXPECT_TRUE(unknown->optionNames(TpFec).isEmpty());
    EXPECT_EQ(s2->optionNames(TpStandard), (QStringList{"<Unknown>", "DVB-S", "DVB-S2"}));
    EXPECT_EQ(s2->optionNames(TpPolarization), (QStringList{"V", "H", "L", "R"}));
    EXPECT_EQ(s2->optionNames(TpModulation).size(), 4);
    EXPECT_TRUE(s2->optionNames(TpFrequency).isEmpty());
    EXPECT_EQ(dvbs->index(3, 0).data(MaxValueRole).toUInt(), 2u);
}

// The new transponder is given 11222 MHz, between 10800 and 12000, so it must appear as row 1 and
// not at the end.
TEST(TpListModel, AddingPutsTheDefaultTransponderInOrderAndAnnouncesThatRow)
{
    OwnSatellite own;
    SatAddTpText(own.sat, "10800,v,27500,34", nullptr);
    SatAddTpText(own.sat, "12000,h,27500,34", nullptr);
    SatelliteModel satellite(own.sat);
    TpListModel *list = satellite.tpListModel();
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(list->columnCount(), 6);
    EXPECT_EQ(list->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Standart"));
    EXPECT_FALSE(list->headerData(0, Qt::Vertical).isValid());
    QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&satellite, &SatelliteModel::changed);
    EXPECT_EQ(satellite.addTp(), 1);
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row; both being 1 means exactly
    // one row was announced, at its sorted place.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 1);
    EXPECT_EQ(changed.count(), 1);
    const QStringList expected = {"11222 MHz", "V", "27500 kSps", "3/4", "8PSK", "DVB-S2"};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(list->index(1, column).data().toString(), expected[column]) << column;
    // The list is for display only; a transponder is edited through its TpModel.
    EXPECT_FALSE(list->setData(list->index(1, 0), QStringLiteral("x")));

    satellite.removeTp(0);
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->index(0, 0).data().toString(), QStringLiteral("11222 MHz"));
    satellite.removeTp(5); // no such row: nothing happens
    EXPECT_EQ(list->rowCount(), 2);
}
