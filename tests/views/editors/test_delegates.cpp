/*
 * Drives the delegates and editor widgets of the transponder, channel plan, limit plan, satellite
 * and LNB tables against real documents. A test builds a saved document, takes a model from it,
 * opens an editor through the delegate, and then checks the widget, the model and whether the file
 * counts as modified. Editors are either opened directly with openEditor, where the test calls
 * setModelData itself, or inside a TableWindow, where the view does the committing and refilling.
 * The second way is needed for focus, keys and the refill that follows a write. Because the
 * documents are saved before editing, isModified shows whether an editor changed anything merely
 * by being opened and written back.
 */
#include "editor_fixtures.h"

#include "editors/customdelegate.h"
#include "editors/lnbdelegates.h"
#include "editors/onoffeditors.h"
#include "editors/orbposwidget.h"
#include "editors/parameterdelegates.h"
#include "editors/plswidget.h"
#include "editors/spinboxes.h"
#include "editors/tpparameterdelegate.h"

#include "documents/channelmodel.h"
#include "documents/chplanfile.h"
#include "documents/lmplanfile.h"
#include "documents/lmplanmodel.h"
#include "documents/lnbfile.h"
#include "documents/lnbmodels.h"
#include "documents/satfile.h"
#include "documents/satmodel.h"
#include "documents/tpmodels.h"
#include "tree/treemodel.h"

#include "channels/chplan.h"
#include "satellites/satellite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace Ostrel::Models;
using namespace Ostrel::Views;
using EditorFixtures::openEditor;
using EditorFixtures::Store;
using EditorFixtures::TableWindow;

namespace {

// Level limits hold this number, 2147483640, when they are switched off. It fits a signed int,
// unlike the 4294967295 that a transponder's DLNB IF uses for off, so the two must not be mixed
// up.
const int kOff = 0x7FFFFFF8;

// Entries are disabled through the item flags of the combo box's own model, which is a
// QStandardItemModel by default. With another model class the answer is false. The index must be
// that of an existing entry, since the item is used unchecked.
bool entryEnabled(QComboBox *combo, int i)
{
    auto *items = qobject_cast<QStandardItemModel *>(combo->model());
    return items && (items->item(i)->flags() & Qt::ItemIsEnabled);
}

// Rows are looked up by IdRole because their position shifts when a proxy hides some of them or a
// row does not exist for a document. The result is invalid if no row has the id. A plain
// QModelIndex should not be kept across model changes, so tests call this again after a write.
QModelIndex rowWithId(const QAbstractItemModel *model, int id)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(IdRole).toInt() == id)
            return model->index(row, 0);
    }
    return QModelIndex();
}

// A satellite table with a DVB-S and a DVB-S2 transponder, saved, its satellite under a DLNB.
struct TwoTransponders
{
    // The members initialise each other in declaration order: the store creates the file and the
    // file supplies the model. Reordering them would use a member before it is set.
    Store store;
    SatFile *file = store.savedNew<SatFile>(SatelliteTableType);
    SatelliteModel *satellite = file->model();

    TwoTransponders()
    {
        // The lines up to endRefresh change the satellite behind the model's back, so they are
        // bracketed to let the model follow.
        satellite->beginRefresh();
        tSatellite *sat = file->satellite();
        // Emptying the list first makes the two transponders added next numbers 0 and 1, which is
        // how the tests address them.
        while (SatTpCount(sat) > 0)
            SatDeleteTp(sat, 0);
        // Number 0 is the DVB-S one and carries a DLNB IF of 1200. Number 1 is DVB-S2 with 8PSK
        // and names no IF.
        SatAddTpText(sat, "10714,h,22000,56,if,1200", nullptr);
        SatAddTpText(sat, "11229,v,27500,23,s2,8psk", nullptr);
        satellite->endRefresh();
        satellite->setDlnb(true);
        // Saving comes last, so that changes made by the fixture itself do not show up later as a
        // modified file.
        EXPECT_TRUE(file->save());
    }
};

// A channel plan holding one channel of every type, saved.
struct EveryChannelType
{
    // Declared ahead of the store, so it is set up before the plan is created and is undone only
    // after the store is gone.
    EditorFixtures::Setting system = EditorFixtures::ccir();
    Store store;
    ChPlanFile *file = store.savedNew<ChPlanFile>(ChannelPlanType);
    ChPlanModel *plan = file->model();

    EveryChannelType()
    {
        // Indexed by channel type, in Hz. The loop below starts at type 1, so entry 0 is not used
        // there.
        const uint hz[CH_TYPE_COUNT] = {175250000, 200000000, 100000000, 306000000, 346000000,
                                        354000000, 362000000, 474000000, 482000000};
        plan->refresh();
        for (uint type = 1; type < CH_TYPE_COUNT; ++type)
            EXPECT_GE(ChPlanAddNew(file->plan(), type, hz[type], nullptr), 0) << type;
        // The channels were added to the plan directly, so the model has to be refreshed before
        // its rows match.
        plan->refresh();
        EXPECT_TRUE(file->save());
        EXPECT_FALSE(file->isModified());
    }
    // Gives the first channel of the type, or -1 if there is none. Callers cast the result
    // straight to uint, so they depend on the plan holding that type.
    int indexOfType(int type) const
    {
        for (int i = 0; i < plan->rowCount(); ++i) {
            if (plan->channelType(uint(i)) == type)
                return i;
        }
        return -1;
    }
};

} // namespace

