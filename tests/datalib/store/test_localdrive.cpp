/*
 * Drives a file store's local disk layer through tFmDrive, a table of function pointers that turns
 * paths such as "./F/A.INI" into files below a root folder. Most tests lay out the disk directly
 * with Qt or POSIX calls, act through the drive, and then compare both the returned code and what
 * the disk holds. The drive reads the root through a pointer, so a test that changes root
 * redirects the calls that follow. Some tests go through the Fm functions of the store above,
 * which need the drive attached first and detached before it goes away. Process-wide state such as
 * the time zone and mounts is put back by the test that changed it. The last tests cover small
 * helpers and the host's clock, locale and time zone functions.
 */
#include "drive_fixture.h"
#include "stoppable_fat.h"
#include "base/hostcallbacks.h"
#include "host/hosthooks.h"
#include "store/attach.h"
#include "store/copies.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/fmpath.h"
#include "store/kinds.h"
#include "store/localdrive_file_names.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QLocale>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <map>
#include <thread>

#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Collects the names a search gives, in the order given. Any code other than FM_DRV_OK ends the
// loop, so a failed search looks like one that found nothing, and a failure midway like a shorter
// list.
std::vector<std::string> searchAll(tFmDrive *drive, const char *pattern)
{
    std::vector<std::string> names;
    tFmDirEntry entry;
    for (int rc = drive->findFirst(drive, pattern, &entry); rc == FM_DRV_OK;
         rc = drive->findNext(drive, &entry))
        names.push_back(entry.name);
    return names;
}

// Every file and folder below folder, relative to it, in name order.
QStringList filesBelow(const QString &folder)
{
    QStringList names;
    // Hidden brings in names with a leading dot, so a forgotten temporary file of that kind shows
    // up in the comparisons too.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(QDir(folder).relativeFilePath(it.next()));
    // QDirIterator promises no order, and the callers compare whole lists.
    names.sort();
    return names;
}

} // namespace

// --- Open, read, write, seek -----------------------------------------------------------------

TEST_F(DriveTest, OpenForReadingNeverCreatesAFile)
{
    // "r+" may write to a file but, like "r", must find it there already.
    for (const char *mode : {"r", "r+"}) {
        // Cleared first so that the code checked below comes from this open and not from an
        // earlier call.
        drive.error = 0;
        EXPECT_EQ(drive.open(&drive, "./QX410MEM/NONE/A.INI", mode), nullptr) << mode;
        EXPECT_EQ(drive.error, FM_DRV_OPEN_FAILED);
        QDir().mkpath(abs("QX410MEM/TVPLAN"));
        // Here the folder exists and just the file is missing, where the open above already failed
        // on the folder.
        EXPECT_EQ(drive.open(&drive, "./QX410MEM/TVPLAN/A.INI", mode), nullptr) << mode;
        EXPECT_FALSE(exists("QX410MEM/TVPLAN/A.INI"));
    }
    EXPECT_EQ(drive.open(&drive, "./QX410MEM/TVPLAN", "r"), nullptr); // a folder
    // "x" counts as an addition to a writing mode, as in "wx", and is no mode by itself.
    EXPECT_EQ(drive.open(&drive, "./QX410MEM/TVPLAN/A.INI", "x"), nullptr);
    EXPECT_EQ(drive.open(&drive, "./QX410MEM/NONE/A.INI", "w"), nullptr); // no parent folder
}

// Every mode starts from a file holding "old". The "w" modes empty it first, the "a" modes write
// behind it, and "r+" writes over it from the start without shortening it, so "N" turns "old" into
// "Nld".
TEST_F(DriveTest, ModesWriteTruncateAndAppend)
{
    struct Case
    {
        const char *mode;
        const char *written;
        const char *after;
    } const cases[] = {
        {"w", "new", "new"},   {"w+", "new", "new"}, {"a", "++", "old++"},
        {"a+", "++", "old++"}, {"r+", "N", "Nld"},
    };
    for (const Case &c : cases) {
        // Written anew for each mode, since the case before has changed the content.
        writeFile("F/A.BIN", "old");
        void *handle = drive.open(&drive, "./F/A.BIN", c.mode);
        ASSERT_NE(handle, nullptr) << c.mode;
        const uint32_t length = uint32_t(std::strlen(c.written));
        // The length is passed as the item size and 1 as the count, so the result is 1 item
        // however many bytes were written.
        EXPECT_EQ(drive.write(&drive, c.written, length, 1, handle), 1u) << c.mode;
        EXPECT_EQ(drive.close(&drive, handle), 0);
        EXPECT_EQ(readFile("F/A.BIN"), QByteArray(c.after)) << c.mode;
    }
}

