/*
 * Exercises satellite tables on two routes: as stored documents, where a DocumentStore section
 * lists, opens, commits and saves SatFile items, and as a bare SatelliteModel laid over a library
 * satellite built in the test. In the file tests the model exists only while the file is open. In
 * the bare tests data changes both through the model and by direct library calls behind its back,
 * so the expectations also show that the model reads the satellite afresh. The decimal-point test
 * alters process-wide state and has to put it back before it ends.
 */
#include "doc_fixture.h"
#include "documents/satfile.h"
#include "documents/satmodel.h"
#include "documents/tpmodels.h"
#include "tree/treemodel.h"

#include "base/hostcallbacks.h"
#include "satellites/satellite.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>

using namespace Ostrel::Models;

namespace {

// The two transponder lines stand in descending frequency, 11229 before 10714, so a loaded table
// shows whether it was sorted. Entry 0 of [dvb] is the transponder count, and position 130 is in
// tenths of a degree east, 13.0.
const QByteArray kAstra = "[sattype]\n1 = 130\n2 = A\n[update]\n0 = dec 14,2026\n[dvb]\n0 = 2\n"
                          "1 = 11229,h,22000,23,s2,8psk,isi,5,pls,262141\n2 = 10714,h,22000,56,if,1200\n";

// Built from its code point, so the expected titles do not depend on the encoding in which this
// source is read.
const QString kDegree = QString(QChar(0x00B0));

// A plain function, because it is handed over as a callback pointer; the character travels as an
// int.
int commaDecimalPoint()
{
    return ',';
}

// A satellite with room for every transponder, freed with the test.
struct OwnSatellite
{
    // Tests declare this struct ahead of the SatelliteModel that uses the pointer. Locals are
    // destroyed in reverse order, so the model goes first and does not outlive its satellite.
    tSatellite *sat = SatCreate(SAT_MAX_TRANSPONDERS, nullptr);
    ~OwnSatellite() { SatFree(sat); }
};

} // namespace

TEST(SatFile, StoredTablesAreListedByTheirHeaderAsPositionAndName)
{
    DocumentStore store;
    store.addFile(QStringLiteral("SAT"), QStringLiteral("SAT001.INI"), kAstra);
    store.addFile(QStringLiteral("SAT"), QStringLiteral("SAT002.INI"), "[sattype]\n1 = 3300\n2 = West\n");
    store.addFile(QStringLiteral("SAT"), QStringLiteral("SAT003.INI"), "[sattype]\n1 = 10\n");
    Section *section = store.section(SatelliteTableType);
    ASSERT_EQ(section->childCount(), 3);
    auto *astra = qobject_cast<SatFile *>(section->file(0));
    ASSERT_TRUE(astra);
    EXPECT_EQ(astra->displayName(), QStringLiteral("13.0") + kDegree + QStringLiteral("E - A"));
    EXPECT_EQ(section->file(1)->displayName(), QStringLiteral("30.0") + kDegree + QStringLiteral("W - West"));
    EXPECT_EQ(section->file(2)->displayName(), QStringLiteral("*corrupted file*"));
    EXPECT_TRUE(section->file(2)->isCorrupted());
    // Listing keeps nothing loaded.
    EXPECT_FALSE(astra->isOpened());
    EXPECT_EQ(astra->satellite(), nullptr);
    EXPECT_EQ(astra->maxTitleLength(), 31);

    astra->open();
    ASSERT_TRUE(astra->isOpened());
    ASSERT_TRUE(astra->model());
    EXPECT_EQ(astra->model()->tpCount(), 2);
    // Index 0 is the lowest frequency, not the first line of the file: 10714 is stored second.
    EXPECT_EQ(astra->model()->tpFrequency(0), 10714);
    EXPECT_EQ(astra->model()->modificationDate(), QDate(2026, 12, 14));
    EXPECT_FALSE(astra->isModified());
    astra->close();
    // The model goes with close(), so a pointer obtained from model() must not be kept across it.
    EXPECT_EQ(astra->model(), nullptr);
}

// Until it is committed, a new table is titled by the satellite's name alone. Committing switches
// the title to position and name, here 192 as 19.2 E, and clears both the new and the modified
// state.
TEST(SatFile, NewTableIsOpenNamedSatelliteOneAndDatedTodayAndKeepsItsNameWhenStored)
{
    DocumentStore store;
    Section *section = store.section(SatelliteTableType);
    File *item = section->createNewFile();
    auto *file = qobject_cast<SatFile *>(item);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isOpened());
    EXPECT_EQ(file->displayName(), QStringLiteral("Satellite 1"));
    EXPECT_EQ(file->model()->name(), QStringLiteral("Satellite 1"));
    EXPECT_EQ(file->model()->tpCount(), 0);
    EXPECT_EQ(file->model()->orbitalPosition(), 0u);
    EXPECT_EQ(file->model()->modificationDate(), QDate::currentDate());

    file->model()->setOrbitalPosition(192);
    ASSERT_TRUE(file->commit());
    EXPECT_FALSE(file->isNew());
    EXPECT_FALSE(file->isModified());
    EXPECT_EQ(file->displayName(), QStringLiteral("19.2") + kDegree + QStringLiteral("E - Satellite 1"));
    // The satellite keeps its own name: the title is not written into the file.
    EXPECT_EQ(file->model()->name(), QStringLiteral("Satellite 1"));
    // A newly created file is expected with CR LF line ends, whereas the working-copy test below
    // saves a table stored with bare LF and expects LF.
    EXPECT_TRUE(
        store.readFile(QStringLiteral("SAT"), QStringLiteral("SAT001.INI")).contains("2 = Satellite 1\r\n"));

    // Copied out first, since file belongs to the section that the next line replaces and must not
    // be used after it.
    const QString title = file->displayName();
    Section *again = store.section(SatelliteTableType); // the old storage and its items go
    ASSERT_EQ(again->childCount(), 1);
    EXPECT_EQ(again->file(0)->displayName(), title);
}

