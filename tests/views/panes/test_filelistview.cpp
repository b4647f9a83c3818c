/*
 * Drives a FileListView through keys, double clicks, drops and repaints, and checks what it shows,
 * selects and signals. Most tests build a DevicePane, plug prepared folders into its fake volume
 * source and call updateList, which has to come before a row can be addressed. The outcome is read
 * back from the view's root index and selection, while QSignalSpy records the requests to open,
 * create or delete that the view passes on. The drop tests set a second view on a local storage
 * model beside the device pane. The later tests look at drawn glyphs, at row heights while a drive
 * does not answer, and at a mounted FAT image.
 */
#include "appearance_fixtures.h"
#include "box_answers.h"
#include "contrast.h"
#include "desk_fixture.h"
#include "meta_types.h"
#include "panes/filelistview.h"
#include "stoppable_fat.h"
#include "volume_fixtures.h"

#include "tree/devicelist.h"
#include "tree/driveworkers.h"
#include "tree/storage.h"
#include "tree/section.h"
#include "tree/treemodel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QStyle>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <future>

using namespace Ostrel;
using Ostrel::Views::FileListView;
using TestSupport::BoxAnswers;
using TestSupport::FakeVolumes;

namespace {

// A view on a device model whose volumes the test plugs and unplugs. The order of the members
// matters: the model takes over the volumes made before it, and the view, declared last, is
// destroyed while its model still exists.
struct DevicePane
{
    // Owned by the model through the unique_ptr below; this pointer is kept only to plug and
    // unplug, and must not be deleted here.
    FakeVolumes *volumes = new FakeVolumes();
    Models::DeviceListModel model{std::unique_ptr<Models::VolumeSource>(volumes)};
    FileListView view;

    // Joins the model's signal for a lost device to the view's slot. Both ends are members, so the
    // connection ends with the pane.
    DevicePane()
    {
        view.setModel(&model);
        QObject::connect(&model, &Models::DeviceListModel::deviceDisonnected, &view,
                         &FileListView::onDeviceDisonnected);
    }
    // The item whose children the view lists. At the top the root index is invalid, and the tests
    // expect the device list item for it.
    Models::TreeItem *rootItem() const { return model.itemFromIndex(view.rootIndex()); }
    int shownRows() const { return model.rowCount(view.rootIndex()); }
    // Gives -1 both for no selected row and for several, so comparing the result with a row number
    // also checks that nothing else is selected.
    int selectedRow() const
    {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().row() : -1;
    }
    // The row is counted below the level shown now, so the same number means another item once the
    // view has gone up or down.
    void selectShownRow(int row) { view.setCurrentIndex(model.index(row, 0, view.rootIndex())); }
    // The press and the release are delivered before this returns, so a test can check the effect
    // on its next line.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&view, key, modifiers);
    }
};

// The caller owns the result. An empty list gives mime data without items, which is not the same
// case as a null pointer; DropCheck tries both.
Models::MimeItemList *dragOf(const QList<Models::TreeItem *> &items)
{
    auto *data = new Models::MimeItemList();
    for (Models::TreeItem *item : items)
        data->append(item);
    return data;
}

} // namespace