// Walks one handle over the 5 bytes "hello". Reads and writes return whole items, while positions
// count bytes. Seek origins are 0 for the start, 1 for the current position and 2 for the end.
TEST_F(DriveTest, ReadsWholeItemsAndSeeksFromEachOrigin)
{
    writeFile("F/A.BIN", "hello");
    void *handle = drive.open(&drive, "./F/A.BIN", "r");
    ASSERT_NE(handle, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(drive.read(&drive, buffer, 2, 3, handle), 2u); // 5 bytes hold two whole items of 2
    // The result counted 4 bytes in whole items, yet the position is 5: the odd last byte has been
    // consumed as well, and the handle stands at the end.
    EXPECT_EQ(drive.tell(&drive, handle), 5);
    EXPECT_EQ(drive.eof(&drive, handle), FM_DRV_EOF);

    // Moving back from the end clears the end-of-file answer. From 1, the next step of 2 leads to
    // position 3.
    EXPECT_EQ(drive.seek(&drive, handle, 1, 0), 0);
    EXPECT_EQ(drive.eof(&drive, handle), 0);
    EXPECT_EQ(drive.seek(&drive, handle, 2, 1), 0);
    EXPECT_EQ(drive.tell(&drive, handle), 3);
    // Two back from the end is 5 - 2 = 3, so asking for 10 single bytes gives the 2 that are left,
    // "lo".
    EXPECT_EQ(drive.seek(&drive, handle, -2, 2), 0);
    EXPECT_EQ(drive.read(&drive, buffer, 1, 10, handle), 2u);
    EXPECT_EQ(std::string(buffer, 2), "lo");
    // A seek to the end is enough for eof to answer FM_DRV_EOF. C's feof differs here, as it needs
    // a read that ran past the end.
    EXPECT_EQ(drive.seek(&drive, handle, 0, 2), 0);
    EXPECT_EQ(drive.tell(&drive, handle), 5);
    EXPECT_EQ(drive.eof(&drive, handle), FM_DRV_EOF);

    // 6 back from the end of 5 bytes would be position -1. A refused seek returns the code and
    // leaves it in lastError too.
    EXPECT_EQ(drive.seek(&drive, handle, -6, 2), FM_DRV_SEEK_FAILED);
    EXPECT_EQ(drive.lastError(&drive), FM_DRV_SEEK_FAILED);
    // Origin 3 is none of the three known ones, so even an offset of 0 is refused.
    EXPECT_EQ(drive.seek(&drive, handle, 0, 3), FM_DRV_SEEK_FAILED);
    // A failed write is seen as 0 items, and the reason has to be fetched with lastError.
    EXPECT_EQ(drive.write(&drive, "x", 1, 1, handle), 0u); // opened for reading
    EXPECT_EQ(drive.lastError(&drive), FM_DRV_WRITE_FAILED);
    drive.close(&drive, handle);
}

// Checks that writes gathered in memory can't be told from writes made at once: tell, seek, read
// and close on the same handle must all take account of them.
TEST_F(DriveTest, SmallWritesReachTheFileBeforeEveryReadSeekAndClose)
{
    void *handle = drive.open(&drive, "./F/W.BIN", "w");
    EXPECT_EQ(handle, nullptr); // no folder
    QDir().mkpath(abs("F"));
    // "w+" lets the same handle read back what it has just written.
    handle = drive.open(&drive, "./F/W.BIN", "w+");
    ASSERT_NE(handle, nullptr);
    char buffer[8] = {};
    EXPECT_EQ(drive.write(&drive, "abc", 3, 1, handle), 1u);
    // The position includes the 3 bytes just written, whether or not they have reached the disk
    // yet.
    EXPECT_EQ(drive.tell(&drive, handle), 3);
    EXPECT_EQ(drive.eof(&drive, handle), FM_DRV_EOF);
    // Reading from position 1 must give "bc", so the gathered "abc" has to be in the file before
    // the read takes place.
    EXPECT_EQ(drive.seek(&drive, handle, 1, 0), 0);
    EXPECT_EQ(drive.read(&drive, buffer, 1, 8, handle), 2u);
    EXPECT_EQ(std::string(buffer, 2), "bc");
    EXPECT_EQ(drive.seek(&drive, handle, 0, 2), 0);
    EXPECT_EQ(drive.tell(&drive, handle), 3);
    // Many small writes, as a text save makes them, then one larger than what is gathered.
    QByteArray expected("abc");
    // 5000 lines of 4 bytes make 20000 bytes. They end in CR LF, which must arrive unchanged, as
    // the comparison with the expected bytes shows.
    for (int i = 0; i < 5000; ++i) {
        const char line[4] = {char('0' + i % 10), 'x', '\r', '\n'};
        ASSERT_EQ(drive.write(&drive, line, 1, 4, handle), 4u);
        expected.append(line, 4);
    }
    const QByteArray large(40000, 'L');
    EXPECT_EQ(drive.write(&drive, large.constData(), 1, uint32_t(large.size()), handle),
              uint32_t(large.size()));
    expected += large;
    EXPECT_EQ(drive.seek(&drive, handle, 0, 2), 0);
    // 3 bytes, then 20000 from the lines and 40000 from the large block: position 60003.
    EXPECT_EQ(drive.tell(&drive, handle), expected.size());
    EXPECT_EQ(drive.close(&drive, handle), 0);
    EXPECT_EQ(readFile("F/W.BIN"), expected);

    // Appending starts at the end and writes there wherever the position was moved.
    writeFile("F/A.BIN", "old");
    handle = drive.open(&drive, "./F/A.BIN", "a+");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(drive.tell(&drive, handle), 3);
    EXPECT_EQ(drive.seek(&drive, handle, 0, 0), 0);
    // This read leaves the position at 2. Were the "+" below written there, the file would begin
    // "ol+" and not "old+".
    EXPECT_EQ(drive.read(&drive, buffer, 1, 2, handle), 2u);
    EXPECT_EQ(drive.write(&drive, "+", 1, 1, handle), 1u);
    const QByteArray block(5000, 'B');
    // One item of 5000 bytes gives 1, where the large write above, passed as 40000 items of one
    // byte, gave 40000.
    EXPECT_EQ(drive.write(&drive, block.constData(), uint32_t(block.size()), 1, handle), 1u);
    EXPECT_EQ(drive.close(&drive, handle), 0);
    EXPECT_EQ(readFile("F/A.BIN"), QByteArray("old+") + block);
}

// Inside one store operation the drive answers from what it learnt earlier in it, so its own
// creations, renames, removals and time changes must show at once.
TEST_F(DriveTest, AnOperationSeesItsOwnChanges)
{
    writeFile("F/A.INI", "a");
    LocalDriveBeginOperation(&drive);
    uint8_t attr = 0;
    // Asked while the file is missing, so that the operation has a "not found" answer to remember.
    // The open below creates the file and must make that answer void.
    EXPECT_EQ(drive.getAttr(&drive, "./F/B.INI", &attr), FM_DRV_NOT_FOUND);
    void *handle = drive.open(&drive, "./F/B.INI", "w");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(drive.write(&drive, "bb", 2, 1, handle), 1u);
    EXPECT_EQ(drive.close(&drive, handle), 0);
    EXPECT_EQ(drive.fileSize(&drive, "./F/B.INI"), 2);

    // The same trap for a rename: C.INI is first found missing, then a file arrives under the
    // spelling c.ini, and both spellings must show it.
    EXPECT_EQ(drive.fileSize(&drive, "./F/C.INI"), -1);
    EXPECT_EQ(drive.rename(&drive, "./F/B.INI", "./F/c.ini"), 0);
    EXPECT_EQ(drive.getAttr(&drive, "./F/B.INI", &attr), FM_DRV_NOT_FOUND);
    EXPECT_EQ(drive.fileSize(&drive, "./F/C.INI"), 2); // the new name, in any case
    EXPECT_EQ(drive.fileSize(&drive, "./F/c.ini"), 2);
    EXPECT_EQ(drive.remove(&drive, "./F/C.INI"), 0);
    EXPECT_EQ(drive.fileSize(&drive, "./F/c.ini"), -1);

    // The disk holds A.INI. Opening a.ini has to append to that file and not create a second one
    // beside it, which the content "a+" at the end confirms.
    handle = drive.open(&drive, "./F/a.ini", "a");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(drive.write(&drive, "+", 1, 1, handle), 1u);
    EXPECT_EQ(drive.close(&drive, handle), 0);
    EXPECT_EQ(drive.fileSize(&drive, "./F/A.INI"), 2);
    // Packed date: the day in the lowest 5 bits, the month from bit 5, the years since 1980 from
    // bit 9. 1 February 2022 is 1 + 64 + 42 * 512 = 21569.
    const uint16_t date = uint16_t(1 | 2 << 5 | (2022 - 1980) << 9);
    // Packed time: seconds halved in the lowest 5 bits, minutes from bit 5, hours from bit 11.
    // 06:05:04 is 2 + 160 + 12288 = 12450.
    const uint16_t time = uint16_t(4 / 2 | 5 << 5 | 6 << 11);
    EXPECT_EQ(drive.setTime(&drive, "./F/A.INI", time, date), 0);
    uint16_t gotTime = 0, gotDate = 0;
    EXPECT_EQ(drive.getTime(&drive, "./F/A.INI", &gotTime, &gotDate), 0);
    EXPECT_EQ(gotTime, time);
    EXPECT_EQ(gotDate, date);

    // Asks for a file in a folder that does not exist yet, so that making SUB has to undo what was
    // learnt about the folder as well as about the file.
    EXPECT_EQ(drive.getAttr(&drive, "./F/SUB/D.INI", &attr), FM_DRV_NOT_FOUND);
    EXPECT_EQ(drive.mkDir(&drive, "./F/SUB"), 0);
    EXPECT_EQ(drive.getAttr(&drive, "./F/SUB", &attr), 0);
    EXPECT_EQ(attr, FM_ATTR_FOLDER);
    handle = drive.open(&drive, "./F/SUB/D.INI", "w");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(drive.close(&drive, handle), 0);
    LocalDriveEndOperation(&drive);
    // The operation has ended, so from here on the disk itself is checked and not the answers kept
    // during it.
    EXPECT_TRUE(exists("F/SUB/D.INI"));
    EXPECT_EQ(readFile("F/A.INI"), QByteArray("a+"));
    EXPECT_FALSE(exists("F/B.INI"));
    EXPECT_FALSE(exists("F/c.ini"));
}

// --- Attributes, times, sizes ----------------------------------------------------------------

TEST_F(DriveTest, AttributesTellFoldersFromFiles)
{
    writeFile("F/A.INI");
    // Neither a folder's nor a file's value, so a getAttr that returned 0 without storing anything
    // would be caught.
    uint8_t attr = 0xFF;
    EXPECT_EQ(drive.getAttr(&drive, "./F", &attr), 0);
    EXPECT_EQ(attr, FM_ATTR_FOLDER);
    EXPECT_EQ(drive.getAttr(&drive, "./F/A.INI", &attr), 0);
    EXPECT_EQ(attr, 0);
    attr = 0x55;
    // On a missing file getAttr leaves the caller's variable alone. Callers have to look at the
    // code before they use the value.
    EXPECT_EQ(drive.getAttr(&drive, "./F/B.INI", &attr), FM_DRV_NOT_FOUND);
    EXPECT_EQ(attr, 0x55);
    // setAttr reports success although the attribute is not kept: getAttr still answers 0. Success
    // here doesn't mean that the file became read-only.
    EXPECT_EQ(drive.setAttr(&drive, "./F/A.INI", FM_ATTR_READONLY), 0);
    EXPECT_EQ(drive.getAttr(&drive, "./F/A.INI", &attr), 0);
    EXPECT_EQ(attr, 0);
}

// For these calls a folder is as good as missing. Size -1 marks the failure, so that an empty
// file's size of 0 keeps its own meaning.
TEST_F(DriveTest, StatAndSizeAnswerOnlyForFiles)
{
    writeFile("F/A.INI", "12345");
    tFmStat stat;
    EXPECT_EQ(drive.stat(&drive, "./F/A.INI", &stat), 0);
    EXPECT_EQ(stat.size, 5u);
    EXPECT_EQ(stat.attr, 0);
    EXPECT_EQ(stat.reserved, 0u);
    EXPECT_EQ(drive.fileSize(&drive, "./F/A.INI"), 5);

    // Filled with a pattern so that the byte comparison below proves that a failed stat clears the
    // whole structure and not just some of its fields.
    std::memset(&stat, 0xAB, sizeof stat);
    EXPECT_EQ(drive.stat(&drive, "./F", &stat), FM_DRV_NOT_FOUND);
    const tFmStat zero{};
    EXPECT_EQ(std::memcmp(&stat, &zero, sizeof stat), 0);
    EXPECT_EQ(drive.fileSize(&drive, "./F"), -1);
    EXPECT_EQ(drive.fileSize(&drive, "./F/NONE"), -1);
    EXPECT_EQ(drive.lastError(&drive), FM_DRV_NOT_FOUND);
}

// Sets a time through packed fields and reads it back by every route: Qt, getTime, stat and
// dateText. The seconds are even because the format stores them halved, so an odd second could not
// come back unchanged.
TEST_F(DriveTest, ModificationTimeRoundTripsThroughPackedFields)
{
    writeFile("F/A.INI");
    // 15 June 2021 is 15 + 192 + 41 * 512 = 21199, and 10:20:30 is 15 + 640 + 20480 = 21135.
    const uint16_t date = uint16_t(15 | 6 << 5 | (2021 - 1980) << 9);
    const uint16_t time = uint16_t(30 / 2 | 20 << 5 | 10 << 11);
    EXPECT_EQ(drive.setTime(&drive, "./F/A.INI", time, date), 0);
    // This QDateTime is in local time, so the check also fixes that the packed fields are local
    // and not UTC.
    EXPECT_EQ(QFileInfo(abs("F/A.INI")).lastModified(), QDateTime(QDate(2021, 6, 15), QTime(10, 20, 30)));
    uint16_t gotTime = 0, gotDate = 0;
    EXPECT_EQ(drive.getTime(&drive, "./F/A.INI", &gotTime, &gotDate), 0);
    EXPECT_EQ(gotTime, time);
    EXPECT_EQ(gotDate, date);
    tFmStat stat;
    drive.stat(&drive, "./F/A.INI", &stat);
    EXPECT_EQ(stat.modDate, date);
    EXPECT_EQ(stat.modTime, time);

    char text[20];
    EXPECT_EQ(drive.dateText(&drive, "./F/A.INI", text), 0);
    EXPECT_STREQ(text, "15.06.2021");

    // Setting the time of a missing file fails and must not create it on the way.
    EXPECT_EQ(drive.setTime(&drive, "./F/NONE.INI", time, date), FM_DRV_WRITE_FAILED);
    EXPECT_FALSE(exists("F/NONE.INI"));
    // The month field has 4 bits, so 13 fits into it. The value has to be refused as a date, since
    // the packing alone doesn't rule it out.
    EXPECT_EQ(drive.setTime(&drive, "./F/A.INI", time, uint16_t(0 | 13 << 5)),
              FM_DRV_WRITE_FAILED); // month 13
    // Both variables still hold the packed values from above. The zeros below show that a failed
    // getTime clears them, unlike getAttr, which leaves its output alone.
    EXPECT_EQ(drive.getTime(&drive, "./F/NONE.INI", &gotTime, &gotDate), FM_DRV_NOT_FOUND);
    EXPECT_EQ(gotTime, 0);
    EXPECT_EQ(gotDate, 0);
}

// Packed times are local: one that the clocks skip names no instant, one they pass twice names one.
TEST_F(DriveTest, ALocalTimeTheClocksSkipIsRefused)
{
    // TZ belongs to the whole process, so it is kept for restoring. Whether it was set is noted
    // separately, because an unset variable and an empty one both read as empty.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the changed variable. The same call follows the restore at the
    // end.
    tzset();
    writeFile("F/A.INI");
    const auto packed = [](int hour, int minute) { return uint16_t(minute << 5 | hour << 11); };
    // On 28 March 2021 clocks in Berlin went from 02:00 straight to 03:00, so 02:30 did not exist
    // that day. On 31 October they went from 03:00 back to 02:00, and 02:30 came twice.
    const uint16_t spring = uint16_t(28 | 3 << 5 | (2021 - 1980) << 9);
    const uint16_t autumn = uint16_t(31 | 10 << 5 | (2021 - 1980) << 9);
    EXPECT_EQ(drive.setTime(&drive, "./F/A.INI", packed(2, 30), spring), FM_DRV_WRITE_FAILED);
    // 03:30 is the first valid half hour after the jump. Summer time is 2 hours ahead of UTC,
    // which gives the 01:30 expected below.
    EXPECT_EQ(drive.setTime(&drive, "./F/A.INI", packed(3, 30), spring), 0);
    EXPECT_EQ(QFileInfo(abs("F/A.INI")).lastModified().toUTC(),
              QDateTime(QDate(2021, 3, 28), QTime(1, 30), Qt::UTC));
    // Either of the two instants would be correct. The check is just that the fields read back as
    // they were set.
    EXPECT_EQ(drive.setTime(&drive, "./F/A.INI", packed(2, 30), autumn), 0);
    uint16_t time = 0, date = 0;
    EXPECT_EQ(drive.getTime(&drive, "./F/A.INI", &time, &date), 0);
    EXPECT_EQ(time, packed(2, 30));
    EXPECT_EQ(date, autumn);
    // A variable that was not set has to be removed again, as an empty TZ is not the same as none.
    // The checks above are EXPECT and not ASSERT, so a failure among them still reaches this
    // restore.
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();
}

TEST_F(DriveTest, FormatIsNotSupported)
{
    EXPECT_EQ(drive.format(&drive), FM_DRV_UNSUPPORTED);
    EXPECT_EQ(drive.lastError(&drive), FM_DRV_UNSUPPORTED);
}

// --- Searches ----------------------------------------------------------------------------------

TEST_F(DriveTest, SearchListsRegularFilesOnlyInNameOrder)
{
    // Written in reverse, so that the right order in the result can't come from the order of
    // creation.
    writeFile("F/TVPLAN02.INI", "22");
    writeFile("F/TVPLAN01.INI", "1");
    writeFile("F/.hidden.ini");
    writeFile("F/noext");
    // A folder whose name fits the pattern, which has to be left out all the same.
    QDir().mkpath(abs("F/SUB.INI"));
    // "*.*" asks for a dot in the name, so "noext" is not matched, and the hidden file is passed
    // over although it has one.
    EXPECT_EQ(searchAll(&drive, "./F/*.*"), (std::vector<std::string>{"TVPLAN01.INI", "TVPLAN02.INI"}));

    tFmDirEntry entry;
    // The two files differ in size, 1 and 2 bytes, so the sizes show that each entry was filled
    // for its own file.
    ASSERT_EQ(drive.findFirst(&drive, "./F/*.*", &entry), 0);
    EXPECT_STREQ(entry.name, "TVPLAN01.INI");
    EXPECT_EQ(entry.attr, 0);
    EXPECT_EQ(entry.size, 1u);
    EXPECT_STREQ(entry.folder, "./F");
    ASSERT_EQ(drive.findNext(&drive, &entry), 0);
    EXPECT_EQ(entry.size, 2u);
    EXPECT_EQ(drive.findNext(&drive, &entry), FM_DRV_NOT_FOUND);
    EXPECT_EQ(drive.lastError(&drive), FM_DRV_NOT_FOUND);

    // SUB.INI is an empty folder and NONE does not exist. Both give the same code, so a caller
    // can't tell the two apart by it.
    EXPECT_EQ(drive.findFirst(&drive, "./F/SUB.INI/*.*", &entry), FM_DRV_NOT_FOUND);
    EXPECT_EQ(drive.findFirst(&drive, "./NONE/*.*", &entry), FM_DRV_NOT_FOUND);
    // Folder and pattern are given in lower case while the disk has upper case: both are matched
    // without regard to case.
    EXPECT_EQ(searchAll(&drive, "./f/*.ini"), (std::vector<std::string>{"TVPLAN01.INI", "TVPLAN02.INI"}));
}

// Runs findFirst and findFirstNames over the same folder. They must agree on which entries they
// give and in what order, with names, parts and attributes alike. The search of names leaves size
// and date at 0.
TEST_F(DriveTest, ASearchOfNamesGivesTheFullSearchsNamesWithoutSizesAndEndsWithItsOperation)
{
    writeFile("F/TVPLAN02.INI", "22");
    writeFile("F/tvplan01.ini", "1");
    writeFile("F/TVPLAN01.INI", "1"); // another spelling of the id above
    writeFile("F/noext");
    writeFile(QString::fromUtf8("F/\u042F\u0416.txt"), "333");
    writeFile("F/.hidden.ini");
    QDir().mkpath(abs("F/SUB.INI"));
    ASSERT_TRUE(QFile::link(abs("F/TVPLAN02.INI"), abs("F/LINK.INI")));

    // Holds just the fields that both kinds of search fill, so that the two lists can be compared
    // as a whole.
    struct tSeen
    {
        std::string name, base, ext;
        int attr;
        bool operator==(const tSeen &o) const
        {
            return name == o.name && base == o.base && ext == o.ext && attr == o.attr;
        }
    };
    auto fields = [](const tFmDirEntry &entry) {
        // strnlen stops at the size of the field, so a base or extension that fills its field
        // without a terminating zero is not read past its end.
        return tSeen{entry.name, std::string(entry.base, strnlen(entry.base, sizeof entry.base)),
                     std::string(entry.ext, strnlen(entry.ext, sizeof entry.ext)), entry.attr};
    };
    std::vector<tSeen> full, names;
    tFmDirEntry entry;
    for (int rc = drive.findFirst(&drive, "./F/*.*", &entry); rc == FM_DRV_OK; rc = drive.findNext(&drive, &entry))
        full.push_back(fields(entry));
    for (int rc = drive.findFirstNames(&drive, "./F/*.*", &entry); rc == FM_DRV_OK;
         rc = drive.findNext(&drive, &entry)) {
        names.push_back(fields(entry));
        EXPECT_EQ(entry.size, 0u);
        EXPECT_EQ(entry.date, 0);
    }
    // What remains is TVPLAN01.INI, TVPLAN02.INI and the Cyrillic name. Left out are the
    // lower-case spelling of TVPLAN01.INI, the name without a dot, the hidden file, the folder and
    // the link.
    ASSERT_EQ(full.size(), 3u);
    EXPECT_EQ(full[0].name, "TVPLAN01.INI");
    EXPECT_EQ(full[1].base, "TVPLAN02");
    EXPECT_EQ(full[1].ext, "INI");
    EXPECT_EQ(full[2].base, "\u042F\u0416");
    EXPECT_EQ(full[2].ext, "txt");
    EXPECT_TRUE(names == full);

    // Made in an operation, the search ends with it; a later findNext goes on behind the last name
    // as a full search.
    drive.beginOperation(&drive);
    // Started as a search of names, but ended by endOperation below before its second entry. The
    // sizes 2 and 3 that follow show that the rest comes from a full search.
    ASSERT_EQ(drive.findFirstNames(&drive, "./F/*.*", &entry), 0);
    EXPECT_STREQ(entry.name, "TVPLAN01.INI");
    drive.endOperation(&drive);
    ASSERT_EQ(drive.findNext(&drive, &entry), 0);
    EXPECT_STREQ(entry.name, "TVPLAN02.INI");
    EXPECT_EQ(entry.size, 2u);
    ASSERT_EQ(drive.findNext(&drive, &entry), 0);
    EXPECT_EQ(entry.size, 3u);
    EXPECT_EQ(drive.findNext(&drive, &entry), FM_DRV_NOT_FOUND);
}

// The names are those found at the start, yet each is checked again when its turn comes: C.INI,
// removed meanwhile, is passed over without ending the search, and E.INI, added meanwhile, does
// not appear.
TEST_F(DriveTest, SearchGoesOnWhenFilesAreRemovedOrAddedDuringIt)
{
    for (const char *name : {"A.INI", "B.INI", "C.INI", "D.INI"})
        writeFile(QStringLiteral("F/") + name);
    tFmDirEntry entry;
    std::vector<std::string> seen;
    ASSERT_EQ(drive.findFirst(&drive, "./F/*.*", &entry), 0);
    do {
        seen.push_back(entry.name);
        // Removing the file just returned, as a tree removal does, and one not reached yet.
        EXPECT_EQ(drive.remove(&drive, (std::string("./F/") + entry.name).c_str()), 0);
        if (seen.size() == 1) {
            QFile::remove(abs("F/C.INI"));
            writeFile("F/E.INI"); // made after the folder was listed
        }
    } while (drive.findNext(&drive, &entry) == 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"A.INI", "B.INI", "D.INI"}));
}

