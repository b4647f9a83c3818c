/*
 * Checks how a FileView reports and guards the state of the file it shows: the marks in its tab
 * text, its save and reload actions, the questions it asks before saving, closing or reloading,
 * and the signals it emits. Every test works on a ViewFixture, which joins a storage, a section, a
 * TestDocument and a view inside a tab widget. A test sets the document's state through
 * setModified or its public flags, lays out the replies to message boxes with BoxAnswers, and then
 * reads the tab text, the signal spies and the document's counters.
 */
#include "box_answers.h"
#include "meta_types.h"
#include "test_document.h"
#include "documentviews/fileview.h"

#include "store/filestore.h"
#include "store/kinds.h"
#include "tree/section.h"
#include "tree/storage.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace Ostrel;
using Ostrel::Views::FileView;
using TestSupport::BoxAnswers;
using TestSupport::TestDocument;

namespace {

// The destructor body runs before the members go, so the view and an unlisted file are settled
// while the tabs and the storage still exist.
struct ViewFixture
{
    Models::Storage storage{nullptr, TestSupport::makeTempDir(QStringLiteral("store")) + QLatin1Char('/'),
                            Models::AnalyserStorage};
    QTabWidget tabs;
    Models::Section *plans = nullptr;
    TestDocument *file = nullptr;
    FileView *view = nullptr;

    explicit ViewFixture(quint32 fileIdx = 12, const QString &title = QStringLiteral("Plan A"))
    {
        storage.loadChildren();
        plans = storage.section(Models::ChannelPlanType);
        file = new TestDocument(plans, fileIdx, title);
        // An id of 0 makes a new file, which stays out of the section until a save gives it an id.
        // The destructor depends on this to know whether the section owns the file.
        if (fileIdx != 0)
            plans->appendChild(file);
        view = new FileView(&tabs);
        tabs.addTab(view, QStringLiteral("tab"));
        // Sender and receiver share a thread, so the connection is direct: updateState has run by
        // the time setModified returns, and the tests can read the tab at once without serving
        // events.
        QObject::connect(file, &Models::File::modificationStateChanged, view, &FileView::updateState);
        view->setFile(file);
    }
    ~ViewFixture()
    {
        // The view goes before its file, since closing the view also closes the file. A test that
        // has deleted the view itself must set the pointer to null, which makes this delete do
        // nothing.
        delete view;
        // An unsaved new file was never listed: the section does not own it.
        if (!plans->containsChild(file))
            delete file;
    }

    void setModified(bool modified)
    {
        // Writing the flag tells nobody, so the signal has to follow it; emitted first, it would
        // let the view read the old state.
        file->modified = modified;
        emit file->modificationStateChanged();
    }
    // A view that is in no tab gives index -1, for which Qt returns an empty text.
    QString tabText() const { return tabs.tabText(tabs.indexOf(view)); }
};

} // namespace

TEST(FileView, TabTextAndButtonsFollowModificationAndConnection)
{
    ViewFixture f;
    // The marks stand before a space that is there even without them: "* Plan A" is modified, "!
    // Plan A" is disconnected and "!* Plan A" is both.
    EXPECT_EQ(f.tabText(), QStringLiteral(" Plan A"));
    EXPECT_TRUE(f.view->isConnected());
    EXPECT_FALSE(f.view->saveAction()->isEnabled());
    EXPECT_FALSE(f.view->reloadAction()->isEnabled());

    f.setModified(true);
    EXPECT_EQ(f.tabText(), QStringLiteral("* Plan A"));
    EXPECT_TRUE(f.view->saveAction()->isEnabled());
    EXPECT_TRUE(f.view->reloadAction()->isEnabled());

    // Losing the storage does not disable the actions of a modified file. The refusal comes later,
    // in a message box, when a save or reload is tried.
    emit f.storage.disconnected();
    EXPECT_FALSE(f.view->isConnected());
    EXPECT_EQ(f.tabText(), QStringLiteral("!* Plan A"));
    EXPECT_TRUE(f.view->saveAction()->isEnabled());
    EXPECT_TRUE(f.view->reloadAction()->isEnabled());

    f.setModified(false);
    EXPECT_EQ(f.tabText(), QStringLiteral("! Plan A"));

    f.view->attachStorage(&f.storage);
    EXPECT_EQ(f.tabText(), QStringLiteral(" Plan A"));
    EXPECT_EQ(f.view->storageRootPath(), f.storage.deviceRootPath());
}