// Goes from the device list into a storage, into a section, onto a file and back up, checking at
// each level the root, the selected row and the storage that counts as current.
TEST(FileListView, KeysWalkTheTreeOneLevelAtATime)
{
    DevicePane pane;
    const QString root = TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVLOG/TVLOG001.CSV"});
    pane.volumes->plug(root);
    pane.model.updateList();
    ASSERT_EQ(pane.shownRows(), 1);
    // The spies start after the list is filled, so signals from filling it are not in the counts.
    QSignalSpy roots(&pane.view, &FileListView::currentRootChanged);
    QSignalSpy opens(&pane.view, &FileListView::openFileRequest);

    pane.selectShownRow(0);
    pane.key(Qt::Key_Return);
    ASSERT_TRUE(pane.rootItem()->isStorage());
    Models::Storage *storage = pane.model.storageByName(QStringLiteral("QX-1"));
    EXPECT_EQ(pane.rootItem(), storage);
    EXPECT_EQ(pane.view.currentStorage(), storage);
    // Ten rows although the volume was asked for with a single log file: a storage lists its
    // sections whether or not they hold anything.
    EXPECT_EQ(pane.shownRows(), 10);
    EXPECT_EQ(pane.selectedRow(), 0);
    ASSERT_EQ(roots.count(), 1);
    EXPECT_EQ(pane.model.itemFromIndex(roots.last().at(0).toModelIndex()), storage);

    // A section's type is also its row below the storage, so the enum value can be used as a row
    // number.
    pane.selectShownRow(Models::ChannelLogType);
    // Key_Enter is the key on the number pad and Key_Return the one on the main block; both have
    // to enter a level.
    pane.key(Qt::Key_Enter);
    ASSERT_TRUE(pane.rootItem()->isSection());
    EXPECT_EQ(pane.shownRows(), 1);
    EXPECT_EQ(pane.selectedRow(), 0);

    // A file opens; the level stays.
    pane.key(Qt::Key_Return);
    ASSERT_EQ(opens.count(), 1);
    EXPECT_TRUE(pane.rootItem()->isSection());

    pane.key(Qt::Key_Backspace);
    EXPECT_EQ(pane.rootItem(), storage);
    // Going up selects the row that was left, here the log section's, and not simply the first
    // one.
    EXPECT_EQ(pane.selectedRow(), int(Models::ChannelLogType));
    pane.key(Qt::Key_Backspace);
    EXPECT_TRUE(pane.rootItem()->isDeviceList());
    EXPECT_EQ(pane.selectedRow(), 0);
    // Leaving a storage for the device list does not clear the current storage; only its going
    // away does, as PaneLeavesOnlyTheStorageThatWentAway shows.
    EXPECT_EQ(pane.view.currentStorage(), storage);

    // Backspace at the top stays there, announces the top and selects nothing.
    const int before = roots.count();
    // The root does not change here, yet one more signal is expected, carrying an invalid index.
    pane.key(Qt::Key_Backspace);
    EXPECT_FALSE(pane.view.rootIndex().isValid());
    EXPECT_EQ(roots.count(), before + 1);
    EXPECT_FALSE(roots.last().at(0).toModelIndex().isValid());
    EXPECT_TRUE(pane.view.selectionModel()->selectedRows().isEmpty());
}

// Where several rows can be selected, Qt lets the held modifiers decide what a new current index
// does to the selection, and Ctrl means toggling. Entering or leaving a level must still end with
// exactly one selected row.
TEST(FileListView, EnteringAndLeavingSelectOneRowWhileCtrlIsHeld)
{
    DevicePane pane;
    pane.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVPLAN/TVPLAN01.INI"}));
    pane.model.updateList();
    pane.selectShownRow(0);
    // A click with Ctrl leaves Qt's keyboard state at Ctrl held, as a user holding it would.
    QTest::keyClick(&pane.view, Qt::Key_Return, Qt::ControlModifier);
    // If Ctrl did not count as held, the checks below would pass without testing anything.
    ASSERT_EQ(QApplication::keyboardModifiers(), Qt::ControlModifier);
    ASSERT_TRUE(pane.rootItem()->isStorage());
    EXPECT_EQ(pane.selectedRow(), 0);
    // The slot is called directly, so no mouse event with its own modifiers comes in between.
    pane.view.onDoubleClicked(pane.model.index(Models::ChannelPlanType, 0, pane.view.rootIndex()));
    EXPECT_EQ(pane.selectedRow(), 0);
    pane.view.goUp();
    EXPECT_EQ(pane.selectedRow(), int(Models::ChannelPlanType));
    EXPECT_EQ(pane.view.currentIndex().row(), int(Models::ChannelPlanType));
}

// Goes down to a section first, then double-clicks the file in it: one request to open goes out,
// and the root and the current storage stay as they were.
TEST(FileListView, DoubleClickOnAFileOnlyAsksToOpenIt)
{
    DevicePane pane;
    pane.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVPLAN/TVPLAN01.INI"}));
    pane.model.updateList();
    pane.view.onDoubleClicked(pane.model.index(0, 0));
    Models::Storage *storage = pane.view.currentStorage();
    pane.view.onDoubleClicked(pane.model.index(Models::ChannelPlanType, 0, pane.view.rootIndex()));
    const QModelIndex section = pane.view.rootIndex();
    // The spies are made only now, since the two steps down change the root themselves and would
    // spoil the expected count of 0.
    QSignalSpy opens(&pane.view, &FileListView::openFileRequest);
    QSignalSpy roots(&pane.view, &FileListView::currentRootChanged);
    pane.view.onDoubleClicked(pane.model.index(0, 0, section));
    ASSERT_EQ(opens.count(), 1);
    // The argument can be read back as a TreeItem pointer because meta_types.h registers that
    // type.
    EXPECT_TRUE(opens.at(0).at(0).value<Models::TreeItem *>()->isFile());
    EXPECT_EQ(roots.count(), 0);
    EXPECT_EQ(pane.view.rootIndex(), section);
    EXPECT_EQ(pane.view.currentStorage(), storage);
}

