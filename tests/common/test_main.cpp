// Shared main of the test executables.
//
// Test discovery runs the binaries at build time, outside CTest's environment, so everything a
// test must not touch on the real machine is set here: the offscreen platform, a private HOME
// with its own config and data folders, QStandardPaths test mode and the C numeric locale.

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <memory>

#include <time.h>

#ifdef OSTREL_TEST_GUI
#include <QApplication>
#include <QTest>
#include <QWidget>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {
QTemporaryDir *g_home = nullptr;
// Kept alive to the end: the offscreen platform does not free its screens when the application
// object goes, and a reachable application keeps that out of the leak report.
TestApplication *g_app = nullptr;
int g_tempCount = 0;
#ifdef OSTREL_TEST_GUI
// QTest's key clicks with a modifier leave the application believing the modifier is still held
// (the modifier's own release reports it), and views read that state when they select. A key
// released without modifiers after each test gives the next test a keyboard with no key held.
class ReleaseHeldModifiers : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (QApplication::keyboardModifiers() == Qt::NoModifier)
            return;
        QWidget receiver;
        QTest::keyRelease(&receiver, Qt::Key_A, Qt::NoModifier);
    }
};
#endif
} // namespace

QString TestSupport::homeDir()
{
    return g_home ? g_home->path() : QString();
}

QString TestSupport::makeTempDir(const QString &prefix)
{
    const QString path = QStringLiteral("%1/tmp/%2-%3").arg(homeDir(), prefix).arg(++g_tempCount);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

double TestSupport::threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ostrel-test-XXXXXX"));
    if (!home->isValid())
        return 2;
    g_home = home.get();
    const QByteArray homePath = QFile::encodeName(home->path());
    qputenv("HOME", homePath);
    qputenv("XDG_CONFIG_HOME", homePath + "/.config");
    qputenv("XDG_DATA_HOME", homePath + "/.local/share");
    qputenv("XDG_CACHE_HOME", homePath + "/.cache");
    qputenv("XDG_RUNTIME_DIR", homePath + "/.runtime");
    QDir().mkpath(home->path() + QStringLiteral("/.runtime"));
    QFile::setPermissions(home->path() + QStringLiteral("/.runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(home->path() + QStringLiteral("/Documents"));
    QStandardPaths::setTestModeEnabled(true);

    ::testing::InitGoogleTest(&argc, argv);
    static int appArgc = argc;
    g_app = new TestApplication(appArgc, argv);
#ifdef OSTREL_TEST_GUI
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseHeldModifiers);
#endif

    // Qt applies the environment's locale when the application object is made.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());

    const int rc = RUN_ALL_TESTS();
    g_home = nullptr;
    home.reset();
    return rc;
}