// The slot finds the editor through the signal's sender. A direct call has no sender and a plain
// QObject is not a widget, so neither may lead to a commit.
TEST(CustomDelegate, CommitsOnlyAWidgetThatSentTheSignal)
{
    CustomDelegate delegate;
    QSignalSpy commits(&delegate, &QAbstractItemDelegate::commitData);
    QMetaObject::invokeMethod(&delegate, "commitSenderData");
    QObject notAWidget;
    QObject::connect(&notAWidget, &QObject::objectNameChanged, &delegate, &CustomDelegate::commitSenderData);
    notAWidget.setObjectName(QStringLiteral("sender"));
    EXPECT_EQ(commits.count(), 0);

    QSpinBox editor;
    QObject::connect(&editor, QOverload<int>::of(&QSpinBox::valueChanged), &delegate,
                     &CustomDelegate::commitSenderData);
    // A new spin box stands at 0, so setting 3 emits valueChanged once and must give exactly one
    // commit that carries the spin box itself.
    editor.setValue(3);
    ASSERT_EQ(commits.count(), 1);
    EXPECT_EQ(commits.at(0).at(0).value<QWidget *>(), &editor);
}

// A QLabel is passed where the delegates expect their own editor classes. Both directions must
// recognise the mismatch and leave widget and model alone instead of writing an empty value.
TEST(Delegates, AnEditorOfAnotherClassIsNeitherFilledNorRead)
{
    TwoTransponders doc;
    TpModel *tp = doc.satellite->createTpModel(1);
    TpParameterDelegate tpDelegate(tp);
    LmPlanParameterDelegate lmDelegate(nullptr, 0);
    SatParameterDelegate satDelegate;
    QLabel foreign;
    QSignalSpy tpWrites(tp, &QAbstractItemModel::dataChanged);
    for (int row = 0; row < tp->rowCount(); ++row) {
        tpDelegate.setEditorData(&foreign, tp->index(row, 0));
        tpDelegate.setModelData(&foreign, tp, tp->index(row, 0));
    }
    // Rows 0 and 1 are the satellite's name and its orbital position, which use different editor
    // classes. The satellite model has no spy here, so the file's modified state is what shows a
    // write.
    for (int row = 0; row < 2; ++row) {
        satDelegate.setEditorData(&foreign, doc.satellite->index(row, 0));
        satDelegate.setModelData(&foreign, doc.satellite, doc.satellite->index(row, 0));
    }
    EXPECT_EQ(tpWrites.count(), 0);
    EXPECT_FALSE(doc.file->isModified());
}

// Opens an editor for each listed parameter of both transponders, compares its limits and value
// with the model's roles, and writes it back untouched. The spy catches a write even if it would
// store the same value again.
TEST(TpParameterDelegate, EachRowOpensItsEditorAndAnUnchangedOneWritesNothing)
{
    TwoTransponders doc;
    struct Expect
    {
        int parameter;
        // Compared with the meta-object's class name, so it must be the exact class including its
        // namespace. A subclass would fail.
        const char *editorClass;
    } const expected[] = {{TpFrequency, "QSpinBox"},           {TpPolarization, "QComboBox"},
                          {TpSymbolRate, "QSpinBox"},          {TpStandard, "QComboBox"},
                          {TpModulation, "QComboBox"},         {TpFec, "QComboBox"},
                          {TpPls, "Ostrel::Views::PlsWidget"}, {TpDlnbIf, "Ostrel::Views::OnOffSpinBox"}};
    for (int tpIdx : {0, 1}) {
        TpModel *tp = doc.satellite->createTpModel(tpIdx);
        TpParameterDelegate delegate(tp);
        QWidget parent;
        QSignalSpy writes(tp, &QAbstractItemModel::dataChanged);
        for (const Expect &e : expected) {
            const QModelIndex index = rowWithId(tp, e.parameter);
            // Only the DVB-S transponder may lack rows, and only those for modulation and PLS. A
            // missing row of another kind fails here instead of being skipped unnoticed.
            if (!index.isValid()) {
                EXPECT_TRUE(tpIdx == 0 && (e.parameter == TpModulation || e.parameter == TpPls));
                continue;
            }
            SCOPED_TRACE(testing::Message() << "tp " << tpIdx << " parameter " << e.parameter);
            QWidget *editor = openEditor(delegate, index, &parent);
            ASSERT_NE(editor, nullptr);
            EXPECT_STREQ(editor->metaObject()->className(), e.editorClass);
            if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
                EXPECT_EQ(spin->minimum(), index.data(MinValueRole).toInt());
                EXPECT_EQ(spin->maximum(), index.data(MaxValueRole).toInt());
                EXPECT_EQ(spin->singleStep(), index.data(StepValueRole).toInt());
                EXPECT_EQ(spin->value(), index.data(Qt::EditRole).toInt());
                // Frequency and symbol rate are the only parameters in the table that open a plain
                // QSpinBox, so whatever is not the frequency must show kSps.
                EXPECT_EQ(spin->suffix(),
                          e.parameter == TpFrequency ? QStringLiteral(" MHz") : QStringLiteral(" kSps"));
            } else if (auto *combo = qobject_cast<QComboBox *>(editor)) {
                EXPECT_EQ(combo->currentData().toInt(), index.data(Qt::EditRole).toInt());
            }
            delegate.setModelData(editor, tp, index);
            delete editor;
        }
        EXPECT_EQ(writes.count(), 0);
        EXPECT_FALSE(doc.file->isModified());
    }
}