// The drive keeps a limited number of searches. One that was pushed out must still go on, and
// findNext gets nothing but the drive and the entry, so the entry has to carry what is needed to
// find the place again.
TEST_F(DriveTest, SearchGoesOnAfterManyOtherSearches)
{
    writeFile("F/A.INI");
    writeFile("F/B.INI");
    writeFile("F/C.INI");
    tFmDirEntry entry;
    ASSERT_EQ(drive.findFirst(&drive, "./F/*.*", &entry), 0);
    for (int i = 0; i < 100; ++i) { // abandoned searches push the first one out
        tFmDirEntry other;
        drive.findFirst(&drive, "./F/*.*", &other);
    }
    ASSERT_EQ(drive.findNext(&drive, &entry), 0);
    EXPECT_STREQ(entry.name, "B.INI");
    ASSERT_EQ(drive.findNext(&drive, &entry), 0);
    EXPECT_STREQ(entry.name, "C.INI");
    EXPECT_EQ(drive.findNext(&drive, &entry), FM_DRV_NOT_FOUND);
}

TEST_F(DriveTest, SearchOrdersNamesOfAnyScriptAsTextAndResumesInThatOrder)
{
    // Plain ASCII beside accented, Cyrillic, private-use and astral names; case variants of one id.
    const QStringList made = {QStringLiteral("b.ini"), QStringLiteral("B.INI"), QStringLiteral("a.ini"),
                              QStringLiteral("Z.ini"), QStringLiteral("_.ini"), QStringLiteral("~.ini"),
                              QString::fromUtf8("\u00C4.ini"), QString::fromUtf8("\u042F.ini"),
                              QString::fromUtf8("\uE000.ini"), QString::fromUtf8("\U0001F600.ini"),
                              QString::fromUtf8("x\u00E4.ini"), QStringLiteral("X.INI")};
    for (const QString &name : made)
        writeFile(QStringLiteral("F/") + name);
    // Name order is the order of the text; of two names of one id the first in that order stays.
    QStringList sorted = made;
    // QString compares UTF-16 units. The name with U+1F600 begins with the unit D83D and so comes
    // before U+E000, while in order of UTF-8 bytes (F0 against EE) it would come after. A search
    // that sorted bytes would fail here.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected;
    QStringList ids;
    for (const QString &name : sorted) {
        // The id rule rebuilt for the test: the UTF-8 bytes in upper case, with fromLatin1 turning
        // each byte into one character so that no byte gets lost in the comparison.
        const QString id = QString::fromLatin1(name.toUtf8().toUpper());
        if (!ids.contains(id)) {
            ids.append(id);
            expected.push_back(name.toStdString());
        }
    }
    // Of the 12 names, b.ini and B.INI share an id. "B" sorts before "b", so B.INI stays and 11
    // are left.
    ASSERT_EQ(expected.size(), 11u);
    EXPECT_EQ(searchAll(&drive, "./F/*.*"), expected);

    // A search pushed out by many others goes on behind its last name in the same order.
    tFmDirEntry entry;
    std::vector<std::string> resumed;
    ASSERT_EQ(drive.findFirst(&drive, "./F/*.*", &entry), 0);
    do {
        resumed.push_back(entry.name);
        // 40 new searches before every step, so that finding the place again is tried behind each
        // name and not just once.
        for (int i = 0; i < 40; ++i) {
            tFmDirEntry other;
            drive.findFirst(&drive, "./F/*.*", &other);
        }
    } while (drive.findNext(&drive, &entry) == 0);
    EXPECT_EQ(resumed, expected);
}

