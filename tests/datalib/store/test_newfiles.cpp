// New files made by several programs at once in one folder: every file that answered success keeps
// its name and bytes, on a local folder and on a FAT volume; two files never share an id; a create
// cut short leaves nothing behind.
#include "drive_fixture.h"
#include "fat_image.h"
#include "store/attach.h"
#include "store/copies.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/fmpath.h"
#include "store/kinds.h"
#include "store/publication.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>

#include <algorithm>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// A run with three writers must end with 3 * (15 + 5) = 60 files, one with two writers with 40.
// Parent and children are the same binary, so the writer's loop and expectEveryFile use the same
// counts.
constexpr int kCreates = 15;
constexpr int kCopies = 5;

// The bytes of the n-th new file of a writer.
QByteArray createdBytes(const QByteArray &writer, int n)
{
    // Writer and number make the text unique, for example "writer1 created 3", so a lost or
    // overwritten create shows up as one missing string.
    return writer + " created " + QByteArray::number(n);
}

// Copies carry no number because they all start from one source file. The five copies of a writer
// are told apart only by how often the text occurs in the folder.
QByteArray copiedBytes(const QByteArray &writer)
{
    return writer + " copied";
}

// The contents of the folder's files, sorted.
std::vector<std::string> contentsOf(const QString &folder)
{
    // The result keeps duplicates, so two files with equal bytes count as two. Names are left out,
    // since which writer gets which name depends on timing.
    std::vector<std::string> contents;
    // Hidden files are listed too, so a leftover hidden file makes the comparison fail. Subfolders
    // are not entered, and a missing folder gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        QFile file(it.next());
        // An unreadable file still adds an entry, which keeps the count right and matches no
        // expected text.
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
    // Returning early destroys these objects, and the QProcess destructor kills a child that is
    // still running.
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < writers.size(); ++i) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("OSTREL_NEW_ROOT"), root);
        environment.insert(QStringLiteral("OSTREL_NEW_SOURCE"), writers[i].source);
        environment.insert(QStringLiteral("OSTREL_NEW_NAME"), writers[i].name);
        // The number is the writer's index in the list. writersOf and expectEveryFile build the
        // same "writer0", "writer1" names from it, so the order of the list must stay the same
        // between the three.
        environment.insert(QStringLiteral("OSTREL_NEW_WRITER"), QStringLiteral("writer%1").arg(i));
        environment.insert(QStringLiteral("OSTREL_NEW_GO"), go);
        children.emplace_back(new QProcess);
        children.back()->setProcessEnvironment(environment);
        children.back()->setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same executable, with the filter picking the one test that acts as the
        // writer. That test reads its orders from the environment set above.
        children.back()->start(QCoreApplication::applicationFilePath(),
                               {QStringLiteral("--gtest_filter=NewFilesWriter.*")});
        if (!children.back()->waitForStarted(60000))
            return "a writer did not start";
    }
    // Creating this empty file is the start signal that the writers poll for. It comes after the
    // last child has started; a child that is still attaching then finds the file already there
    // and goes straight on.
    QFile(go).open(QIODevice::WriteOnly);
    std::string failures;
    for (auto &child : children) {
        // The children are waited for in turn, but they run side by side, so a slow first one does
        // not hold up the others. A failed expectation in a child gives a nonzero exit code, and
        // its merged output becomes the failure text here.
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
    // The root has to end with a slash, because the folder is simply appended to it.
    const std::vector<std::string> found = contentsOf(root + QStringLiteral("QX410MEM/TVPLAN"));
    // The size is checked apart from the contents so that a failure tells at once whether files
    // are missing or extra.
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_EQ(found, expected);
}

// Gives each name a source root of its own holding one file, which lets several writers bring a
// file of the same name. The text in that file carries the writer's index, and has to match what
// expectEveryFile builds for that index.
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