TEST(TpParameterDelegate, StandardListOffersDvbsAndDvbs2AndTheIfSwitchesOff)
{
    TwoTransponders doc;
    TpModel *tp = doc.satellite->createTpModel(0);
    TpParameterDelegate delegate(tp);
    QWidget parent;

    auto *standard = qobject_cast<QComboBox *>(openEditor(delegate, rowWithId(tp, TpStandard), &parent));
    ASSERT_NE(standard, nullptr);
    ASSERT_EQ(standard->count(), 2);
    EXPECT_EQ(standard->itemData(0).toInt(), 1);
    // Entry 0 carries the value 1 and entry 1 the value 2. The model must receive the entry's
    // data, not its position in the list.
    standard->setCurrentIndex(1);
    delegate.setModelData(standard, tp, rowWithId(tp, TpStandard));
    EXPECT_EQ(rowWithId(tp, TpStandard).data(Qt::EditRole).toUInt(), 2u);

    // DLNB IF 1200 on: switching off commits 4294967295 at once, on again the spin box's value.
    const QModelIndex ifIndex = rowWithId(tp, TpDlnbIf);
    auto *onOff = qobject_cast<OnOffSpinBox *>(openEditor(delegate, ifIndex, &parent));
    ASSERT_NE(onOff, nullptr);
    EXPECT_EQ(onOff->value(), QVariant(1200));
    // Without a view nobody answers commitData, so this connection does it by calling
    // setModelData. That makes each switch of the editor reach the model at once. It stays
    // connected for the rest of the test, including the later switch to off.
    QObject::connect(&delegate, &QAbstractItemDelegate::commitData,
                     [&](QWidget *editor) { delegate.setModelData(editor, tp, ifIndex); });
    onOff->setOff(true);
    EXPECT_EQ(ifIndex.data(Qt::EditRole).toUInt(), 4294967295u);
    EXPECT_EQ(ifIndex.data(Qt::DisplayRole).toString(), QStringLiteral("Off"));
    onOff->setOff(false);
    // The spin box must keep 1200 while it is switched off, or this would bring back some other
    // number.
    EXPECT_EQ(ifIndex.data(Qt::EditRole).toUInt(), 1200u);

    // Stored off: the editor opens off at its minimum.
    onOff->setOff(true);
    auto *reopened = qobject_cast<OnOffSpinBox *>(openEditor(delegate, ifIndex, &parent));
    ASSERT_NE(reopened, nullptr);
    // 4294967295 is the marker for off and not a frequency. The editor reports it as its value,
    // while the disabled spin box rests at the minimum, ready for being switched on.
    EXPECT_EQ(reopened->value(), QVariant::fromValue(quint64(4294967295u)));
    EXPECT_FALSE(reopened->findChild<QSpinBox *>()->isEnabled());
    EXPECT_EQ(reopened->findChild<QSpinBox *>()->value(), reopened->minimum());
}

// Index -1 leaves the combo box without current data. The delegate has to treat that as nothing to
// write, because converting the invalid value to a number would replace the stored FEC with 0.
TEST(TpParameterDelegate, AValueNoEntryCarriesLeavesNoCurrentEntryAndIsKept)
{
    TwoTransponders doc;
    TpModel *tp = doc.satellite->createTpModel(1);
    TpParameterDelegate delegate(tp);
    QWidget parent;
    const QModelIndex fec = rowWithId(tp, TpFec);
    auto *combo = qobject_cast<QComboBox *>(openEditor(delegate, fec, &parent));
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(-1);
    const QVariant before = fec.data(Qt::EditRole);
    delegate.setModelData(combo, tp, fec);
    EXPECT_EQ(fec.data(Qt::EditRole), before);
    EXPECT_FALSE(doc.file->isModified());
}

// Runs in a TableWindow because the edit ends by a focus change or a key press that the view has
// to process. settle is called after each ending so that the commit and the closing of the editor
// are done before the checks.
TEST(TpParameterDelegate, APlsCodeTypedReachesTheModelWhenTheFocusLeavesOrGoldEndsTheEdit)
{
    TwoTransponders doc;
    TpModel *tp = doc.satellite->createTpModel(1);
    TpParameterDelegate delegate(tp);
    TableWindow window(tp, &delegate);
    const QModelIndex pls = rowWithId(tp, TpPls);
    ASSERT_TRUE(pls.isValid());
    EXPECT_EQ(pls.data(Qt::EditRole).toUInt(), 0u);

    auto *editor = window.edit<PlsWidget>(pls);
    ASSERT_NE(editor, nullptr);
    auto *check = editor->findChild<QCheckBox *>(QStringLiteral("chbOn"));
    auto *spin = editor->findChild<QSpinBox *>(QStringLiteral("spinBox"));
    EXPECT_FALSE(check->isChecked());
    // Space ticks the check box that has the focus, and the focus must then move on to the spin
    // box so that digits can follow directly.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_EQ(QApplication::focusWidget(), spin);
    QTest::keyClicks(spin, QStringLiteral("4711"));
    EXPECT_EQ(pls.data(Qt::EditRole).toUInt(), 0u); // not before the edit ends
    QTest::mouseClick(window.outside, Qt::LeftButton);
    TableWindow::settle();
    EXPECT_EQ(rowWithId(tp, TpPls).data(Qt::EditRole).toUInt(), 4711u);
    EXPECT_EQ(window.openEditorOf<PlsWidget>(), nullptr);

    // The earlier editor was closed together with the edit, so the editor and its spin box have to
    // be fetched again before each further round.
    editor = window.edit<PlsWidget>(rowWithId(tp, TpPls));
    ASSERT_NE(editor, nullptr);
    spin = editor->findChild<QSpinBox *>(QStringLiteral("spinBox"));
    // With the old text selected, the typed digits replace 4711 instead of being added to it.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("99"));
    // G takes the number as a gold code, so 99 is stored as it stands. It also ends the edit
    // without a change of focus.
    QTest::keyClick(spin, Qt::Key_G);
    TableWindow::settle();
    EXPECT_EQ(rowWithId(tp, TpPls).data(Qt::EditRole).toUInt(), 99u);
    EXPECT_EQ(window.openEditorOf<PlsWidget>(), nullptr);

    // Root: the gold code of the typed root reaches the model.
    editor = window.edit<PlsWidget>(rowWithId(tp, TpPls));
    spin = editor->findChild<QSpinBox *>(QStringLiteral("spinBox"));
    spin->setValue(5);
    // R takes the number as a root. The model holds gold codes, so the 5 is converted on the way
    // and does not arrive as 5.
    QTest::keyClick(spin, Qt::Key_R);
    TableWindow::settle();
    EXPECT_EQ(rowWithId(tp, TpPls).data(Qt::EditRole).toInt(), PlsRootToGold(5));
}