// The second of two storages is entered, so the expected row 0 tells this way to the top from
// goUp, which would select row 1, the storage that was left.
TEST(FileListView, ReturnWithoutACurrentIndexShowsTheTopAgain)
{
    DevicePane pane;
    pane.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-1")));
    pane.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-2")));
    pane.model.updateList();
    pane.view.onDoubleClicked(pane.model.index(1, 0));
    ASSERT_TRUE(pane.rootItem()->isStorage());
    // Entering a level selects a row, so the current index has to be cleared by hand to reach this
    // case.
    pane.view.setCurrentIndex(QModelIndex());
    pane.key(Qt::Key_Return);
    EXPECT_TRUE(pane.rootItem()->isDeviceList());
    EXPECT_EQ(pane.selectedRow(), 0);
}

// Takes the same keys through the device list, a storage and an empty section, because the level
// shown decides which of them do anything.
TEST(FileListView, HomeEndCreateAndDeleteKeys)
{
    DevicePane pane;
    pane.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-1"), {"TVPLAN/TVPLAN01.INI"}));
    pane.model.updateList();
    QSignalSpy creates(&pane.view, &FileListView::createFileRequest);
    QSignalSpy deletes(&pane.view, &FileListView::deleteItemRequest);

    // The device list: storage rows are never deleted, and nothing is created.
    pane.selectShownRow(0);
    pane.key(Qt::Key_Delete);
    pane.key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(deletes.count(), 0);
    EXPECT_EQ(creates.count(), 0);

    pane.key(Qt::Key_Return);
    pane.key(Qt::Key_End);
    // Rows count from 0, so the last of the ten sections is row 9.
    EXPECT_EQ(pane.selectedRow(), 9);
    pane.key(Qt::Key_Home);
    EXPECT_EQ(pane.selectedRow(), 0);
    pane.view.selectAll();
    pane.key(Qt::Key_Delete);
    // One signal carries the whole selection: the count is 1 and the list inside it has ten
    // indexes, with their model as the second argument.
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes.at(0).at(0).value<QModelIndexList>().size(), 10);
    EXPECT_EQ(deletes.at(0).at(1).value<Models::TreeModel *>(), &pane.model);
    // Between the device list and a section, at the level of a storage, Ctrl+N asks for nothing
    // either.
    pane.key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(creates.count(), 0);

    // An empty section: End selects nothing; Ctrl+N asks for a new file with the pane.
    pane.selectShownRow(Models::SatelliteTableType);
    pane.key(Qt::Key_Return);
    ASSERT_TRUE(pane.rootItem()->isSection());
    // The volume was made with a channel plan only, so this section has no row that End could go
    // to.
    ASSERT_EQ(pane.shownRows(), 0);
    pane.key(Qt::Key_End);
    EXPECT_TRUE(pane.view.selectionModel()->selectedRows().isEmpty());
    pane.key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(creates.count(), 1);
    EXPECT_EQ(creates.at(0).at(0).value<QAbstractItemView *>(), &pane.view);
}

