// Runs the built program from a copy in a fresh folder (program_control.h): its registration, its
// refusals to start, and its window driven through its test commands.
#include "program_control.h"
#include "stoppable_fat.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <memory>

using namespace TestProgram;

TEST(Program, RegistrationWritesTheRecordOnceWithoutDisplayOrSettings)
{
    Program program;
    ASSERT_TRUE(program.isReady());
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(program.run({"-r", "-l", "1"}).exitCode, 0);
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    const QByteArray record = program.record();
    const QRegularExpressionMatch match =
        QRegularExpression("^([0-9]+)\n1\n$").match(QString::fromLatin1(record));
    ASSERT_TRUE(match.hasMatch()) << record.toStdString();
    const qint64 stamp = match.captured(1).toLongLong();
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_FALSE(program.settingsWritten());

    EXPECT_EQ(program.run({"-r", "-l", "0"}).exitCode, 0);
    EXPECT_EQ(program.record(), record);
}

TEST(Program, RegistrationStoresTheLanguageAsGivenAndANonNumberAsZero)
{
    const struct
    {
        const char *language;
        const char *line;
    } cases[] = {{"7", "\n7\n"}, {"x", "\n0\n"}};
    for (const auto &c : cases) {
        Program program;
        ASSERT_TRUE(program.isReady());
        EXPECT_EQ(program.run({"-r", "-l", c.language}).exitCode, 0) << c.language;
        EXPECT_TRUE(program.record().endsWith(c.line)) << program.record().toStdString();
    }
}

TEST(Program, RefusesToStartWithoutAnInstallation)
{
    struct Case
    {
        const char *name;
        const char *record; // null: no record
    };
    const Case cases[] = {{"no record", nullptr}, {"stamp 0", "0\n1\n"}, {"not a number", "soon\n1\n"}};
    for (const Case &c : cases) {
        Program program;
        ASSERT_TRUE(program.isReady());
        if (c.record) {
            QFile file(program.recordPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.record);
        }
        const Outcome run = program.run({});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_TRUE(
            run.standardError.contains("Programm was not successfully installed.\nTry to reinstall it."))
            << c.name << ": " << run.standardError.toStdString();
        EXPECT_FALSE(run.standardError.contains("-r")) << c.name;
        EXPECT_FALSE(program.settingsWritten()) << c.name;
    }
}

TEST(Program, AnOptionTheParserDoesNotKnowEndsWithOneAndChangesNothing)
{
    Program program;
    ASSERT_TRUE(program.isReady());
    const struct
    {
        QStringList arguments;
        const char *named;
    } cases[] = {
        {{"-h"}, "h"}, {{"--help"}, "help"}, {{"--version"}, "version"}, {{"-x"}, "x"}, {{"-r", "-l"}, "-l"}};
    for (const auto &c : cases) {
        const Outcome run = program.run(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.named;
        EXPECT_TRUE(run.standardError.contains(QByteArray("'") + c.named + "'"))
            << run.standardError.toStdString();
        EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
    }
    EXPECT_TRUE(program.record().isEmpty());
    EXPECT_FALSE(program.settingsWritten());
}

TEST(Program, WritesTheFirstPaintMarkerOnceWhenAsked)
{
    Program program;
    ASSERT_TRUE(program.registers({"-r"}));
    EXPECT_EQ(program.outputUpToFirstPaint("painted"), QByteArray("painted\n"));
}

namespace {

// Writes a 4 MiB transport stream into the stick's analyser folder; answers its path, empty when it
// could not be written.
QString putStream(const QString &mountPoint)
{
    const QString stream = mountPoint + QStringLiteral("/QX410MEM/TS/TS01.TS");
    QFile file(stream);
    const QByteArray bytes(4 << 20, char(0x47));
    const bool written = QDir().mkpath(QFileInfo(stream).path()) && file.open(QIODevice::WriteOnly) &&
                         file.write(bytes) == bytes.size();
    return written ? stream : QString();
}

// Waits for the question of a save and answers Yes, as the user does.
::testing::AssertionResult answersYesToSave(Control &control)
{
    const QByteArray asked = control.askUntil(
        "box", "box:", [](const QByteArray &b) { return !b.isEmpty(); }, 20000);
    if (!asked.startsWith("File was modified|"))
        return ::testing::AssertionFailure() << "the box asks " << asked.toStdString();
    if (control.ask("press Yes", "press:") != "1")
        return ::testing::AssertionFailure() << "Yes could not be pressed";
    return ::testing::AssertionSuccess();
}


} // namespace

TEST(Program, AnswersAndQuitsWhileADeviceAndAnotherMountHang)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    StoppableFat device(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("/media/qx-hung"));
    StoppableFat elsewhere(TestSupport::makeTempDir(QStringLiteral("img")),
                           TestSupport::makeTempDir(QStringLiteral("elsewhere")));
    if (!device.mounted || !elsewhere.mounted)
        GTEST_SKIP() << device.reason << elsewhere.reason;
    ASSERT_TRUE(QDir().mkpath(device.mountPoint() + QStringLiteral("/QX410MEM")));
    Control control;
    ASSERT_TRUE(control.startsShowing("|Drive /media/qx-hung/", Control::Registered));

    // Both stop answering; a mount that comes makes the poll look at the volumes again.
    device.stop();
    elsewhere.stop();
    const QByteArray other = QFile::encodeName(TestSupport::makeTempDir(QStringLiteral("other")));
    ASSERT_EQ(::mount("ostrel-other", other.constData(), "tmpfs", 0, nullptr), 0);
    const QByteArray silent = "|Drive /media/qx-hung/ (does not answer)";
    const QByteArray devices = control.devicesOnceThey(silent);
    EXPECT_TRUE(devices.contains(silent)) << devices.toStdString();
    EXPECT_EQ(control.ask("ping", "pong"), QByteArray(""));
    // The device's mount holds the call that did not come back; the mount that cannot be a device
    // was asked nothing.
    EXPECT_GT(device.waitingRequests(), 0);
    EXPECT_EQ(elsewhere.waitingRequests(), 0);

    EXPECT_TRUE(control.closesAndEnds()) << "while the device hung";
    ::umount2(other.constData(), MNT_DETACH);
}