// Switching off commits at once, and the view answers the model's change by filling the open
// editor again, now with 4294967295. That refill must not overwrite the 1200 still held by the
// spin box, since the second Space has to write it back.
TEST(TpParameterDelegate, TheViewsRefillAfterACommitKeepsTheValueSwitchedOff)
{
    TwoTransponders doc;
    TpModel *tp = doc.satellite->createTpModel(0);
    TpParameterDelegate delegate(tp);
    TableWindow window(tp, &delegate);
    auto *onOff = window.edit<OnOffSpinBox>(rowWithId(tp, TpDlnbIf));
    ASSERT_NE(onOff, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(rowWithId(tp, TpDlnbIf).data(Qt::EditRole).toUInt(), 4294967295u);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(rowWithId(tp, TpDlnbIf).data(Qt::EditRole).toUInt(), 1200u);
}

// A plain spin box commits when the edit ends, unlike the on/off editor. The key moves it from
// 11229 to 11230, yet the model still has to show 11229 until Return closes the editor.
TEST(TpParameterDelegate, AFrequencyTurnedReachesTheModelOnlyWhenTheEditorCloses)
{
    TwoTransponders doc;
    TpModel *tp = doc.satellite->createTpModel(1);
    TpParameterDelegate delegate(tp);
    TableWindow window(tp, &delegate);
    auto *spin = window.edit<QSpinBox>(rowWithId(tp, TpFrequency));
    ASSERT_NE(spin, nullptr);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(rowWithId(tp, TpFrequency).data(Qt::EditRole).toUInt(), 11229u);
    QTest::keyClick(spin, Qt::Key_Return);
    TableWindow::settle();
    EXPECT_EQ(rowWithId(tp, TpFrequency).data(Qt::EditRole).toUInt(), 11230u);
}

// Goes through the proxy as the table does, so only visible rows are opened. The delegate is built
// on the source model but gets proxy indexes and writes through the proxy. DelegateRole says which
// editor class a row must open.
TEST(ChPlanParameterDelegate, EveryRowOfEveryTypeOpensItsEditorAndAnUnchangedOneWritesNothing)
{
    EveryChannelType doc;
    for (int i = 0; i < doc.plan->rowCount(); ++i) {
        ChannelModel *channel = doc.plan->createChannelModel(uint(i));
        RemoveInvisibleProxy proxy;
        proxy.setSourceModel(channel);
        ChPlanParameterDelegate delegate(channel);
        QWidget parent;
        const int type = channel->channelType();
        for (int row = 0; row < proxy.rowCount(); ++row) {
            const QModelIndex index = proxy.index(row, 0);
            const int id = index.data(IdRole).toInt();
            SCOPED_TRACE(testing::Message() << "type " << type << " row " << id);
            QWidget *editor = openEditor(delegate, index, &parent);
            ASSERT_NE(editor, nullptr);
            switch (index.data(DelegateRole).toInt()) {
            case 1: {
                auto *edit = qobject_cast<QLineEdit *>(editor);
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->maxLength(), 10);
                EXPECT_EQ(edit->text(), index.data(Qt::EditRole).toString());
                break;
            }
            case 2: {
                auto *combo = qobject_cast<QComboBox *>(editor);
                ASSERT_NE(combo, nullptr);
                EXPECT_EQ(combo->currentData().toInt(), index.data(Qt::EditRole).toInt());
                // The bandwidth row appears with two kinds of editor. Here it is a list of three
                // fixed widths whose data is in Hz, so 8 MHz is stored as 8000000. In the
                // frequency editor below it is a free value.
                if (id == ChannelModel::BandwidthRow) {
                    ASSERT_EQ(combo->count(), 3);
                    EXPECT_EQ(combo->itemText(0), QStringLiteral("6 MHz"));
                    EXPECT_EQ(combo->itemData(2).toInt(), 8000000);
                }
                break;
            }
            case 3: {
                auto *spin = qobject_cast<FrequencySpinBox *>(editor);
                ASSERT_NE(spin, nullptr);
                // The cast through quint32 gives the right signed number whether the model hands
                // out a negative value as such or as its unsigned 32-bit pattern: both -1000000
                // and 4293967296 become -1000000.
                const int hz = int(quint32(index.data(Qt::EditRole).toLongLong()));
                EXPECT_EQ(spin->frequency(), hz);
                // The condition covers both comparisons, so two decimals are expected only for the
                // frequency row of an FM channel. Its other frequency rows, and those of other
                // types, show three.
                EXPECT_EQ(spin->decimals(), id == ChannelModel::FrequencyRow && type == CH_TYPE_FM ? 2 : 3);
                // The model gives the step in Hz and the spin box counts in MHz, so 250000 must
                // turn into 0.25.
                EXPECT_DOUBLE_EQ(spin->singleStep(), index.data(StepValueRole).toUInt() / 1e6);
                if (id == ChannelModel::BandwidthRow) {
                    EXPECT_EQ(index.data(StepValueRole).toUInt(), 250000u); // a digital channel's
                }
                break;
            }
            case 4: {
                auto *spin = qobject_cast<SymbolRateSpinBox *>(editor);
                ASSERT_NE(spin, nullptr);
                EXPECT_EQ(spin->symbolRate(), index.data(Qt::EditRole).toUInt());
                break;
            }
            default:
                ADD_FAILURE() << "no such editor kind";
            }
            delegate.setModelData(editor, &proxy, index);
            delete editor;
        }
        EXPECT_FALSE(doc.file->isModified());
    }
}

