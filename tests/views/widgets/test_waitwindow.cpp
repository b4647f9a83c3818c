/*
 * Drives a WaitWindow through whole operations, from show or showBeside to complete, and checks
 * what it displays and when it asks for cancelling. While the window is up it belongs to the first
 * operation: a further show changes neither text nor bar, and Escape, reject and close leave it
 * visible. After complete, the next showing starts with its own text, an empty bar and an enabled
 * Cancel button. The modality depends on which of the two calls showed the window.
 */
#include "widgets/waitwindow.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using Ostrel::Views::WaitWindow;

namespace {
QString descriptionOf(const WaitWindow &window)
{
    return window.findChild<QLabel *>("description")->text();
}
} // namespace

TEST(WaitWindow, ShowWhileUpKeepsTheFirstOperationsText)
{
    WaitWindow window;
    window.show("Copying");
    window.show("Removing");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(descriptionOf(window), "Copying");
    window.complete();
    EXPECT_FALSE(window.isVisible());
}

TEST(WaitWindow, DotsCycleFromNoneToThreeAndRestartAfterComplete)
{
    WaitWindow window;
    window.show("Copying");
    QStringList texts;
    for (int i = 0; i < 5; ++i) {
        window.tak();
        texts << descriptionOf(window);
    }
    // The first tak adds one dot and the fourth drops back to the bare text, so the cycle has four
    // steps and the fifth call gives one dot again.
    EXPECT_EQ(texts, QStringList({"Copying.", "Copying..", "Copying...", "Copying", "Copying."}));

    window.complete();
    window.show("Moving");
    EXPECT_EQ(descriptionOf(window), "Moving");
    window.tak();
    // The count stood at one dot after the five calls above; had it survived complete, this tak
    // would give two.
    EXPECT_EQ(descriptionOf(window), "Moving.");
    window.hide();
}

// Escape and the window's close never hide a running operation's window: they ask it to stop,
// once, where it can, and do nothing where it cannot.
TEST(WaitWindow, EscapeAndCloseAskToCancelButNeverHideARunningOperation)
{
    for (const bool cancelable : {true, false}) {
        SCOPED_TRACE(cancelable ? "cancelable" : "not cancelable");
        WaitWindow window;
        window.setCancelable(cancelable);
        QSignalSpy canceled(&window, &WaitWindow::canceled);
        window.show("Downloading results:");
        // Three requests in a row count as one: Escape, reject and close together emit canceled a
        // single time, or not at all when cancelling is off.
        QTest::keyClick(&window, Qt::Key_Escape);
        window.reject();
        window.close();
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isBusy());
        EXPECT_EQ(canceled.count(), cancelable ? 1 : 0);
        window.complete();
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.isBusy());
        // Not shown: Escape asks nothing.
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_EQ(canceled.count(), cancelable ? 1 : 0);
    }
}

TEST(WaitWindow, CancelAsksOnceAndCanBeTurnedOff)
{
    WaitWindow window;
    auto *cancel = window.findChild<QPushButton *>("cancelButton");
    ASSERT_NE(cancel, nullptr);
    QSignalSpy canceled(&window, &WaitWindow::canceled);
    window.show("Reading section: Channel Logs");
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    // The request is already made, so the second click has to add no signal.
    cancel->click();
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_TRUE(window.isVisible()); // up until the operation has stopped
    window.complete();

    window.show("Reading section: Snapshots");
    // A new showing makes the button usable again, although the previous operation was already
    // asked to stop.
    EXPECT_TRUE(cancel->isEnabled());
    window.complete();
    window.setCancelable(false);
    window.show("Copying");
    EXPECT_FALSE(cancel->isVisible());
    window.complete();
}

// A new operation's bar starts empty: it never shows what an earlier one reached.
TEST(WaitWindow, EachOperationsBarStartsEmpty)
{
    WaitWindow window;
    auto *bar = window.findChild<QProgressBar *>("progressBar");
    ASSERT_NE(bar, nullptr);
    window.show("Copying");
    window.takPercent(99);
    window.show("Moving"); // still up: the same operation
    EXPECT_EQ(bar->value(), 99);
    window.complete();
    window.showBeside("Moving");
    // The bar stood at 99 when the last operation ended, so 0 here proves a reset.
    EXPECT_EQ(bar->value(), 0);
    window.takPercent(25);
    EXPECT_EQ(bar->value(), 25);
    window.complete();
}

// A transfer's window leaves the other windows free (the main window's close among them); every
// other operation's holds them.
TEST(WaitWindow, ATransfersWindowHoldsNoOtherWindow)
{
    WaitWindow window;
    window.showBeside("Copying");
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    EXPECT_EQ(window.windowHandle()->modality(), Qt::NonModal);
    window.complete();
    // The same window was non-modal just before, so show has to bring application modality back.
    window.show("Reading section: Snapshots");
    EXPECT_EQ(window.windowHandle()->modality(), Qt::ApplicationModal);
    window.complete();
}

TEST(WaitWindow, FormIsAnApplicationModalWindowWithItsTitleStrip)
{
    WaitWindow window;
    EXPECT_EQ(window.objectName(), "Ostrel__Views__WaitWindow");
    EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
    auto *title = window.findChild<QLabel *>("dialogTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Process");
}