TEST(Program, EditsAndSavesWhileADeviceHangsAndSavesToItOnceItAnswers)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    StoppableFat device(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("/media/qx-edit"));
    if (!device.mounted)
        GTEST_SKIP() << device.reason;
    ASSERT_TRUE(QDir().mkpath(device.mountPoint() + QStringLiteral("/QX410MEM")));
    const QString onDevice = savePlan(device.mountPoint() + QLatin1Char('/'), "Town");
    ASSERT_FALSE(onDevice.isEmpty());
    ASSERT_TRUE(QDir().mkpath(Program::localStore() + QStringLiteral("QX410MEM")));
    const QString local = savePlan(Program::localStore(), "Home");
    ASSERT_FALSE(local.isEmpty());
    Control control;
    ASSERT_TRUE(control.startsShowing("|Drive /media/qx-edit/", Control::Documents));
    ASSERT_EQ(control.ask("open " + QFile::encodeName(onDevice), "open:"), QByteArray(" Town"))
        << control.ask("box", "box:").toStdString();
    ASSERT_EQ(control.ask("name Roof", "name:"), QByteArray("* Roof"));

    // Sends Save and answers "Save?" with Yes, as the user does.
    const auto save = [&control]() {
        control.send("save");
        EXPECT_TRUE(answersYesToSave(control));
    };

    device.stop();
    // A local document opens, is edited and saved meanwhile.
    ASSERT_EQ(control.ask("open " + QFile::encodeName(local), "open:"), QByteArray(" Home"));
    ASSERT_EQ(control.ask("name Desk", "name:"), QByteArray("* Desk"));
    save();
    EXPECT_EQ(control.awaitLine("save:", 20000), QByteArray(" Desk"));
    EXPECT_TRUE(bytesOf(local).contains("name = Desk")) << bytesOf(local).toStdString();

    // The device's save gives up with its message, and the window answers while it waits and
    // shows the busy cursor within a second, until the wait gave up.
    ASSERT_EQ(control.ask("tab 0", "tab:"), QByteArray("* Roof"));
    save();
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(control.ask("ping", "pong"), QByteArray(""));
    EXPECT_LT(clock.elapsed(), 5000) << "the window did not answer while the save waited";
    EXPECT_EQ(control.askUntil(
                  "cursor", "cursor:", [](const QByteArray &c) { return c == "busy"; }, 1000),
              QByteArray("busy"));
    const QByteArray box = control.askUntil(
        "box", "box:", [](const QByteArray &b) { return !b.isEmpty(); }, 60000);
    EXPECT_EQ(box, QByteArray("Failed to save file|The device does not answer. Your changes are kept."));
    EXPECT_EQ(control.ask("cursor", "cursor:"), QByteArray(""));
    EXPECT_EQ(control.ask("press OK", "press:"), QByteArray("1"));
    EXPECT_EQ(control.awaitLine("save:", 20000), QByteArray("!* Roof"));

    device.carryOn();
    const QByteArray answering = control.askUntil(
        "tab", "tab:", [](const QByteArray &t) { return !t.startsWith('!'); }, 30000);
    EXPECT_EQ(answering, QByteArray("* Roof"));
    EXPECT_FALSE(bytesOf(onDevice).contains("name = Roof"));
    save();
    EXPECT_EQ(control.awaitLine("save:", 20000), QByteArray(" Roof"));
    EXPECT_EQ(control.ask("box", "box:"), QByteArray(""));
    EXPECT_TRUE(bytesOf(onDevice).contains("name = Roof")) << bytesOf(onDevice).toStdString();

    EXPECT_TRUE(control.closesAndEnds());
}