// Each type has its own set of visible rows. Choosing DVB-T must reach the channel while the list
// is still open, and the proxy must then drop the standard row and bring in the bandwidth row.
TEST(ChPlanParameterDelegate, ATypeChosenIsWrittenAtOnceAndTheTableShowsItsRows)
{
    EveryChannelType doc;
    ChannelModel *channel = doc.plan->createChannelModel(uint(doc.indexOfType(CH_TYPE_ANALOG)));
    RemoveInvisibleProxy proxy;
    proxy.setSourceModel(channel);
    ChPlanParameterDelegate delegate(channel);
    TableWindow window(&proxy, &delegate);
    auto *combo = window.edit<QComboBox>(rowWithId(&proxy, ChannelModel::TypeRow));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(rowWithId(&proxy, ChannelModel::StandardRow).isValid());
    // The list is ordered by type number, so the type constant also serves as the entry's index.
    combo->setCurrentIndex(CH_TYPE_DVBT);
    EXPECT_EQ(channel->channelType(), CH_TYPE_DVBT);
    EXPECT_FALSE(rowWithId(&proxy, ChannelModel::StandardRow).isValid());
    EXPECT_TRUE(rowWithId(&proxy, ChannelModel::BandwidthRow).isValid());
}

// The view refills the open editor after each write. If the text were reformatted once 200 had
// been written, the remaining point and 5 would land in the wrong place. The table shows the
// channel model without a proxy, so the row constant can be used as the row.
TEST(ChPlanParameterDelegate, AFrequencyTypedDigitByDigitArrivesWhole)
{
    EveryChannelType doc;
    ChannelModel *channel = doc.plan->createChannelModel(uint(doc.indexOfType(CH_TYPE_ANALOG)));
    ChPlanParameterDelegate delegate(channel);
    TableWindow window(channel, &delegate);
    auto *spin = window.edit<FrequencySpinBox>(channel->index(ChannelModel::FrequencyRow, 0));
    ASSERT_NE(spin, nullptr);
    spin->selectAll();
    // Every acceptable step is written at once; the echo must not reformat what is being typed.
    QTest::keyClicks(spin, QStringLiteral("200.5"));
    // The editor takes MHz and the model holds Hz, so 200.5 becomes 200500000.
    EXPECT_EQ(channel->index(ChannelModel::FrequencyRow, 0).data(Qt::EditRole).toUInt(), 200500000u);
}

TEST(ChPlanParameterDelegate, ANegativeNoiseOffsetOpensAsItIsAndSurvivesSaveAndReload)
{
    EveryChannelType doc;
    const uint pilot = uint(doc.indexOfType(CH_TYPE_SINGLE));
    // The offset is set in the plan directly and then saved, so a later modified state can only
    // come from the editor.
    ASSERT_EQ(ChPlanSetNoiseOffset(doc.file->plan(), pilot, -1000000), CHPLAN_OK);
    ASSERT_TRUE(doc.file->save());
    ChannelModel *channel = doc.plan->createChannelModel(pilot);
    ChPlanParameterDelegate delegate(channel);
    const QModelIndex offset = channel->index(ChannelModel::NoiseOffsetRow, 0);
    // The minimum must lie below the offset. Otherwise the spin box would clamp the value on
    // opening and the checks on the text would say nothing about the sign.
    ASSERT_LT(offset.data(MinValueRole).toInt(), -1000000);
    QWidget parent;
    auto *spin = qobject_cast<FrequencySpinBox *>(openEditor(delegate, offset, &parent));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->text(), QStringLiteral("-1.000 MHz"));
    delegate.setModelData(spin, channel, offset);
    EXPECT_FALSE(doc.file->isModified());

    // Now a real change is made: -1.5 MHz must arrive as -1500000 Hz, with its sign kept through
    // the model, the saved file and the reload.
    spin->setValue(-1.5);
    delegate.setModelData(spin, channel, offset);
    EXPECT_EQ(ChPlanGetNoiseOffset(doc.file->plan(), pilot), -1500000);
    ASSERT_TRUE(doc.file->save());
    ChPlanFile *reloaded = doc.store.reloaded<ChPlanFile>(ChannelPlanType);
    ASSERT_NE(reloaded->plan(), nullptr);
    EXPECT_EQ(ChPlanGetNoiseOffset(reloaded->plan(), pilot), -1500000);
}

// With the TV channels at their limit, an FM channel may not be turned into something else. The
// types stay in the list so that entry and type number still agree, but all except the channel's
// own are disabled.
TEST(ChPlanParameterDelegate, TypesAPlanHasNoRoomForAreListedDisabled)
{
    EveryChannelType doc;
    // The number of TV channels is read anew on each pass, so the loop does not depend on how many
    // the fixture already added. Stepping by 2 MHz gives each new channel its own frequency: 474,
    // 476, 478 MHz and so on.
    for (int i = 0; doc.plan->channelCount(ChPlanModel::TvChannels) < CHPLAN_MAX_TV; ++i)
        ASSERT_GE(ChPlanAddNew(doc.file->plan(), CH_TYPE_DVBT, 474000000 + 2000000 * uint(i), nullptr), 0)
            << i << " " << doc.plan->channelCount(ChPlanModel::TvChannels);
    doc.plan->refresh();
    ChannelModel *fm = doc.plan->createChannelModel(uint(doc.indexOfType(CH_TYPE_FM)));
    ChPlanParameterDelegate delegate(fm);
    QWidget parent;
    auto *combo =
        qobject_cast<QComboBox *>(openEditor(delegate, fm->index(ChannelModel::TypeRow, 0), &parent));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), CH_TYPE_COUNT);
    for (int type = 0; type < CH_TYPE_COUNT; ++type)
        EXPECT_EQ(entryEnabled(combo, type), type == CH_TYPE_FM) << type;
    EXPECT_EQ(combo->currentIndex(), CH_TYPE_FM);
}

