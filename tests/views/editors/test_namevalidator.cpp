/*
 * Checks which names are refused and what an editor does with them, from the validator alone up to
 * a plan saved and loaded again. Refused characters are dropped as they are typed, while trailing
 * blanks stay in the editor and go only when the name is stored. The last two tests write through
 * one file object and read through another, so they compare what the file really carried.
 */
#include "editor_fixtures.h"

#include "editors/namevalidator.h"
#include "editors/parameterdelegates.h"

#include "documents/channelmodel.h"
#include "documents/chplanfile.h"
#include "documents/chplanmodel.h"
#include "tree/treemodel.h"

#include <QLineEdit>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Ostrel::Models;
using namespace Ostrel::Views;
using EditorFixtures::Store;
using EditorFixtures::TableWindow;

TEST(NameValidator, RefusesWhatTheIniFilesCannotCarryBack)
{
    // Position matters for some characters: a quote or blank is refused at the front, but a quote
    // in the middle and blanks at the end pass. A backslash is refused anywhere.
    const struct
    {
        const char *name; // UTF-8
        bool refused;
    } cases[] = {
        {"21 ch", false},       {"Astra 19.2", false}, {"a;b", true},         {"a#b", true},
        {"abc\\", true},        {"a\\b", true},        {" lead", true},       {"\tlead", true},
        {"\"quoted\"", true},   {"'quoted'", true},    {"mid\"quote", false}, {"tail  ", false},
        {"Москва №1 €", false}, {"日本", true},        {"", false},
    };
    NameValidator validator;
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        // validate() takes the text and the position by reference, so both need to be variables.
        int pos = text.size();
        // The answer is Invalid and not Intermediate, because a line edit drops a key only when
        // the result would be Invalid.
        EXPECT_EQ(validator.validate(text, pos), c.refused ? QValidator::Invalid : QValidator::Acceptable);
        EXPECT_EQ(NameValidator::refusal(text).isEmpty(), !c.refused);
    }
    EXPECT_EQ(NameValidator::storable(QStringLiteral("tail \t ")), QStringLiteral("tail"));
    EXPECT_EQ(NameValidator::refusal(QStringLiteral("a;b")), QStringLiteral("A name cannot hold \";\"."));
}

TEST(NameValidator, ATypedRefusalKeepsTheTextAndSaysWhyAtTheEditor)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    NameValidator::attach(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    // Without an active window the line edit would not get the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    edit->setFocus();
    // The keys arrive one at a time, so only the "#" is lost: "ab", then "ab#" refused, then
    // "abc".
    QTest::keyClicks(edit, QStringLiteral("ab#c"));
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("A name cannot hold \"#\"."));
    // The tooltip belongs to the whole application and would otherwise stay up into the next test.
    QToolTip::hideText();
}

TEST(NameValidator, AChannelNameTypedWithRefusedAndTrailingCharactersReloadsAsTheCellShowedIt)
{
    auto system = EditorFixtures::ccir();
    Store store;
    auto *file = store.savedNew<ChPlanFile>(ChannelPlanType);
    ChannelModel *channel = file->model()->createChannelModel(0);
    // Remembered to show after the reload that the odd name did not disturb the channel's other
    // data.
    const QString standard = channel->index(ChannelModel::StandardRow, 0).data().toString();
    ChPlanParameterDelegate delegate(channel);
    TableWindow window(channel, &delegate);
    auto *edit = window.edit<QLineEdit>(channel->index(ChannelModel::NameRow, 0));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    // The backslash and the semicolon are refused; the two blanks remain until Return commits the
    // name as "Sport".
    QTest::keyClicks(edit, QStringLiteral("Sport\\;  "));
    EXPECT_EQ(edit->text(), QStringLiteral("Sport  "));
    QTest::keyClick(edit, Qt::Key_Return);
    TableWindow::settle();
    EXPECT_EQ(channel->index(ChannelModel::NameRow, 0).data().toString(), QStringLiteral("Sport"));
    ASSERT_TRUE(file->save());

    auto *reloaded = store.reloaded<ChPlanFile>(ChannelPlanType);
    ASSERT_NE(reloaded->model(), nullptr);
    EXPECT_EQ(reloaded->model()->channelName(0), QStringLiteral("Sport"));
    ChannelModel *again = reloaded->model()->createChannelModel(0);
    EXPECT_EQ(again->index(ChannelModel::StandardRow, 0).data().toString(), standard);
}

TEST(NameValidator, ANameEndingInABackslashReadsBackWholeAndIsStillRefusedAtEntry)
{
    // The writer quotes a value ending in a backslash, so the stored name reads back whole; the
    // editors still refuse the character, as they refuse ';' and '#'.
    auto system = EditorFixtures::ccir();
    Store store;
    auto *file = store.savedNew<ChPlanFile>(ChannelPlanType);
    // Set through the model, so no validator stands in the way of the backslash.
    ASSERT_EQ(file->model()->setChannelName(QStringLiteral("abc\\"), 0), 0);
    ASSERT_TRUE(file->save());
    auto *reloaded = store.reloaded<ChPlanFile>(ChannelPlanType);
    ASSERT_NE(reloaded->model(), nullptr);
    EXPECT_EQ(reloaded->model()->channelName(0), QStringLiteral("abc\\"));
    EXPECT_FALSE(NameValidator::refusal(QStringLiteral("abc\\")).isEmpty());
}
