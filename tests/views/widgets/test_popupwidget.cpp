#include "widgets/popupwidget.h"
#include "widgets/richtext.h"

#include "../appearance_fixtures.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocumentFragment>

using Ostrel::Views::PopupWidget;

namespace {
float opacityOf(const PopupWidget &popup)
{
    return popup.property("opacity").toFloat();
}
} // namespace

TEST(PopupWidget, FadesInStaysFourSecondsAfterTheLastNoticeAndFadesOut)
{
    QWidget window;
    window.setGeometry(100, 100, 800, 600);
    window.show();
    PopupWidget popup(&window);

    QElapsedTimer clock;
    clock.start();
    popup.setPopupText("Device <b>1234</b> connected");
    popup.show();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.windowOpacity(), 0.0);

    EXPECT_TRUE(QTest::qWaitFor([&popup] { return opacityOf(popup) == 1.0f; }, 2000));
    EXPECT_TRUE(popup.isVisible());

    // A second notice one second later replaces the text and counts its four seconds from now.
    QTest::qWait(1000 - int(clock.elapsed()));
    popup.setPopupText("Device <b>5678</b> connected");
    const qint64 secondShown = clock.elapsed();
    popup.show();
    EXPECT_EQ(popup.findChild<QLabel *>()->text(), "Device <b>5678</b> connected");

    // The first notice's four seconds and fade-out are over by now; the second's are not.
    QTest::qWait(int(secondShown + 3800 - clock.elapsed()));
    EXPECT_TRUE(popup.isVisible()) << "the first notice's timer must not hide the second";

    // Four seconds after the second notice, plus the fade-out and some slack.
    EXPECT_TRUE(QTest::qWaitFor([&popup] { return !popup.isVisible(); }, 3000));
    EXPECT_GE(clock.elapsed(), secondShown + PopupWidget::shownDuration + PopupWidget::fadeOutDuration - 20);
    EXPECT_EQ(opacityOf(popup), 0.0f);
}

TEST(PopupWidget, FadeInAloneDoesNotHide)
{
    QWidget window;
    window.show();
    PopupWidget popup(&window);
    popup.setPopupText("Saved");
    popup.show();
    // The fade-in's last step ends it, and its end slot (hide) has run by the time it is seen.
    ASSERT_TRUE(QTest::qWaitFor([&popup] { return opacityOf(popup) == 1.0f; }, 2000));
    EXPECT_TRUE(popup.isVisible());
    popup.hide(); // the animation's end slot: only a popup at opacity 0 goes
    EXPECT_TRUE(popup.isVisible());

    popup.hideAnimation();
    EXPECT_TRUE(QTest::qWaitFor([&popup] { return !popup.isVisible(); }, 2000));
}

TEST(PopupWidget, KeepsItsRightEdgeInsideTheWindowAsTheTextGrows)
{
    QWidget window;
    window.setGeometry(100, 50, 800, 600);
    window.show();
    PopupWidget popup(&window);

    popup.setPopupText("Short");
    popup.show();
    const int shortWidth = popup.width();
    EXPECT_EQ(popup.x() + popup.width(), window.x() + window.width() - 16);
    EXPECT_EQ(popup.y(), window.y() + 40);

    popup.setPopupText("A much longer notice that needs more room than the first one");
    popup.show();
    EXPECT_GT(popup.width(), shortWidth);
    EXPECT_EQ(popup.x() + popup.width(), window.x() + window.width() - 16);
    EXPECT_EQ(popup.y(), window.y() + 40);
}

// A notice holding a path far wider than the window, with blanks in it and without, in each
// language, sheet and font size: the notice stays inside the window and shows all it holds, its
// text and both ends of the path; its tooltip holds the whole notice, markup characters and all.
TEST(PopupWidget, ANoticeWithALongPathStaysInsideTheWindow)
{
    const QString start =
        QStringLiteral("/home/technician/Documents/OSTREL/QX410 Syncronization Tool/QX410MEM/");
    const QString withBlanks = QStringLiteral("R&D <night> survey/");
    const QString withoutBlanks = QStringLiteral("R&D_<night>_survey_");
    for (const QString &folder : {withBlanks, withoutBlanks}) {
        QString path = start;
        while (path.size() < 400)
            path += folder;
        path += QStringLiteral("CH21");
        TestSupport::inEveryLanguageAndSheet([&path](const std::string &look) {
            for (int points : {12, 18, 24}) {
                const TestSupport::FontSize size(points);
                const std::string where =
                    std::to_string(points) + " pt " + look + " " + path.left(90).toStdString();
                QWidget window;
                window.setGeometry(100, 50, 800, 600);
                window.show();
                PopupWidget popup(&window);
                const QString notice = QCoreApplication::translate(
                    "Ostrel::Views::MainWindow", "No file manager could show the folder<br/>%1",
                    "notifyMessage");
                popup.setPopupText(notice.arg(Ostrel::Views::escapeRichText(path)));
                popup.show();
                QCoreApplication::processEvents();
                EXPECT_GE(popup.x(), window.x()) << where;
                EXPECT_LE(popup.x() + popup.width(), window.x() + window.width()) << where;
                auto *label = popup.findChild<QLabel *>();
                // Everything the label holds is drawn: it is as large as its text asks.
                EXPECT_GE(label->width(), label->minimumSizeHint().width()) << where;
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << where;
                const QString shown = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
                const QString sentence = notice.section(QStringLiteral("<br/>"), 0, 0);
                EXPECT_TRUE(shown.startsWith(sentence)) << where << ": " << shown.toStdString();
                EXPECT_TRUE(shown.contains(QStringLiteral("/home/technician/"))) << where;
                EXPECT_TRUE(shown.endsWith(QStringLiteral("survey/CH21")) ||
                            shown.endsWith(QStringLiteral("survey_CH21")))
                    << where << ": " << shown.toStdString();
                EXPECT_TRUE(QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText().contains(path))
                    << where;
            }
        });
    }
}

TEST(PopupWidget, ANoticeThatFitsIsShownAsItIsWithoutATooltip)
{
    QWidget window;
    window.setGeometry(100, 50, 800, 600);
    window.show();
    PopupWidget popup(&window);
    const QString notice = QStringLiteral("2 files was moved<br/>Not moved: <b>RFSTAT01.CSV</b>");
    popup.setPopupText(notice);
    auto *label = popup.findChild<QLabel *>();
    EXPECT_EQ(label->text(), notice);
    EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST(PopupWidget, ActivatedLinkIsPassedOn)
{
    PopupWidget popup(nullptr);
    QSignalSpy links(&popup, &PopupWidget::linkActivated);
    popup.setPopupText("<a href=\"downloadResults:SN 1:2\">Download</a>");
    emit popup.findChild<QLabel *>()->linkActivated("downloadResults:SN 1:2");
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links.at(0).at(0).toString(), "downloadResults:SN 1:2");
}

TEST(PopupWidget, LinkSplitsAtTheFirstColonOnly)
{
    struct Case
    {
        const char *link;
        QStringList parts;
    };
    const Case cases[] = {
        {"downloadResults:SN123", {"downloadResults", "SN123"}},
        {"downloadResults:Drive /media/a:b", {"downloadResults", "Drive /media/a:b"}},
        {"downloadResults", {"downloadResults"}},
        {"downloadResults:", {"downloadResults", ""}},
        {":SN", {"", "SN"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Ostrel::Views::splitPopupLink(c.link), c.parts) << c.link;
}