TEST(Program, SavingAgainOrClosingTheTabWhileItsSaveWaitsForTheDeviceIsRefusedWithANotice)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    StoppableFat device(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("/media/qx-twice"));
    if (!device.mounted)
        GTEST_SKIP() << device.reason;
    ASSERT_TRUE(QDir().mkpath(device.mountPoint() + QStringLiteral("/QX410MEM")));
    const QString onDevice = savePlan(device.mountPoint() + QLatin1Char('/'), "Town");
    ASSERT_FALSE(onDevice.isEmpty());
    Control control;
    ASSERT_TRUE(control.startsShowing("|Drive /media/qx-twice/", Control::Documents));
    ASSERT_EQ(control.ask("open " + QFile::encodeName(onDevice), "open:"), QByteArray(" Town"));
    ASSERT_EQ(control.ask("name Roof", "name:"), QByteArray("* Roof"));

    // Save, Yes: the save's look at the file on the device waits.
    device.stop();
    control.send("save");
    EXPECT_TRUE(answersYesToSave(control));

    // Ctrl+S again and Ctrl+W meanwhile: each answers at once, with no question and a notice.
    const QByteArray refusal = "Waiting for a device to answer. Try again in a moment.";
    EXPECT_EQ(control.ask("save", "save:"), QByteArray("* Roof"));
    EXPECT_EQ(control.ask("box", "box:"), QByteArray(""));
    EXPECT_EQ(control.ask("notice", "notice:"), refusal);
    EXPECT_EQ(control.ask("closetab", "closetab:"), QByteArray("1"));
    EXPECT_EQ(control.ask("box", "box:"), QByteArray(""));
    EXPECT_EQ(control.ask("notice", "notice:"), refusal);

    // Once the device answers, the one save is made.
    device.carryOn();
    EXPECT_EQ(control.awaitLine("save:", 20000), QByteArray(" Roof"));
    EXPECT_EQ(control.ask("box", "box:"), QByteArray(""));
    EXPECT_TRUE(bytesOf(onDevice).contains("name = Roof")) << bytesOf(onDevice).toStdString();
    EXPECT_EQ(control.ask("closetab", "closetab:"), QByteArray("0"));

    EXPECT_TRUE(control.closesAndEnds());
}

// A copy from a device that stopped answering holds nothing: its window lets the main window's
// close button through, and the program ends within seconds.
TEST(Program, ACopyFromAStoppedDeviceEndsWithTheCloseButton)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    StoppableFat device(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("/media/qx-copy"));
    if (!device.mounted)
        GTEST_SKIP() << device.reason;
    const QString stream = putStream(device.mountPoint());
    ASSERT_FALSE(stream.isEmpty());
    Control control;
    ASSERT_TRUE(control.startsShowing("|Drive /media/qx-copy/", Control::Registered));

    // The device's result is offered for download first; the user declines.
    ASSERT_TRUE(declinesTheResultsOffer(control));
    control.send("copy " + QFile::encodeName(stream));
    const QByteArray asked = control.askUntil(
        "box", "box:", [](const QByteArray &b) { return !b.isEmpty(); }, 20000);
    ASSERT_TRUE(asked.startsWith("Copy|")) << asked.toStdString();
    // The device stops while the user reads the question.
    device.stop();
    ASSERT_EQ(control.ask("press Yes", "press:"), QByteArray("1"));
    // The copy waits on the device; the close button ends the program.
    QElapsedTimer clock;
    clock.start();
    while (control.process().state() == QProcess::Running && clock.elapsed() < 15000) {
        control.send("closebutton");
        control.process().waitForFinished(500);
    }
    EXPECT_EQ(control.process().state(), QProcess::NotRunning) << "the program did not end";
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_EQ(control.process().exitCode(), 0) << control.process().readAllStandardError().toStdString();
    // Nothing of the stream reached the local store under its name.
    EXPECT_FALSE(QFileInfo::exists(Program::localStore() + QStringLiteral("QX410MEM/TS/TS01.TS")));
}