// Fixes what a search does when its folder is replaced halfway. In an operation the folder found
// at the start stays in use, even under its new name G. Without one, the next step looks up the
// path again and finds the new empty folder.
TEST_F(DriveTest, ASearchKeepsToTheFolderItFoundForTheRestOfItsOperation)
{
    for (const char *name : {"A.INI", "B.INI", "C.INI"})
        writeFile(QStringLiteral("F/") + name);
    for (const bool bracketed : {true, false}) {
        SCOPED_TRACE(bracketed ? "in an operation" : "on its own");
        if (bracketed)
            drive.beginOperation(&drive);
        tFmDirEntry entry;
        ASSERT_EQ(drive.findFirst(&drive, "./F/*.*", &entry), 0);
        EXPECT_STREQ(entry.name, "A.INI");
        // Another program moves the folder away and puts an empty one in its place.
        ASSERT_TRUE(QDir().rename(abs("F"), abs("G")));
        QDir().mkpath(abs("F"));
        std::vector<std::string> rest;
        while (drive.findNext(&drive, &entry) == 0)
            rest.push_back(entry.name);
        // The operation goes on in the folder it found; a search of its own sees the change.
        EXPECT_EQ(rest, bracketed ? (std::vector<std::string>{"B.INI", "C.INI"}) : std::vector<std::string>{});
        if (bracketed)
            drive.endOperation(&drive);
        // Takes the empty folder away so that the original can have its name back, which the
        // second round needs.
        ASSERT_TRUE(QDir(abs("F")).removeRecursively());
        ASSERT_TRUE(QDir().rename(abs("G"), abs("F")));
    }
}

// --- Names as the disk holds them ---------------------------------------------------------------

TEST(FileNames, BytesThatAreNotUtf8SurviveTheRoundTrip)
{
    // Plain names, valid multi-byte ones and byte sequences that are no valid UTF-8. On Linux a
    // file name may hold any bytes but "/" and zero, so all of these can occur.
    const QByteArray names[] = {
        "TVPLAN01.INI", "\xff\xfe.INI", "\xe9t\xe9.INI", "\xc3\xa9t\xc3\xa9.INI", "\xf0\x9f\x98\x80.INI",
        "\xc3", "\xe2\x82", "\xed\xa0\x80.INI", "\xc0\xaf", "\xf4\x90\x80\x80", "\xef\xbf\xbd",
    };
    for (const QByteArray &name : names) {
        const QString text = FileNameFromUtf8(name.constData(), name.size());
        // Reading a name and writing it again must give the same bytes. Otherwise a file could be
        // listed but not opened under the name that was listed.
        EXPECT_EQ(FileNameToUtf8(text), name) << name.toHex().constData();
        EXPECT_EQ(FileNameToSystem(FileNameFromSystem(name)), name) << name.toHex().constData();
        // Valid UTF-8 reads as the usual decoding does; only stray bytes read otherwise.
        const bool valid = QString::fromUtf8(name).toUtf8() == name;
        // Compares both ways: valid names must read the same as with Qt's decoding, and invalid
        // ones must read differently, since Qt's result could not be turned back into the bytes.
        EXPECT_EQ(text == QString::fromUtf8(name), valid) << name.toHex().constData();
    }
    // Two names that the usual decoding makes one stay two.
    EXPECT_NE(FileNameFromUtf8("\xff.INI", 5), FileNameFromUtf8("\xfe.INI", 5));
}

// Files the disk holds under names the usual decoding cannot give back, named with raw bytes.
class RawNamesTest : public AttachedDriveTest
{
protected:
    // Creates the file from bytes with POSIX calls, as a path passed through QString could change
    // the very bytes under test. A failed ASSERT leaves this helper alone, and the calling test
    // goes on.
    void writeRaw(const QByteArray &name, const QByteArray &content)
    {
        const QByteArray path = QFile::encodeName(abs(QStringLiteral("QX410MEM/TVPLAN/"))) + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << name.toHex().constData();
        ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
        ::close(fd);
    }
    // Every entry of the folder but "." and "..", as bytes.
    static std::set<QByteArray> namesIn(const QString &folder)
    {
        // Reads the folder directly, so hidden names and names too long for the store are seen as
        // well. A folder that can't be opened gives an empty set.
        std::set<QByteArray> names;
        if (DIR *dir = opendir(QFile::encodeName(folder).constData())) {
            while (const dirent *item = readdir(dir))
                names.insert(QByteArray(item->d_name));
            closedir(dir);
        }
        names.erase(QByteArray("."));
        names.erase(QByteArray(".."));
        return names;
    }
};

TEST_F(RawNamesTest, EveryListedNameIsCopiedMovedAndRemoved)
{
    // "./QX410MEM/TVPLAN/" takes 18 of a path's 255 bytes: a name of 237 bytes is the longest the
    // store can spell there.
    const QByteArray longest = QByteArray(233, 'L') + ".INI";
    // On disk this name has 204 bytes, so its path takes 222 and fits. A length taken after
    // replacing the stray bytes would wrongly rule it out.
    const QByteArray longStray = QByteArray(200, '\xff') + ".INI"; // 604 bytes once read as U+FFFD
    // "..INI" starts with a dot and is still expected in the list, while ".HIDDEN.INI" below is
    // not.
    const QByteArray listed[] = {"\xff\xfe.INI", "\xe9t\xe9.INI", "..INI", longest, longStray, "TVPLAN01.INI"};
    // With the 18 bytes of the folder the first path would take 273 bytes. The second takes 256,
    // just past the limit.
    const QByteArray unlisted[] = {
        QByteArray(251, 'N') + ".INI", // 255 bytes: no store path holds it
        QByteArray(234, 'M') + ".INI", // one byte over
        ".HIDDEN.INI",
    };
    for (const QByteArray &name : listed)
        writeRaw(name, "content of " + name.toHex());
    for (const QByteArray &name : unlisted)
        writeRaw(name, "unlisted");

    QString otherRoot = TestSupport::makeTempDir(QStringLiteral("other")) + QLatin1Char('/');
    tFmDrive other;
    // The structure is cleared before binding, as for every drive set up by hand in these tests.
    std::memset(&other, 0, sizeof other);
    LocalDriveBind(&other, &otherRoot);
    ASSERT_EQ(FmAttachDrive(&other), 1);

    int count = 0;
    uint32_t *ids = FmListKindAlloc(&drive, FM_KIND_TVPLAN, nullptr, &count);
    EXPECT_EQ(count, int(std::size(listed)));
    std::set<QByteArray> names;
    for (int i = 0; i < count; ++i) {
        char path[FM_PATH_SIZE] = {};
        ASSERT_EQ(FmFilePath(&drive, ids[i], path, sizeof path), FM_OK);
        // Cuts off the 18 bytes of folder so that the bare name can be compared with the list.
        const QByteArray name = QByteArray(path).mid(int(std::strlen("./QX410MEM/TVPLAN/")));
        names.insert(name);
        // The content is 11 bytes of text and two hex digits for each byte of the name: for
        // TVPLAN01.INI, 11 + 2 * 12 = 35.
        EXPECT_EQ(FmFileSize(&drive, ids[i]), uint32_t(std::strlen("content of ") + 2 * name.size()))
            << name.toHex().constData();
        // Moved to the other store, as a download moves results: copied to the same name, then
        // removed here.
        uint32_t copy = 0;
        ASSERT_EQ(FmCopyFile(&drive, ids[i], &other, &copy), FM_OK) << name.toHex().constData();
        // The copy has the same path in the other store, and the id comes out equal, so an id does
        // not tell which drive it belongs to.
        EXPECT_EQ(copy, ids[i]);
        ASSERT_EQ(FmDeleteFile(&drive, ids[i]), FM_OK) << name.toHex().constData();
    }
    FmFreeList(ids);
    EXPECT_EQ(names, std::set<QByteArray>(std::begin(listed), std::end(listed)));
    // The other store holds every file under its own bytes with its content; this one only what it
    // never listed.
    EXPECT_EQ(namesIn(otherRoot + QStringLiteral("QX410MEM/TVPLAN")),
              std::set<QByteArray>(std::begin(listed), std::end(listed)));
    // Files that the store can't list must also survive the move untouched, as nobody was told
    // about them.
    EXPECT_EQ(namesIn(abs(QStringLiteral("QX410MEM/TVPLAN"))),
              std::set<QByteArray>(std::begin(unlisted), std::end(unlisted)));
    for (const QByteArray &name : listed) {
        const QByteArray path = QFile::encodeName(otherRoot + QStringLiteral("QX410MEM/TVPLAN/")) + name;
        const int fd = ::open(path.constData(), O_RDONLY);
        ASSERT_GE(fd, 0) << name.toHex().constData();
        // Large enough for the longest content: 11 + 2 * 237 = 485 bytes.
        char content[1024] = {};
        const ssize_t got = ::read(fd, content, sizeof content);
        ::close(fd);
        EXPECT_EQ(QByteArray(content, int(got)), "content of " + name.toHex());
    }
    // other is a local variable, so the store has to let go of it before the test returns.
    FmDetachDrive(&other);
}

// --- Links and the root ------------------------------------------------------------------------