TEST(FileView, ModifiedNewFileOffersSaveOnlyAndTitlesKeepTheirAmpersand)
{
    ViewFixture f(0, QStringLiteral("R&D"));
    f.setModified(true);
    EXPECT_TRUE(f.view->saveAction()->isEnabled());
    EXPECT_FALSE(f.view->reloadAction()->isEnabled());
    // A tab text takes a single ampersand as the mark of a shortcut key, so the title's own one
    // must be doubled to be seen.
    EXPECT_EQ(f.tabText(), QStringLiteral("* R&&D"));
}

TEST(FileView, ToolBarHoldsSaveAndReloadAndViewsMayAddButtonsToTheirOwnBars)
{
    ViewFixture f;
    QToolBar *bar = f.view->toolBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("FileViewToolBar"));
    auto *save = bar->findChild<QToolButton *>(QStringLiteral("actionSave"));
    auto *reload = bar->findChild<QToolButton *>(QStringLiteral("actionReload"));
    ASSERT_TRUE(save && reload);
    EXPECT_EQ(save->toolTip(), QStringLiteral("Save file [Ctrl+S]"));
    EXPECT_EQ(reload->toolTip(), QStringLiteral("Reload file [Ctrl+Z]"));
    EXPECT_TRUE(save->text().isEmpty());
    EXPECT_EQ(f.view->saveAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(f.view->reloadAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));

    // Declared after the fixture, this bar is destroyed first and leaves its parent's list of
    // children. In the other order the view would delete an object on the stack.
    QToolBar own(f.view);
    QAction *info = f.view->addToolButton(QStringLiteral("actionInfo"), QStringLiteral("Info"), &own);
    auto *button = own.findChild<QToolButton *>(QStringLiteral("actionInfo"));
    ASSERT_NE(button, nullptr);
    // The button goes to the bar passed in and not to the view's own one as well.
    EXPECT_EQ(bar->findChild<QToolButton *>(QStringLiteral("actionInfo")), nullptr);
    QSignalSpy triggered(info, &QAction::triggered);
    button->click();
    EXPECT_EQ(triggered.count(), 1);
}

TEST(FileView, PoliteSaveAsksSavesAndNotifies)
{
    ViewFixture f;
    // The spies start after the fixture has set the file, so they count only what the calls below
    // emit.
    QSignalSpy notices(f.view, &FileView::notify);
    QSignalSpy afterSave(f.view, &FileView::afterSave);
    QSignalSpy uuids(f.view, &FileView::newFileUuid);

    {
        BoxAnswers answers;
        EXPECT_TRUE(f.view->politeSaveChanges()); // nothing to save: no question
        EXPECT_EQ(answers.count(), 0);
    }

    f.setModified(true);
    {
        BoxAnswers answers({QDialogButtonBox::No});
        // No means not saved here and returns false, while for politeClose the same answer lets
        // the view close.
        EXPECT_FALSE(f.view->politeSaveChanges());
        EXPECT_EQ(answers.lastTitle(), QStringLiteral("File was modified"));
        EXPECT_EQ(f.file->saves, 0);
    }
    {
        BoxAnswers answers({QDialogButtonBox::Yes});
        EXPECT_TRUE(f.view->politeSaveChanges());
        EXPECT_EQ(f.file->saves, 1);
    }
    // Three calls were made but one notice came: neither the unchanged file nor the answer No
    // emits anything.
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), QStringLiteral("File \"Plan A\" was successfully saved."));
    EXPECT_EQ(afterSave.count(), 1);
    ASSERT_EQ(uuids.count(), 1);
    // The uuid is reported after the save of a file that already had an id, too, not just after
    // the first save of a new one.
    EXPECT_EQ(uuids.at(0).at(1).value<QUuid>(), f.file->uuid(QUuid()));
    EXPECT_EQ(f.tabText(), QStringLiteral(" Plan A"));
}