namespace {

// Unmounts the stick as its user's desktop does, waiting out a call of the program under way;
// answers whether it went.
bool unmountsCleanly(const QString &mountPoint)
{
    const QByteArray path = QFile::encodeName(mountPoint);
    QElapsedTimer clock;
    clock.start();
    while (::umount2(path.constData(), 0) != 0) {
        if (errno != EBUSY || clock.elapsed() > 10000)
            return false;
        QThread::msleep(50);
    }
    return true;
}

} // namespace

// A stick pulled and put back under an open, edited tab: the tab resumes on the volume that came
// back, its save asks nothing (nobody wrote the file meanwhile) and the edit lands on the stick.
TEST(Program, AnEditOfAStickPulledAndPutBackIsSavedOnTheStick)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    const struct
    {
        const char *name;
        bool killed;
    } ways[] = {{"a clean unmount", false}, {"its daemon killed and the mount lazily undone", true}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        const QString images = TestSupport::makeTempDir(QStringLiteral("img"));
        const QString mountPoint = QStringLiteral("/media/qx-replug");
        QString onDevice;
        {
            // The plan reaches the image through a clean unmount before the program starts.
            StoppableFat first(images, mountPoint);
            if (!first.mounted)
                GTEST_SKIP() << first.reason;
            ASSERT_TRUE(QDir().mkpath(mountPoint + QStringLiteral("/QX410MEM")));
            onDevice = savePlan(mountPoint + QLatin1Char('/'), "Town");
            ASSERT_FALSE(onDevice.isEmpty());
            ASSERT_TRUE(unmountsCleanly(mountPoint));
        }
        auto device = std::make_unique<StoppableFat>(images, mountPoint, false);
        ASSERT_TRUE(device->mounted) << device->reason;
        Control control;
        ASSERT_TRUE(control.startsShowing("|Drive /media/qx-replug/", Control::Documents));
        ASSERT_EQ(control.ask("open " + QFile::encodeName(onDevice), "open:"), QByteArray(" Town"))
            << control.ask("box", "box:").toStdString();
        ASSERT_EQ(control.ask("name Roof", "name:"), QByteArray("* Roof"));

        // Pulled: the tab is marked.
        if (way.killed) {
            device->kill();
            ASSERT_EQ(::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH), 0);
        } else {
            ASSERT_TRUE(unmountsCleanly(mountPoint));
        }
        device.reset();
        const auto marked = [](const QByteArray &t) { return t.startsWith('!'); };
        ASSERT_EQ(control.askUntil("tab", "tab:", marked, 20000), QByteArray("!* Roof"));

        // Put back: the tab resumes and its save reaches the stick.
        device = std::make_unique<StoppableFat>(images, mountPoint, false);
        ASSERT_TRUE(device->mounted) << device->reason;
        const QByteArray resumed = control.askUntil(
            "tab", "tab:", [](const QByteArray &t) { return !t.startsWith('!'); }, 20000);
        ASSERT_EQ(resumed, QByteArray("* Roof"));
        control.send("key Ctrl+S");
        EXPECT_TRUE(answersYesToSave(control));
        EXPECT_EQ(control.awaitLine("key:", 20000), QByteArray(" Roof"))
            << control.ask("box", "box:").toStdString();
        EXPECT_EQ(control.ask("box", "box:"), QByteArray(""));
        EXPECT_TRUE(bytesOf(onDevice).contains("name = Roof")) << bytesOf(onDevice).toStdString();

        EXPECT_TRUE(control.closesAndEnds());
    }
}

