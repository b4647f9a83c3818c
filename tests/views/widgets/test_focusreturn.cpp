// The focus and the activation after a dialog: back to the widget that had the focus where it can
// still take it, whatever took it away meanwhile, and never over the user's own choice.
#include "widgets/focusreturn.h"

#include "queued_work.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>

using Ostrel::Views::returnFocusAfterDialogs;

namespace {

bool activeAgain(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, 2000);
}

// A window with two fields in a box of their own, the first one focused, and a dialog over it.
struct Desk
{
    QWidget window;
    QWidget *fields = new QWidget(&window);
    QPointer<QLineEdit> first = new QLineEdit(fields);
    QLineEdit *second = new QLineEdit(fields);
    QDialog dialog{&window};

    explicit Desk(Qt::WindowModality modality = Qt::ApplicationModal)
    {
        returnFocusAfterDialogs();
        auto *layout = new QVBoxLayout(fields);
        layout->addWidget(first);
        layout->addWidget(second);
        dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        dialog.setWindowModality(modality);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(activeAgain(&window));
        first->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), first);
    }
    void showDialog()
    {
        dialog.show();
        EXPECT_TRUE(activeAgain(&dialog));
    }
};

} // namespace

TEST(FocusReturn, TheWidgetThatHadTheFocusHasItAgainWhereverItWentUnderTheDialog)
{
    struct Case
    {
        const char *name;
        std::function<void(Desk &)> underTheDialog;
    };
    const Case cases[] = {
        {"nothing", [](Desk &) {}},
        // A disabled widget drops the focus, and enabling it again does not bring it back.
        {"its box disabled and enabled again",
         [](Desk &desk) {
             desk.fields->setEnabled(false);
             EXPECT_EQ(desk.window.focusWidget(), nullptr);
             desk.fields->setEnabled(true);
         }},
        {"the program's own move to another field", [](Desk &desk) { desk.second->setFocus(); }},
        {"its box hidden and shown again",
         [](Desk &desk) {
             desk.fields->hide();
             desk.fields->show();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        desk.showDialog();
        c.underTheDialog(desk);
        desk.dialog.hide();
        EXPECT_TRUE(activeAgain(&desk.window));
        EXPECT_EQ(QApplication::focusWidget(), desk.first);
    }
}

TEST(FocusReturn, AWidgetThatCannotTakeTheFocusIsLeftAloneAndTheWindowIsActiveAgain)
{
    struct Case
    {
        const char *name;
        std::function<void(Desk &)> underTheDialog;
    };
    const Case cases[] = {
        {"deleted", [](Desk &desk) { delete desk.first; }},
        {"hidden", [](Desk &desk) { desk.first->hide(); }},
        {"disabled", [](Desk &desk) { desk.first->setEnabled(false); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        desk.showDialog();
        c.underTheDialog(desk);
        desk.dialog.hide();
        EXPECT_TRUE(activeAgain(&desk.window));
        if (desk.first) {
            EXPECT_FALSE(desk.first->hasFocus());
        }
    }
}

// Beside a dialog that holds no other window the user may go on in the window: a click there puts
// the focus where the user wants it, and the dialog's end leaves it there.
TEST(FocusReturn, AClickInTheWindowBesideADialogKeepsItsFocus)
{
    Desk desk(Qt::NonModal);
    desk.showDialog();
    desk.fields->setEnabled(false); // as a transfer's window does to the tabs
    desk.fields->setEnabled(true);
    desk.window.activateWindow(); // as the window system does on the click
    ASSERT_TRUE(activeAgain(&desk.window));
    QTest::mouseClick(desk.second, Qt::LeftButton);
    ASSERT_TRUE(desk.second->hasFocus());
    desk.dialog.hide();
    ASSERT_TRUE(TestSupport::runQueuedWork()); // nothing that the hide queued moves it later
    EXPECT_EQ(QApplication::focusWidget(), desk.second);
}

// A box over another dialog gives the keys back to that dialog, which still holds the window.
TEST(FocusReturn, ABoxOverADialogGivesTheKeysBackToThatDialog)
{
    Desk desk;
    auto *field = new QLineEdit(&desk.dialog);
    desk.showDialog();
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), field);

    QDialog box(&desk.window);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_TRUE(activeAgain(&box));
    box.hide();
    EXPECT_TRUE(activeAgain(&desk.dialog));
    EXPECT_EQ(QApplication::focusWidget(), field);

    desk.dialog.hide();
    EXPECT_TRUE(activeAgain(&desk.window));
    EXPECT_EQ(QApplication::focusWidget(), desk.first);
}

// Shown and hidden in a moment, a dialog gets the activation that its showing asked for only once
// it is gone from the screen: the activation goes on to its window.
TEST(FocusReturn, ADialogActivatedAfterItWasHiddenHandsTheActivationOn)
{
    Desk desk;
    bool activatedLate = false;
    QObject watching; // ends the connection with the test
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &watching, [&](QWindow *focused) {
        activatedLate = activatedLate || (focused && focused == desk.dialog.windowHandle());
    });
    desk.dialog.show();
    desk.dialog.hide();
    // Until the late activation came, the window is still active from before: it is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&activatedLate] { return activatedLate; }, 2000));
    EXPECT_TRUE(activeAgain(&desk.window));
    EXPECT_EQ(QApplication::focusWidget(), desk.first);
}

// A box that comes before the window system has activated the wait window under it, which holds
// the main window, gives the keys to that wait window rather than to the window it cannot reach.
TEST(FocusReturn, ABoxOverADialogNotYetActiveGivesTheKeysToThatDialog)
{
    Desk desk;
    desk.dialog.show();
    QDialog box(&desk.window);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    ASSERT_TRUE(activeAgain(&box));
    box.hide();
    EXPECT_TRUE(activeAgain(&desk.dialog));
    desk.dialog.hide();
    EXPECT_TRUE(activeAgain(&desk.window));
    EXPECT_EQ(QApplication::focusWidget(), desk.first);
}