TEST(FileView, FailedOrRefusedSavesKeepTheChanges)
{
    ViewFixture f(12, QStringLiteral("<b>A</b>"));
    QSignalSpy afterSave(f.view, &FileView::afterSave);
    f.setModified(true);
    f.file->saveWorks = false;
    {
        // Two replies are needed: Yes to the question, then Ok to close the error box that the
        // failed save brings up.
        BoxAnswers answers({QDialogButtonBox::Yes, QDialogButtonBox::Ok});
        EXPECT_FALSE(f.view->politeSaveChanges());
        ASSERT_EQ(answers.count(), 2);
        EXPECT_EQ(answers.lastTitle(), QStringLiteral("Error"));
        // The title comes from the file: it is shown as text, not as markup.
        EXPECT_EQ(answers.lastText(), QStringLiteral("File \"&lt;b&gt;A&lt;/b&gt;\" wasn't save."));
    }
    EXPECT_EQ(afterSave.count(), 0);
    EXPECT_EQ(f.tabText(), QStringLiteral("* <b>A</b>"));

    f.file->saveWorks = true;
    emit f.storage.disconnected();
    {
        // Just one reply is laid out, because without a storage the refusal comes in place of the
        // question. politeClose differs: it still asks first.
        BoxAnswers answers({QDialogButtonBox::Ok});
        EXPECT_FALSE(f.view->politeSaveChanges());
        EXPECT_EQ(answers.lastTitle(), QStringLiteral("Can't save"));
    }
    // The document counts attempts: the failed save made it 1, and the refused one never reached
    // the document.
    EXPECT_EQ(f.file->saves, 1);
    EXPECT_TRUE(f.view->isModified());
}

TEST(FileView, PoliteCloseAnswers)
{
    // The answers are given in the order the boxes appear, and saves counts attempts. A failing
    // save therefore expects 1 and a vanished storage 0, though both keep the view open.
    struct Case
    {
        const char *name;
        QList<QDialogButtonBox::StandardButton> answers;
        bool saveWorks;
        bool connected;
        bool closes;
        int saves;
        const char *lastTitle;
    };
    const Case cases[] = {
        {"No closes without saving", {QDialogButtonBox::No}, true, true, true, 0, "File was modified"},
        {"Cancel keeps it open", {QDialogButtonBox::Cancel}, true, true, false, 0, "File was modified"},
        {"Escape keeps it open", {QDialogButtonBox::NoButton}, true, true, false, 0, "File was modified"},
        {"Yes saves and closes", {QDialogButtonBox::Yes}, true, true, true, 1, "File was modified"},
        {"Yes with a failing save keeps it open",
         {QDialogButtonBox::Yes, QDialogButtonBox::Ok},
         false,
         true,
         false,
         1,
         "Error"},
        {"Yes on a vanished storage keeps it open",
         {QDialogButtonBox::Yes, QDialogButtonBox::Ok},
         true,
         false,
         false,
         0,
         "Can't save"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case starts the save counter at zero and the storage connected.
        ViewFixture f;
        f.setModified(true);
        f.file->saveWorks = c.saveWorks;
        if (!c.connected)
            emit f.storage.disconnected();
        BoxAnswers answers(c.answers);
        EXPECT_EQ(f.view->politeClose(), c.closes);
        EXPECT_EQ(f.file->saves, c.saves);
        EXPECT_EQ(answers.lastTitle(), QLatin1String(c.lastTitle));
        if (!c.saveWorks) {
            EXPECT_TRUE(answers.lastText().contains(QStringLiteral("Check entered values")));
        }
    }

    ViewFixture unchanged;
    BoxAnswers none;
    EXPECT_TRUE(unchanged.view->politeClose());
    EXPECT_EQ(none.count(), 0);
}

TEST(FileView, SavingANewFileReportsTheUuidOfItsNewId)
{
    ViewFixture f(0);
    f.setModified(true);
    const QUuid before = f.file->uuid(QUuid());
    QSignalSpy uuids(f.view, &FileView::newFileUuid);
    ASSERT_TRUE(f.view->save());
    ASSERT_EQ(uuids.count(), 1);
    // The first save gives the file its id and the uuid changes with it, so the value taken before
    // the save must not match.
    const QUuid after = uuids.at(0).at(1).value<QUuid>();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, f.file->uuid(QUuid()));
    EXPECT_EQ(f.file->fileIdx(), 77u);
    // The save also listed the file in its section, which now owns it, so the fixture's destructor
    // will leave it alone.
    EXPECT_TRUE(f.plans->containsChild(f.file));

    // Saving again reports the same uuid.
    f.setModified(true);
    ASSERT_TRUE(f.view->save());
    EXPECT_EQ(uuids.at(1).at(1).value<QUuid>(), after);
}