// A program of the race tests: the test binary again, running one of its child halves with env.
std::unique_ptr<QProcess> startChild(const QString &filter, const QProcessEnvironment &env)
{
    // The child is returned without waiting for it to start, so the caller checks waitForStarted.
    // Dropping the pointer while the child runs kills it.
    auto child = std::make_unique<QProcess>();
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    return child;
}

// Waits (a bounded while) until the file exists; false when it did not come.
bool waitForFile(const QString &path, int milliseconds = 30000)
{
    // Each pass sleeps at least 200 microseconds, so five passes make a millisecond: the default
    // 30000 allows 150000 passes, or 30 seconds and somewhat more. The short sleep lets two
    // waiting programs notice a signal nearly together.
    for (int waited = 0; !QFileInfo::exists(path); ++waited) {
        if (waited >= milliseconds * 5)
            return false;
        ::usleep(200);
    }
    return true;
}

// A file that cannot be opened reads as empty, just like an empty one. raceCopies relies on this
// and takes an empty answer for a failed copy.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes under a side name and renames at the end, so a program polling with waitForFile never
// finds the file half written. QFile::rename does not replace an existing file, so the path must
// be new; the race signals get that from a fresh sync folder and the round number in their names.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path + QStringLiteral(".part"));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    // The close flushes the bytes to the file before the rename makes it visible under its final
    // name.
    file.close();
    QFile::rename(path + QStringLiteral(".part"), path);
}

// Whether two copies really meet depends on timing, so one round proves little. Parent and racers
// both loop to this number and would wait for each other's signals in vain if it differed.
constexpr int kRaceRounds = 12;

// Two names that the store may not both give a file of one folder.
struct tRacePair
{
    const char *what;
    uint32_t kind;
    const char *first;
    const char *second;
};

// The FAT run takes entry 0 by its index, so the pair that works on a FAT volume has to stay
// first.
const tRacePair kRacePairs[] = {
    {"two names with one id", FM_KIND_TVPLAN, "CB3FB778.INI", "CD458F61.INI"},
    // Two names only where the file system tells letter case apart.
    {"two spellings of one name", FM_KIND_TVLOG, "Plan.csv", "PLAN.CSV"},
};

// Writer and round are both in the text, for example "writer1 saved 4", so bytes left from an
// earlier round or written by the other program are noticed.
QByteArray savedBytes(int writer, int round)
{
    return "writer" + QByteArray::number(writer) + " saved " + QByteArray::number(round);
}

