// Snapshots opened in the built program on a real X server with a window manager, which sizes the
// window by what its content asks for: a caption far wider than the window leaves the window the
// size it had, a picture whose image data inflate to gigabytes opens at once, and a window stored
// wider than the screen starts inside it, frame and all. Skipped where Xvfb, openbox, xdotool, xprop
// or xwininfo is missing.
#include "desktop.h"
#include "png_chunks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QRect>

#include <string>

using namespace TestProgram;

namespace {

// The screen of the Desktop.
const QRect screen(0, 0, 1280, 1024);

QByteArray captionedPng(const QString &caption)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.setText(QStringLiteral("Source"), caption);
    return TestSupport::pngOf(image);
}

// The window's frame on the screen, as the window manager placed it: its own rectangle with the
// frame's extents around it; null when the tools did not tell.
QRect frameOf(const Desktop &desktop, const QByteArray &window)
{
    const QByteArray info =
        desktop.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(window)});
    const auto field = [&info](const char *name) {
        const int at = info.indexOf(name);
        return at < 0 ? -1 : info.mid(at + int(qstrlen(name))).trimmed().split('\n').first().toInt();
    };
    const int x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
    const int width = field("Width:"), height = field("Height:");
    if (x < 0 || y < 0 || width <= 0 || height <= 0)
        return QRect();
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QByteArray extents =
        desktop.run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::fromLatin1(window),
                                              QStringLiteral("_NET_FRAME_EXTENTS")});
    const QList<QByteArray> sides = extents.mid(extents.indexOf('=') + 1).split(',');
    if (sides.size() != 4)
        return QRect();
    return QRect(x, y, width, height)
        .adjusted(-sides.at(0).trimmed().toInt(), -sides.at(2).trimmed().toInt(),
                  sides.at(1).trimmed().toInt(), sides.at(3).trimmed().toInt());
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

std::string text(const QRect &rect)
{
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) +
           " x " + std::to_string(rect.height());
}

} // namespace

TEST(SnapshotsUnderAWindowManager,
     ALongCaptionLeavesTheWindowItsSizeAndOneStoredWiderThanTheScreenStartsInsideIt)
{
    Desktop desktop;
    if (!desktop.ready)
        GTEST_SKIP() << desktop.reason;
    const QString folder = Program::localStore() + QStringLiteral("QX410MEM/SNAPSHOT/");
    QString caption;
    for (int channel = 21; caption.size() < 100000; ++channel)
        caption += QStringLiteral("CH %1 %2 MHz, ").arg(channel).arg(306 + 8 * channel);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } snapshots[] = {
        {"SNAP0001.PNG", captionedPng(caption.left(120))},
        {"SNAP0002.PNG", captionedPng(caption.left(1000))},
        {"SNAP0003.PNG", captionedPng(caption)},
        {"SNAP0004.PNG", TestSupport::pngWithSurplusImageData(qRgba(250, 120, 0, 255), qint64(2) << 30)},
    };
    for (const auto &snapshot : snapshots)
        ASSERT_TRUE(write(folder + QLatin1String(snapshot.name), snapshot.bytes));
    struct Removed
    {
        QString folder;
        ~Removed() { QDir(folder).removeRecursively(); }
    } removed{folder};

    Control control;
    control.showOn(desktop.display());
    control.keepErrorsIn(TestSupport::makeTempDir(QStringLiteral("errors")) + QStringLiteral("/stderr"));
    ASSERT_TRUE(control.startsShowing("", Control::Documents));
    const QByteArray window = Focus(control.ask("focus", "focus:")).mainNumber;
    ASSERT_FALSE(window.isEmpty());
    const QRect started = frameOf(desktop, window);
    ASSERT_FALSE(started.isNull());
    for (const auto &snapshot : snapshots) {
        SCOPED_TRACE(snapshot.name);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(control.ask("open " + QFile::encodeName(folder + QLatin1String(snapshot.name)), "open:"),
                  QByteArray(" ") + snapshot.name);
        EXPECT_FALSE(control.ask("ping", "pong").isNull());
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_EQ(frameOf(desktop, window), started) << text(frameOf(desktop, window));
    }
    // The window made wider than the screen, as a caption once made it, is stored so at its close.
    desktop.xdotool({QStringLiteral("windowsize"), QString::fromLatin1(window), QStringLiteral("2583"),
                     QString::number(started.height())});
    QElapsedTimer widened;
    widened.start();
    while (frameOf(desktop, window).width() < 2583 && widened.elapsed() < keyBound)
        control.ask("ping", "pong");
    ASSERT_GT(frameOf(desktop, window).width(), screen.width())
        << "the window manager kept the window narrower";
    ASSERT_TRUE(control.closesAndEnds());
    ASSERT_TRUE(control.startsAgain());
    const QByteArray again = Focus(control.ask("focus", "focus:")).mainNumber;
    const auto inside = [&]() { return screen.contains(frameOf(desktop, again)); };
    QElapsedTimer placed;
    placed.start();
    while (!inside() && placed.elapsed() < keyBound)
        control.ask("ping", "pong");
    EXPECT_TRUE(inside()) << text(frameOf(desktop, again));
    EXPECT_TRUE(control.closesAndEnds());
}