TEST(FileView, DiscardAsksAndReloadsOnlyWhileConnected)
{
    ViewFixture f;
    QSignalSpy beforeDiscard(f.view, &FileView::beforeDiscard);
    {
        BoxAnswers answers({QDialogButtonBox::No});
        f.view->politeDiscardChanges(); // asked also without changes
        EXPECT_EQ(answers.lastTitle(), QStringLiteral("Reload?"));
    }
    EXPECT_EQ(f.file->opens, 0);
    {
        BoxAnswers answers({QDialogButtonBox::Yes});
        f.view->politeDiscardChanges();
    }
    // A reload closes the file once and opens it once; the answer No before it did neither.
    EXPECT_EQ(f.file->closes, 1);
    EXPECT_EQ(f.file->opens, 1);

    emit f.storage.disconnected();
    {
        // Unlike saving, reloading without a storage still asks first and refuses only after Yes.
        BoxAnswers answers({QDialogButtonBox::Yes, QDialogButtonBox::Ok});
        f.view->politeDiscardChanges();
        EXPECT_EQ(answers.lastTitle(), QStringLiteral("Can't reload"));
    }
    EXPECT_EQ(f.file->opens, 1);
    // The signal comes with every call, also for the answer No and for the refused reload, so a
    // receiver cannot take it as proof that changes were dropped.
    EXPECT_EQ(beforeDiscard.count(), 3);
}

TEST(FileView, ClosingTheViewClosesTheFile)
{
    ViewFixture f;
    const int before = f.file->closes;
    delete f.view;
    f.view = nullptr;
    EXPECT_EQ(f.file->closes, before + 1);
}

// Saving a file deleted since it was read writes it again under its name; a save that fails there
// leaves nothing in its place.
TEST(FileView, AFailedSaveOfADeletedFileLeavesNothingWhereItWas)
{
    const char *stored = "./QX410MEM/TVPLAN/TVPLAN01.INI";
    // This test needs an id made from a real path, since the view's deleted mark depends on
    // whether the file is on the drive.
    const quint32 id = FmMakeFileId(FM_KIND_TVPLAN, stored);
    ViewFixture f(id);
    // The parts are joined without a separator, so the root path has to end in a slash.
    const QString path = f.storage.rootPath() + QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI");
    QDir().mkpath(QFileInfo(path).path());
    {
        // The inner block closes the file, so its content is written out before the store is asked
        // about it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[]\r\nname = Plan A\r\n");
    }
    ASSERT_EQ(FmFileExists(f.storage.drive(), id), FM_OK);
    // The fixture set the file before it existed on the drive; setting it again makes its later
    // absence count as a deletion.
    f.view->setFile(f.file); // read now, with the file there
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(f.file->driveState(), Models::File::GoneFromDrive);
    // Removing the file behind the document's back emits no signal here, so the view is told to
    // look again.
    f.view->updateState();
    EXPECT_EQ(f.tabText(), QStringLiteral(" Plan A (deleted)"));

    f.setModified(true);
    f.file->saveWorks = false;
    EXPECT_FALSE(f.view->save());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(f.tabText(), QStringLiteral("* Plan A (deleted)"));

    f.file->saveWorks = true;
    EXPECT_TRUE(f.view->save());
    EXPECT_TRUE(QFile::exists(path)); // the document's own save writes nothing into it here
    // Writing the file again under its old name keeps its id, and the deleted mark goes away.
    EXPECT_EQ(f.file->fileIdx(), id);
    EXPECT_EQ(f.tabText(), QStringLiteral(" Plan A"));
    EXPECT_TRUE(f.plans->containsChild(f.file));
}
