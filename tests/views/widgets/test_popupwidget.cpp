#include "widgets/popupwidget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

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
    QTest::qWait(PopupWidget::fadeInDuration + 150);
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