// Closing the window while a copy waits on a stick that stopped ends the copy first, as its Cancel
// does: the close's question comes once the copy returned, Yes saves the open tab and the program
// ends, and nothing of the copy is left.
TEST(Program, ClosingTheWindowDuringACopyEndsTheCopyBeforeItAsksToSave)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    StoppableFat device(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("/media/qx-closing"));
    if (!device.mounted)
        GTEST_SKIP() << device.reason;
    const QString stream = putStream(device.mountPoint());
    ASSERT_FALSE(stream.isEmpty());
    ASSERT_TRUE(QDir().mkpath(Program::localStore() + QStringLiteral("QX410MEM")));
    const QString local = savePlan(Program::localStore(), "Home");
    ASSERT_FALSE(local.isEmpty());
    Control control;
    ASSERT_TRUE(control.startsShowing("|Drive /media/qx-closing/", Control::Documents));
    ASSERT_TRUE(declinesTheResultsOffer(control));
    // A tab is edited and left unsaved.
    ASSERT_EQ(control.ask("open " + QFile::encodeName(local), "open:"), QByteArray(" Home"));
    ASSERT_EQ(control.ask("name Desk", "name:"), QByteArray("* Desk"));

    control.send("copy " + QFile::encodeName(stream));
    const QByteArray asked = control.askUntil(
        "box", "box:", [](const QByteArray &b) { return !b.isEmpty(); }, 20000);
    ASSERT_TRUE(asked.startsWith("Copy|")) << asked.toStdString();
    device.stop();
    ASSERT_EQ(control.ask("press Yes", "press:"), QByteArray("1"));

    // The close button: the copy ends, and says so, before the close asks.
    QElapsedTimer clock;
    clock.start();
    control.send("closebutton");
    const QByteArray closing = control.askUntil(
        "box", "box:", [](const QByteArray &b) { return !b.isEmpty(); }, 20000);
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_TRUE(closing.endsWith("|Some files have unsaved changes. Save?")) << closing.toStdString();
    const QByteArray notice = control.ask("notice", "notice:");
    EXPECT_TRUE(notice.contains("Not copied: TS01.TS")) << notice.toStdString();
    // Yes saves the tab, and the program ends.
    control.send("press Yes");
    EXPECT_TRUE(control.process().waitForFinished(10000)) << "the program did not end";
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(control.process().exitCode(), 0) << control.process().readAllStandardError().toStdString();
    EXPECT_TRUE(bytesOf(local).contains("name = Desk")) << bytesOf(local).toStdString();
    // Nothing of the stream is in the local store, under its name or any other.
    EXPECT_TRUE(QDir(Program::localStore() + QStringLiteral("QX410MEM/TS"))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
}

// A plan that another program copies into the stick's mounted folder is listed as the pane enters
// its section again after going up, whether the section listed a plan at its first entry or none.
TEST(Program, APlanAnotherProgramCopiedOntoTheStickIsListedOnTheNextEntryOfItsSection)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    const struct
    {
        const char *what;
        const char *before; // the plan on the stick from the start, or none
    } cases[] = {{"a section that listed a plan", "Town"}, {"a section that was empty", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString mountPoint = QStringLiteral("/media/qx-other-%1").arg(&c - cases);
        StoppableFat stick(TestSupport::makeTempDir(QStringLiteral("img")), mountPoint);
        if (!stick.mounted)
            GTEST_SKIP() << stick.reason;
        const QString plans = mountPoint + QStringLiteral("/QX410MEM/TVPLAN");
        ASSERT_TRUE(QDir().mkpath(plans));
        QByteArray listed;
        if (c.before) {
            ASSERT_FALSE(savePlan(mountPoint + QLatin1Char('/'), c.before).isEmpty());
            listed = QByteArray("|") + c.before;
        }
        // The plan that the other program copies, made away from the stick.
        const QString staging = TestSupport::makeTempDir(QStringLiteral("staging")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(staging + QStringLiteral("QX410MEM")));
        const QString field = savePlan(staging, "Field");
        ASSERT_FALSE(field.isEmpty());
        Control control;
        const QByteArray drive = "Drive " + QFile::encodeName(mountPoint) + '/';
        ASSERT_TRUE(control.startsShowing('|' + drive, Control::Registered));
        const QByteArray sections = control.ask("enter " + drive, "enter:");
        ASSERT_TRUE(sections.contains("|Channel plans|")) << sections.toStdString();
        ASSERT_FALSE(control.ask("enter Channel plans", "enter:").isNull());
        const auto shows = [](const QByteArray &wanted) {
            return [wanted](const QByteArray &rows) { return rows == wanted; };
        };
        ASSERT_EQ(control.askUntil("rows", "rows:", shows(listed), 20000), listed);
        ASSERT_EQ(control.ask("up", "up:"), sections);

        // As the other program does, through the mount; no shell reads the paths.
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {field, plans + QStringLiteral("/TVPLAN07.INI")}),
                  0);
        // The stick answers the entry's look at its files only once the pane laid the level out,
        // as a slow stick does: the answer itself lists what it learnt.
        stick.stop();
        EXPECT_EQ(control.ask("enter Channel plans", "enter:"), listed);
        EXPECT_EQ(control.ask("rows", "rows:"), listed);
        stick.carryOn();
        const QByteArray wanted = listed + "|Field";
        EXPECT_EQ(control.askUntil("rows", "rows:", shows(wanted), 15000), wanted);

        EXPECT_TRUE(control.closesAndEnds());
    }
}
