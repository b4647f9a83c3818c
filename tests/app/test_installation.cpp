/*
 * Checks the two-line installation record and the match between its stamp and the stored settings.
 * The record tests write a file, through the code under test or as raw bytes, then compare its
 * bytes or the two numbers read back. The last test needs no record: it puts a stamp straight into
 * an INI settings object and asks whether given stamps match it.
 */
#include "installation.h"
#include "settingskeys.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

using namespace Ostrel::App;

namespace {
QString recordIn(const QString &folder)
{
    return folder + QStringLiteral("/settings.dat");
}

// A failed ASSERT_TRUE returns from this helper only, so the calling test runs on. The file closes
// on return, which flushes the bytes before a reader opens it.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The marker keeps an absent file apart from an empty one, which a plain empty result would blur.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
} // namespace

TEST(InstallationRecord, IsTwoDecimalLinesEndedByLineFeedAndNeverRewritten)
{
    const QString path = recordIn(TestSupport::makeTempDir());
    writeInstallFile(path, 1797313834u, 1);
    EXPECT_EQ(readBytes(path), QByteArray("1797313834\n1\n"));
    EXPECT_EQ(readInstallDateTime(path), 1797313834u);
    EXPECT_EQ(readInstallLanguage(path), 1u);

    // Both values differ from the first call, so a rewrite of either line would show.
    writeInstallFile(path, 42, 0);
    EXPECT_EQ(readBytes(path), QByteArray("1797313834\n1\n"));
}

TEST(InstallationRecord, AnyExistingFileIsLeftAlone)
{
    const QString path = recordIn(TestSupport::makeTempDir());
    writeBytes(path, "");
    writeInstallFile(path, 1797313834u, 1);
    EXPECT_EQ(readBytes(path), QByteArray());
    EXPECT_EQ(readInstallDateTime(path), 0u);
}

TEST(InstallationRecord, FolderThatCannotTakeTheRecordLeavesNoTrace)
{
    const QString path = TestSupport::makeTempDir() + QStringLiteral("/missing/settings.dat");
    writeInstallFile(path, 1797313834u, 1);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(InstallationRecord, ReadsEachLineAsUnsignedDecimalOrZero)
{
    struct Case
    {
        const char *content;
        unsigned stamp;
        unsigned language;
    };
    // Each line is judged by itself: 4294967296 is one past the 32-bit maximum and gives stamp 0,
    // while the language after it still reads 1.
    const Case cases[] = {
        {"1797313834\n1\n", 1797313834u, 1},
        {"1797313834\r\n1\r\n", 1797313834u, 1}, // CR LF reads the same
        {"1797313834\n1", 1797313834u, 1},       // last line without its end
        {"1797313834\n", 1797313834u, 0},        // one line only
        {"4294967295\n0\n", 4294967295u, 0},
        {"4294967296\n1\n", 0, 1}, // beyond 32 bits
        {"-5\n-1\n", 0, 0},
        {"17973x\n1\n", 0, 1},
        {"0x10\n1\n", 0, 1},
        {"\n1\n", 0, 1},
        {"", 0, 0},
    };
    const QString folder = TestSupport::makeTempDir();
    int n = 0;
    for (const Case &c : cases) {
        const QString path = folder + QStringLiteral("/record%1.dat").arg(n++);
        writeBytes(path, c.content);
        EXPECT_EQ(readInstallDateTime(path), c.stamp) << c.content;
        EXPECT_EQ(readInstallLanguage(path), c.language) << c.content;
    }
    EXPECT_EQ(readInstallDateTime(folder + QStringLiteral("/absent.dat")), 0u);
    EXPECT_EQ(readInstallLanguage(folder + QStringLiteral("/absent.dat")), 0u);
}

TEST(InstallationRecord, SettingsBelongToTheInstallationOnlyWhenTheStampIsStored)
{
    QSettings settings(TestSupport::makeTempDir() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    // With no stamp stored, even 0 must not match, though a missing value converted to a number
    // would also be 0.
    EXPECT_FALSE(isSameApplicationDateTime(settings, 0));
    EXPECT_FALSE(isSameApplicationDateTime(settings, 1797313834u));

    settings.setValue(Ostrel::Settings::applicationDateTimeKey, 1797313834u);
    EXPECT_TRUE(isSameApplicationDateTime(settings, 1797313834u));
    EXPECT_FALSE(isSameApplicationDateTime(settings, 1797313835u));
    EXPECT_FALSE(isSameApplicationDateTime(settings, 0));
}