// A double click on a removable drive without the analyser's folder brings up a question first.
// Each case scripts the answers and then checks the boxes shown, the kind of the drive and whether
// the pane went into it.
TEST(FileListView, UninitialisedDriveIsEnteredOnlyAfterItIsInitialised)
{
    struct Case
    {
        const char *name;
        // One button for each box, in the order in which the boxes come; NoButton stands for
        // Escape.
        QList<QDialogButtonBox::StandardButton> answers;
        bool blockFolder; // a file where the analyser's folder would go
        bool entered;
        // The question alone makes 1; a failed initialisation adds a message and makes 2.
        int boxes;
    };
    const Case cases[] = {
        {"No leaves it alone", {QDialogButtonBox::No}, false, false, 1},
        {"Escape leaves it alone", {QDialogButtonBox::NoButton}, false, false, 1},
        {"Yes initialises and enters", {QDialogButtonBox::Yes}, false, true, 1},
        {"Yes that fails says so", {QDialogButtonBox::Yes, QDialogButtonBox::Ok}, true, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DevicePane pane;
        const QString root = TestSupport::makePlainVolume();
        if (c.blockFolder)
            TestSupport::writeFile(root + QStringLiteral("QX410MEM"));
        pane.volumes->plug(root);
        pane.model.updateList();
        auto *drive = static_cast<Models::Storage *>(pane.model.item(0, 0));
        ASSERT_EQ(drive->kind(), Models::RemovableStorage);
        // Has to be in place before the double click, as the boxes are counted as soon as that
        // call returns.
        BoxAnswers answers(c.answers);
        pane.view.onDoubleClicked(pane.model.index(0, 0));
        ASSERT_EQ(answers.count(), c.boxes);
        EXPECT_EQ(answers.seen().first().title, QStringLiteral("Uninitialized device"));
        EXPECT_EQ(answers.seen().first().text, QStringLiteral("Try to initialize?"));
        EXPECT_EQ(pane.rootItem() == drive, c.entered);
        EXPECT_EQ(pane.view.currentStorage() == drive, c.entered);
        if (c.entered) {
            // The same Storage object changes its kind, so the pointer taken before the double
            // click still holds.
            EXPECT_EQ(drive->kind(), Models::AnalyserFolderStorage);
            EXPECT_EQ(pane.shownRows(), 10);
        } else {
            EXPECT_EQ(drive->kind(), Models::RemovableStorage);
        }
        // The blocked case has a file called QX410MEM from the start, so the check that nothing of
        // that name exists is made only for the two cases that decline.
        if (c.blockFolder) {
            EXPECT_EQ(answers.lastText(), QStringLiteral("Can't initialize device"));
        } else if (!c.entered) {
            EXPECT_FALSE(QFileInfo(root + QStringLiteral("QX410MEM")).exists());
        }
    }
}

// With the pane inside a section of one storage, unplugging the other must change nothing, while
// unplugging its own brings it back to the top with no current storage.
TEST(FileListView, PaneLeavesOnlyTheStorageThatWentAway)
{
    DevicePane pane;
    const QString a = TestSupport::makeAnalyserVolume(QStringLiteral("QX-A"));
    const QString b = TestSupport::makeAnalyserVolume(QStringLiteral("QX-B"));
    pane.volumes->plug(a);
    pane.volumes->plug(b);
    pane.model.updateList();
    Models::Storage *storageA = pane.model.storageByName(QStringLiteral("QX-A"));
    // Looked up by item, so it does not matter in which order the model lists the two volumes.
    pane.view.onDoubleClicked(pane.model.indexOfItem(storageA));
    pane.view.onDoubleClicked(pane.model.index(0, 0, pane.view.rootIndex()));
    ASSERT_TRUE(pane.rootItem()->isSection());

    // Unplugging only changes the source; the model learns of it with the next updateList.
    pane.volumes->unplug(b);
    pane.model.updateList();
    EXPECT_TRUE(pane.rootItem()->isSection());
    EXPECT_EQ(pane.view.currentStorage(), storageA);

    // Made after the first unplugging, so the counts of 1 belong to the loss of the storage being
    // shown.
    QSignalSpy entered(&pane.view, &FileListView::storageEntered);
    QSignalSpy roots(&pane.view, &FileListView::currentRootChanged);
    pane.volumes->unplug(a);
    pane.model.updateList();
    EXPECT_FALSE(pane.view.rootIndex().isValid());
    EXPECT_EQ(pane.view.currentStorage(), nullptr);
    ASSERT_EQ(entered.count(), 1);
    // A null storage in this signal means that the pane is in no storage now.
    EXPECT_EQ(entered.at(0).at(0).value<Models::Storage *>(), nullptr);
    ASSERT_EQ(roots.count(), 1);
    EXPECT_EQ(pane.shownRows(), 0);
}

// Asks canDrop directly, without any drag events. A file may go to its own type's section, to a
// file in that section, to an analyser or to the local top, while a section may go only alone and
// onto its own type. A drop within the same pane is refused in each case tried.
TEST(FileListView, DropCheck)
{
    // The local pane with a channel plan; the device pane with two analysers and a blank drive.
    Models::LocalStorageModel localModel;
    FileListView localView;
    localView.setModel(&localModel);
    auto *local = static_cast<Models::Storage *>(localModel.root());
    // Sections exist only after their storage has loaded its children, so this comes before any
    // call of section().
    local->loadChildren();
    TestSupport::writeFile(local->rootPath() + QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI"));
    Models::Section *localPlans = local->section(Models::ChannelPlanType);
    // The plan was written after the storage had loaded, so the section has to look again; a
    // reload may leave the children still to be loaded, hence the check that follows.
    localPlans->reloadChildren();
    if (localPlans->hasUnloadedChildren())
        localPlans->loadChildren();
    ASSERT_GE(localPlans->childCount(), 1);
    Models::TreeItem *localPlan = localPlans->child(0);

    DevicePane pane;
    pane.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-A"), {"TVPLAN/TVPLAN02.INI"}));
    pane.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-B")));
    pane.volumes->plug(TestSupport::makePlainVolume());
    pane.model.updateList();
    Models::Storage *a = pane.model.storageByName(QStringLiteral("QX-A"));
    Models::Storage *b = pane.model.storageByName(QStringLiteral("QX-B"));
    // Found by its kind, as only one volume without the analyser's folder is plugged.
    Models::Storage *blank = nullptr;
    for (int i = 0; i < pane.model.rowCount(); ++i)
        if (auto *s = static_cast<Models::Storage *>(pane.model.item(i, 0));
            s->kind() == Models::RemovableStorage)
            blank = s;
    ASSERT_TRUE(a && b && blank);
    a->loadChildren();
    b->loadChildren();
    Models::Section *aPlans = a->section(Models::ChannelPlanType);
    aPlans->loadChildren();
    Models::TreeItem *aPlan = aPlans->child(0);
    ASSERT_NE(aPlan, nullptr);

    // An index belongs to one model, so this serves targets in the device pane only; targets in
    // the local pane are asked of localModel.
    auto deviceIndex = [&pane](Models::TreeItem *item) { return pane.model.indexOfItem(item); };
    struct Case
    {
        const char *name;
        QList<Models::TreeItem *> dragged;
        FileListView *view;
        // An invalid index stands for the top of the pane: refused in the device list, but
        // accepted in the local pane, where the top is the store itself.
        QModelIndex target;
        bool allowed;
    };
    // Channel plans are section 0, so sections 1 and 3 serve as sections of another type.
    const QList<Case> cases = {
        {"a section onto a section of its type", {localPlans}, &pane.view, deviceIndex(aPlans), true},
        {"two sections onto a section",
         {localPlans, local->section(1)},
         &pane.view,
         deviceIndex(aPlans),
         false},
        {"a section onto a section of another type",
         {localPlans},
         &pane.view,
         deviceIndex(a->section(1)),
         false},
        {"a file onto a section of its type", {localPlan}, &pane.view, deviceIndex(aPlans), true},
        {"a file onto a section of another type", {localPlan}, &pane.view, deviceIndex(a->section(3)), false},
        {"a file onto a file of its type", {localPlan}, &pane.view, deviceIndex(aPlan), true},
        {"a file onto an analyser", {localPlan}, &pane.view, deviceIndex(a), true},
        {"a file onto an uninitialised drive", {localPlan}, &pane.view, deviceIndex(blank), false},
        {"a file onto the device list", {localPlan}, &pane.view, QModelIndex(), false},
        {"a file onto its own pane", {localPlan}, &localView, localModel.indexOfItem(localPlans), false},
        {"an item onto itself", {aPlans}, &pane.view, deviceIndex(aPlans), false},
        {"one analyser onto another", {aPlan}, &pane.view, deviceIndex(b), false},
        {"a device file onto the local top", {aPlan}, &localView, QModelIndex(), true},
        {"nothing dragged", {}, &pane.view, deviceIndex(a), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Models::MimeItemList> data(dragOf(c.dragged));
        EXPECT_EQ(c.view->canDrop(data.get(), c.target), c.allowed);
    }
    // Kept out of the table because dragOf cannot return null.
    EXPECT_FALSE(pane.view.canDrop(nullptr, deviceIndex(a)));
}

// Counts the pixels that differ clearly from the row behind them, in the glyph's part of an
// unselected and of a selected row, once for each style sheet.
TEST(FileListView, GlyphsStandOutFromTheirRowsUnderEverySheet)
{
    Models::LocalStorageModel localModel;
    FileListView view;
    view.setModel(&localModel);
    static_cast<Models::Storage *>(localModel.root())->loadChildren();
    view.syncModel();
    // Two rows are needed: row 1 is made current below, so row 0 stays unselected.
    ASSERT_GE(localModel.rowCount(view.rootIndex()), 2);
    const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    for (const char *sheetPath : TestSupport::styleSheets) {
        SCOPED_TRACE(sheetPath);
        const TestSupport::StyleSheet sheet(QString::fromLatin1(sheetPath));
        const TestSupport::FontSize size(18);
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(localModel.index(1, 0, view.rootIndex()));
        // Lets pending layout and style changes take effect before the picture is taken.
        QCoreApplication::processEvents();
        const QImage picture = view.viewport()->grab().toImage();
        // A section's folder unselected, then selected; the area holds the glyph, not the name.
        for (int row : {0, 1}) {
            const QRect cell = view.visualRect(localModel.index(row, 0, view.rootIndex()));
            // With 16-pixel icons this is a strip 20 pixels wide and as high as the row.
            const QRect glyph(cell.left(), cell.top(), icon + 4, cell.height());
            EXPECT_GE(TestSupport::pixelsStandingOut(picture, glyph), 20)
                << (row == 1 ? "selected" : "other");
        }
        view.hide();
    }
}

namespace {

// Looks at every glyph that the pane hands to its style for drawing, as the style gets it.
class GlyphWatch : public QProxyStyle
{
public:
    struct Drawn
    {
        // Copies of one QIcon share this key and an icon made anew gets another, so different keys
        // mean that a glyph was made more than once.
        qint64 icon;
        bool selected;
        QImage picture;
        QColor text; // the colour the row's text is drawn in
    };
    // Mutable because drawControl is const and still has to record.
    mutable QVector<Drawn> drawn;

    // Records item rows that have an icon, then passes every call on to the base style, so the
    // painting itself is unchanged.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // Gives null for a missing option or one of another kind, which is why the condition tests
        // item before using it.
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (element == CE_ItemViewItem && item && !item->icon.isNull()) {
            const bool selected = item->state & State_Selected;
            drawn.append({item->icon.cacheKey(), selected, item->icon.pixmap(item->decorationSize).toImage(),
                          item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text)});
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Of the selected rows, of the others, or of both.
    enum Rows
    {
        All,
        Unselected
    };
    // Being a set, its size is the number of different glyphs, however often each was drawn.
    QSet<qint64> icons(Rows rows = All) const
    {
        QSet<qint64> keys;
        for (const Drawn &d : drawn)
            if (rows == All || !d.selected)
                keys.insert(d.icon);
        return keys;
    }
};

// The picture's visible pixels are all of the colour.
bool allOfColour(const QImage &picture, const QColor &colour)
{
    // This format is not premultiplied, so a half-transparent edge pixel still reads as its full
    // colour.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    int seen = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            if (pixel.alpha() < 128)
                continue;
            ++seen;
            // Leaves room for rounding in premultiplied pictures: a channel of 200 at alpha 128 is
            // stored as 100 and comes back as 199.
            if (qAbs(pixel.red() - colour.red()) > 2 || qAbs(pixel.green() - colour.green()) > 2 ||
                qAbs(pixel.blue() - colour.blue()) > 2)
                return false;
        }
    }
    // A picture with no visible pixel gives false, so an empty glyph cannot pass as correctly
    // coloured.
    return seen > 0;
}

} // namespace

// A pane repaints often: its glyphs are tinted once per colour, not once a row and a paint, and a
// new colour (a palette or sheet changed) tints them anew in that colour.
TEST(FileListView, APanePaintedManyTimesMakesItsGlyphsOnce)
{
    // A widget does not own the style set on it. Declared before the view, this one is destroyed
    // after it.
    GlyphWatch watch;
    Models::LocalStorageModel localModel;
    FileListView view;
    view.setStyle(&watch);
    view.setModel(&localModel);
    static_cast<Models::Storage *>(localModel.root())->loadChildren();
    view.syncModel();
    const int rows = localModel.rowCount(view.rootIndex());
    ASSERT_GE(rows, 5);
    view.resize(400, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Selects one row, so that glyphs in both text colours are drawn.
    view.setCurrentIndex(localModel.index(1, 0, view.rootIndex()));

    // Forgets the earlier drawings first. repaint() paints at once each time, where update() could
    // merge many calls into one.
    auto paintOften = [&](int times) {
        watch.drawn.clear();
        for (int i = 0; i < times; ++i)
            view.viewport()->repaint();
    };
    // Also demands that both a selected and another row were drawn, since a loop over no drawings
    // would pass unnoticed.
    auto expectTextColour = [&](const char *what) {
        bool selected = false, other = false;
        for (const GlyphWatch::Drawn &d : watch.drawn) {
            (d.selected ? selected : other) = true;
            EXPECT_TRUE(allOfColour(d.picture, d.text)) << what << (d.selected ? ": selected" : ": other")
                                                        << " glyph not in " << d.text.name().toStdString();
        }
        EXPECT_TRUE(selected && other) << what;
    };

    // Every row shows the section's glyph: one picture in the text's colour, one in the selected text's.
    paintOften(50);
    // With the minimum of five rows that is 250 drawings, which may use just two different icons.
    ASSERT_GE(watch.drawn.size(), 50 * rows);
    EXPECT_EQ(watch.icons().size(), 2) << "over " << watch.drawn.size() << " glyphs drawn";
    expectTextColour("at first");
    const QSet<qint64> first = watch.icons(GlyphWatch::Unselected);

    // Only the text colour changes, so the expected two glyphs are a red one and the one for
    // selected text.
    QPalette red = view.palette();
    red.setColor(QPalette::Text, QColor(200, 0, 0));
    view.setPalette(red);
    paintOften(50);
    EXPECT_EQ(watch.icons().size(), 2);
    expectTextColour("red text");

    // Colours without end (sheets switched all day long) keep no glyph for ever.
    for (int shade = 0; shade < 100; ++shade) {
        QPalette palette = view.palette();
        // The red part runs from 0 to 99, which makes 100 different colours with one paint for
        // each.
        palette.setColor(QPalette::Text, QColor(shade, 100, 50));
        view.setPalette(palette);
        paintOften(1);
    }
    // An empty palette lets the view inherit again, so the first text colour is back. A key not
    // seen at first then shows that the glyph was made anew.
    view.setPalette(QPalette());
    paintOften(1);
    expectTextColour("back to the first palette");
    EXPECT_FALSE(watch.icons(GlyphWatch::Unselected).intersects(first))
        << "the first text colour's glyph was kept through 100 others";
    // Takes the view off the watching style before either of them is destroyed.
    view.setStyle(nullptr);
}

// Sends real drag events to the local pane, one drop that it takes and one that it refuses, and
// counts the copy requests that come out of its model.
TEST(FileListView, DropsReachTheModelOnlyWhenAllowed)
{
    Models::LocalStorageModel localModel;
    FileListView localView;
    localView.setModel(&localModel);
    localView.resize(300, 400);
    localView.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&localView));

    DevicePane pane;
    pane.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("QX-A"), {"TVPLAN/TVPLAN02.INI"}));
    pane.model.updateList();
    Models::Storage *a = pane.model.storageByName(QStringLiteral("QX-A"));
    a->loadChildren();
    a->section(0)->loadChildren();
    QSignalSpy copies(&localModel, &Models::TreeModel::copyItemsRequest);

    localView.setAcceptDrops(true);
    // Goes through enter, move and drop at one point, as a drag does, and returns whether the move
    // and the drop were accepted.
    auto dropAt = [&localView](Models::MimeItemList *data, const QPoint &at) {
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(localView.viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        // Both actions are offered, so copying is set outright and does not depend on Qt's default
        // choice.
        move.setDropAction(Qt::CopyAction);
        QApplication::sendEvent(localView.viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(Qt::CopyAction);
        QApplication::sendEvent(localView.viewport(), &drop);
        return std::make_pair(move.isAccepted(), drop.isAccepted());
    };

    // Below the rows lies the local store itself.
    const QPoint empty(10, localView.viewport()->height() - 5);
    // The events only point to the data, so the test owns it and keeps it beyond the drop.
    std::unique_ptr<Models::MimeItemList> file(dragOf({a->section(0)->child(0)}));
    const auto allowed = dropAt(file.get(), empty);
    EXPECT_TRUE(allowed.first);
    EXPECT_TRUE(allowed.second);
    ASSERT_EQ(copies.count(), 1);
    // The second argument is the target: a drop below the rows, on no item, counts as one on the
    // local root.
    EXPECT_EQ(copies.at(0).at(1).value<Models::TreeItem *>(), localModel.root());

    // A local section dropped back on its own pane is refused before the model sees it.
    std::unique_ptr<Models::MimeItemList> own(dragOf({localModel.root()->child(0)}));
    const auto refused = dropAt(own.get(), empty);
    EXPECT_FALSE(refused.first);
    EXPECT_FALSE(refused.second);
    // Still the one request from the first drop.
    EXPECT_EQ(copies.count(), 1);
}

// Holds up a call on the drive so that its row shows a longer text, and compares the row's height
// with what that text needs when wrapped at words. Runs for each language and font size.
TEST(FileListView, AStorageThatDoesNotAnswerShowsItsWholeNameInTheDefaultPaneAtEachFontSize)
{
    for (const char *catalogue : {"", TestSupport::russianCatalogue}) {
        const TestSupport::Catalogue language{QString::fromLatin1(catalogue)};
        for (int points : {12, 18, 24}) {
            const TestSupport::FontSize size(points);
            const std::string where = std::string(catalogue) + " at " + std::to_string(points) + " pt";
            TestSupport::Desk desk;
            desk.window.resize(780, 580); // the window as it starts, inside the offscreen screen
            desk.window.show();
            desk.volumes->plug(TestSupport::makeAnalyserVolume(QStringLiteral("SN410001")));
            desk.devices()->updateList();
            Models::Storage *storage = desk.devices()->storageByName(QStringLiteral("SN410001"));
            ASSERT_NE(storage, nullptr) << where;

            // A call on the device that outlasts its bound.
            std::promise<void> release;
            // The call keeps its own copy of the future, as it runs on after runOnDrive has
            // returned. Should an assertion leave the loop early, the promise is destroyed, and
            // that ends the wait too.
            const std::shared_future<void> gate = release.get_future().share();
            int ignored = 0;
            // False means that the bound of 100 ran out while the call was still waiting, which is
            // what makes the storage count as not answering.
            ASSERT_FALSE(Models::runOnDrive<int>(
                storage->rootPath(), 100,
                [gate]() {
                    gate.wait();
                    return 0;
                },
                &ignored));
            FileListView *pane = desk.devicePane();
            const QModelIndex row = desk.devices()->indexOfItem(storage);
            const QString text = row.data(Qt::DisplayRole).toString();
            // The name itself has no bracket, so this shows that the row carries the longer text
            // and the height is worth checking.
            ASSERT_TRUE(text.endsWith(QLatin1String(")"))) << where << " " << text.toStdString();
            // The text's room in the row: the column less the glyph and the margins around both.
            const QFontMetrics metrics(pane->font());
            const int margin = pane->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pane) + 1;
            // One margin on each side of the glyph and of the text. A column of 200 with a
            // 16-pixel glyph and margins of 3 leaves 200 - 16 - 12 = 172.
            const int room =
                pane->columnWidth(0) - pane->style()->pixelMetric(QStyle::PM_SmallIconSize) - 4 * margin;
            // The height of 100000 sets no limit in practice; only the width makes the text wrap.
            const QRect needed = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text);
            EXPECT_GE(pane->rowHeight(row.row()), needed.height()) << where << " " << text.toStdString();

            // Lets the held call finish. The storage may take a moment to count as answering
            // again, so the test waits for it.
            release.set_value();
            EXPECT_TRUE(QTest::qWaitFor([storage]() { return storage->isAnswering(); }, 10000)) << where;
            // Answering again, the row is one line high once more.
            EXPECT_LT(pane->rowHeight(row.row()), 2 * metrics.lineSpacing()) << where;
        }
    }
}