// Two programs copy the pair's names into one folder of root at the same instant, round after
// round, then each saves by the id its copy answered. Answers the faults seen, empty when none:
// both copies succeed with two ids, and each file holds what the writer of its id saved.
std::string raceCopies(const QString &root, const tRacePair &pair)
{
    char folder[FM_PATH_SIZE];
    FmKindFolder(pair.kind, folder);
    // The kind's folder starts with "./", and the + 2 skips it: "./QX410MEM/TVPLAN" becomes
    // "QX410MEM/TVPLAN", appended to a root that ends with a slash.
    const QString kindFolder = root + QString::fromLatin1(folder + 2);
    // The signals live outside the tested folder, so they are not counted among its files.
    const QString sync = TestSupport::makeTempDir(QStringLiteral("sync"));
    std::vector<std::unique_ptr<QProcess>> children;
    for (int writer = 0; writer < 2; ++writer) {
        const QString name = QString::fromLatin1(writer == 0 ? pair.first : pair.second);
        const QString source = TestSupport::makeTempDir(QStringLiteral("racesource"));
        QDir().mkpath(source + QLatin1Char('/') + QString::fromLatin1(folder + 2));
        writeAll(source + QLatin1Char('/') + QString::fromLatin1(folder + 2) + QLatin1Char('/') + name,
                 "copied");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OSTREL_RACE_ROOT"), root);
        env.insert(QStringLiteral("OSTREL_RACE_SOURCE"), source + QLatin1Char('/'));
        env.insert(QStringLiteral("OSTREL_RACE_PATH"), QString::fromLatin1(folder) + QLatin1Char('/') + name);
        env.insert(QStringLiteral("OSTREL_RACE_WRITER"), QString::number(writer));
        env.insert(QStringLiteral("OSTREL_RACE_SYNC"), sync);
        children.push_back(startChild(QStringLiteral("NewFilesRacer.*"), env));
        if (!children.back()->waitForStarted(60000))
            return "a racer did not start";
    }
    std::string faults;
    tFmDrive drive;
    std::memset(&drive, 0, sizeof drive);
    LocalDriveBind(&drive, &root);
    FmAttachDrive(&drive);
    for (int round = 0; round < kRaceRounds; ++round) {
        // A round goes go, copied0 and copied1, save, saved0 and saved1, each name led by the
        // round number, as in "3-go". The parent writes go and save, the racers the rest.
        const QString step = sync + QStringLiteral("/%1-").arg(round);
        // Both names have to be free again for the next collision. The racers are idle here: they
        // have written their saved files and wait for the next go.
        for (const QString &file : QDir(kindFolder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(kindFolder + QLatin1Char('/') + file);
        writeAll(step + QStringLiteral("go"), "");
        // Saving starts only after both copies have answered. Otherwise one program could save
        // before the other's copy exists, and a mix-up of their ids could go unseen.
        if (!waitForFile(step + QStringLiteral("copied0")) ||
            !waitForFile(step + QStringLiteral("copied1"))) {
            faults += "a racer did not copy\n";
            // After leaving the loop the racers run into their own 30 second wait and fail. The 60
            // seconds allowed for finishing below leave room for that, and their output joins the
            // faults.
            break;
        }
        writeAll(step + QStringLiteral("save"), "");
        if (!waitForFile(step + QStringLiteral("saved0")) || !waitForFile(step + QStringLiteral("saved1"))) {
            faults += "a racer did not save\n";
            break;
        }
        const QByteArray first = readAll(step + QStringLiteral("copied0"));
        const QByteArray second = readAll(step + QStringLiteral("copied1"));
        std::string roundFaults;
        // An empty answer means the copy failed; equal answers mean that both programs hold one id
        // for what should be two files.
        if (first.isEmpty() || second.isEmpty() || first == second)
            roundFaults +=
                " two copies answered one id (" + first.toStdString() + ", " + second.toStdString() + ")";
        // Hidden files count as well, so a temporary file left in the folder makes the number
        // differ from two.
        const QStringList files = QDir(kindFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        if (files.size() != 2)
            roundFaults += " the folder holds " + files.join(QLatin1Char(' ')).toStdString();
        for (int writer = 0; writer < 2; ++writer) {
            // The racers write their ids in hexadecimal. An empty answer turns into 0 here, and
            // the failed copy has already been noted above.
            const uint32_t id = (writer == 0 ? first : second).toUInt(nullptr, 16);
            // The longest text, such as "writer1 saved 11", has 16 characters, so 64 bytes are
            // plenty.
            char bytes[64];
            uint32_t length = 0;
            const QByteArray held = FmReadWholeFile(&drive, id, bytes, sizeof bytes, &length) == FM_OK
                                        ? QByteArray(bytes, int(length))
                                        : QByteArray("<no file>");
            if (held != savedBytes(writer, round))
                roundFaults +=
                    " the file of writer " + std::to_string(writer) + "'s id holds " + held.toStdString();
        }
        // A faulty round does not end the loop. Its files are listed with their contents, which
        // shows whose bytes ended up under which name.
        if (!roundFaults.empty()) {
            faults += "round " + std::to_string(round) + ":" + roundFaults + " (files:";
            for (const QString &file : files)
                faults += " " + file.toStdString() + "=" +
                          readAll(kindFolder + QLatin1Char('/') + file).toStdString();
            faults += ")\n";
        }
    }
    FmDetachDrive(&drive);
    for (auto &child : children) {
        if (!child->waitForFinished(60000))
            faults += "a racer did not finish\n";
        else if (child->exitCode() != 0)
            faults += child->readAll().toStdString();
    }
    return faults;
}

} // namespace

// Copies into one folder: the second of two programs to publish takes the next free name, also
// where both name the same instant.
TEST(NewFiles, TwoProgramsCopyingAtOnceNeverLeaveTwoFilesWithOneId)
{
    // The race needs two names that collide. If the way ids are made changed and these two no
    // longer shared one, the rounds would pass without testing anything, so this is checked first.
    EXPECT_EQ(FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/CB3FB778.INI"),
              FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/CD458F61.INI"));
    const QString root = TestSupport::makeTempDir(QStringLiteral("race")) + QLatin1Char('/');
    for (const tRacePair &pair : kRacePairs)
        EXPECT_EQ(raceCopies(root, pair), "") << pair.what << " on a case-sensitive local folder";
    // The local runs are done by now, so a machine that cannot mount the image skips just the FAT
    // part.
    FatImageMount fat(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("ostrel-race"));
    if (!fat.mounted)
        GTEST_SKIP() << fat.reason;
    EXPECT_EQ(raceCopies(fat.mountPoint + QLatin1Char('/'), kRacePairs[0]), "")
        << kRacePairs[0].what << " on a FAT volume";
}

TEST(NewFilesRacer, CopiesAndSavesItsFileEachRound)
{
    // An ordinary run of the whole binary meets this test too, without the variable, and skips it.
    if (!qEnvironmentVariableIsSet("OSTREL_RACE_ROOT"))
        GTEST_SKIP() << "runs as a child of the NewFiles race tests";
    const QString root = qEnvironmentVariable("OSTREL_RACE_ROOT");
    const QString source = qEnvironmentVariable("OSTREL_RACE_SOURCE");
    const QByteArray sourcePath = qEnvironmentVariable("OSTREL_RACE_PATH").toUtf8();
    const int writer = qEnvironmentVariable("OSTREL_RACE_WRITER").toInt();
    const QString sync = qEnvironmentVariable("OSTREL_RACE_SYNC");
    tFmDrive drive, from;
    std::memset(&drive, 0, sizeof drive);
    std::memset(&from, 0, sizeof from);
    LocalDriveBind(&drive, &root);
    LocalDriveBind(&from, &source);
    ASSERT_EQ(FmAttachDrive(&drive), 1);
    ASSERT_EQ(FmAttachDrive(&from), 1);
    // The kind is told from the path alone, and whatever is not a TVLOG path counts as TVPLAN. A
    // pair of another kind in kRacePairs needs a case here.
    const uint32_t kind = sourcePath.startsWith("./QX410MEM/TVLOG/") ? FM_KIND_TVLOG : FM_KIND_TVPLAN;
    const uint32_t sourceId = FmMakeFileId(kind, sourcePath.constData());
    for (int round = 0; round < kRaceRounds; ++round) {
        const QString step = sync + QStringLiteral("/%1-").arg(round);
        const QString mine = QString::number(writer);
        ASSERT_TRUE(waitForFile(step + QStringLiteral("go")));
        uint32_t newId = 0;
        const int copied = FmCopyFile(&from, sourceId, &drive, &newId);
        // The answer is written even when the copy failed, as an empty file, so the parent can
        // report the fault instead of waiting until its time is up.
        writeAll(step + QStringLiteral("copied") + mine,
                 copied == FM_OK ? QByteArray::number(newId, 16) : QByteArray());
        ASSERT_TRUE(waitForFile(step + QStringLiteral("save")));
        const QByteArray bytes = savedBytes(writer, round);
        // newId holds the copy's id, so this writes to the file just copied. After a failed copy
        // the write is skipped, since an id of 0 would ask for a new file.
        const int saved = copied == FM_OK ? FmWriteWholeFile(&drive, &newId, kind, uint32_t(bytes.size()),
                                                             bytes.constData())
                                          : copied;
        writeAll(step + QStringLiteral("saved") + mine, QByteArray::number(saved));
    }
    FmDetachDrive(&from);
    FmDetachDrive(&drive);
}

// A program killed between a new file's open and its close: the next attach (with its sweep)
// finds only the files that were there before, the user's empty one too.
TEST(NewFiles, ACreateCutShortByAKillLeavesNothingForTheNextAttach)
{
    FatImageMount fat(TestSupport::makeTempDir(QStringLiteral("img")), QStringLiteral("ostrel-cut"));
    // The local folder is tested in any case; the FAT volume joins only when it could be mounted.
    QStringList roots{TestSupport::makeTempDir(QStringLiteral("cut")) + QLatin1Char('/')};
    if (fat.mounted)
        roots << fat.mountPoint + QLatin1Char('/');
    for (const QString &root : qAsConst(roots)) {
        SCOPED_TRACE(root.toStdString());
        const QString folder = root + QStringLiteral("QX410MEM/TVPLAN/");
        QDir().mkpath(folder);
        writeAll(folder + QStringLiteral("TVPLAN01.INI"), "\r\n[]\r\nname = Kept\r\n");
        // An empty file is a likely victim of a sweep that judges leftovers by size, so one must
        // be present and survive.
        writeAll(folder + QStringLiteral("TVPLAN02.INI"), "");
        const auto namesIn = [](const QString &path) {
            return QDir(path)
                .entryList(QDir::Files | QDir::Hidden, QDir::Name)
                .join(QLatin1Char(' '))
                .toStdString();
        };
        // Taken before the child starts, so that nothing the child makes can slip into the
        // expected list.
        const std::string before = namesIn(folder);
        // The marker goes to a folder of its own, because in the tested one it would change the
        // list of names.
        const QString opened =
            TestSupport::makeTempDir(QStringLiteral("cutsync")) + QStringLiteral("/opened");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OSTREL_CUT_ROOT"), root);
        env.insert(QStringLiteral("OSTREL_CUT_OPENED"), opened);
        auto child = startChild(QStringLiteral("NewFilesCutWriter.*"), env);
        ASSERT_TRUE(child->waitForStarted(60000));
        ASSERT_TRUE(waitForFile(opened)) << child->readAll().toStdString();
        // The kill gives the child no chance to close its file or detach its drive. Waiting for
        // its end afterwards makes sure that it no longer runs when the drive is attached again.
        child->kill();
        ASSERT_TRUE(child->waitForFinished(60000));

        tFmDrive drive;
        std::memset(&drive, 0, sizeof drive);
        LocalDriveBind(&drive, &root);
        ASSERT_EQ(FmAttachDrive(&drive), 1);
        FmRemoveTempFiles(&drive);
        EXPECT_EQ(namesIn(folder), before);
        EXPECT_EQ(FmCountKind(&drive, FM_KIND_TVPLAN, nullptr), 2);
        // The number it took is free again.
        uint32_t id = 0;
        // An id of 0 asks for a new file and receives its id. With TVPLAN01 and TVPLAN02 in place
        // the next number is 03, unless the cut create still held it.
        EXPECT_EQ(FmWriteWholeFile(&drive, &id, FM_KIND_TVPLAN, 3, "new"), FM_OK);
        EXPECT_EQ(id, FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN03.INI"));
        FmDetachDrive(&drive);
    }
}

TEST(NewFilesCutWriter, OpensANewFileAndWaitsToBeKilled)
{
    if (!qEnvironmentVariableIsSet("OSTREL_CUT_ROOT"))
        GTEST_SKIP() << "runs as a child of ACreateCutShortByAKillLeavesNothingForTheNextAttach";
    const QString root = qEnvironmentVariable("OSTREL_CUT_ROOT");
    tFmDrive drive;
    std::memset(&drive, 0, sizeof drive);
    LocalDriveBind(&drive, &root);
    ASSERT_EQ(FmAttachDrive(&drive), 1);
    uint32_t id = 0;
    // The id starts at 0, so this opens a new file. It is deliberately not closed, as the kill
    // must hit between open and close.
    ASSERT_EQ(FmOpenFile(&drive, &id, FM_KIND_TVPLAN, FM_OPEN_TEXT | 2), FM_OK);
    ASSERT_EQ(FmWriteText(&drive, id, "\n[]\nname = Cut\n"), FM_OK);
    // The marker follows the write, so at the kill the new file has already been given text.
    writeAll(qEnvironmentVariable("OSTREL_CUT_OPENED"), "");
    ::sleep(60);
}

TEST(NewFiles, ProgramsCreatingAndCopyingIntoOneLocalFolderLoseNoFile)
{
    // The go file lies directly in this root, outside the TVPLAN folder whose contents are
    // compared.
    const QString root = TestSupport::makeTempDir(QStringLiteral("shared")) + QLatin1Char('/');
    // A case-sensitive folder: one spelling, so that every copy wants the same name.
    const QList<tWriterSetUp> writers =
        writersOf(root, {QStringLiteral("PLAN.INI"), QStringLiteral("PLAN.INI"), QStringLiteral("PLAN.INI")});
    const std::string failures = runWriters(root, writers, root + QStringLiteral("go"));
    EXPECT_EQ(failures, "");
    expectEveryFile(root, writers);
}

// Two writers make 2 * 15 created and 2 * 5 copied files. All ten copies compete for one name on
// the volume, though the sources sit in separate local folders where the spelling is kept.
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
    // Both drives are attached before the wait, which keeps the time for attaching out of the race
    // where possible.
    ASSERT_EQ(FmAttachDrive(&drive), 1);
    ASSERT_EQ(FmAttachDrive(&from), 1);
    // Waits about a minute at most. If the signal does not come, the writer goes on all the same,
    // and the parent still judges the folder.
    for (int wait = 0; wait < 60000 && !QFileInfo::exists(qEnvironmentVariable("OSTREL_NEW_GO")); ++wait)
        ::usleep(1000);
    // The id is worked out from kind and path, so the source file need not be looked up first.
    const uint32_t sourceId = FmMakeFileId(FM_KIND_TVPLAN, sourcePath.constData());
    // Passes 0 to 4 both create and copy, passes 5 to 14 only create. Mixing the two lets creates
    // of one program meet copies of another.
    for (int n = 0; n < std::max(kCreates, kCopies); ++n) {
        if (n < kCreates) {
            const QByteArray bytes = createdBytes(writer, n);
            uint32_t id = 0;
            // EXPECT instead of ASSERT lets the writer go on after a failure, so the output names
            // each create or copy that went wrong.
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

namespace {

// Two programs offer 2 * 600 = 1200 files. That total must not fall below the kind's maximum, or
// the folder could not fill up to it as the test expects.
constexpr int kNearMaximumCopies = 600;

} // namespace

// Two programs copying many new files into one folder at once: together they never go past the
// kind's maximum, and each file that either reported copied is there.
TEST(NewFiles, TwoProgramsCopyingAtOnceStayWithinTheKindsMaximum)
{
    const QString root = TestSupport::makeTempDir(QStringLiteral("shared")) + QLatin1Char('/');
    const QString go = TestSupport::makeTempDir(QStringLiteral("go")) + QStringLiteral("/go");
    std::vector<std::unique_ptr<QProcess>> children;
    // The prefix keeps the names apart, A1.PNG to A600.PNG and B1.PNG to B600.PNG, so it is the
    // maximum and not a name clash that limits the copies.
    for (const char *prefix : {"A", "B"}) {
        const QString source = TestSupport::makeTempDir(QStringLiteral("source")) + QLatin1Char('/');
        QDir().mkpath(source + QStringLiteral("QX410MEM/SNAPSHOT"));
        for (int n = 1; n <= kNearMaximumCopies; ++n)
            writeAll(source + QStringLiteral("QX410MEM/SNAPSHOT/%1%2.PNG").arg(QLatin1String(prefix)).arg(n),
                     QByteArray(prefix) + QByteArray::number(n));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OSTREL_MAX_ROOT"), root);
        env.insert(QStringLiteral("OSTREL_MAX_SOURCE"), source);
        env.insert(QStringLiteral("OSTREL_MAX_PREFIX"), QLatin1String(prefix));
        env.insert(QStringLiteral("OSTREL_MAX_GO"), go);
        children.push_back(startChild(QStringLiteral("NewFilesNearTheMaximum.*"), env));
        ASSERT_TRUE(children.back()->waitForStarted(60000));
    }
    writeAll(go, "");
    int reported = 0;
    for (auto &child : children) {
        ASSERT_TRUE(child->waitForFinished(240000));
        const QByteArray output = child->readAll();
        EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
        // The child's count is fished out of its test output: "copied " has 7 characters, and the
        // digits run to the end of the line, so "copied 312" gives 312. The first match is taken,
        // so the child must not print that word earlier.
        const int at = output.indexOf("copied ");
        ASSERT_GE(at, 0) << output.toStdString();
        reported += output.mid(at + 7, output.indexOf('\n', at) - at - 7).toInt();
    }
    const QStringList files =
        QDir(root + QStringLiteral("QX410MEM/SNAPSHOT")).entryList({QStringLiteral("*.PNG")}, QDir::Files);
    // Equality checks both sides: the programs together neither pass the maximum nor stop short of
    // it.
    EXPECT_EQ(files.size(), FmKindTable[FM_KIND_SNAPSHOT].maximum);
    // If one program overwrote the other's file, or counted a copy that is not there, the sum
    // would exceed the number of files.
    EXPECT_EQ(reported, files.size());
}

TEST(NewFilesNearTheMaximum, CopiesItsSnapshots)
{
    if (!qEnvironmentVariableIsSet("OSTREL_MAX_ROOT"))
        GTEST_SKIP() << "runs as a child of the NewFiles tests";
    const QString prefix = qEnvironmentVariable("OSTREL_MAX_PREFIX");
    AttachedDrive to(qEnvironmentVariable("OSTREL_MAX_ROOT")),
        from(qEnvironmentVariable("OSTREL_MAX_SOURCE"));
    ASSERT_TRUE(to.attached && from.attached);
    // The list is complete before the wait for the signal, so that after it the two programs do
    // nothing but copy.
    std::vector<tFmCopyItem> items;
    for (int n = 1; n <= kNearMaximumCopies; ++n) {
        const QByteArray path = QStringLiteral("./QX410MEM/SNAPSHOT/%1%2.PNG").arg(prefix).arg(n).toLatin1();
        items.push_back({FmMakeFileId(FM_KIND_SNAPSHOT, path.constData()), 0, 0, 0});
    }
    ASSERT_TRUE(waitForFile(qEnvironmentVariable("OSTREL_MAX_GO"), 60000));
    const int copied = FmCopyFiles(&from.drive, &to.drive, items.data(), int(items.size()), nullptr);
    std::printf("copied %d\n", copied);
    // Standard output is a pipe here and therefore buffered; the flush hands the count to the
    // parent before the checks below.
    std::fflush(stdout);
    // FM_ERR_NOT_FOUND is accepted because the two sets together may not fit under the maximum.
    // Another result fails this child, and through its exit code the parent test.
    for (const tFmCopyItem &item : items)
        EXPECT_TRUE(item.result == FM_OK || item.result == FM_ERR_NOT_FOUND) << item.result;
}
