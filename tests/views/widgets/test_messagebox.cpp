/*
 * Checks the program's message box: the answers its static functions return, its buttons and
 * title, its links and escaped texts, its lifetime, and its size and place on the screen. The
 * static functions block until the box is closed, so a test first hands whenModalShown a handler
 * that inspects and closes the box, and only then makes the call. Other tests build a box
 * directly, where no answer has to be waited for. Tests that change the font, the style sheet or
 * the link handler of the whole application have to put them back for those that follow.
 */
#include "widgets/messagebox.h"
#include "../appearance_fixtures.h"
#include "modal_helper.h"
#include "widgets/richtext.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

using Ostrel::Views::MessageBox;

namespace {

// Clicks the button with this text in the active message box.
void clickButtonNamed(QWidget *modal, const QString &text)
{
    auto *box = qobject_cast<MessageBox *>(modal);
    ASSERT_NE(box, nullptr);
    for (QAbstractButton *button : box->buttonBox()->buttons()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    // Closes the box after the failure too, or the modal call that waits for an answer would not
    // return.
    box->reject();
}

void clickStandardButton(QWidget *modal, QDialogButtonBox::StandardButton which)
{
    auto *box = qobject_cast<MessageBox *>(modal);
    ASSERT_NE(box, nullptr);
    // button() gives null for a standard button the box does not have, so this is checked before
    // the click.
    ASSERT_NE(box->buttonBox()->button(which), nullptr);
    box->buttonBox()->button(which)->click();
}

void pressEscape(QWidget *modal)
{
    // Goes through the key handling of the box, as the user's key does, rather than calling
    // reject() directly.
    QTest::keyClick(modal, Qt::Key_Escape);
}

} // namespace

// The buttons are passed as QDialogButtonBox values and the answers compared with QMessageBox
// ones; both enums use the same numbers for these buttons. Escape on a Yes and No box gives 0 and
// not No, so a caller that tests for No does not catch a dismissed box.
TEST(MessageBox, AnswersTheStandardButtonClickedAndZeroForEscape)
{
    EXPECT_EQ(QMessageBox::Yes, [] {
        TestSupport::whenModalShown([](QWidget *m) { clickStandardButton(m, QDialogButtonBox::Yes); });
        return MessageBox::question(nullptr, "Remove", "Remove it?",
                                    QDialogButtonBox::Yes | QDialogButtonBox::No);
    }());
    EXPECT_EQ(QMessageBox::No, [] {
        TestSupport::whenModalShown([](QWidget *m) { clickStandardButton(m, QDialogButtonBox::No); });
        return MessageBox::question(nullptr, "Remove", "Remove it?",
                                    QDialogButtonBox::Yes | QDialogButtonBox::No);
    }());
    EXPECT_EQ(0, [] {
        TestSupport::whenModalShown(pressEscape);
        return MessageBox::question(nullptr, "Remove", "Remove it?",
                                    QDialogButtonBox::Yes | QDialogButtonBox::No);
    }());
    EXPECT_EQ(QMessageBox::Ok, [] {
        TestSupport::whenModalShown([](QWidget *m) { clickStandardButton(m, QDialogButtonBox::Ok); });
        return MessageBox::critical(nullptr, "Error", "Failed", QDialogButtonBox::Ok);
    }());
    EXPECT_EQ(QMessageBox::Cancel, [] {
        TestSupport::whenModalShown([](QWidget *m) { clickStandardButton(m, QDialogButtonBox::Cancel); });
        return MessageBox::warning(nullptr, "Warning", "Go on?",
                                   QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    }());
}

// Unlike question(), the conflict box has no 0 answer for Escape: it gives Ignore, the same as
// Skip, so a dismissed box leads to the same branch in the caller. Replace comes back as Yes and
// Save both as SaveAll.
TEST(MessageBox, FileConflictAnswersFollowTheButtonRole)
{
    struct Case
    {
        const char *button; // empty: Escape
        int answer;
    };
    const Case cases[] = {{"Replace", QMessageBox::Yes},
                          {"Save both", QMessageBox::SaveAll},
                          {"Skip", QMessageBox::Ignore},
                          {"", QMessageBox::Ignore}};
    for (const Case &c : cases) {
        const QString button = QString::fromUtf8(c.button);
        TestSupport::whenModalShown([button](QWidget *modal) {
            if (button.isEmpty())
                pressEscape(modal);
            else
                clickButtonNamed(modal, button);
        });
        EXPECT_EQ(c.answer, MessageBox::askFileConflict(nullptr, "File exists", "TVPLAN01.INI exists"))
            << c.button;
    }
}

TEST(MessageBox, FileConflictOffersItsThreeButtonsInOrder)
{
    QStringList texts;
    TestSupport::whenModalShown([&texts](QWidget *modal) {
        auto *box = qobject_cast<MessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        // The box lays its buttons out by role; the roles tell which is which.
        for (QAbstractButton *button : box->buttonBox()->buttons())
            texts << QStringLiteral("%1=%2").arg(button->text()).arg(box->buttonBox()->buttonRole(button));
        // All three are custom buttons, so they cannot be looked up by a standard value; this is
        // why the conflict tests find them by their text.
        EXPECT_TRUE(box->buttonBox()->standardButtons() == QDialogButtonBox::NoButton);
        // The title has to be the first label in the box: the centring test below looks it up
        // without a name.
        EXPECT_EQ(box->findChild<QLabel *>("dialogWarningTitle"), box->findChildren<QLabel *>().value(0));
        box->reject();
    });
    MessageBox::askFileConflict(nullptr, "File exists", "text");
    // Sorted because the layout order depends on the platform's style. What is fixed here is which
    // text carries which role number, not the position of a button.
    texts.sort();
    EXPECT_EQ(texts, QStringList({QStringLiteral("Replace=%1").arg(QDialogButtonBox::YesRole),
                                  QStringLiteral("Save both=%1").arg(QDialogButtonBox::NoRole),
                                  QStringLiteral("Skip=%1").arg(QDialogButtonBox::RejectRole)}));
}

TEST(MessageBox, TitleLabelIsNamedForTheStyleSheetsByType)
{
    // Indexed by the box type given to the constructor: types 2 and 4 share the warning title, 3
    // has the critical one, and 0, 1 and 5 the plain one. A new type or a changed order has to be
    // matched here.
    const char *expected[] = {"dialogTitle",         "dialogTitle",        "dialogWarningTitle",
                              "dialogCriticalTitle", "dialogWarningTitle", "dialogTitle"};
    for (int type = 0; type < 6; ++type) {
        MessageBox box(type, "Title", "text", QDialogButtonBox::Ok);
        QLabel *title = box.findChild<QLabel *>(expected[type]);
        ASSERT_NE(title, nullptr) << type;
        EXPECT_EQ(title->text(), "Title") << type;
        // The same for all six types, so one style sheet selector reaches every box; only the
        // title's name tells the types apart.
        EXPECT_EQ(box.objectName(), "Ostrel__Views__MessageBox");
        EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    }
}

TEST(MessageBox, ActivatedLinkOpensThroughDesktopServicesAndLeavesTheBoxOpen)
{
    QTextBrowser browser;
    // A text browser's setSource(QUrl) slot stands in for the system's default application.
    QSignalSpy opened(&browser, &QTextBrowser::sourceChanged);
    // Takes over this one scheme only. Opening such a link then calls setSource on the browser,
    // whose sourceChanged signal the spy records.
    QDesktopServices::setUrlHandler("ostreltest", &browser, "setSource");
    auto *box = new MessageBox(MessageBox::Information, "About", "<a href=\"ostreltest:manual\">manual</a>",
                               QDialogButtonBox::Ok);
    box->show();
    emit box->messageLabel()->linkActivated("ostreltest:manual");
    // Removed before the first ASSERT, which may leave the test early: the handler must not
    // outlive the local browser it points to.
    QDesktopServices::unsetUrlHandler("ostreltest");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).at(0).toUrl(), QUrl("ostreltest:manual"));
    EXPECT_TRUE(box->isVisible());
    // The box was not closed, so it has not deleted itself and the test has to do it.
    delete box;
}

