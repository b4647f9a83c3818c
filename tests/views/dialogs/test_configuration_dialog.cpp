/*
 * Checks that the configuration dialog loads, shows, stores and applies the settings, and when it
 * asks for a restart. Tests write stored values, open the dialog, change a field, click OK or
 * Cancel and then compare the settings, the style sheet, the signals and the recorded restart
 * steps. Settings, style sheet and program starter belong to the whole process, so each test that
 * touches them sets its own start and cleans up after itself. Message boxes open inside the OK
 * click, so their answers are always prepared before it. Later tests add a main window with a
 * modified file, or a stick that stops answering.
 */
#include "dialogs/configurationdialog.h"
#include "dialogs/restart.h"

#include "../appearance_fixtures.h"
#include "box_answers.h"
#include "silent_stick.h"
#include "test_document.h"
#include "volume_fixtures.h"

#include "mainwindow/mainwindow.h"
#include "panes/filelistview.h"
#include "documentviews/fileview.h"
#include "widgets/tabdropwidget.h"

#include "constants.h"
#include "settingskeys.h"
#include "tree/devicelist.h"
#include "tree/section.h"
#include "tree/storage.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QAbstractItemView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace Ostrel;
using Ostrel::Views::ConfigurationDialog;
using TestSupport::BoxAnswers;

namespace {

// Compared letter for letter with the title of the box, so the two must be changed together.
const QString restartTitle = QStringLiteral("Changes will be applyed after restart");
// Built when first used: the keys are globals of another unit.
QStringList keys()
{
    // The keys the tests remove around each case, and the ones Cancel must leave absent.
    return {Settings::tvSystemKey, Settings::levelUnitsKey, Settings::languageKey, Settings::styleKey,
            Settings::fontPointSizeKey};
}

// What the replaceable starter saw, in order with the quitting.
struct Restarts
{
    // Starting and quitting write to one list, so their order can be checked as well as their
    // number.
    QStringList events;
    QString program;
    QStringList arguments;
    // Handed back as the result of the start; false plays a program that could not be started.
    bool startWorks = true;

