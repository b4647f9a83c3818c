// New files made by several programs at once in one folder: every file that answered success keeps
// its name and bytes, on a local folder and on a FAT volume.
#include "drive_fixture.h"
#include "fat_image.h"
#include "store/fileops.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>

#include <algorithm>
#include <string>

#include <unistd.h>

namespace {

constexpr int kCreates = 15;
constexpr int kCopies = 5;

// The bytes of the n-th new file of a writer.
QByteArray createdBytes(const QByteArray &writer, int n)
{
    return writer + " created " + QByteArray::number(n);
}

QByteArray copiedBytes(const QByteArray &writer)
{
    return writer + " copied";
}

// The contents of the folder's files, sorted.
std::vector<std::string> contentsOf(const QString &folder)
{
    std::vector<std::string> contents;
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        QFile file(it.next());
        contents.push_back(file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<unreadable>");
    }
    std::sort(contents.begin(), contents.end());
    return contents;
}

struct tWriterSetUp
{
    QString root;   // the shared folder's root
    QString source; // this writer's own root, holding the file it copies
    QString name;   // that file's name
};

// Runs writers as programs of their own that start together, each creating kCreates files and
// copying its source file kCopies times into root; answers a failure text, empty when all went.
std::string runWriters(const QString &root, const QList<tWriterSetUp> &writers, const QString &go)
{
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < writers.size(); ++i) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OSTREL_NEW_ROOT"), root);
        environment.insert(QStringLiteral("OSTREL_NEW_SOURCE"), writers[i].source);
        environment.insert(QStringLiteral("OSTREL_NEW_NAME"), writers[i].name);
        environment.insert(QStringLiteral("OSTREL_NEW_WRITER"), QStringLiteral("writer%1").arg(i));
        environment.insert(QStringLiteral("OSTREL_NEW_GO"), go);
        children.emplace_back(new QProcess);
        children.back()->setProcessEnvironment(environment);
        children.back()->setProcessChannelMode(QProcess::MergedChannels);
        children.back()->start(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--gtest_filter=NewFilesWriter.*")});
        if (!children.back()->waitForStarted(60000))
            return "a writer did not start";
    }
    QFile(go).open(QIODevice::WriteOnly);
    std::string failures;
    for (auto &child : children) {
        if (!child->waitForFinished(240000))
            failures += "a writer did not finish\n";
        else if (child->exitCode() != 0)
            failures += child->readAll().toStdString();
    }
    return failures;
}

// Every new file of every writer is there once, with its bytes, and nothing else is.
void expectEveryFile(const QString &root, const QList<tWriterSetUp> &writers)
{
    std::vector<std::string> expected;
    for (int i = 0; i < writers.size(); ++i) {
        const QByteArray writer = QStringLiteral("writer%1").arg(i).toLatin1();
        for (int n = 0; n < kCreates; ++n)
            expected.push_back(createdBytes(writer, n).toStdString());
        for (int n = 0; n < kCopies; ++n)
            expected.push_back(copiedBytes(writer).toStdString());
    }
    std::sort(expected.begin(), expected.end());
    const std::vector<std::string> found = contentsOf(root + QStringLiteral("QX410MEM/TVPLAN"));
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_EQ(found, expected);
}

QList<tWriterSetUp> writersOf(const QString &root, const QStringList &names)
{
    QList<tWriterSetUp> writers;
    for (int i = 0; i < names.size(); ++i) {
        const QString source = TestSupport::makeTempDir(QStringLiteral("source")) + QLatin1Char('/');
        QDir().mkpath(source + QStringLiteral("QX410MEM/TVPLAN"));
        QFile file(source + QStringLiteral("QX410MEM/TVPLAN/") + names[i]);
        file.open(QIODevice::WriteOnly);
        file.write(copiedBytes(QStringLiteral("writer%1").arg(i).toLatin1()));
        writers << tWriterSetUp{root, source, names[i]};
    }
    return writers;
}

} // namespace

TEST(NewFiles, ProgramsCreatingAndCopyingIntoOneLocalFolderLoseNoFile)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("shared")) + QLatin1Char('/');
    // A case-sensitive folder: one spelling, so that every copy wants the same name.
    const QList<tWriterSetUp> writers =
        writersOf(root, {QStringLiteral("PLAN.INI"), QStringLiteral("PLAN.INI"), QStringLiteral("PLAN.INI")});
    const std::string failures = runWriters(root, writers, root + QStringLiteral("go"));
    EXPECT_EQ(failures, "");
    expectEveryFile(root, writers);
}

TEST(NewFiles, ProgramsCreatingAndCopyingIntoOneFatFolderLoseNoFile)
{
    FatImageMount fat(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("ostrel-new"));
    if (!fat.mounted)
        GTEST_SKIP() << fat.reason;
    const QString root = fat.mountPoint + QLatin1Char('/');
    // Two spellings of one name, which the volume takes for one.
    const QList<tWriterSetUp> writers =
        writersOf(root, {QStringLiteral("Plan.ini"), QStringLiteral("PLAN.INI")});
    const std::string failures =
        runWriters(root, writers, TestSupport::makeTempDir(QStringLiteral("go")) + "/go");
    EXPECT_EQ(failures, "");
    expectEveryFile(root, writers);
}

TEST(NewFilesWriter, CreatesAndCopiesItsFiles)
{
    if (!qEnvironmentVariableIsSet("OSTREL_NEW_ROOT"))
        GTEST_SKIP() << "runs as a child of the NewFiles tests";
    const QString root = qEnvironmentVariable("OSTREL_NEW_ROOT");
    const QString source = qEnvironmentVariable("OSTREL_NEW_SOURCE");
    const QByteArray writer = qEnvironmentVariable("OSTREL_NEW_WRITER").toLatin1();
    const QByteArray sourcePath = "./QX410MEM/TVPLAN/" + qEnvironmentVariable("OSTREL_NEW_NAME").toLatin1();
    tFmDrive drive, from;
    std::memset(&drive, 0, sizeof drive);
    std::memset(&from, 0, sizeof from);
    LocalDriveBind(&drive, &root);
    LocalDriveBind(&from, &source);
    ASSERT_EQ(FmAttachDrive(&drive), 1);
    ASSERT_EQ(FmAttachDrive(&from), 1);
    for (int wait = 0; wait < 60000 && !QFileInfo::exists(qEnvironmentVariable("OSTREL_NEW_GO")); ++wait)
        ::usleep(1000);
    const uint32_t sourceId = FmMakeFileId(FM_KIND_TVPLAN, sourcePath.constData());
    for (int n = 0; n < std::max(kCreates, kCopies); ++n) {
        if (n < kCreates) {
            const QByteArray bytes = createdBytes(writer, n);
            uint32_t id = 0;
            EXPECT_EQ(
                FmWriteWholeFile(&drive, &id, FM_KIND_TVPLAN, uint32_t(bytes.size()), bytes.constData()),
                FM_OK)
                << writer.constData() << " create " << n;
        }
        if (n < kCopies) {
            EXPECT_EQ(FmCopyFile(&from, sourceId, &drive, nullptr), FM_OK)
                << writer.constData() << " copy " << n;
        }
    }
    FmDetachDrive(&from);
    FmDetachDrive(&drive);
}
