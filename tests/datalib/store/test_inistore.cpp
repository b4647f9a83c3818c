#include "drive_fixture.h"
#include "fault_drive.h"
#include "oversized_text.h"
#include "store/attach.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/fmpath.h"
#include "store/inistore.h"
#include "store/kinds.h"
#include "store/publication.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdarg>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

const tIniStoreKind kPlanKind = {FM_KIND_TVPLAN, 1, 2, 3, 4, 5, 6, 7, 0, 64 * 1024};

// The bytes that a save of the dictionary writes: the dump with CR LF line ends.
int dumpInto(void *context, const char *format, ...)
{
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    auto *text = static_cast<std::string *>(context);
    for (int i = 0; i < length && i < int(sizeof line) - 1; ++i) {
        if (line[i] == '\n')
            text->push_back('\r');
        text->push_back(line[i]);
    }
    return length;
}

// A plan of a few dozen keys that names its writer and round.
IniDict *planOf(const char *writer, int round, std::string *bytes)
{
    IniDict *dict = IniDictNew(0);
    IniDictSet(dict, "plan", nullptr);
    IniDictSet(dict, "plan:writer", writer);
    IniDictSet(dict, "plan:round", std::to_string(round).c_str());
    for (int key = 0; key < 40; ++key)
        IniDictSet(dict, ("plan:channel" + std::to_string(key)).c_str(),
                   (std::string(writer) + " " + std::to_string(round * 100 + key)).c_str());
    bytes->clear();
    IniDump(dict, dumpInto, bytes);
    return dict;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One program: saves its own plan rounds times into the folder of root, reads back each save
// that answered success, and between saves attaches another drive as a window opening the folder
// does (which sweeps temporaries). Answers the number of saves that failed or left other bytes.
int saveRounds(const QString &root, const char *writer, uint32_t id, int rounds)
{
    tFmDrive drive;
    std::memset(&drive, 0, sizeof drive);
    LocalDriveBind(&drive, &root);
    FmAttachDrive(&drive);
    char path[FM_PATH_SIZE] = {};
    FmFilePath(&drive, id, path, sizeof path);
    const QString file = root + QString::fromUtf8(path + 2);
    int bad = 0;
    for (int round = 0; round < rounds; ++round) {
        std::string bytes;
        IniDict *dict = planOf(writer, round, &bytes);
        uint32_t saved = id;
        const int rc = IniStoreSave(&drive, &saved, 0, dict, &kPlanKind);
        IniDictFree(dict);
        if (rc != INISTORE_OK || readAll(file) != QByteArray::fromStdString(bytes))
            ++bad;
        if (round % 4 == 0) {
            tFmDrive window;
            std::memset(&window, 0, sizeof window);
            LocalDriveBind(&window, &root);
            FmAttachDrive(&window);
            FmRemoveTempFiles(&window);
            FmDetachDrive(&window);
        }
    }
    FmDetachDrive(&drive);
    return bad;
}

} // namespace

class IniStoreTest : public AttachedDriveTest
{
};

TEST_F(IniStoreTest, TwoProgramsSavingIntoOneFolderEachKeepOnlyTheirOwnBytes)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "first");
    writeFile("QX410MEM/TVPLAN/TVPLAN02.INI", "second");
    const char *const writers[2] = {"north", "south"};
    const QString go = abs("go");
    // Two runs of this program, each saving its own plan; they start together once go is there.
    QProcess children[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OSTREL_SAVE_ROOT"), root);
        environment.insert(QStringLiteral("OSTREL_SAVE_WRITER"), QString::fromLatin1(writers[i]));
        environment.insert(QStringLiteral("OSTREL_SAVE_PLAN"), QString::number(i + 1));
        environment.insert(QStringLiteral("OSTREL_SAVE_GO"), go);
        children[i].setProcessEnvironment(environment);
        children[i].setProcessChannelMode(QProcess::MergedChannels);
        children[i].start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_filter=IniStoreWriter.*")});
        ASSERT_TRUE(children[i].waitForStarted(60000));
    }
    writeFile("go");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(children[i].waitForFinished(240000)) << writers[i];
        EXPECT_EQ(children[i].exitCode(), 0) << writers[i] << "\n" << children[i].readAll().toStdString();
    }
    // Every temporary went with its save.
    EXPECT_EQ(QDir(abs("QX410MEM/TVPLAN")).entryList(QDir::Files),
              (QStringList{"TVPLAN01.INI", "TVPLAN02.INI"}));
}