TEST_F(DriveTest, SymbolicLinksAreNeitherListedNorFollowed)
{
    const QString outside = TestSupport::makeTempDir(QStringLiteral("outside"));
    QFile secret(outside + QStringLiteral("/TVPLAN01.INI"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    FmAttachDrive(&drive);
    writeFile("QX410MEM/TVPLAN/TVPLAN02.INI");
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/TVPLAN01.INI"), abs("QX410MEM/TVPLAN/TVPLAN01.INI")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/NONE.INI"), abs("QX410MEM/TVPLAN/TVPLAN03.INI")));

    std::vector<uint32_t> ids(99);
    EXPECT_EQ(FmListKind(&drive, 0, ids.data()), 1);
    EXPECT_EQ(ids[0], FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN02.INI"));
    EXPECT_EQ(drive.open(&drive, "./QX410MEM/TVPLAN/TVPLAN01.INI", "r"), nullptr);
    EXPECT_EQ(drive.open(&drive, "./QX410MEM/TVPLAN/TVPLAN01.INI", "w"), nullptr);
    // Opening a dangling link for writing would normally create its target. The last check makes
    // sure that NONE.INI did not appear outside.
    EXPECT_EQ(drive.open(&drive, "./QX410MEM/TVPLAN/TVPLAN03.INI", "w"), nullptr); // dangling link
    // The code is not FM_DRV_NOT_FOUND: the name is there, but it is not a file that the drive may
    // remove.
    EXPECT_EQ(drive.remove(&drive, "./QX410MEM/TVPLAN/TVPLAN01.INI"), FM_DRV_WRITE_FAILED);
    EXPECT_EQ(drive.fileSize(&drive, "./QX410MEM/TVPLAN/TVPLAN01.INI"), -1);
    // The links' names count as taken, so no new file is written through them.
    int result = 0;
    char *path = FmNewFileName(&drive, 0, nullptr, &result);
    // 01 and 03 are links and 02 is the file, so 04 is the first free number. The path belongs to
    // the caller, who frees it.
    EXPECT_STREQ(path, "./QX410MEM/TVPLAN/TVPLAN04.INI");
    std::free(path);
    EXPECT_TRUE(secret.open(QIODevice::ReadOnly));
    EXPECT_EQ(secret.readAll(), QByteArray("secret"));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/NONE.INI")));
}

// Here the folder itself is the link, so each path below it would lead outside. Reading, creating,
// making a subfolder and removing the folder all have to stop at the link.
TEST_F(DriveTest, ALinkedKindFolderIsNotEntered)
{
    const QString outside = TestSupport::makeTempDir(QStringLiteral("outside"));
    QFile(outside + QStringLiteral("/SAT001.INI")).open(QIODevice::WriteOnly);
    QDir().mkpath(abs("QX410MEM"));
    ASSERT_TRUE(QFile::link(outside, abs("QX410MEM/SAT")));
    FmAttachDrive(&drive);
    // Without a list to fill, the call just counts.
    EXPECT_EQ(FmListKind(&drive, FM_KIND_SAT, nullptr), 0);
    EXPECT_EQ(drive.open(&drive, "./QX410MEM/SAT/SAT001.INI", "r"), nullptr);
    EXPECT_EQ(drive.open(&drive, "./QX410MEM/SAT/SAT002.INI", "w"), nullptr);
    EXPECT_EQ(drive.mkDir(&drive, "./QX410MEM/SAT/SUB"), FM_DRV_WRITE_FAILED);
    EXPECT_EQ(drive.rmDir(&drive, "./QX410MEM/SAT"), FM_DRV_WRITE_FAILED);
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"SAT001.INI"});
}