TEST(MessageBox, OutsideTextsShowAsWrittenOnceEscaped)
{
    // Holds all five characters that get escaped: both angle brackets, the ampersand and both
    // kinds of quote.
    const QString name = QStringLiteral("<b>SN&1</b> \"x\" 'y'");
    // The ampersands that the escapes themselves bring in must not be escaped a second time.
    EXPECT_EQ(Ostrel::Views::escapeRichText(name), "&lt;b&gt;SN&amp;1&lt;/b&gt; &quot;x&quot; &#39;y&#39;");

    // The title strip never interprets markup; the message is rich text, so outside parts are escaped.
    MessageBox box(MessageBox::Information, name, "Device " + Ostrel::Views::escapeRichText(name),
                   QDialogButtonBox::Ok);
    // title() gives the name back unescaped, so callers pass it raw; escaping it would show the
    // entities in the plain text label.
    EXPECT_EQ(box.title(), name);
    EXPECT_EQ(box.findChild<QLabel *>("dialogTitle")->textFormat(), Qt::PlainText);
    EXPECT_EQ(box.messageLabel()->textFormat(), Qt::RichText);
}

TEST(MessageBox, ButtonClickIsRememberedAndABoxOnTheHeapDeletesItselfWhenClosed)
{
    QPointer<MessageBox> box =
        new MessageBox(MessageBox::Question, "Q", "text", QDialogButtonBox::Yes | QDialogButtonBox::No);
    box->show();
    EXPECT_EQ(box->clickedButton(), 0);
    box->buttonBox()->button(QDialogButtonBox::No)->click();
    // Still readable after the close, because the deletion is only posted and the box lives until
    // it is delivered.
    EXPECT_EQ(box->clickedButton(), QDialogButtonBox::No);
    EXPECT_FALSE(box->isVisible());
    // Delivers the posted deletion by hand, as no event loop runs here to do it. The QPointer
    // turns null once the box is destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

TEST(MessageBox, GrowsToShowItsWholeTextUnderEverySheetAndFontSize)
{
    const QString texts[] = {
        QStringLiteral("The first line of the message<br>and its second line"),
        QStringLiteral("Channels.csv<br/><br/>Replace<br/>Mon Mar 2 10:15:00 2026<br/>with<br/>"
                       "Tue Mar 3 11:20:00 2026 ?"),
    };
    const char *sheets[] = {":/styles/darkGreen.qss", ":/styles/darkBlue.qss", ":/styles/lightCyan.qss"};
    // Each size is set on a copy of this font, and it is put back at the end.
    const QFont originalFont = QApplication::font();
    for (const char *sheetPath : sheets) {
        QFile sheet(QString::fromLatin1(sheetPath));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly)) << sheetPath;
        qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));
        for (int points : {12, 18}) {
            QFont font = originalFont;
            font.setPointSize(points);
            QApplication::setFont(font);
            for (const QString &text : texts) {
                // Names the sheet, size and text in a failure. The handler may hold it by
                // reference, since question() returns before it goes out of scope.
                const std::string where =
                    QStringLiteral("%1 at %2 pt: %3").arg(sheetPath).arg(points).arg(text).toStdString();
                // As the program shows it: modal, through the static functions.
                TestSupport::whenModalShown([&where](QWidget *modal) {
                    auto *box = qobject_cast<MessageBox *>(modal);
                    ASSERT_NE(box, nullptr);
                    const QLabel *message = box->messageLabel();
                    // heightForWidth is the height the wrapped text needs at the label's present
                    // width; a lower label would cut off its last lines.
                    EXPECT_GE(message->height(), message->heightForWidth(message->width())) << where;
                    EXPECT_TRUE(box->rect().contains(message->geometry())) << where;
                    EXPECT_TRUE(box->rect().contains(box->buttonBox()->geometry())) << where;
                    EXPECT_LE(message->geometry().bottom(), box->buttonBox()->geometry().top()) << where;
                    // Ends the modal call, so that the next of the twelve combinations can run.
                    box->buttonBox()->button(QDialogButtonBox::Yes)->click();
                });
                MessageBox::question(nullptr, "File already exist", text,
                                     QDialogButtonBox::Yes | QDialogButtonBox::No);
            }
        }
    }
    // The font and the style sheet belong to the whole application and would otherwise change the
    // sizes in later tests.
    QApplication::setFont(originalFont);
    qApp->setStyleSheet(QString());
}