// Goes through the cells of each limit class in each level unit, as the units change the numbers
// and bounds shown. Neither changing the units nor writing an untouched editor back may alter the
// plan.
TEST(LmPlanParameterDelegate, LimitsOpenInEveryLevelUnitAndAnUnchangedOneWritesNothing)
{
    Store store;
    auto *file = store.savedNew<LmPlanFile>(LimitPlanType);
    ASSERT_NE(file, nullptr);
    for (int units = 0; units <= 2; ++units) {
        for (int limitClass = 0; limitClass < LimitClassCount; ++limitClass) {
            LmPlanModel *model = file->model(limitClass);
            model->setLevelUnits(units);
            QSignalSpy writes(model, &QAbstractItemModel::dataChanged);
            QWidget parent;
            for (int column = 0; column < 2; ++column) {
                // A delegate serves one column, 0 for the minimum limits and 1 for the maximum
                // limits, so each column gets its own.
                LmPlanParameterDelegate delegate(nullptr, column);
                for (int row = 0; row < model->rowCount(); ++row) {
                    const QModelIndex index = model->index(row, column);
                    QWidget *editor = openEditor(delegate, index, &parent);
                    // A cell without data has no limit to edit, and the delegate must then return
                    // no editor at all.
                    if (!index.data().isValid()) {
                        EXPECT_EQ(editor, nullptr);
                        continue;
                    }
                    SCOPED_TRACE(testing::Message() << "units " << units << " class " << limitClass
                                                    << " cell " << row << "," << column);
                    ASSERT_NE(editor, nullptr);
                    // A valid BerValueRole marks a bit error rate limit, which is chosen as an
                    // exponent in a widget of its own. The others are levels that can be switched
                    // off.
                    const bool ber = index.data(BerValueRole).isValid();
                    EXPECT_STREQ(editor->metaObject()->className(),
                                 ber ? "Ostrel::Views::LmPlanBerWidget" : "Ostrel::Views::OnOffSpinBox");
                    if (!ber) {
                        auto *onOff = qobject_cast<OnOffSpinBox *>(editor);
                        EXPECT_EQ(onOff->minimum(), index.data(MinValueRole).toInt());
                        EXPECT_EQ(onOff->maximum(), index.data(MaxValueRole).toInt());
                        EXPECT_EQ(onOff->value().toInt(), index.data().toInt());
                    } else {
                        EXPECT_EQ(qobject_cast<LmPlanBerWidget *>(editor)->value(),
                                  index.data(BerValueRole).toInt());
                    }
                    delegate.setModelData(editor, model, index);
                    delete editor;
                }
            }
            EXPECT_EQ(writes.count(), 0);
        }
        // Checked after all classes of a unit, because the file covers all of them while the spy
        // above watches a single model.
        EXPECT_FALSE(file->isModified());
    }
}

// Takes the first maximum limit that is a level and stores the off value in it. The cell has to
// read Off instead of the large number, while an ordinary value such as -12 is shown unchanged.
TEST(LmPlanParameterDelegate, AnOffLimitOpensAtTheBoundOfItsColumnAndIsShownAsOff)
{
    Store store;
    auto *file = store.savedNew<LmPlanFile>(LimitPlanType);
    LmPlanModel *model = file->model(AnalogLimits);
    QModelIndex level;
    for (int row = 0; row < model->rowCount() && !level.isValid(); ++row) {
        if (model->index(row, 1).data().isValid() && !model->index(row, 1).data(BerValueRole).isValid())
            level = model->index(row, 1);
    }
    ASSERT_TRUE(level.isValid());
    model->setData(level, kOff);
    LmPlanParameterDelegate maximum(nullptr, 1);
    EXPECT_EQ(maximum.displayText(level.data(), QLocale::c()), QStringLiteral("Off"));
    EXPECT_EQ(maximum.displayText(QVariant(-12), QLocale::c()), QStringLiteral("-12"));
    QWidget parent;
    auto *editor = qobject_cast<OnOffSpinBox *>(openEditor(maximum, level, &parent));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->value().toInt(), kOff);
    // Off leaves no earlier level to return to, so switching on has to offer the bound of the
    // column. For column 1 that is the maximum, which is then written.
    editor->setOff(false);
    maximum.setModelData(editor, model, level);
    EXPECT_EQ(level.data().toInt(), level.data(MaxValueRole).toInt());
}

// The bounds are exponents without their sign, and both ends belong to the list. Bounds of 3 and 9
// would give 9 - 3 + 1 = 7 entries, from 1E-03 to 1E-09.
TEST(LmPlanParameterDelegate, BerEntriesRunFromTheMinimumToTheMaximumExponent)
{
    Store store;
    auto *file = store.savedNew<LmPlanFile>(LimitPlanType);
    for (int limitClass = 0; limitClass < LimitClassCount; ++limitClass) {
        LmPlanModel *model = file->model(limitClass);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            if (!index.data(BerValueRole).isValid())
                continue;
            LmPlanParameterDelegate delegate(nullptr, 0);
            QWidget parent;
            auto *ber = qobject_cast<LmPlanBerWidget *>(openEditor(delegate, index, &parent));
            ASSERT_NE(ber, nullptr);
            auto *combo = ber->findChild<QComboBox *>();
            const int low = index.data(MinValueRole).toInt();
            const int high = index.data(MaxValueRole).toInt();
            // A limit that is off has no usable bound, so the list stays empty. Going on would
            // also use 2147483640 as an exponent.
            if (low == kOff || high == kOff) {
                EXPECT_EQ(combo->count(), 0);
                continue;
            }
            ASSERT_EQ(combo->count(), high - low + 1);
            // The exponent is padded to two digits with a zero, so 3 reads 1E-03.
            EXPECT_EQ(combo->itemText(0), QStringLiteral("1E-%1").arg(low, 2, 10, QLatin1Char('0')));
            EXPECT_EQ(combo->itemData(combo->count() - 1).toInt(), high);
        }
    }
}