// A second thread swaps the kind folder with a link to an outside folder again and again while the
// store reads, saves, creates, copies and removes files in it: nothing outside changes, and no read
// gives outside bytes.
TEST_F(DriveTest, AFolderSwappedForALinkDuringOperationsKeepsThemBelowTheRoot)
{
    const QString outside = TestSupport::makeTempDir(QStringLiteral("outside")) + QLatin1Char('/');
    std::map<QString, QByteArray> outsideFiles;
    for (int n = 1; n <= 3; ++n) {
        const QString name = QStringLiteral("TVPLAN%1.INI").arg(n, 2, 10, QLatin1Char('0'));
        // Inside and outside files share their names but not their contents, so the bytes of a
        // read tell which folder it came from.
        outsideFiles[name] = "outside " + name.toLatin1();
        QFile file(outside + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(outsideFiles[name]);
        writeFile(QStringLiteral("QX410MEM/TVPLAN/") + name, "inside " + name.toLatin1());
    }
    ASSERT_TRUE(QFile::link(QDir::cleanPath(outside), abs("QX410MEM/LINK")));
    const QByteArray folder = QFile::encodeName(abs("QX410MEM/TVPLAN"));
    const QByteArray link = QFile::encodeName(abs("QX410MEM/LINK"));
    // RENAME_EXCHANGE swaps two names in one step, so at no moment is either of them missing. Not
    // every file system can do it, hence this trial, which the next call undoes.
    if (::renameat2(AT_FDCWD, folder.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE) != 0)
        GTEST_SKIP() << "the file system cannot exchange names";
    ASSERT_EQ(::renameat2(AT_FDCWD, folder.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE), 0);

    const QString sourceRoot = TestSupport::makeTempDir(QStringLiteral("source")) + QLatin1Char('/');
    QDir().mkpath(sourceRoot + QStringLiteral("QX410MEM/TVPLAN"));
    QFile sourceFile(sourceRoot + QStringLiteral("QX410MEM/TVPLAN/COPY.INI"));
    ASSERT_TRUE(sourceFile.open(QIODevice::WriteOnly));
    sourceFile.write("copied");
    sourceFile.close();
    tFmDrive source;
    std::memset(&source, 0, sizeof source);
    LocalDriveBind(&source, &sourceRoot);
    ASSERT_EQ(FmAttachDrive(&source), 1);
    ASSERT_EQ(FmAttachDrive(&drive), 1);

    using Clock = std::chrono::steady_clock;
    // Three limits keep the race from running on: 4 seconds, 20000 rounds, and 2000000 swaps in
    // the second thread.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(4);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    // Swaps without pause until told to stop. It shares the two path strings with the main thread,
    // which nobody changes, and the two atomics.
    std::thread racer([&] {
        for (int i = 0; i < 2000000 && !stop.load(); ++i) {
            if (::renameat2(AT_FDCWD, folder.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    int outsideReads = 0;
    int operations = 0;
    // Made from the path alone, so it names the file in the source store, which no one swaps.
    const uint32_t copySource = FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/COPY.INI");
    for (int round = 0; round < 20000 && Clock::now() < end; ++round) {
        for (const auto &file : outsideFiles) {
            const QByteArray path = "./QX410MEM/TVPLAN/" + file.first.toLatin1();
            char buffer[64] = {};
            uint32_t length = 0;
            // A failed read is fine here, since the link may be in place at that moment. What
            // counts as an error is a read that succeeds with the outside bytes.
            if (FmReadWholeFile(&drive, FmMakeFileId(FM_KIND_TVPLAN, path.constData()), buffer,
                                sizeof buffer - 1, &length) == FM_OK &&
                QByteArray(buffer, int(length)) == file.second)
                ++outsideReads;
            // The drive's own calls, without the store's lookups between them.
            for (int again = 0; again < 8; ++again) {
                if (void *handle = drive.open(&drive, path.constData(), "r")) {
                    std::memset(buffer, 0, sizeof buffer);
                    length = drive.read(&drive, buffer, 1, sizeof buffer - 1, handle);
                    drive.close(&drive, handle);
                    if (QByteArray(buffer, int(length)) == file.second)
                        ++outsideReads;
                }
                // Had the drive followed the link, SCRATCH.INI would be created in the outside
                // folder, or a file removed there.
                if (void *handle = drive.open(&drive, "./QX410MEM/TVPLAN/SCRATCH.INI", "w")) {
                    drive.close(&drive, handle);
                    drive.remove(&drive, "./QX410MEM/TVPLAN/SCRATCH.INI");
                }
            }
            operations += 33;
        }
        const QString name = QStringLiteral("TVPLAN%1.INI").arg(round % 3 + 1, 2, 10, QLatin1Char('0'));
        const QByteArray path = "./QX410MEM/TVPLAN/" + name.toLatin1();
        uint32_t id = FmMakeFileId(FM_KIND_TVPLAN, path.constData());
        const QByteArray saved = "saved " + QByteArray::number(round);
        // The result is ignored on purpose: with the link in place the save has to fail, and the
        // check of the outside folder at the end shows whether it went astray.
        FmWriteWholeFile(&drive, &id, FM_KIND_TVPLAN, uint32_t(saved.size()), saved.constData());
        // An id of 0 asks for a new file, and the call puts the new id here, which the removal
        // then uses.
        uint32_t created = 0;
        if (FmWriteWholeFile(&drive, &created, FM_KIND_TVPLAN, 3, "new") == FM_OK)
            FmDeleteFile(&drive, created);
        uint32_t copied = 0;
        if (FmCopyFile(&source, copySource, &drive, &copied) == FM_OK)
            FmDeleteFile(&drive, copied);
        FmDeleteFile(&drive, FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN03.INI"));
        FmFileSize(&drive, id);
        operations += 5;
    }
    stop = true;
    // The thread has to end before the checks, and before the local variables it refers to go
    // away.
    racer.join();
    FmDetachDrive(&source);
    // Without a single swap the checks below would pass without having tested anything.
    EXPECT_GT(swaps.load(), 0);
    EXPECT_GT(operations, 0);
    EXPECT_EQ(outsideReads, 0);

    // The outside folder holds what it held, byte for byte, and nothing else.
    std::map<std::string, std::string> found, expected;
    for (const auto &file : outsideFiles)
        expected[file.first.toStdString()] = file.second.toStdString();
    // System lists dangling links too, and Hidden finds temporary files with a leading dot, so
    // anything left behind outside shows up as an extra name.
    QDirIterator it(outside, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        QFile file(it.next());
        found[it.fileName().toStdString()] =
            file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<not a file>");
    }
    EXPECT_EQ(found, expected);
    RecordProperty("operations", operations);
}

// The folders a call reaches by descriptor are let go when the call, or the operation around it,
// ends.
TEST_F(DriveTest, CallsLeaveNoFolderOpenBehindThem)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "one");
    writeFile("QX410MEM/TVPLAN/TVPLAN02.INI", "two");
    // The listing itself opens a descriptor and counts it. That is the same for each count, so the
    // comparison still holds.
    const auto openDescriptors = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
    const auto calls = [this] {
        tFmDirEntry entry;
        for (const bool namesOnly : {false, true}) {
            int rc = namesOnly ? drive.findFirstNames(&drive, "./QX410MEM/TVPLAN/*.*", &entry)
                               : drive.findFirst(&drive, "./QX410MEM/TVPLAN/*.*", &entry);
            while (rc == FM_DRV_OK)
                rc = drive.findNext(&drive, &entry);
        }
        if (void *handle = drive.open(&drive, "./QX410MEM/TVPLAN/NEW.INI", "w"))
            drive.close(&drive, handle);
        tFmStat stat;
        drive.stat(&drive, "./QX410MEM/TVPLAN/NEW.INI", &stat);
        // 0x21 is day 1 and month 1 with year 0, that is 1 January 1980, the earliest date the
        // format can hold.
        drive.setTime(&drive, "./QX410MEM/TVPLAN/NEW.INI", 0, 0x21);
        drive.rename(&drive, "./QX410MEM/TVPLAN/NEW.INI", "./QX410MEM/TVPLAN/OLD.INI");
        drive.flushFolder(&drive, "./QX410MEM/TVPLAN/OLD.INI");
        drive.remove(&drive, "./QX410MEM/TVPLAN/OLD.INI");
        // Makes SUB as well as DEEPER, and the removal that follows takes the emptied parent
        // along, so each run begins from the same folders.
        drive.mkDir(&drive, "./QX410MEM/SUB/DEEPER");
        drive.rmDir(&drive, "./QX410MEM/SUB/DEEPER");
        // Last, as a search that a walk leaves early.
        drive.findFirst(&drive, "./QX410MEM/TVPLAN/*.*", &entry);
    };
    calls(); // what the first calls set up for good (the folder notices)
    const uint before = openDescriptors();
    calls();
    EXPECT_EQ(openDescriptors(), before);
    // Inside an operation folders may stay open between calls, so the count is taken after its
    // end.
    LocalDriveBeginOperation(&drive);
    calls();
    LocalDriveEndOperation(&drive);
    EXPECT_EQ(openDescriptors(), before);
}

// Resolved folders are kept between calls; every change another program makes above a file must
// still be seen: a folder swapped for a link, a new spelling, an exact name appearing, a new root.
TEST_F(DriveTest, HeldFoldersFollowChangesMadeFromOutside)
{
    // Gives the content as seen through the drive, or "(none)" when the file can't be opened, so
    // one comparison covers both outcomes.
    auto readThroughDrive = [this](const char *path) {
        void *handle = drive.open(&drive, path, "r");
        if (!handle)
            return QByteArray("(none)");
        char buffer[64] = {};
        const uint32_t got = drive.read(&drive, buffer, 1, sizeof buffer, handle);
        drive.close(&drive, handle);
        return QByteArray(buffer, int(got));
    };
    const char *file = "./QX410MEM/SAT/SAT001.INI";
    FmAttachDrive(&drive);
    writeFile("QX410MEM/SAT/SAT001.INI", "first");
    EXPECT_EQ(readThroughDrive(file), QByteArray("first"));
    uint64_t before = 0, after = 0;
    ASSERT_EQ(drive.folderStamp(&drive, "./QX410MEM/SAT", &before), FM_DRV_OK);

    const QString outside = TestSupport::makeTempDir(QStringLiteral("outside"));
    QFile secret(outside + QStringLiteral("/SAT001.INI"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    // The real folder steps aside and a link to the outside folder takes its name. A folder still
    // held from the read above must not hide this change.
    ASSERT_TRUE(QDir().rename(abs("QX410MEM/SAT"), abs("QX410MEM/OLD")));
    ASSERT_TRUE(QFile::link(outside, abs("QX410MEM/SAT")));
    EXPECT_EQ(readThroughDrive(file), QByteArray("(none)"));
    EXPECT_EQ(drive.open(&drive, "./QX410MEM/SAT/SAT002.INI", "w"), nullptr);
    // A folder reached through a link has no stamp to give, although the real one had one a moment
    // ago.
    EXPECT_NE(drive.folderStamp(&drive, "./QX410MEM/SAT", &after), FM_DRV_OK);
    // QFile::remove takes away the link itself and not the folder it points to.
    ASSERT_TRUE(QFile::remove(abs("QX410MEM/SAT")));
    ASSERT_TRUE(QDir().rename(abs("QX410MEM/OLD"), abs("QX410MEM/SAT")));
    EXPECT_EQ(readThroughDrive(file), QByteArray("first"));

    ASSERT_TRUE(QDir().rename(abs("QX410MEM"), abs("qx410mem")));
    EXPECT_EQ(readThroughDrive(file), QByteArray("first"));
    // Now qx410mem and QX410MEM stand side by side. The exact spelling wins over the one that
    // differs in case, even though the drive has just used the other.
    writeFile("QX410MEM/SAT/SAT001.INI", "exact");
    EXPECT_EQ(readThroughDrive(file), QByteArray("exact"));

    const QString rootFolder = root.left(root.size() - 1);
    // Moves the whole root away. The drive has to report the file as gone and must not go on
    // reading in the moved folder. A new folder at the old path is then taken up without binding
    // again.
    ASSERT_TRUE(QDir().rename(rootFolder, rootFolder + QStringLiteral("-moved")));
    EXPECT_EQ(readThroughDrive(file), QByteArray("(none)"));
    writeFile("QX410MEM/SAT/SAT001.INI", "new root");
    EXPECT_EQ(readThroughDrive(file), QByteArray("new root"));
    EXPECT_TRUE(secret.open(QIODevice::ReadOnly));
    EXPECT_EQ(secret.readAll(), QByteArray("secret"));
}

TEST_F(DriveTest, PathsNeverClimbAboveTheRoot)
{
    const QString outside = TestSupport::makeTempDir(QStringLiteral("outside"));
    QFile(outside + QStringLiteral("/X.INI")).open(QIODevice::WriteOnly);
    // Goes one step up from the root and down into a neighbouring folder. Both opening and
    // removing have to refuse the path, whether or not the file exists.
    const std::string relative = "./../" + QFileInfo(outside).fileName().toStdString() + "/X.INI";
    EXPECT_EQ(drive.open(&drive, relative.c_str(), "r"), nullptr);
    EXPECT_EQ(drive.remove(&drive, relative.c_str()), FM_DRV_WRITE_FAILED);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/X.INI")));
}

TEST_F(DriveTest, RemovingAFolderStopsBelowTheRoot)
{
    // The root is the only entry of its parent: neither may go.
    const QString parent = TestSupport::makeTempDir(QStringLiteral("parent"));
    // The drive holds a pointer to root, so the new value applies from the next call on.
    root = parent + QStringLiteral("/root/");
    QDir().mkpath(abs("QX410MEM/TVPLAN"));
    // Removing TVPLAN empties QX410MEM, which goes too. The climb ends there, although the root is
    // now empty as well.
    EXPECT_EQ(drive.rmDir(&drive, "./QX410MEM/TVPLAN"), 0);
    EXPECT_FALSE(exists("QX410MEM"));
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_TRUE(QFileInfo(parent).isDir());
    // "." and the empty path both name the root, which can't be removed even when asked for
    // directly.
    EXPECT_EQ(drive.rmDir(&drive, "."), FM_DRV_WRITE_FAILED);
    EXPECT_EQ(drive.rmDir(&drive, ""), FM_DRV_WRITE_FAILED);
    EXPECT_TRUE(QFileInfo(root).isDir());

    // Only empty folders go; a parent that keeps something stays.
    QDir().mkpath(abs("QX410MEM/TVPLAN"));
    QDir().mkpath(abs("QX410MEM/SAT"));
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI");
    EXPECT_EQ(drive.rmDir(&drive, "./QX410MEM/TVPLAN"), FM_DRV_WRITE_FAILED);
    // SAT is empty and goes, but QX410MEM still holds TVPLAN, so the climb stops at it.
    EXPECT_EQ(drive.rmDir(&drive, "./QX410MEM/SAT"), 0);
    EXPECT_TRUE(exists("QX410MEM/TVPLAN/TVPLAN01.INI"));
    EXPECT_EQ(drive.rmDir(&drive, "./QX410MEM/NONE"), FM_DRV_WRITE_FAILED);
}

TEST_F(DriveTest, MakeFolderCreatesParentsAndAcceptsExistingOnes)
{
    EXPECT_EQ(drive.mkDir(&drive, "./A/B/C"), 0);
    EXPECT_TRUE(QFileInfo(abs("A/B/C")).isDir());
    // The folders exist in upper case, so nothing is made, and no second tree "a" appears beside
    // "A".
    EXPECT_EQ(drive.mkDir(&drive, "./a/b/c"), 0);
    EXPECT_FALSE(exists("a"));
    writeFile("A/FILE");
    // A file in the way is an error, both as the last part of the path and as a parent of it.
    EXPECT_EQ(drive.mkDir(&drive, "./A/FILE"), FM_DRV_WRITE_FAILED);
    EXPECT_EQ(drive.mkDir(&drive, "./A/FILE/SUB"), FM_DRV_WRITE_FAILED);
}

TEST_F(DriveTest, RootMayEndInAnyNumberOfSlashes)
{
    writeFile("F/A.INI", "abc");
    // Kept as a copy, since the loop overwrites root itself.
    const QString base = root;
    for (const QString &spelling : {base, base.chopped(1), base + QStringLiteral("//")}) {
        root = spelling;
        EXPECT_EQ(drive.fileSize(&drive, "./F/A.INI"), 3) << spelling.toStdString();
    }
    // An empty root means no volume at all: files can't be opened, and getSpace says why with
    // FM_DRV_BAD_VOLUME.
    root.clear();
    EXPECT_EQ(drive.open(&drive, "./F/A.INI", "r"), nullptr);
    EXPECT_EQ(drive.getSpace(&drive, nullptr), FM_DRV_BAD_VOLUME);
}

TEST_F(DriveTest, RemoveDeletesFilesOnly)
{
    writeFile("F/A.INI");
    EXPECT_EQ(drive.remove(&drive, "./F/A.INI"), 0);
    // A missing file and a folder give different codes, so a caller may treat "already gone"
    // differently from "could not be removed".
    EXPECT_EQ(drive.remove(&drive, "./F/A.INI"), FM_DRV_NOT_FOUND);
    EXPECT_EQ(drive.remove(&drive, "./F"), FM_DRV_WRITE_FAILED);
    EXPECT_TRUE(QFileInfo(abs("F")).isDir());
}

// --- Rename ------------------------------------------------------------------------------------

TEST_F(DriveTest, RenameReplacesTheTargetInOneStep)
{
    writeFile("F/NEW.TMP", "new");
    writeFile("F/x.ini", "old");
    // The target is spelled in another case: the existing file is the one replaced.
    EXPECT_EQ(drive.rename(&drive, "./F/NEW.TMP", "./F/X.INI"), 0);
    // The replaced file keeps the spelling it had on disk, x.ini, and not the one given in the
    // call.
    EXPECT_EQ(readFile("F/x.ini"), QByteArray("new"));
    EXPECT_FALSE(exists("F/X.INI"));
    EXPECT_FALSE(exists("F/NEW.TMP"));

    writeFile("F/B.TMP", "b");
    EXPECT_EQ(drive.rename(&drive, "./F/B.TMP", "./F/B.INI"), 0);
    EXPECT_EQ(readFile("F/B.INI"), QByteArray("b"));

    // Each of these must fail without touching the source: no such file, a folder as the target, a
    // target folder that doesn't exist, and a target above the root.
    EXPECT_EQ(drive.rename(&drive, "./F/NONE", "./F/B.INI"), FM_DRV_NOT_FOUND);
    QDir().mkpath(abs("F/DIR"));
    EXPECT_EQ(drive.rename(&drive, "./F/B.INI", "./F/DIR"), FM_DRV_WRITE_FAILED);
    EXPECT_EQ(drive.rename(&drive, "./F/B.INI", "./G/B.INI"), FM_DRV_WRITE_FAILED);
    EXPECT_EQ(drive.rename(&drive, "./F/B.INI", "./../B.INI"), FM_DRV_WRITE_FAILED);
    EXPECT_EQ(readFile("F/B.INI"), QByteArray("b"));
}

TEST_F(DriveTest, AnExclusiveCreateNeverOpensAnExistingFile)
{
    writeFile("F/~FMAAAAA.TMP", "another writer's");
    // The modes of "w" and "a" kind with "x" added. Without the "x" the first two would empty the
    // existing file and the others would add to it.
    for (const char *mode : {"wx", "w+x", "ax", "a+x"}) {
        SCOPED_TRACE(mode);
        // Also in another letter case: the volume's own names ignore it.
        for (const char *path : {"./F/~FMAAAAA.TMP", "./F/~fmaaaaa.tmp"}) {
            drive.error = 0;
            EXPECT_EQ(drive.open(&drive, path, mode), nullptr);
            // A code of its own, so that a caller looking for a free name can tell a taken one
            // from an open that failed otherwise.
            EXPECT_EQ(drive.error, FM_DRV_EXISTS);
        }
    }
    EXPECT_EQ(readFile("F/~FMAAAAA.TMP"), QByteArray("another writer's"));
    void *handle = drive.open(&drive, "./F/~FMBBBBB.TMP", "wx");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(drive.write(&drive, "new", 3, 1, handle), 1u);
    EXPECT_EQ(drive.flush(&drive, handle), FM_DRV_OK);
    EXPECT_EQ(drive.close(&drive, handle), FM_DRV_OK);
    EXPECT_EQ(drive.remove(&drive, "./F/~FMBBBBB.TMP"), FM_DRV_OK);
}

// Another window on the same folder (another drive, as another program would be).
TEST_F(DriveTest, AWriterHoldsItsNewFileUntilItIsRenamedOrRemoved)
{
    // Bound to the same root but with its own state, so what it learns about the file being held
    // has to come by way of the file system or the process, not from the first drive's fields.
    tFmDrive window;
    std::memset(&window, 0, sizeof window);
    LocalDriveBind(&window, &root);
    QDir().mkpath(abs("F"));
    for (const bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "renamed" : "removed");
        void *handle = drive.open(&drive, "./F/~FMCCCCC.TMP", "wx");
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(drive.write(&drive, "kept", 4, 1, handle), 1u);
        EXPECT_EQ(window.removeUnheld(&window, "./F/~FMCCCCC.TMP"), FM_DRV_IN_USE);
        // Closed and not yet renamed, it is still being saved.
        EXPECT_EQ(drive.close(&drive, handle), FM_DRV_OK);
        EXPECT_EQ(window.removeUnheld(&window, "./F/~FMCCCCC.TMP"), FM_DRV_IN_USE);
        if (renamed) {
            // Both ways out have to free the temporary name, since the second round creates the
            // same one again with "wx".
            EXPECT_EQ(drive.rename(&drive, "./F/~FMCCCCC.TMP", "./F/PLAN.INI"), FM_DRV_OK);
            EXPECT_EQ(drive.flushFolder(&drive, "./F/PLAN.INI"), FM_DRV_OK);
            EXPECT_EQ(readFile("F/PLAN.INI"), QByteArray("kept"));
        } else {
            EXPECT_EQ(drive.remove(&drive, "./F/~FMCCCCC.TMP"), FM_DRV_OK);
        }
    }
    // A file that nobody holds goes.
    writeFile("F/~FMDDDDD.TMP", "left by a crash");
    EXPECT_EQ(window.removeUnheld(&window, "./F/~FMDDDDD.TMP"), FM_DRV_OK);
    EXPECT_FALSE(exists("F/~FMDDDDD.TMP"));
    EXPECT_EQ(window.removeUnheld(&window, "./F/~FMDDDDD.TMP"), FM_DRV_NOT_FOUND);
}

// A file written without a name shows nowhere until it takes one, takes only a free one, and
// leaves nothing once closed without one.
TEST_F(DriveTest, AnUnnamedFileShowsOnlyUnderTheFreeNameItTakes)
{
    QDir().mkpath(abs("F"));
    writeFile("F/TAKEN.INI", "there");
    // The path says in which folder the file will live. No name appears there yet, as the list of
    // the folder below confirms.
    void *handle = drive.openUnnamed(&drive, "./F/NEW.INI");
    // Only this code leads to a skip. An open that fails for another reason is an error and is
    // caught by the ASSERT that follows.
    if (!handle && drive.error == FM_DRV_UNSUPPORTED)
        GTEST_SKIP() << "the test folder's file system keeps no unnamed files";
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(drive.write(&drive, "abc", 1, 3, handle), 3u);
    // Size and time go through the handle, since there is no path yet to ask by.
    EXPECT_EQ(drive.openFileSize(&drive, handle), 3);
    const uint16_t date = uint16_t(14 | 3 << 5 | (2024 - 1980) << 9), time = uint16_t(10 << 11 | 20 << 5);
    // Set before the file gets its name, so it appears complete. The check after close shows that
    // neither linkNew nor close changed the time.
    EXPECT_EQ(drive.setOpenFileTime(&drive, handle, time, date), FM_DRV_OK);
    EXPECT_EQ(filesBelow(abs("F")), QStringList{"TAKEN.INI"});
    // A name taken in another letter case is taken.
    EXPECT_EQ(drive.linkNew(&drive, handle, "./F/taken.ini"), FM_DRV_EXISTS);
    EXPECT_EQ(readFile("F/TAKEN.INI"), QByteArray("there"));
    EXPECT_EQ(drive.linkNew(&drive, handle, "./F/NEW.INI"), FM_DRV_OK);
    EXPECT_EQ(drive.close(&drive, handle), FM_DRV_OK);
    EXPECT_EQ(readFile("F/NEW.INI"), QByteArray("abc"));
    uint16_t gotTime = 0, gotDate = 0;
    EXPECT_EQ(drive.getTime(&drive, "./F/NEW.INI", &gotTime, &gotDate), FM_DRV_OK);
    EXPECT_EQ(gotTime, time);
    EXPECT_EQ(gotDate, date);

    handle = drive.openUnnamed(&drive, "./F/LOST.INI");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(drive.write(&drive, "lost", 1, 4, handle), 4u);
    EXPECT_EQ(drive.close(&drive, handle), FM_DRV_OK);
    EXPECT_EQ(filesBelow(abs("F")), (QStringList{"NEW.INI", "TAKEN.INI"}));
    // Nothing opens outside the root or in a folder that is not there.
    EXPECT_EQ(drive.openUnnamed(&drive, "./../F/X.INI"), nullptr);
    EXPECT_EQ(drive.openUnnamed(&drive, "./G/X.INI"), nullptr);
}

// A call whose caller gave up gives its unnamed file no name, as it renames nothing.
TEST_F(DriveTest, AGivenUpCallNamesNoUnnamedFile)
{
    QDir().mkpath(abs("F"));
    // Begin and end bracket what counts as one call, and giving up in between applies to the drive
    // calls made from then on. The skip below has to end the call as well.
    tLocalCall call{};
    LocalDriveBeginCall(&call);
    void *handle = drive.openUnnamed(&drive, "./F/NEW.INI");
    if (!handle && drive.error == FM_DRV_UNSUPPORTED) {
        LocalDriveEndCall();
        GTEST_SKIP() << "the test folder's file system keeps no unnamed files";
    }
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(drive.write(&drive, "abc", 1, 3, handle), 3u);
    EXPECT_EQ(LocalDriveGiveUpCall(&call), 0);
    // The bytes have been written, but after giving up no name may appear. Opening a further
    // unnamed file is refused too.
    EXPECT_EQ(drive.linkNew(&drive, handle, "./F/NEW.INI"), FM_DRV_WRITE_FAILED);
    EXPECT_EQ(drive.openUnnamed(&drive, "./F/OTHER.INI"), nullptr);
    // The handle still has to be closed. As the file never got a name, the folder is empty
    // afterwards.
    drive.close(&drive, handle);
    LocalDriveEndCall();
    EXPECT_EQ(filesBelow(abs("F")), QStringList{});
}

// --- Kept volumes ------------------------------------------------------------------------------

TEST_F(DriveTest, AKeptDriveWritesOnlyOnItsVolumeAndMakesNoTopFolder)
{
    OSTREL_IN_PRIVATE_MOUNTS();
    const QByteArray mountPoint = QFile::encodeName(root);
    // A tmpfs mounted over the root makes the root a volume of its own, which can be taken away
    // later while the path stays.
    ASSERT_EQ(::mount("ostrel-kept", mountPoint.constData(), "tmpfs", 0, "mode=0755"), 0);
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "old");
    // Has to come after the mount, as the volume found at the root now is the one that the drive
    // will hold to.
    ASSERT_EQ(LocalDriveKeepVolume(&drive), FM_DRV_OK);
    LocalDriveFixTop(&drive, 1);
    ASSERT_EQ(FmAttachDrive(&drive), 1);

    // On its volume it writes, and makes a kind folder that is missing below the top folder.
    uint32_t plan = FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN01.INI");
    EXPECT_EQ(FmWriteWholeFile(&drive, &plan, FM_KIND_TVPLAN, 3, "new"), FM_OK);
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/TVPLAN01.INI"), QByteArray("new"));
    ASSERT_TRUE(QDir(abs("QX410MEM/SAT")).removeRecursively());
    uint32_t table = 0;
    EXPECT_EQ(FmWriteWholeFile(&drive, &table, FM_KIND_SAT, 3, "sat"), FM_OK);
    EXPECT_TRUE(exists("QX410MEM/SAT")) << "a kind folder was not made";
    // The top folder comes only with initialising the volume.
    ASSERT_TRUE(QDir(abs("QX410MEM")).removeRecursively());
    uint32_t fresh = 0;
    EXPECT_NE(FmWriteWholeFile(&drive, &fresh, FM_KIND_TVPLAN, 3, "top"), FM_OK);
    EXPECT_FALSE(exists("QX410MEM"));
    // A missing top folder does not mean a missing volume: the write above was refused although
    // the volume is still there.
    EXPECT_EQ(LocalDriveVolumeGone(&drive), 0);
    FmDetachDrive(&drive);
    LocalDriveForgetVolume(&drive);
    ::umount2(mountPoint.constData(), MNT_DETACH);

    // The volume goes, and the root is the bare folder below it or another volume mounted there:
    // no write of any kind lands there.
    for (const bool another : {false, true}) {
        const char *what = another ? "another volume" : "bare folder";
        ASSERT_EQ(::mount("ostrel-kept", mountPoint.constData(), "tmpfs", 0, "mode=0755"), 0);
        writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "old");
        tFmDrive kept;
        std::memset(&kept, 0, sizeof kept);
        LocalDriveBind(&kept, &root);
        // Taken while the first volume is mounted. What happens to the mount after this is what
        // the drive has to notice.
        ASSERT_EQ(LocalDriveKeepVolume(&kept), FM_DRV_OK);
        ASSERT_EQ(FmAttachDrive(&kept), 1);
        ASSERT_EQ(::umount2(mountPoint.constData(), MNT_DETACH), 0);
        if (another) {
            ASSERT_EQ(::mount("ostrel-other", mountPoint.constData(), "tmpfs", 0, "mode=0755"), 0);
        }
        // Puts a file with the same path on whatever is now at the root. A drive that went by the
        // path alone would find it and overwrite it.
        writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "here");
        const QStringList before = filesBelow(root);

        // The id was made from the path, so it also names the file that now lies there. With 0,
        // further down, a new file is asked for.
        uint32_t id = plan;
        EXPECT_EQ(FmWriteWholeFile(&kept, &id, FM_KIND_TVPLAN, 3, "new"), FM_ERR_VOLUME) << what;
        id = 0;
        EXPECT_NE(FmWriteWholeFile(&kept, &id, FM_KIND_TVPLAN, 3, "new"), FM_OK) << what;
        EXPECT_EQ(kept.mkDir(&kept, "./QX410MEM/MADE"), FM_DRV_BAD_VOLUME) << what;
        EXPECT_EQ(kept.openUnnamed(&kept, "./QX410MEM/TVPLAN/TVPLAN05.INI"), nullptr) << what;
        EXPECT_EQ(kept.error, FM_DRV_BAD_VOLUME) << what;
        EXPECT_EQ(kept.remove(&kept, "./QX410MEM/TVPLAN/TVPLAN01.INI"), FM_DRV_BAD_VOLUME) << what;
        EXPECT_EQ(kept.rename(&kept, "./QX410MEM/TVPLAN/TVPLAN01.INI", "./QX410MEM/TVPLAN/TVPLAN02.INI"),
                  FM_DRV_BAD_VOLUME)
            << what;
        // Names first and then the content of the one file: together they show that nothing was
        // added, removed, renamed or overwritten.
        EXPECT_EQ(filesBelow(root), before) << what;
        EXPECT_EQ(readFile("QX410MEM/TVPLAN/TVPLAN01.INI"), QByteArray("here")) << what;
        EXPECT_FALSE(exists("QX410MEM/MADE")) << what;
        EXPECT_EQ(LocalDriveVolumeGone(&kept), 1) << what;
        FmDetachDrive(&kept);
        LocalDriveForgetVolume(&kept);
        if (another)
            ::umount2(mountPoint.constData(), MNT_DETACH);
        // Cleared and made again, so that the next round mounts over an empty folder and no file
        // from this one can be mistaken for its own.
        QDir(root).removeRecursively();
        QDir().mkpath(root);
    }
}

// --- Small pieces ------------------------------------------------------------------------------

TEST(CopyText, CopiesAtMostSizeMinusOneCharacters)
{
    // Filled without a terminating zero, so the string comparison below depends on CopyText
    // writing one.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // With 4 bytes there is room for 3 characters and the zero: "abcdef" becomes "abc". The third
    // argument has no effect on the result, be it a format or null.
    CopyText(buffer, sizeof buffer, "ignored %d", "abcdef");
    EXPECT_STREQ(buffer, "abc");
    CopyText(buffer, sizeof buffer, nullptr, "a");
    EXPECT_STREQ(buffer, "a");
    // Size 0 leaves no room even for the zero, so the buffer must stay as it was, with "a".
    CopyText(buffer, 0, nullptr, "zz");
    EXPECT_STREQ(buffer, "a");
}

TEST(LocalDriveBind, FillsEverySlotAndTheDataWords)
{
    tFmDrive drive;
    std::memset(&drive, 0, sizeof drive);
    // Set to something other than 0 so that the check below shows that binding resets it.
    drive.sepOption = 0x40;
    const QString root = QStringLiteral("/tmp/");
    LocalDriveBind(&drive, &root);
    // Looks at the structure as a row of pointers. That works because everything in front of
    // sepOption is a slot of pointer size, so a slot left empty is found without naming it.
    void *const *words = reinterpret_cast<void *const *>(&drive);
    const size_t slotCount = offsetof(tFmDrive, sepOption) / sizeof(void *);
    // A slot added in front of sepOption changes this number, which has to be raised along with
    // it.
    EXPECT_EQ(slotCount, 28u);
    for (size_t i = 0; i < slotCount; ++i)
        EXPECT_NE(words[i], nullptr) << i;
    for (const void *slot :
         {(const void *)drive.flush, (const void *)drive.flushFolder, (const void *)drive.removeUnheld,
          (const void *)drive.copyRange, (const void *)drive.renameNew, (const void *)drive.holdFolder,
          (const void *)drive.releaseFolder, (const void *)drive.dropHold, (const void *)drive.flushFiles,
          (const void *)drive.openUnnamed, (const void *)drive.linkNew, (const void *)drive.openFileSize,
          (const void *)drive.setOpenFileTime})
        EXPECT_NE(slot, nullptr);
    EXPECT_EQ(drive.sepOption, 0);
    // The drive keeps the address and not a copy, so the string must live as long as the drive is
    // used.
    EXPECT_EQ(drive.context, &root);
    EXPECT_EQ(drive.init(&drive), 0);
}

// --- Host hooks ------------------------------------------------------------------------------

TEST(HostHooks, AnswerTheCurrentUtcTimeAndDate)
{
    // The six values are read one after the other, so a reading may mix two moments. An attempt
    // that took too long or crossed midnight is dropped and tried again, up to three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const int year = HostUtcYear(), month = HostUtcMonth(), day = HostUtcDay();
        const int hour = HostUtcHour(), minute = HostUtcMinute(), second = HostUtcSecond();
        const QDateTime after = QDateTime::currentDateTimeUtc();
        if (before.secsTo(after) > 1 || before.date() != after.date())
            continue; // a second boundary fell in between
        EXPECT_EQ(QDate(year, month, day), before.date());
        const QDateTime seen(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
        // The hooks give whole seconds, so the lower bound is cut to the second as well: a reading
        // of 12:00:05 is right for a start at 12:00:05.700, though it looks earlier.
        EXPECT_GE(seen, before.addMSecs(-before.time().msec()));
        EXPECT_LE(seen, after);
        return;
    }
    FAIL() << "the clock kept moving across seconds";
}

TEST(HostHooks, DecimalPointAndInstalledTable)
{
    // The hook answers with a character code: 46 is the full stop in ASCII.
    EXPECT_EQ(HostDecimalPoint(), 46);
    HostInstallCallbacks();
    // Fetched after the install call, since the checks are about the table that it puts in place.
    const tFmHostCallbacks *host = FmHostCallbacks();
    EXPECT_EQ(host->utcHour, &HostUtcHour);
    EXPECT_EQ(host->utcOffset, &HostUtcOffset);
    EXPECT_EQ(host->languageIsRussian, &HostLanguageIsRussian);
    EXPECT_EQ(host->decimalPoint, &HostDecimalPoint);
}

// The system locale and time zone come from the environment, so these run in a child process.
TEST(HostHooks, FollowTheSystemLocaleAndTimeZone)
{
    // In POSIX zone strings the sign is reversed: "XYZ-05:00" lies 5 hours ahead of UTC, 5 * 3600
    // = 18000 seconds, and "XYZ+03:30" lies behind it, -(3 * 3600 + 30 * 60) = -12600.
    struct Case
    {
        const char *locale;
        const char *zone;
        const char *expectRussian;
        const char *expectOffset;
    } const cases[] = {
        {"ru_RU.UTF-8", "XYZ-05:00", "1", "18000"},
        {"en_US.UTF-8", "XYZ+03:30", "0", "-12600"},
    };
    for (const Case &c : cases) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL takes precedence over LANG and the other locale variables, so a setting on the
        // machine can't interfere.
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(c.locale));
        environment.insert(QStringLiteral("TZ"), QString::fromLatin1(c.zone));
        environment.insert(QStringLiteral("OSTREL_HOST_EXPECT_RUSSIAN"),
                           QString::fromLatin1(c.expectRussian));
        environment.insert(QStringLiteral("OSTREL_HOST_EXPECT_OFFSET"), QString::fromLatin1(c.expectOffset));
        child.setProcessEnvironment(environment);
        // Starts this same program again, limited by the filter to the one test that compares the
        // hooks with the expected values from the environment.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=HostHooksChild.*"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(child.waitForFinished(60000));
        // The program's exit code is not 0 when a test fails. The child's output is added to the
        // message, as the failed check can be seen nowhere else.
        EXPECT_EQ(child.exitCode(), 0) << c.locale << "\n" << child.readAll().toStdString();
    }
}

TEST(HostHooksChild, MatchesTheEnvironment)
{
    // In an ordinary run the variable is missing and there is nothing to compare with.
    if (!qEnvironmentVariableIsSet("OSTREL_HOST_EXPECT_RUSSIAN"))
        GTEST_SKIP() << "runs as the child of FollowTheSystemLocaleAndTimeZone";
    // The program's own default locale plays no part.
    QLocale::setDefault(QLocale(QLocale::Russian));
    // The default locale has just been set to Russian, so a hook that asked it, and not the
    // system, would answer 1 in the en_US case, where 0 is expected.
    EXPECT_EQ(HostLanguageIsRussian(), qEnvironmentVariableIntValue("OSTREL_HOST_EXPECT_RUSSIAN"));
    EXPECT_EQ(HostUtcOffset(), qEnvironmentVariableIntValue("OSTREL_HOST_EXPECT_OFFSET"));
    QLocale::setDefault(QLocale::c());
}