TEST(MessageBox, OpensCentredOverTheWindowOfItsParent)
{
    QWidget window;
    window.setGeometry(60, 40, 700, 520); // inside the offscreen screen of 800 x 600
    auto *inner = new QLabel(QStringLiteral("inner"), &window);
    // Near the window's corner on purpose: the window's centre lies at about 409, 299 on the
    // screen and the label starts near 70, 50, so a box centred on the label instead of its window
    // would miss by far.
    inner->move(10, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const std::function<void()> shows[] = {
        [inner] {
            MessageBox::question(inner, "Changes will be applyed after restart", "Restart program now?");
        },
        [inner] { MessageBox::critical(inner, "Error", "Failed"); },
        [inner] { MessageBox::askFileConflict(inner, "File already exist", "Channels.csv<br/>Replace?"); },
        [inner] { MessageBox::showPicture(inner, "About", "Picture", QPixmap(120, 60)); },
    };
    for (int points : {12, 18, 24}) {
        const TestSupport::FontSize size(points);
        for (const auto &show : shows) {
            QRect box;
            TestSupport::whenModalShown([&box](QWidget *modal) {
                // Read while the box is still open and kept outside the handler, as the position
                // is compared only after the call has returned.
                box = modal->frameGeometry();
                // The title strip leaves room beside its text.
                auto *title = qobject_cast<MessageBox *>(modal)->findChild<QLabel *>();
                const QFontMetrics metrics(title->font());
                EXPECT_GE(title->width(),
                          metrics.horizontalAdvance(title->text()) + 2 * metrics.averageCharWidth());
                // Works for all four kinds of box, whatever buttons they have.
                modal->close();
            });
            show();
            // The Manhattan length adds both offsets: a box 2 pixels off each way passes with 4,
            // one off by 3 and 2 fails. The slack covers the rounding of odd sizes.
            EXPECT_LE((box.center() - window.frameGeometry().center()).manhattanLength(), 4)
                << points << " pt: box at " << box.x() << "," << box.y() << " " << box.width() << "x"
                << box.height();
        }
    }
}