// Files that another program copies onto a FAT stick are listed as the pane enters their section
// again, whether it showed files there before or none.
TEST(FileListView, FilesAnotherProgramPutOnAFatStickAreListedOnTheNextEntryOfTheirSection)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    struct Case
    {
        const char *what;
        QStringList before; // below QX410MEM/TVLOG
    };
    const Case cases[] = {{"a section that listed a file", {QStringLiteral("TVLOG001.CSV")}},
                          {"an empty section", {}}};
    for (const Case &c : cases) {
        // The position in the table, 0 or 1, gives each case a mount point of its own.
        const QString mountPoint = QStringLiteral("/media/qx-other-%1").arg(&c - cases);
        StoppableFat stick(TestSupport::makeTempDir(QStringLiteral("img")), mountPoint);
        // Where the image cannot be mounted the test is skipped with the reason and does not fail.
        if (!stick.mounted)
            GTEST_SKIP() << stick.reason;
        const QString logs = mountPoint + QStringLiteral("/QX410MEM/TVLOG/");
        // Made before the volume is plugged, so that the double click enters the stick and does
        // not ask to initialise it.
        ASSERT_TRUE(QDir().mkpath(logs));
        for (const QString &name : c.before)
            TestSupport::writeFile(logs + name, "log\r\n");
        DevicePane pane;
        pane.volumes->plug(mountPoint + QLatin1Char('/'));
        // The device poll ticks as in the window.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &pane.model, &Models::DeviceListModel::updateList);
        // The timer fires only while events are processed, here during the waits of qWaitFor.
        poll.start(1000);
        pane.model.updateList();
        ASSERT_EQ(pane.shownRows(), 1) << c.what;
        pane.view.onDoubleClicked(pane.model.index(0, 0));
        // Kept across goUp and the polls, during which the model may change; a plain QModelIndex
        // is not meant to be held that long.
        const QPersistentModelIndex section =
            pane.model.index(Models::ChannelLogType, 0, pane.view.rootIndex());
        pane.view.onDoubleClicked(section);
        // The rows may arrive after the section is entered, so the count is waited for; in the
        // empty case 0 rows match at once.
        ASSERT_TRUE(QTest::qWaitFor([&]() { return pane.shownRows() == c.before.size(); }, 5000)) << c.what;

        // As cp does, through the mount.
        for (const char *name : {"TVLOG002.CSV", "TVLOG003.CSV"})
            TestSupport::writeFile(logs + QLatin1String(name), "log\r\n");
        // Leaving and entering again is the step under test: the new files have to show without
        // unplugging the stick.
        pane.view.goUp();
        pane.view.onDoubleClicked(section);
        // Two files were added, so 3 rows are expected in the first case and 2 in the empty one.
        EXPECT_TRUE(QTest::qWaitFor([&]() { return pane.shownRows() == c.before.size() + 2; }, 5000))
            << c.what << ": " << pane.shownRows() << " rows";
        // The first row has to be selected also where the section had no rows before.
        EXPECT_EQ(pane.selectedRow(), 0) << c.what;
    }
}