// The on/off editor writes each step at once, so Escape cannot simply drop the editor. It has to
// put back the value the edit began with, and must write nothing new if the user changed nothing.
TEST(LmPlanParameterDelegate, EscapeInAnOnOffLimitNeverWritesAValueTheUserDidNotSee)
{
    Store store;
    auto *file = store.savedNew<LmPlanFile>(LimitPlanType);
    LmPlanModel *model = file->model(AnalogLimits);
    QModelIndex level;
    for (int row = 0; row < model->rowCount() && !level.isValid(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // The row needs room for 10, 11 and 12 within its bounds. Otherwise the two steps up would
        // be clamped and the check for 12 would fail for the wrong reason.
        if (index.data().isValid() && !index.data(BerValueRole).isValid() &&
            index.data(MinValueRole).toInt() < 10 && index.data(MaxValueRole).toInt() > 12)
            level = index;
    }
    ASSERT_TRUE(level.isValid());
    model->setData(level, 10);
    ASSERT_EQ(level.data().toInt(), 10);
    // Saved with 10 in place, so the file counts as unmodified again exactly when Escape has
    // restored that value.
    ASSERT_TRUE(file->save());
    LmPlanParameterDelegate delegate(nullptr, 0);
    TableWindow window(model, &delegate);
    window.table->setItemDelegateForColumn(1, &delegate);

    auto *editor = window.edit<OnOffSpinBox>(level);
    ASSERT_NE(editor, nullptr);
    auto *spin = editor->findChild<QSpinBox *>();
    ASSERT_EQ(QApplication::focusWidget(), spin);
    EXPECT_EQ(spin->value(), 10);
    QTest::keyClick(spin, Qt::Key_Escape);
    TableWindow::settle();
    EXPECT_EQ(level.data().toInt(), 10);
    EXPECT_EQ(window.openEditorOf<OnOffSpinBox>(), nullptr);

    // Stepped, then Escape: back to the value opened with.
    editor = window.edit<OnOffSpinBox>(level);
    spin = editor->findChild<QSpinBox *>();
    QTest::keyClick(spin, Qt::Key_Up);
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(level.data().toInt(), 12); // written at once
    QTest::keyClick(spin, Qt::Key_Escape);
    TableWindow::settle();
    EXPECT_EQ(level.data().toInt(), 10);
    // The model held 12 in between, but with 10 back the plan equals the saved one and must not be
    // reported as modified.
    EXPECT_FALSE(file->isModified());
}

// The satellite stores its position in tenths of a degree counted eastwards, while the editor
// shows an angle up to 180 with a side. Opening, writing back unchanged and writing a typed angle
// are checked for each case.
TEST(SatParameterDelegate, PositionsOpenEastOrWestAndAreStoredInWholeTenths)
{
    Store store;
    auto *file = store.savedNew<SatFile>(SatelliteTableType);
    SatelliteModel *satellite = file->model();
    SatParameterDelegate delegate;
    QWidget parent;
    const QModelIndex position = satellite->index(1, 0);
    // The side is 0 for east and 1 for west. 3590 is 359.0 degrees east, hence 1.0 west, and goes
    // back as 3600 - 10 = 3590. The typed values show rounding to the nearest tenth: 19.24 gives
    // 192 and 0.05 gives 1, not 0. Exactly 180.0 counts as east.
    const struct
    {
        uint stored;
        double shown;
        int side;
        double typed;
        uint written;
    } cases[] = {{3590, 1.0, 1, 1.0, 3590},
                 {130, 13.0, 0, 19.24, 192},
                 {1800, 180.0, 0, 0.05, 1},
                 {0, 0.0, 0, 0.0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        satellite->setOrbitalPosition(c.stored);
        auto *widget = qobject_cast<OrbPosWidget *>(openEditor(delegate, position, &parent));
        ASSERT_NE(widget, nullptr);
        EXPECT_DOUBLE_EQ(widget->singleStep(), 1.0);
        auto *spin = widget->findChild<QDoubleSpinBox *>();
        auto *combo = widget->findChild<QComboBox *>();
        EXPECT_DOUBLE_EQ(spin->value(), c.shown);
        EXPECT_EQ(combo->currentIndex(), c.side);
        delegate.setModelData(widget, satellite, position);
        EXPECT_EQ(position.data(Qt::EditRole).toUInt(), c.stored);
        // Only the angle is changed and the side stays as it was opened, so the first case is
        // still west when it is written.
        spin->setValue(c.typed);
        delegate.setModelData(widget, satellite, position);
        EXPECT_EQ(position.data(Qt::EditRole).toUInt(), c.written);
        delete widget;
    }
    // 0.0 °W is 3600, which the satellite keeps as 0.
    satellite->setOrbitalPosition(10);
    // The position before this is 10, so a 0 at the end can only come from the write below and not
    // from a value left over.
    auto *widget = qobject_cast<OrbPosWidget *>(openEditor(delegate, position, &parent));
    widget->setValue(360.0);
    delegate.setModelData(widget, satellite, position);
    EXPECT_EQ(position.data(Qt::EditRole).toUInt(), 0u);
}

TEST(SatParameterDelegate, TheNameIsWrittenAsTypedWithoutItsTrailingBlanks)
{
    Store store;
    auto *file = store.savedNew<SatFile>(SatelliteTableType);
    SatelliteModel *satellite = file->model();
    SatParameterDelegate delegate;
    TableWindow window(satellite, &delegate);
    auto *edit = window.edit<QLineEdit>(satellite->index(0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->maxLength(), 31);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Hot Bird "));
    EXPECT_EQ(satellite->name(), QStringLiteral("Hot Bird")); // at once, trailing blank left out
    // The model drops the trailing blank, but the refill must not take it out of the open line
    // edit. Otherwise the name would go on as Hot Bird13.
    QTest::keyClicks(edit, QStringLiteral("13"));
    EXPECT_EQ(satellite->name(), QStringLiteral("Hot Bird 13"));
}

// The rows are found by id through the proxy: 0 is the name, 1 the type, 8 the number of slots and
// 9 a slot frequency. The steps build on each other, since the slot rows are looked up only after
// the type has been set to SCR.
TEST(LnbDelegates, ChoicesAndSlotFrequenciesAreWrittenAtOnceAndTheNameWhenItCloses)
{
    Store store;
    auto *file = store.savedNew<LnbFile>(SatelliteLnbType);
    ASSERT_NE(file, nullptr);
    LnbCfgModel *lnb = file->model()->lnbCfg(0);
    RemoveInvisibleProxy proxy;
    proxy.setSourceModel(lnb);
    LnbCfgDelegate delegate;
    TableWindow window(&proxy, &delegate);

    // Every shown row opens its editor; unchanged, nothing is written.
    QSignalSpy writes(lnb, &QAbstractItemModel::dataChanged);
    QWidget parent;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        QWidget *editor = openEditor(delegate, proxy.index(row, 0), &parent);
        ASSERT_NE(editor, nullptr) << row;
        delegate.setModelData(editor, &proxy, proxy.index(row, 0));
        delete editor;
    }
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(file->isModified());

    auto *name = window.edit<QLineEdit>(rowWithId(&proxy, 0));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->maxLength(), 31);
    // Setting the text does not commit, so the model must still have another name until Return
    // ends the edit. The two trailing blanks are then left out.
    name->setText(QStringLiteral("Roof  "));
    EXPECT_NE(lnb->name(), QStringLiteral("Roof"));
    QTest::keyClick(name, Qt::Key_Return);
    TableWindow::settle();
    EXPECT_EQ(lnb->name(), QStringLiteral("Roof"));

    auto *type = window.edit<QComboBox>(rowWithId(&proxy, 1));
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->count(), 6);
    type->setCurrentIndex(4); // SCR
    EXPECT_EQ(lnb->lnbType(), 4);
    // The choice has already been written. Return only closes this editor before the next one is
    // opened.
    QTest::keyClick(type, Qt::Key_Return);
    TableWindow::settle();

    auto *slotCount = window.edit<QComboBox>(rowWithId(&proxy, 8));
    ASSERT_NE(slotCount, nullptr);
    ASSERT_EQ(slotCount->count(), 2);
    // The second entry stands for 8 slots. The model gets that number and not the entry's index 1.
    slotCount->setCurrentIndex(1);
    EXPECT_EQ(rowWithId(&proxy, 8).data(Qt::EditRole).toInt(), 8);
    QTest::keyClick(slotCount, Qt::Key_Return);
    TableWindow::settle();

    auto *slot = window.edit<QSpinBox>(rowWithId(&proxy, 9));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->minimum(), 950);
    EXPECT_EQ(slot->maximum(), 2150);
    EXPECT_EQ(slot->suffix(), QStringLiteral(" MHz"));
    const int before = slot->value();
    // The value must really change, or no signal is sent and nothing is written. At the upper
    // limit of 2150 a step up would do nothing, so the test steps down to 2149 there.
    slot->stepBy(before < 2150 ? 1 : -1);
    EXPECT_EQ(rowWithId(&proxy, 9).data(Qt::EditRole).toInt(), slot->value());
}