TEST(SatelliteModel, HeaderRowsAnswerTheirRolesAndSetDataRefusesWhatItDoesNotChange)
{
    OwnSatellite own;
    SatSetName(own.sat, "A");
    SatSetOrbPos(own.sat, 130);
    // 11000 and 3700 MHz are chosen to fall into two different bands, which gives the range text
    // "C/Ku".
    SatAddTpText(own.sat, "11000,v,27500,34", nullptr);
    SatAddTpText(own.sat, "3700,v,27500,34", nullptr);
    SatelliteModel model(own.sat);
    // The tester stays attached for the whole test and aborts the run on a breach of the item
    // model contract, so the edits below are checked beyond their own expectations.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The five rows describe the satellite as a whole; the two transponders do not add rows here,
    // they only show as the count in row 3.
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Name"));
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("13.0") + kDegree + QStringLiteral("E"));
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral("C/Ku"));
    EXPECT_EQ(model.index(3, 1).data().toUInt(), 2u);
    EXPECT_EQ(model.index(0, 1).data(MaxValueRole).toInt(), 31);
    EXPECT_EQ(model.index(1, 0).data(DelegateRole).toInt(), 5);
    // The limit is a full turn in tenths of a degree, and the step of 10 moves by one whole
    // degree.
    EXPECT_EQ(model.index(1, 0).data(MaxValueRole).toUInt(), 3600u);
    EXPECT_EQ(model.index(1, 0).data(StepValueRole).toInt(), 10);
    EXPECT_EQ(model.index(4, 1).data(IdRole).toInt(), 4);
    EXPECT_FALSE(model.index(2, 0).data(Qt::EditRole).isValid());
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);

    QSignalSpy changed(&model, &SatelliteModel::changed);
    QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
    // Writing the value already held answers false and emits nothing, so closing an editor without
    // a change does not count as an edit.
    EXPECT_FALSE(model.setData(model.index(1, 0), 130u));
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("A")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model.setData(model.index(1, 0), 3300u));
    EXPECT_EQ(model.positionText(), QStringLiteral("30.0") + kDegree + QStringLiteral("W"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(dataChanged.count(), 1);
    // A position the library refuses is no change.
    EXPECT_FALSE(model.setData(model.index(1, 0), 3601u));
    EXPECT_EQ(dataChanged.count(), 1);
    // The same position still announces a change.
    model.setOrbitalPosition(3300);
    // Between the count of 1 above and the 3 here lie the refused 3601 and the repeated 3300.
    // Those two calls together emit changed twice, although dataChanged still stood at 1 after the
    // refusal.
    EXPECT_EQ(changed.count(), 3);

    // A name that is too long is cut to the 31 characters reported by MaxValueRole, not refused.
    model.setName(QStringLiteral("A name much longer than thirty-one characters"));
    EXPECT_EQ(model.name().size(), 31);

    SatDeleteTp(own.sat, 1);
    SatDeleteTp(own.sat, 0);
    EXPECT_EQ(model.rangeText(), QStringLiteral("<Unknown>"));
}

// The separator comes from the host callback, not from Qt: a German default locale alone leaves
// "13.0", and only the callback turns it into "13,0".
TEST(SatelliteModel, PositionTextFollowsTheProgramsDecimalPoint)
{
    OwnSatellite own;
    SatSetOrbPos(own.sat, 130);
    SatelliteModel model(own.sat);
    // Takes a copy of the current default locale, so it has to be made before setDefault() is
    // called.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(model.positionText(), QStringLiteral("13.0") + kDegree + QStringLiteral("E"));
    FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       commaDecimalPoint);
    EXPECT_EQ(model.positionText(), QStringLiteral("13,0") + kDegree + QStringLiteral("E"));
    // Nulls bring back the plain point. Left in place, the comma would leak into the texts of
    // later tests; the checks above are EXPECT, so a mismatch still reaches these lines.
    FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    QLocale::setDefault(previous);
}