    Restarts()
    {
        // Both functions capture this object, so it must stay alive and in place while they are
        // installed. With them a Yes to the restart neither starts a program nor ends the test
        // run.
        Views::setProgramStarter(
            [this](const QString &p, const QStringList &a) {
                events << QStringLiteral("start");
                program = p;
                arguments = a;
                return startWorks;
            },
            [this] { events << QStringLiteral("quit"); });
    }
    // Takes the functions out before the object they point to is gone.
    ~Restarts() { Views::setProgramStarter(nullptr); }
};

void clearSettings()
{
    // Removed rather than set to defaults, since the dialog treats a missing value differently
    // from a stored one.
    QSettings settings;
    for (const QString &key : keys())
        settings.remove(key);
}

QString sheetOf(int style)
{
    // The table gives a file name for the style index. The text read from it is what the
    // application's style sheet must equal once that style is applied.
    QFile file(Constants::styleSheets.text(style));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromLatin1(file.readAll());
}

template <typename T>
T *child(QObject *dialog, const char *name)
{
    // A missing widget is reported by its name; ASSERT is not possible in a function with a return
    // value.
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void clickOk(QDialog *dialog)
{
    QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
}

void settle()
{
    // The dialog deletes itself on closing through a deferred delete, which has to be sent
    // explicitly when no event loop is running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

TEST(ConfigurationDialog, FormAsBuilt)
{
    auto *dialog = new ConfigurationDialog;
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Ostrel__Views__ConfigurationDialog"));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
    // This attribute is why the other tests hold the dialog in a QPointer and expect null after
    // closing it.
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(child<QLabel>(dialog, "dialogTitle")->text(), QStringLiteral("Configuration"));
    EXPECT_TRUE(child<QTableView>(dialog, "tableView")->isHidden());
    auto *fontSize = child<QSpinBox>(dialog, "fontSize");
    // The same limits, 12 and 18, bound the application's font size in the next test.
    EXPECT_EQ(fontSize->minimum(), 12);
    EXPECT_EQ(fontSize->maximum(), 18);
    delete dialog;
}

// Runs the dialog once for each mix of stored values, change and answer. Settings are stored
// whatever the answer; the answer decides only about the restart.
TEST(ConfigurationDialog, StoresAppliesAndAsksAsTheChangesNeed)
{
    // Absent means no key at all, InRange a valid value for each key, and OutOfRange list indexes
    // past the end with a valid font size and no TV system.
    enum Stored
    {
        Absent,
        InRange,
        OutOfRange
    };
    enum Change
    {
        None,
        StyleOnly,
        Language,
        FontSize
    };
    struct Case
    {
        const char *name;
        Stored stored;
        Change change;
        QDialogButtonBox::StandardButton answer; // NoButton: Escape
        // Whether the restart question comes. Language and font size need it, style and level
        // units do not.
        bool asks;
        bool restarts;
    };
    const Case cases[] = {
        {"nothing stored asks, as the stored font size 0 differs", Absent, None, QDialogButtonBox::No, true,
         false},
        {"no change asks nothing", InRange, None, QDialogButtonBox::No, false, false},
        {"style only asks nothing", InRange, StyleOnly, QDialogButtonBox::No, false, false},
        {"language answered No", InRange, Language, QDialogButtonBox::No, true, false},
        {"language answered Escape", InRange, Language, QDialogButtonBox::NoButton, true, false},
        {"font size answered Yes", InRange, FontSize, QDialogButtonBox::Yes, true, true},
        {"out of range shows and stores 0, asking as the stored language differs", OutOfRange, None,
         QDialogButtonBox::No, true, false},
    };
    // What the spin box can show of the application's font: 9 points become 12 and 24 become 18. A
    // font set in pixels reports -1 and also gives 12.
    const int appFontSize = qBound(12, QApplication::font().pointSize(), 18);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearSettings();
        {
            QSettings settings;
            if (c.stored == InRange) {
                // Style and level units are 1 rather than 0, so that a loaded value can be told
                // from the fallback to the first entry.
                settings.setValue(Settings::tvSystemKey, 1);
                settings.setValue(Settings::levelUnitsKey, 1);
                settings.setValue(Settings::languageKey, 0);
                settings.setValue(Settings::styleKey, 1);
                settings.setValue(Settings::fontPointSizeKey, 14);
            } else if (c.stored == OutOfRange) {
                // Each index lies beyond its list. The font size 16 is valid, so the language
                // alone causes the question in this case.
                settings.setValue(Settings::levelUnitsKey, 9);
                settings.setValue(Settings::languageKey, 5);
                settings.setValue(Settings::styleKey, 7);
                settings.setValue(Settings::fontPointSizeKey, 16);
            }
        }
        // Installed before OK is clicked, because the Yes case reaches the starter during that
        // click.
        Restarts restarts;
        QPointer<ConfigurationDialog> dialog = new ConfigurationDialog;
        QSignalSpy units(dialog.data(), &ConfigurationDialog::levelUnitsChanged);
        dialog->loadSettings();
        auto *tvSystem = child<QComboBox>(dialog, "tvSystem");
        auto *levelUnits = child<QComboBox>(dialog, "levelUnits");
        auto *language = child<QComboBox>(dialog, "language");
        auto *style = child<QComboBox>(dialog, "style");
        auto *fontSize = child<QSpinBox>(dialog, "fontSize");
        EXPECT_EQ(tvSystem->count(), 4);
        // Without a stored TV system the box stays without a selection, while the other lists fall
        // back to their first entry.
        EXPECT_EQ(tvSystem->currentIndex(), c.stored == InRange ? 1 : -1);
        EXPECT_EQ(levelUnits->currentIndex(), c.stored == InRange ? 1 : 0);
        EXPECT_EQ(language->currentIndex(), 0);
        EXPECT_EQ(style->currentIndex(), c.stored == InRange ? 1 : 0);
        EXPECT_EQ(fontSize->value(), c.stored == Absent ? appFontSize : c.stored == InRange ? 14 : 16);
        // Changes are made after loadSettings, which would otherwise overwrite them with the
        // stored values.
        if (c.change == StyleOnly)
            style->setCurrentIndex(2);
        if (c.change == Language)
            language->setCurrentIndex(1);
        if (c.change == FontSize)
            fontSize->setValue(17);
        dialog->show();
        {
            BoxAnswers answers({c.answer});
            clickOk(dialog);
            // ASSERT, because the lines below read the last box and there must be one.
            ASSERT_EQ(answers.count(), c.asks ? 1 : 0);
            if (c.asks) {
                EXPECT_EQ(answers.lastTitle(), restartTitle);
                EXPECT_EQ(answers.lastText(),
                          QStringLiteral("Restart program now (unsaved file changes will be lost) ?"));
                // The question must belong to the dialog and stand centred over it, not over some
                // other window.
                EXPECT_EQ(answers.seen().last().owner, dialog.data());
                EXPECT_TRUE(answers.seen().last().centredOnOwner())
                    << answers.seen().last().geometry.center().x() << ","
                    << answers.seen().last().geometry.center().y();
            }
        }
        settle();
        EXPECT_TRUE(dialog.isNull());
        QSettings settings;
        // An empty selection is not written, so the key appears only where a value was stored
        // before.
        EXPECT_EQ(settings.contains(Settings::tvSystemKey), c.stored == InRange);
        // A stored 9 is replaced by the 0 shown for it, and a missing value is stored as 0 too.
        const int expectedUnits = c.stored == InRange ? 1 : 0;
        EXPECT_EQ(settings.value(Settings::levelUnitsKey).toInt(), expectedUnits);
        // The units are announced on every OK, even when they did not change, and only once.
        ASSERT_EQ(units.count(), 1);
        EXPECT_EQ(units.first().first().toInt(), expectedUnits);
        EXPECT_EQ(settings.value(Settings::languageKey).toInt(), c.change == Language ? 1 : 0);
        // A chosen style wins; otherwise the stored 1 stays, and a missing or invalid index ends
        // as 0.
        const int expectedStyle = c.change == StyleOnly ? 2 : c.stored == InRange ? 1 : 0;
        EXPECT_EQ(settings.value(Settings::styleKey).toInt(), expectedStyle);
        EXPECT_EQ(qApp->styleSheet(), sheetOf(expectedStyle));
        EXPECT_EQ(settings.value(Settings::fontPointSizeKey).toInt(), c.change == FontSize  ? 17
                                                                      : c.stored == Absent  ? appFontSize
                                                                      : c.stored == InRange ? 14
                                                                                            : 16);
        if (c.restarts) {
            // The new instance must be started before this one quits, from the same program file
            // and without arguments.
            EXPECT_EQ(restarts.events, QStringList({"start", "quit"}));
            EXPECT_EQ(restarts.program, QCoreApplication::applicationFilePath());
            EXPECT_TRUE(restarts.arguments.isEmpty());
        } else {
            EXPECT_TRUE(restarts.events.isEmpty());
        }
    }
    // Leaves neither settings nor a sheet behind for the tests that follow.
    clearSettings();
    qApp->setStyleSheet(QString());
}

namespace {

// Counts the style changes that reach an open widget (a new sheet, or the same one set again,
// re-polishes every widget of every open window) and the cursor the user sees meanwhile.
struct StyleChanges : QObject
{
    // A window of its own, outside the dialog, so it shows what a new sheet does to the other open
    // widgets.
    QLabel probe{QStringLiteral("probe")};
    int count = 0;
    bool busy = true; // the busy cursor at every change

    StyleChanges()
    {
        probe.show();
        // Polished before the filter goes in, so that the probe's own first styling is not
        // counted.
        probe.ensurePolished();
        probe.installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &probe && event->type() == QEvent::StyleChange) {
            ++count;
            // Once a change arrives without the busy cursor the flag stays false, so a single miss
            // among several changes is kept.
            busy = busy && QApplication::overrideCursor() &&
                   QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        }
        // The event is only watched and goes on to the probe.
        return false;
    }
};

} // namespace

// Only a style that is not the one shown is applied: OK with nothing changed re-polishes nothing,
// whatever the start-up applied, and still stores the settings and announces the level units. A
// style that is applied shows the busy cursor while every open widget is polished anew.
TEST(ConfigurationDialog, OkWithNothingChangedRepolishesNothing)
{
    // Stored, applied and chosen style are separate, because what counts is the sheet in place,
    // not the stored index. A stored 2 with no sheet applied must still be applied on OK.
    struct Case
    {
        const char *name;
        int stored;  // "GUI/style"
        int applied; // the sheet in place; -1: none
        int chosen;  // in the dialog; -1: as loaded
        int shown;   // the sheet afterwards
        bool repolishes;
    };
    // In the second case the stored 7 is shown as style 0, whose sheet is already in place, so
    // nothing is polished although the stored value changes to 0.
    const Case cases[] = {
        {"the style in place, unchanged", 1, 1, -1, 1, false},
        {"an index out of range, whose first style is in place", 7, 0, -1, 0, false},
        {"no sheet applied yet", 2, -1, -1, 2, true},
        {"another style chosen", 1, 1, 2, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearSettings();
        // Language and font size are stored as the dialog will show them, so no restart question
        // can come.
        QSettings().setValue(Settings::styleKey, c.stored);
        QSettings().setValue(Settings::languageKey, 0);
        QSettings().setValue(Settings::fontPointSizeKey, 14);
        QSettings().setValue(Settings::levelUnitsKey, 2);
        qApp->setStyleSheet(c.applied >= 0 ? sheetOf(c.applied) : QString());
        StyleChanges changes;
        QPointer<ConfigurationDialog> dialog = new ConfigurationDialog;
        QSignalSpy units(dialog.data(), &ConfigurationDialog::levelUnitsChanged);
        dialog->loadSettings();
        if (c.chosen >= 0)
            child<QComboBox>(dialog, "style")->setCurrentIndex(c.chosen);
        dialog->show();
        QCoreApplication::processEvents();
        // Showing the windows may bring style changes as well; from here on only those caused by
        // OK are counted.
        changes.count = 0;
        {
            BoxAnswers answers;
            clickOk(dialog);
            // No answers are given because no box may appear.
            EXPECT_EQ(answers.count(), 0);
        }
        settle();
        EXPECT_TRUE(dialog.isNull());
        // One new sheet may reach the probe more than once, so only whether a change came is
        // compared.
        EXPECT_EQ(changes.count > 0, c.repolishes) << changes.count << " style changes";
        // This also holds when there was no change, as the flag starts out true.
        EXPECT_TRUE(changes.busy) << "a style change without the busy cursor";
        // The busy cursor must be taken off again once the style is applied.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(qApp->styleSheet(), sheetOf(c.shown));
        EXPECT_EQ(QSettings().value(Settings::styleKey).toInt(), c.shown);
        ASSERT_EQ(units.count(), 1);
        EXPECT_EQ(units.first().first().toInt(), 2);
        EXPECT_EQ(QSettings().value(Settings::levelUnitsKey).toInt(), 2);
    }
    clearSettings();
    qApp->setStyleSheet(QString());
}

TEST(ConfigurationDialog, CancelStoresAndAppliesNothing)
{
    clearSettings();
    qApp->setStyleSheet(QString());
    // Nothing should start here; the recorder proves it and keeps a wrong restart from ending the
    // test run.
    Restarts restarts;
    QPointer<ConfigurationDialog> dialog = new ConfigurationDialog;
    QSignalSpy units(dialog.data(), &ConfigurationDialog::levelUnitsChanged);
    dialog->loadSettings();
    // The settings are empty, so each of these choices would leave a trace if Cancel stored or
    // applied it.
    child<QComboBox>(dialog, "tvSystem")->setCurrentIndex(2);
    child<QComboBox>(dialog, "style")->setCurrentIndex(2);
    child<QComboBox>(dialog, "language")->setCurrentIndex(1);
    dialog->show();
    QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    settle();
    EXPECT_TRUE(dialog.isNull());
    QSettings settings;
    // Missing keys, not just old values, show that nothing was written.
    for (const QString &key : keys())
        EXPECT_FALSE(settings.contains(key)) << key.toStdString();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(units.count(), 0);
    EXPECT_TRUE(restarts.events.isEmpty());
}

namespace {

// The main window holding one modified document, with its configuration dialog open.
struct WindowWithModifiedFile
{
    // The window owns the volumes through the unique_ptr. The pointer is declared first because
    // the window's initialiser uses it.
    TestSupport::FakeVolumes *volumes = new TestSupport::FakeVolumes();
    Views::MainWindow window{nullptr, std::unique_ptr<Models::VolumeSource>(volumes)};
    // Declared after the window, so it is destroyed before it. That is why the destructor has to
    // remove the tab with the file first.
    Models::Storage storage{nullptr, TestSupport::makeTempDir(QStringLiteral("store")) + QLatin1Char('/'),
                            Models::AnalyserStorage};
    TestSupport::TestDocument *file = nullptr;

    WindowWithModifiedFile()
    {
        // With the geometry key removed, finding it later proves that the window wrote its state
        // during the test.
        QSettings settings;
        settings.remove(Settings::geometryKey);
        settings.remove(Settings::windowStateKey);
        // The children are loaded before the section is asked for, as the file is to be hung under
        // it.
        storage.loadChildren();
        Models::Section *plans = storage.section(Models::ChannelPlanType);
        file = new TestSupport::TestDocument(plans, 5, QStringLiteral("Plan"));
        plans->appendChild(file);
        auto *tabs = window.findChild<Views::TabDropWidget *>(QStringLiteral("mdiArea"));
        auto *view = new Views::FileView(tabs);
        tabs->addTab(view, QString());
        view->setFile(file);
        window.updateFileUuid(view, file->uuid(QUuid()));
        // The flag makes the restart ask about unsaved changes.
        file->modified = true;
        window.show();
        // EXPECT, because ASSERT cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~WindowWithModifiedFile()
    {
        // The tab goes before the storage that holds its file.
        delete window.findChild<Views::TabDropWidget *>(QStringLiteral("mdiArea"))->widget(0);
    }
    ConfigurationDialog *openDialog()
    {
        // Opened through the window's own action, so that the dialog gets the window as parent and
        // its signal connections. The action returns while the dialog is still open.
        window.on_actionConfiguration_triggered();
        return window.findChild<ConfigurationDialog *>();
    }
};

} // namespace

// Follows a Yes to the restart through the window: first the question about modified files, then
// saving the window's state, the start and the quitting. Each step may stop those after it.
TEST(ConfigurationDialog, RestartAsksAboutModifiedFilesFirstAndKeepsRunningWhenTheStartFails)
{
    struct Case
    {
        const char *name;
        QDialogButtonBox::StandardButton filesAnswer;
        bool startWorks;
        QStringList events;
        int saves;
        // Whether an error box follows, which happens only when the start fails.
        bool critical;
    };
    const Case cases[] = {
        {"Cancel cancels the restart", QDialogButtonBox::Cancel, true, {}, 0, false},
        {"No restarts without saving", QDialogButtonBox::No, true, {"start", "quit"}, 0, false},
        {"Yes saves, then restarts", QDialogButtonBox::Yes, true, {"start", "quit"}, 1, false},
        {"a failed start keeps this instance", QDialogButtonBox::No, false, {"start"}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearSettings();
        // Stored as 14 and set to 15 below, so the font size is the change that asks for the
        // restart.
        QSettings().setValue(Settings::fontPointSizeKey, 14);
        WindowWithModifiedFile w;
        Restarts restarts;
        restarts.startWorks = c.startWorks;
        QSignalSpy units(&w.window, &Views::MainWindow::levelUnitsChanged);
        QPointer<ConfigurationDialog> dialog = w.openDialog();
        ASSERT_FALSE(dialog.isNull());
        EXPECT_EQ(dialog->parentWidget(), &w.window);
        EXPECT_TRUE(dialog->isVisible());
        child<QSpinBox>(dialog, "fontSize")->setValue(15);
        {
            // Answers are used in order: Yes to the restart, then the case's answer about the
            // files. The final Ok is taken only by the error box of a failed start, which makes
            // three boxes instead of two.
            BoxAnswers answers({QDialogButtonBox::Yes, c.filesAnswer, QDialogButtonBox::Ok});
            clickOk(dialog);
            ASSERT_EQ(answers.count(), c.critical ? 3 : 2);
            EXPECT_EQ(answers.seen().at(0).title, restartTitle);
            EXPECT_EQ(answers.seen().at(1).title, QStringLiteral("Unsaved changes"));
            if (c.critical) {
                EXPECT_EQ(answers.lastTitle(), QStringLiteral("Error"));
            }
        }
        settle();
        // The window passes on the dialog's announcement, once, even if the restart is cancelled.
        EXPECT_EQ(units.count(), 1);
        EXPECT_EQ(restarts.events, c.events);
        EXPECT_EQ(w.file->saves, c.saves);
        // Stored in every case; a cancelled restart leaves them for the next start.
        EXPECT_EQ(QSettings().value(Settings::fontPointSizeKey).toInt(), 15);
        // The window's state is written before the new instance starts.
        EXPECT_EQ(QSettings().contains(Settings::geometryKey), c.filesAnswer != QDialogButtonBox::Cancel);
        // This holds after a successful start too, as quitting is only recorded here.
        EXPECT_TRUE(w.window.isVisible());
    }
    clearSettings();
    qApp->setStyleSheet(QString());
}

namespace {

// The main window over a stick that stops answering when told, shown.
struct WindowOverASilentStick
{
    // Owned by the window; kept as a plain pointer so the test can make it stop answering.
    TestSupport::SilentStick *stick = new TestSupport::SilentStick();
    Views::MainWindow window{nullptr, std::unique_ptr<Models::VolumeSource>(stick)};

    WindowOverASilentStick()
    {
        QSettings settings;
        settings.remove(Settings::geometryKey);
        settings.remove(Settings::windowStateKey);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    Models::DeviceListModel *devices() const
    {
        // The device view's model is the one whose poll is to wait on the stick.
        return static_cast<Models::DeviceListModel *>(
            window.findChild<Views::FileListView *>(QStringLiteral("deviceView"))->model());
    }
};

} // namespace

// The restart question is answered while a device poll that came meanwhile waits for a stick that
// does not answer: the question is gone, its call has not returned, and the dialog takes input
// again. An OK, an Escape, a Cancel or a close given then neither runs the accept a second time
// nor frees the dialog under it: the accept under way goes on with the answer given, stores once
// and closes the dialog.
TEST(ConfigurationDialog, ClosingItWhileItsRestartQuestionWaitsOnADeviceKeepsTheAnswerGiven)
{
    struct Case
    {
        const char *name;
        QDialogButtonBox::StandardButton answer;
        std::function<void(QDialog *)> input;
    };
    // Shared by two cases, to show that a second OK changes neither a Yes nor a No.
    const auto okAgain = [](QDialog *dialog) { clickOk(dialog); };
    const Case cases[] = {
        {"OK again after Yes", QDialogButtonBox::Yes, okAgain},
        {"OK again after No", QDialogButtonBox::No, okAgain},
        {"Escape after Yes", QDialogButtonBox::Yes,
         [](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"Cancel after No", QDialogButtonBox::No,
         [](QDialog *dialog) {
             QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel),
                               Qt::LeftButton);
         }},
        {"closed by the window system after Yes", QDialogButtonBox::Yes, [](QDialog *dialog) { dialog->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearSettings();
        QSettings().setValue(Settings::fontPointSizeKey, 14);
        WindowOverASilentStick w;
        Restarts restarts;
        // Watches the window rather than the dialog, so the count also covers the passing on of
        // the signal.
        QSignalSpy units(&w.window, &Views::MainWindow::levelUnitsChanged);
        w.window.on_actionConfiguration_triggered();
        QPointer<ConfigurationDialog> dialog = w.window.findChild<ConfigurationDialog *>();
        ASSERT_FALSE(dialog.isNull());
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        child<QSpinBox>(dialog, "fontSize")->setValue(15);
        {
            // Built before the click, since the question, its answer, the wait and the extra input
            // all take place inside clickOk. The guard leaves out the input if the dialog is gone
            // or hidden.
            TestSupport::AnsweredDuringAWait script(w.stick, w.devices(), c.answer, [&]() {
                if (dialog && dialog->isVisible())
                    c.input(dialog);
            });
            clickOk(dialog);
            // Exactly one question: a second accept would ask again and add another title.
            EXPECT_EQ(script.titles, QStringList({restartTitle}));
            EXPECT_TRUE(script.inputGiven);
            EXPECT_TRUE(script.waitedAfterIt);
        }
        settle();
        EXPECT_TRUE(dialog.isNull());
        ASSERT_EQ(finished.count(), 1);
        // The first OK decides the result, so even Escape, Cancel or a close ends as Accepted.
        EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Accepted));
        EXPECT_EQ(units.count(), 1);
        EXPECT_EQ(QSettings().value(Settings::fontPointSizeKey).toInt(), 15);
        // After Yes there is one start and one quit, whatever was pressed later; after No there is
        // none.
        EXPECT_EQ(restarts.events,
                  c.answer == QDialogButtonBox::Yes ? QStringList({"start", "quit"}) : QStringList());
    }
    clearSettings();
    qApp->setStyleSheet(QString());
}

// A window manager that frames the frameless dialog itself may report, before the dialog first
// paints, where its frame stood before it put the dialog where it was asked (the top left of the
// screen). The dialog stands where it was placed, and its lists open at their boxes there.
TEST(ConfigurationDialog, ItsListsOpenAtTheirBoxesWhenTheWindowSystemFirstReportsAnotherPlace)
{
    // The largest size the dialog offers, together with a style sheet, so the boxes are measured
    // as a styled user would have them.
    const TestSupport::FontSize size(18);
    const TestSupport::StyleSheet sheet(QString::fromLatin1(TestSupport::styleSheets[1]));
    QWidget owner;
    // Placed well away from the corner, so that the dialog over it does not stand at 0,0 either.
    owner.setGeometry(100, 100, 1000, 700);
    owner.show();
    auto *dialog = new ConfigurationDialog(&owner);
    dialog->loadSettings();
    dialog->show();
    const QPoint placed = dialog->pos();
    // If the dialog stood in the corner already, the move below would change nothing and the test
    // would prove nothing.
    ASSERT_NE(placed, QPoint(0, 0));
    // Moving the native window plays the false report of the window system. The handle exists only
    // after show.
    dialog->windowHandle()->setPosition(0, 0);
    QCoreApplication::processEvents();
    // The dialog may need some events to return to its place, so it gets up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return dialog->pos() == placed; }, 2000))
        << "the dialog stands at " << dialog->x() << "," << dialog->y() << ", placed at " << placed.x() << ","
        << placed.y();
    for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
        combo->showPopup();
        QCoreApplication::processEvents();
        // The lower left corner of the box on the screen, counted from where the dialog was
        // placed. With the dialog at 300,200 and a box at 40,60 that is 30 high, this is 340,290.
        const QPoint below = placed + combo->mapTo(dialog, QPoint(0, combo->height()));
        const QPoint list = combo->view()->window()->geometry().topLeft();
        // The distance is the sum of both offsets: a list at 342,293 is 2 + 3 = 5 away from
        // 340,290 and passes, which leaves room for a border.
        EXPECT_LE((list - below).manhattanLength(), 6)
            << combo->objectName().toStdString() << ": the list at " << list.x() << "," << list.y()
            << ", below the box " << below.x() << "," << below.y();
        // Closed before the next one opens, so that each list is measured alone.
        combo->hidePopup();
    }
    delete dialog;
}