// A file of the kind's bound is read and one a byte larger is not, whether the drive tells the size
// of the open file or the reader has to stop at the bound itself (as when the file grows while it
// is read); nothing of a refused file reaches the maker.
TEST_F(IniStoreTest, AFileLargerThanTheKindsBoundIsUnreadable)
{
    const QByteArray text = "[plan]\nwriter = north\n";
    const tIniStoreMake make = [](const IniDict *dict, const tIniReadContext *, void *context) {
        *static_cast<int *>(context) += 1;
        return IniGetString(dict, "plan:writer", nullptr) != nullptr ? 0 : 9;
    };
    for (const bool sized : {true, false}) {
        SCOPED_TRACE(sized ? "the drive tells the size" : "the drive cannot tell the size");
        drive.openFileSize = sized ? LocalDriveOpenFileSize : nullptr;
        drive.fileSize = sized ? LocalDriveFileSize : nullptr;
        for (const qint64 size : {qint64(kPlanKind.mostBytes), qint64(kPlanKind.mostBytes) + 1}) {
            writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", OversizedText::withCommentsTo(text, size, "\n"));
            const uint32_t id = FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN01.INI");
            int made = 0;
            const bool fits = size <= qint64(kPlanKind.mostBytes);
            EXPECT_EQ(IniStoreRead(&drive, id, &kPlanKind, nullptr, nullptr, make, &made), fits ? 0 : 3)
                << size;
            EXPECT_EQ(made, fits ? 1 : 0);
        }
    }
    // Every file was closed again.
    EXPECT_EQ(
        IniStoreDelete(&drive, FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN01.INI"), &kPlanKind),
        INISTORE_OK);
}

// A line longer than any the reader takes, and bytes of no text (NULs among them), are unreadable
// within the bound as well, and the reader stays inside its buffers.
TEST_F(IniStoreTest, ALineTooLongOrBinaryBytesAreUnreadable)
{
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 37 + 11) % 256);
    const QByteArray cases[] = {"[plan]\nwriter = " + QByteArray(40000, 'w') + "\n", binary,
                                QByteArray("[plan]\nwriter = a\0b\n", 20)};
    const tIniStoreMake make = [](const IniDict *, const tIniReadContext *, void *context) {
        *static_cast<int *>(context) += 1;
        return 0;
    };
    for (const QByteArray &content : cases) {
        writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", content);
        int made = 0;
        EXPECT_EQ(IniStoreRead(&drive, FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN01.INI"),
                               &kPlanKind, nullptr, nullptr, make, &made),
                  3)
            << content.left(40).toHex().constData();
        EXPECT_EQ(made, 0);
    }
}

TEST(IniStoreWriter, SavesItsOwnPlanAgainAndAgain)
{
    if (!qEnvironmentVariableIsSet("OSTREL_SAVE_ROOT"))
        GTEST_SKIP() << "runs as a child of TwoProgramsSavingIntoOneFolderEachKeepOnlyTheirOwnBytes";
    const QString root = qEnvironmentVariable("OSTREL_SAVE_ROOT");
    const QByteArray writer = qEnvironmentVariable("OSTREL_SAVE_WRITER").toLatin1();
    const QByteArray path = QStringLiteral("./QX410MEM/TVPLAN/TVPLAN0%1.INI")
                                .arg(qEnvironmentVariable("OSTREL_SAVE_PLAN"))
                                .toLatin1();
    for (int wait = 0; wait < 60000 && !QFileInfo::exists(qEnvironmentVariable("OSTREL_SAVE_GO")); ++wait)
        ::usleep(1000);
    const int bad = saveRounds(root, writer.constData(), FmMakeFileId(FM_KIND_TVPLAN, path.constData()), 300);
    EXPECT_EQ(bad, 0) << "saves that failed or hold other bytes";
}

class IniStoreFaultTest : public FaultDriveTest
{
};

TEST_F(IniStoreFaultTest, ASaveWhoseFlushFailsFailsAndKeepsTheOldFile)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "old plan");
    faulty->failFlush = true;
    std::string bytes;
    IniDict *dict = planOf("east", 1, &bytes);
    uint32_t id = FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN01.INI");
    EXPECT_NE(IniStoreSave(&faulty->drive, &id, 0, dict, &kPlanKind), INISTORE_OK);
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/TVPLAN01.INI"), QByteArray("old plan"));
    uint32_t fresh = 0;
    EXPECT_NE(IniStoreSave(&faulty->drive, &fresh, 0, dict, &kPlanKind), INISTORE_OK);
    EXPECT_EQ(QDir(abs("QX410MEM/TVPLAN")).entryList(QDir::Files), QStringList{"TVPLAN01.INI"});

    // The same saves go through once the medium takes them, each flushed once.
    faulty->failFlush = false;
    faulty->flushCalls = 0;
    EXPECT_EQ(IniStoreSave(&faulty->drive, &id, 0, dict, &kPlanKind), INISTORE_OK);
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/TVPLAN01.INI"), QByteArray::fromStdString(bytes));
    EXPECT_EQ(faulty->flushCalls, 1);
    IniDictFree(dict);
}