// The text after the symbol rate decides the standard: a FEC alone means DVB-S with QPSK, "s2"
// means DVB-S2, and nothing at all leaves standard and modulation unknown and the FEC empty. The
// lines are added in ascending frequency, so tp equals their order.
TEST(SatelliteModel, TransponderTextsByStandard)
{
    OwnSatellite own;
    SatAddTpText(own.sat, "11229,h,22000,23,s2,8psk", nullptr); // FEC index 2
    SatAddTpText(own.sat, "11300,v,27500,auto,s2,qpsk", nullptr);
    SatAddTpText(own.sat, "11400,v,27500,34", nullptr);
    SatAddTpText(own.sat, "11500,v,27500", nullptr); // unknown standard
    SatelliteModel model(own.sat);
    struct Case
    {
        int tp;
        const char *fec;
        const char *modulation;
        const char *standard;
    } const cases[] = {
        {0, "2/3", "8PSK", "DVB-S2"},
        {1, "Auto", "QPSK", "DVB-S2"},
        {2, "3/4", "QPSK", "DVB-S"},
        {3, "", "<Unknown>", "<Unknown>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tp);
        EXPECT_EQ(model.tpFecText(c.tp), QLatin1String(c.fec));
        EXPECT_EQ(model.tpModulationText(c.tp), QLatin1String(c.modulation));
        EXPECT_EQ(model.tpStandardText(c.tp), QLatin1String(c.standard));
    }
    EXPECT_EQ(model.tpFrequencyText(0), QStringLiteral("11229 MHz"));
    EXPECT_EQ(model.tpSymbolRateText(0), QStringLiteral("22000 kSps"));
    EXPECT_EQ(model.tpPolarizationText(0), QStringLiteral("H"));
    EXPECT_EQ(model.tpPlsText(0), QStringLiteral("Off"));
    EXPECT_EQ(model.tpIfText(0), QStringLiteral("Off"));
    // A refused frequency leaves the index and announces nothing.
    QSignalSpy changed(&model, &SatelliteModel::changed);
    // Starts as true, so the check below proves that the call itself wrote false.
    bool accepted = true;
    EXPECT_EQ(model.setTpFrequency(1, 500, &accepted), 1);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(changed.count(), 0);
    // The setter returns the transponder's new index: 11229 becomes 11450, which sorts after 11300
    // and 11400 and lands at 2.
    EXPECT_EQ(model.setTpFrequency(0, 11450), 2);
    EXPECT_EQ(changed.count(), 1);
}

// An edit is made on the copy and reaches the file only through applyWorkingCopy(). With nothing
// changed that call answers SAT_ERR_EQUAL and the file stays unmodified.
TEST(SatelliteModel, WorkingCopyIsWrittenBackOnlyWhenItDiffers)
{
    DocumentStore store;
    store.addFile(QStringLiteral("SAT"), QStringLiteral("SAT001.INI"), kAstra);
    auto *file = qobject_cast<SatFile *>(store.section(SatelliteTableType)->file(0));
    ASSERT_TRUE(file);
    file->open();
    SatelliteModel *model = file->model();
    SatelliteModel *copy = model->workingCopy();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->tpCount(), 2);
    EXPECT_EQ(model->applyWorkingCopy(), SAT_ERR_EQUAL);
    EXPECT_FALSE(file->isModified());

    // A cancelled edit is overwritten by the next call.
    copy->setTpSymbolRate(0, 30000);
    // The same object is handed out again but refilled from the model, so the pointer stays good
    // while the abandoned 30000 falls back to 22000.
    EXPECT_EQ(model->workingCopy(), copy);
    EXPECT_EQ(copy->tpSymbolRate(0), 22000);

    QAbstractItemModelTester tester(model->tpListModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(model->tpListModel(), &QAbstractItemModel::modelReset);
    copy->setTpSymbolRate(0, 30000);
    copy->addTp();
    EXPECT_EQ(model->applyWorkingCopy(), SAT_ERR_OK);
    // The whole list is exchanged at once, so views get a single reset instead of one signal for
    // each row.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model->tpCount(), 3);
    EXPECT_EQ(model->tpSymbolRate(0), 30000);
    EXPECT_TRUE(file->isModified());
    ASSERT_TRUE(file->save());
    EXPECT_FALSE(file->isModified());
    EXPECT_TRUE(store.readFile(QStringLiteral("SAT"), QStringLiteral("SAT001.INI")).contains("0 = 3\n"));
}

TEST(SatelliteModel, CannotAddBeyondThreeHundredTransponders)
{
    OwnSatellite own;
    SatelliteModel model(own.sat);
    // The counter in the frequency makes the 300 transponders distinct. They go in by library
    // calls, so the model has to find the limit in the satellite itself.
    for (int i = 0; i < 300; ++i)
        ASSERT_GE(SatAddTp(own.sat, SAT_SYS_DVBS, 10000 + uint32_t(i), nullptr), 0);
    EXPECT_FALSE(model.canAddTp());
    // Watches the signal sent before an insertion: a refused add must not even begin one, as views
    // would then wait for a row that never comes.
    QSignalSpy inserted(model.tpListModel(), &QAbstractItemModel::rowsAboutToBeInserted);
    EXPECT_EQ(model.addTp(), -1);
    EXPECT_EQ(inserted.count(), 0);
    SatDeleteTp(own.sat, 0);
    EXPECT_TRUE(model.canAddTp());
}