// What the LNB can do decides which polarizations its LO offers. With one LO and no polarization
// control, the fifth entry must be disabled but still listed, so that the indexes of the entries
// do not shift.
TEST(LnbDelegates, APolarizationTheLnbCannotSelectIsListedDisabled)
{
    Store store;
    auto *file = store.savedNew<LnbFile>(SatelliteLnbType);
    LnbCfgModel *lnb = file->model()->lnbCfg(0);
    ASSERT_GT(lnb->loModelCount(), 0);
    lnb->setData(lnb->index(0, 0).sibling(1, 0), 0); // one LO
    lnb->setData(lnb->index(3, 0), 0);               // polarization without control
    // Taken after the two settings above, so the delegate's list is built from the changed LNB.
    LnbCfgLoModel *lo = lnb->loModel(0);
    LnbCfgLoDelegate delegate(lo);
    QWidget parent;
    auto *combo = qobject_cast<QComboBox *>(openEditor(delegate, lo->index(3, 0), &parent));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(entryEnabled(combo, i), i < 4) << i;

    auto *frequency = qobject_cast<QSpinBox *>(openEditor(delegate, lo->index(0, 0), &parent));
    ASSERT_NE(frequency, nullptr);
    EXPECT_EQ(frequency->maximum(), 40000);
    // This handler writes every committed editor to the frequency row, whichever widget sent the
    // signal. The polarization list is still open on the same delegate, so it must not be changed
    // from here on.
    QObject::connect(&delegate, &QAbstractItemDelegate::commitData,
                     [&](QWidget *editor) { delegate.setModelData(editor, lo, lo->index(0, 0)); });
    // No key or change of focus follows, so the 9750 found in the model shows that the LO
    // frequency is written as soon as it changes.
    frequency->setValue(9750);
    EXPECT_EQ(lo->index(0, 0).data(Qt::EditRole).toInt(), 9750);
}
