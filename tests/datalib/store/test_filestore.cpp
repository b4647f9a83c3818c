/*
 * Runs the store library against a real temporary folder, and against an in-memory folder tree for
 * the walk, and checks ids, names, listings, lookups, space figures and path routines. Most drive
 * tests attach the drive, put files on disk behind the library's back, and then compare what a
 * listing or an id lookup answers. An id joins a kind number with a CRC of the path in one letter
 * case, so the expected ids are computed from path text and not read from the disk. The search and
 * folder-making tests swap single function slots of the drive for recording versions, whose
 * globals must be cleared before each measured step.
 */
#include "drive_fixture.h"
#include "store/attach.h"
#include "store/copies.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/fmpath.h"
#include "store/kinds.h"

#include <QStorageInfo>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Takes ownership of a path the library allocated and frees it with the C allocator. A null path
// becomes an empty string, so a failed call shows up as a plain mismatch in the test and not as a
// crash.
std::string takePath(char *path)
{
    std::string text = path ? path : "";
    std::free(path);
    return text;
}

// FmListKind is told no buffer size, so the vector starts at the kind's maximum and is then cut to
// the count returned. The kind indexes FmKindTable directly and must therefore be a known one.
std::vector<uint32_t> listIds(tFmDrive *drive, uint32_t kind)
{
    std::vector<uint32_t> ids(size_t(FmKindTable[kind].maximum));
    ids.resize(size_t(FmListKind(drive, kind, ids.data())));
    return ids;
}

} // namespace

// --- File ids --------------------------------------------------------------------------------

TEST(FmFileId, FollowsTheKindAndPathCrcRule)
{
    // Expected values worked out apart from the library's CRC routine.
    struct Case
    {
        uint32_t kind;
        const char *path;
        // The top five bits hold the kind and the lower 27 the CRC: 0x3fce6a8c >> 27 is 7 and
        // 0x3004a42d >> 27 is 6. The first three rows differ only in letter case and must share
        // one id.
        uint32_t id;
    } const cases[] = {
        {0, "./QX410MEM/TVPLAN/TVPLAN01.INI", 0x0416b151u},
        {0, "./QX410MEM/TVPLAN/tvplan01.ini", 0x0416b151u},
        {0, "./qx410mem/TvPlan/TVPLAN01.ini", 0x0416b151u},
        {7, "./QX410MEM/SNAPSHOT/SNAP0001.PNG", 0x3fce6a8cu},
        {6, "./QX410MEM/TVLOG/TVLOG001.CSV", 0x3004a42du},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FmMakeFileId(c.kind, c.path), c.id);
        EXPECT_EQ(FmIdKind(c.id), c.kind);
        EXPECT_TRUE(FmIsValidId(c.id));
    }
}

TEST(FmFileId, UsesOnlyTheFirst255Characters)
{
    // 18 characters of folder, 300 of name and 4 of extension make 322, so the cut at 255 falls
    // inside the run of A and the extension has no part in the id.
    const std::string longPath = "./QX410MEM/TVPLAN/" + std::string(300, 'A') + ".INI";
    EXPECT_EQ(FmMakeFileId(0, longPath.c_str()), 0x01bda82fu);
    // Two long paths that agree in their first 255 characters therefore get the same id.
    EXPECT_EQ(FmMakeFileId(0, longPath.c_str()), FmMakeFileId(0, longPath.substr(0, 255).c_str()));
}

TEST(FmFileId, RejectsZeroAllOnesAndKindsAboveTen)
{
    EXPECT_FALSE(FmIsValidId(0));
    EXPECT_FALSE(FmIsValidId(0xFFFFFFFFu));
    // 0x58000000 >> 27 is 11, the first kind past the table, while 0x57FFFFFF is the highest id
    // that still carries kind 10.
    EXPECT_FALSE(FmIsValidId(0x58000000u));
    EXPECT_TRUE(FmIsValidId(0x57FFFFFFu));
}

TEST(FmMapError, MapsDriveErrorsToStoreResults)
{
    // Numbers outside 0 to 37, here 38, 1000 and -1, fall back to result 2 and must not index past
    // the table.
    const std::map<int, int> cases = {{0, 1},   {1, 8},   {2, 12}, {3, 4},    {5, 4},  {6, 2},  {7, 5},
                                      {8, 2},   {9, 16},  {12, 2}, {16, 8},   {20, 2}, {28, 2}, {34, 2},
                                      {35, 14}, {37, 15}, {38, 2}, {1000, 2}, {-1, 2}};
    for (const auto &[driveError, result] : cases)
        EXPECT_EQ(FmMapError(driveError), result) << driveError;
    // Every number of the table, those that no back-end here gives too.
    const int table[38] = {1, 8, 12, 4, 8, 4, 2, 5, 2, 16, 2, 2, 2, 2, 2, 2, 8,  2, 2,
                           2, 2, 2,  2, 2, 2, 2, 2, 2, 2,  2, 2, 2, 2, 2, 2, 14, 2, 15};
    for (int driveError = 0; driveError < 38; ++driveError)
        EXPECT_EQ(FmMapError(driveError), table[driveError]) << driveError;
}

// --- Kinds -----------------------------------------------------------------------------------

TEST(FmKind, ExtensionMatchesInAnyCaseWithoutTouchingThePath)
{
    // A writable array, so that a match which folded the case in place would show in the string
    // comparison below.
    char path[] = "./QX410MEM/TVPLAN/tvplan01.ini";
    EXPECT_EQ(FmKindExtMatches(FM_KIND_TVPLAN, path), 1);
    EXPECT_STREQ(path, "./QX410MEM/TVPLAN/tvplan01.ini");
    EXPECT_EQ(FmKindExtMatches(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN01.CSV"), 0);
    // The file is named INI and has no dot, so there is no extension to match even though the path
    // ends in the right letters.
    EXPECT_EQ(FmKindExtMatches(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/INI"), 0);
    EXPECT_EQ(FmKindExtMatches(FM_KIND_TS, "./QX410MEM/TS/TS01.ts"), 1);
    // Kind 11 is past the table and must answer "no match" although the extension itself would
    // suit kind 5.
    EXPECT_EQ(FmKindExtMatches(11, "./QX410MEM/TS/TS01.TS"), 0);
}

TEST(FmKind, KindFolderIsBelowTheStoreFolderAndRejectsUnknownKinds)
{
    char folder[FM_PATH_SIZE];
    EXPECT_EQ(FmKindFolder(FM_KIND_SNAPSHOT, folder), FM_OK);
    EXPECT_STREQ(folder, "./QX410MEM/SNAPSHOT");
    EXPECT_EQ(FmKindFolder(11, folder), FM_ERR_ARGUMENT);
    // The failed call leaves an empty string behind, not the folder of the successful call before
    // it.
    EXPECT_STREQ(folder, "");
    // 32 does not fit the five kind bits of an id; cut down to them it would become 0 and pass for
    // a known kind.
    EXPECT_EQ(FmKindFolder(32, folder), FM_ERR_ARGUMENT);
}

// Checks the numbering at both ends for the eleven kinds: number one in an empty folder, the
// maximum when it is the last one free, and failure once that is used too.
TEST_F(DriveTest, NewFileNamesRunFromOneToEachKindsMaximum)
{
    struct Case
    {
        uint32_t kind;
        const char *first;
        const char *last;
    } const cases[] = {
        {0, "QX410MEM/TVPLAN/TVPLAN01.INI", "QX410MEM/TVPLAN/TVPLAN99.INI"},
        {1, "QX410MEM/SATLNB/SATLNB01.INI", "QX410MEM/SATLNB/SATLNB50.INI"},
        {2, "QX410MEM/SAT/SAT001.INI", "QX410MEM/SAT/SAT250.INI"},
        {3, "QX410MEM/CALIBR/CALIBR01.CSV", "QX410MEM/CALIBR/CALIBR99.CSV"},
        {4, "QX410MEM/TVLIM/TVLIM01.INI", "QX410MEM/TVLIM/TVLIM99.INI"},
        {5, "QX410MEM/TS/TS01.TS", "QX410MEM/TS/TS99.TS"},
        {6, "QX410MEM/TVLOG/TVLOG001.CSV", "QX410MEM/TVLOG/TVLOG999.CSV"},
        {7, "QX410MEM/SNAPSHOT/SNAP0001.PNG", "QX410MEM/SNAPSHOT/SNAP1000.PNG"},
        {8, "QX410MEM/RFSTAT/RFSTAT01.CSV", "QX410MEM/RFSTAT/RFSTAT99.CSV"},
        {9, "QX410MEM/IPSTAT/IPSTAT01.CSV", "QX410MEM/IPSTAT/IPSTAT99.CSV"},
        {10, "QX410MEM/MPEGAN/MPEGAN01.BIN", "QX410MEM/MPEGAN/MPEGAN99.BIN"},
    };
    ASSERT_EQ(FmAttachDrive(&drive), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        int result = 0;
        const std::string first = takePath(FmNewFileName(&drive, c.kind, nullptr, &result));
        EXPECT_EQ(result, FM_OK);
        EXPECT_EQ(first, std::string("./") + c.first);

        // Fill every number but the last one: the last is the only free name.
        char path[FM_PATH_SIZE];
        for (int number = 1; number < FmKindTable[c.kind].maximum; ++number) {
            // The number goes in by two steps. The first print joins folder, pattern and extension
            // into a format string, and the second fills in the number, giving for instance
            // TVPLAN/TVPLAN01.INI for kind 0 and number 1. The warning is switched off because
            // that format is built at run time.
            char format[FM_PATH_SIZE];
            std::snprintf(format, sizeof format, "%s/%s.%s", FmKindTable[c.kind].folder,
                          FmKindTable[c.kind].pattern, FmKindTable[c.kind].extension);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            std::snprintf(path, sizeof path, format, number);
#pragma GCC diagnostic pop
            writeFile(QStringLiteral("QX410MEM/") + QString::fromLatin1(path));
        }
        const std::string last = takePath(FmNewFileName(&drive, c.kind, nullptr, &result));
        EXPECT_EQ(result, FM_OK);
        EXPECT_EQ(last, std::string("./") + c.last);

        writeFile(QString::fromLatin1(c.last));
        // With the whole range used there is no name to give: the path is null and the reason
        // comes through the result, so a caller has to look at one of them before using the path.
        EXPECT_EQ(FmNewFileName(&drive, c.kind, nullptr, &result), nullptr);
        EXPECT_EQ(result, FM_ERR_NOT_FOUND);
    }
}

TEST_F(DriveTest, NewFileNameTakesTheFirstGapOrAFreeWantedName)
{
    FmAttachDrive(&drive);
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI");
    writeFile("QX410MEM/TVPLAN/TVPLAN03.INI");
    int result = 0;
    // Numbers 1 and 3 are taken, so the search from the bottom stops at 2 and does not go on after
    // the highest number.
    EXPECT_EQ(takePath(FmNewFileName(&drive, 0, nullptr, &result)), "./QX410MEM/TVPLAN/TVPLAN02.INI");
    // A free wanted name wins over the gap at 2. A wanted name that is taken is not an error: the
    // next call asks for 03 and gets the gap.
    EXPECT_EQ(takePath(FmNewFileName(&drive, 0, "TVPLAN05.INI", &result)), "./QX410MEM/TVPLAN/TVPLAN05.INI");
    EXPECT_EQ(result, FM_OK);
    EXPECT_EQ(takePath(FmNewFileName(&drive, 0, "TVPLAN03.INI", &result)), "./QX410MEM/TVPLAN/TVPLAN02.INI");
    // A wanted name never leads out of the kind folder.
    EXPECT_EQ(takePath(FmNewFileName(&drive, 0, "../SAT/X.INI", &result)), "./QX410MEM/TVPLAN/TVPLAN02.INI");
    EXPECT_EQ(takePath(FmNewFileName(&drive, 0, "..", &result)), "./QX410MEM/TVPLAN/TVPLAN02.INI");

    EXPECT_EQ(FmNewFileName(&drive, 11, nullptr, &result), nullptr);
    EXPECT_EQ(result, FM_ERR_ARGUMENT);
    EXPECT_EQ(FmNewFileName(nullptr, 0, nullptr, &result), nullptr);
    EXPECT_EQ(result, FM_ERR_ARGUMENT);
}

TEST_F(DriveTest, NameDifferingOnlyInCaseIsTakenForNewFiles)
{
    FmAttachDrive(&drive);
    writeFile("QX410MEM/TVPLAN/tvplan01.ini");
    int result = 0;
    // Ids ignore letter case, so a new TVPLAN01.INI beside tvplan01.ini would have the same id.
    // Both the numbered search and the wanted name must treat it as taken.
    EXPECT_EQ(takePath(FmNewFileName(&drive, 0, nullptr, &result)), "./QX410MEM/TVPLAN/TVPLAN02.INI");
    EXPECT_EQ(takePath(FmNewFileName(&drive, 0, "TVPLAN01.INI", &result)), "./QX410MEM/TVPLAN/TVPLAN02.INI");
}

// --- Attaching, folders and space ------------------------------------------------------------

TEST_F(DriveTest, AttachCreatesEveryKindFolderAndDetachFreesTheTable)
{
    ASSERT_EQ(FmAttachDrive(&drive), 1);
    ASSERT_NE(drive.openFiles, nullptr);
    for (uint32_t kind = 0; kind < FM_KIND_COUNT; ++kind)
        EXPECT_TRUE(QFileInfo(abs(QStringLiteral("QX410MEM/") + FmKindTable[kind].folder)).isDir()) << kind;
    // Attaching a second time must keep the same table, because a new one would lose the files
    // that are open in the old.
    tFmOpenFile *table = drive.openFiles;
    EXPECT_EQ(FmAttachDrive(&drive), 1);
    EXPECT_EQ(drive.openFiles, table);
    FmDetachDrive(&drive);
    EXPECT_EQ(drive.openFiles, nullptr);
    EXPECT_EQ(FmAttachDrive(nullptr), 0);
}

TEST_F(DriveTest, DetachClosesOpenFiles)
{
    FmAttachDrive(&drive);
    writeFile("QX410MEM/TS/TS01.TS", "abc");
    // The slot is filled by hand, as an open file would leave it. Slot 3 is used and not the
    // first, so detaching has to go through the table to find it.
    tFmOpenFile &slot = drive.openFiles[3];
    slot.handle = drive.open(&drive, "./QX410MEM/TS/TS01.TS", "r");
    ASSERT_NE(slot.handle, nullptr);
    // Path and line buffer come from the C allocator because detaching takes them over and
    // releases them.
    slot.path = static_cast<char *>(std::calloc(FM_PATH_SIZE, 1));
    slot.lineBuffer = static_cast<char *>(std::malloc(FM_LINE_BUFFER_SIZE));
    slot.id = 1;
    FmDetachDrive(&drive); // the leak checker sees anything left behind
    EXPECT_EQ(drive.openFiles, nullptr);
}

TEST_F(DriveTest, AttachUsesKindFoldersSpelledInAnotherCase)
{
    // The folders exist in lower case before the attach, which must use them and not make a second
    // tree in upper case. The kind folders still missing are added below the existing spelling.
    QDir().mkpath(abs("qx410mem/tvplan"));
    writeFile("qx410mem/tvplan/tvplan01.ini");
    ASSERT_EQ(FmAttachDrive(&drive), 1);
    EXPECT_FALSE(exists("QX410MEM"));
    EXPECT_TRUE(exists("qx410mem/SNAPSHOT"));
    const std::vector<uint32_t> ids = listIds(&drive, 0);
    ASSERT_EQ(ids.size(), 1u);
    // The id is the one of the upper-case path although the disk holds lower case, so ids stay the
    // same whichever way the folders are spelled.
    EXPECT_EQ(ids[0], FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN01.INI"));
}

namespace {
std::vector<std::string> g_made;

// Notes each folder asked for, in order. Paths with a colon are answered with success and never
// reach the disk, since the local drive should not create a folder for a drive letter; the rest
// are really made.
int recordingMkDir(tFmDrive *drive, const char *path)
{
    g_made.push_back(path);
    return std::strchr(path, ':') ? FM_DRV_OK : LocalDriveMkDir(drive, path);
}
} // namespace

TEST_F(DriveTest, MakePathCreatesEachFolderFromTheTop)
{
    // Must be set before the first call, as FmMakePath reaches the disk through this slot.
    drive.mkDir = recordingMkDir;
    g_made.clear();
    EXPECT_EQ(FmMakePath(&drive, "./QX410MEM/TVPLAN"), FM_DRV_OK);
    // Parents come first because a folder can only be made inside one that exists. The leading "."
    // is asked for like any other component.
    EXPECT_EQ(g_made, (std::vector<std::string>{".", "./QX410MEM", "./QX410MEM/TVPLAN"}));
    EXPECT_TRUE(QFileInfo(abs("QX410MEM/TVPLAN")).isDir());

    g_made.clear();
    EXPECT_EQ(FmMakePath(&drive, "C:/A/B"), FM_DRV_OK);
    // The drive prefix is no folder, so the first request is C:/A. A path that is nothing but the
    // prefix is refused below, as are an empty one, a null one and one with a doubled slash.
    EXPECT_EQ(g_made, (std::vector<std::string>{"C:/A", "C:/A/B"}));

    EXPECT_EQ(FmMakePath(&drive, "C:"), FM_DRV_BAD_PATH);
    EXPECT_EQ(FmMakePath(&drive, ""), FM_DRV_BAD_PATH);
    EXPECT_EQ(FmMakePath(&drive, nullptr), FM_DRV_BAD_PATH);
    EXPECT_EQ(FmMakePath(&drive, "a//b"), FM_DRV_BAD_PATH);
}

TEST_F(DriveTest, MakePathStopsAtTheFirstFailure)
{
    writeFile("QX410MEM"); // a file where the folder should be
    // "." already exists, then the second step meets a file named QX410MEM and fails, and that
    // error is what the caller gets.
    EXPECT_EQ(FmMakePath(&drive, "./QX410MEM/TVPLAN"), FM_DRV_WRITE_FAILED);
    EXPECT_EQ(FmAttachDrive(&drive), 1); // attaching ignores the folders' result
}

TEST_F(DriveTest, SpaceQueriesAnswerTheVolumesFigures)
{
    const QStorageInfo volume(root);
    const uint64_t total = FmDriveTotal64(&drive);
    EXPECT_EQ(total, uint64_t(volume.bytesTotal()));
    EXPECT_GT(total, 0u);
    const uint64_t freeBytes = FmDriveFree64(&drive);
    EXPECT_LE(freeBytes, total);
    // Other programs may write to the volume between the two readings, so the free space may
    // differ by up to 64 MiB.
    EXPECT_NEAR(double(freeBytes), double(volume.bytesFree()), 64.0 * 1024 * 1024);
    // The 32-bit figures stop at 0xFFFFFFFF and do not wrap: a volume of 5 GiB reports 0xFFFFFFFF
    // and not 1 GiB.
    EXPECT_EQ(FmDriveTotal(&drive), total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total));
    const uint32_t free32 = FmDriveFree(&drive);
    // This is a later reading than freeBytes, so below the 32-bit limit it is held only against
    // the total and not against the exact earlier value.
    EXPECT_TRUE(freeBytes > 0xFFFFFFFFu ? free32 == 0xFFFFFFFFu : free32 <= uint32_t(total));

    EXPECT_EQ(FmDriveTotal(nullptr), 0u);
    EXPECT_EQ(FmDriveFree64(nullptr), 0u);
}

TEST_F(DriveTest, SpaceOfAVanishedRootIsZero)
{
    // The drive sees the new root at once, without being bound again.
    root = TestSupport::makeTempDir(QStringLiteral("gone"));
    QDir(root).removeRecursively();
    tFmSpace space;
    // The filler makes the zero check mean something: bytes that getSpace did not write would
    // still be 0xAB, and a caller that ignored the error would compute with them.
    std::memset(&space, 0xAB, sizeof space);
    EXPECT_EQ(drive.getSpace(&drive, &space), FM_DRV_BAD_VOLUME);
    const tFmSpace zero{};
    EXPECT_EQ(std::memcmp(&space, &zero, sizeof space), 0);
    EXPECT_EQ(FmDriveTotal(&drive), 0u);
    EXPECT_EQ(FmDriveFree64(&drive), 0u);
}

TEST_F(DriveTest, DriveInitAndReleaseGoThroughTheSlots)
{
    // A stale error left in the drive must be cleared by the init. Releasing a null drive, further
    // down, has to be harmless.
    drive.error = 5;
    EXPECT_EQ(FmDriveInit(&drive), FM_OK);
    EXPECT_EQ(drive.error, 0);
    EXPECT_EQ(FmDriveInit(nullptr), FM_ERR_ARGUMENT);
    FmDriveRelease(&drive);
    FmDriveRelease(nullptr);
}

// --- Listing and lookup ----------------------------------------------------------------------

TEST_F(DriveTest, ListingTakesOnlyFilesWithTheKindsExtension)
{
    FmAttachDrive(&drive);
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI");
    writeFile("QX410MEM/TVPLAN/TVPLAN03.INI");
    writeFile("QX410MEM/TVPLAN/NOTES.TXT");
    writeFile("QX410MEM/TVPLAN/README");
    // A folder with a matching extension is no file of the kind, and the file inside it must stay
    // out too, because a listing does not go into subfolders.
    QDir().mkpath(abs("QX410MEM/TVPLAN/SUB.INI"));
    writeFile("QX410MEM/TVPLAN/SUB.INI/TVPLAN07.INI");

    const std::vector<uint32_t> ids = listIds(&drive, 0);
    // The comparison includes the order: ids come in name order, 01 before 03.
    EXPECT_EQ(ids, (std::vector<uint32_t>{FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN01.INI"),
                                          FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN03.INI")}));
    EXPECT_EQ(FmCountKind(&drive, 0, nullptr), 2);
    EXPECT_EQ(FmListKind(&drive, 1, nullptr), 0);
    EXPECT_EQ(FmListKind(&drive, 11, nullptr), 0);
    // An unknown kind and a null drive both list as empty, so the caller cannot tell them from an
    // empty folder by the count.
    EXPECT_EQ(FmListKind(nullptr, 0, nullptr), 0);
}

TEST_F(DriveTest, ListingStopsAtTheKindsMaximum)
{
    FmAttachDrive(&drive);
    for (int i = 1; i <= 53; ++i)
        writeFile(QStringLiteral("QX410MEM/SATLNB/SATLNB%1.INI").arg(i, 2, 10, QLatin1Char('0')));
    // The kind allows 50 files, so the last three of the 53 are left out. Lookups by id keep to
    // the same limit, otherwise a file could be opened that no listing shows.
    EXPECT_EQ(FmCountKind(&drive, FM_KIND_SATLNB, nullptr), 50);
    EXPECT_EQ(listIds(&drive, FM_KIND_SATLNB).size(), 50u);
    // Files past the maximum are not reachable by id either.
    EXPECT_EQ(FmFileExists(&drive, FmMakeFileId(1, "./QX410MEM/SATLNB/SATLNB53.INI")), FM_ERR_NOT_FOUND);
    EXPECT_EQ(FmFileExists(&drive, FmMakeFileId(1, "./QX410MEM/SATLNB/SATLNB01.INI")), FM_OK);
}

TEST_F(DriveTest, ListKindAllocClampsTheWantedCount)
{
    FmAttachDrive(&drive);
    for (int i = 1; i <= 5; ++i)
        writeFile(QStringLiteral("QX410MEM/TVLIM/TVLIM0%1.INI").arg(i));
    const std::vector<uint32_t> all = listIds(&drive, FM_KIND_TVLIM);
    ASSERT_EQ(all.size(), 5u);

    uint32_t buffer[3] = {};
    // The count goes in as the number wanted and comes back as the number delivered. With a buffer
    // of the caller's own, the first three of the five ids are written there and the same pointer
    // is returned, so it must not be passed to FmFreeList.
    int count = 3;
    EXPECT_EQ(FmListKindAlloc(&drive, FM_KIND_TVLIM, buffer, &count), buffer);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<uint32_t>(buffer, buffer + 3), std::vector<uint32_t>(all.begin(), all.begin() + 3));

    // Without a buffer the list is allocated and the caller has to free it. Zero asks for the
    // whole list, and 9 is cut to the 5 files there are.
    for (int wanted : {0, 9}) {
        count = wanted;
        uint32_t *list = FmListKindAlloc(&drive, FM_KIND_TVLIM, nullptr, &count);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(count, 5);
        EXPECT_EQ(std::vector<uint32_t>(list, list + 5), all);
        FmFreeList(list);
    }

    count = 4;
    // An empty kind gives null with the count set to 0, so nothing has to be freed. A null count
    // is refused, as the length could not be reported.
    EXPECT_EQ(FmListKindAlloc(&drive, FM_KIND_TS, nullptr, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FmListKindAlloc(&drive, FM_KIND_TVLIM, nullptr, nullptr), nullptr);
}

namespace {

int g_fullSearches = 0;
int g_nameSearches = 0;

// Counts the searches that deliver full entries, then passes them on unchanged. Its partner below
// does the same for searches that need names only.
int countedFindFirst(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    ++g_fullSearches;
    return LocalDriveFindFirst(drive, pattern, entry);
}

int countedFindFirstNames(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    ++g_nameSearches;
    return LocalDriveFindFirstNames(drive, pattern, entry);
}

} // namespace

TEST_F(DriveTest, KindListingsSearchForNamesAndSizeLookupsSearchInFull)
{
    drive.findFirst = countedFindFirst;
    for (const bool withNames : {true, false}) {
        SCOPED_TRACE(withNames ? "a drive with a search of names" : "a drive without one");
        // The search for names is optional: with a null slot the listing has to fall back on the
        // full search.
        drive.findFirstNames = withNames ? countedFindFirstNames : nullptr;
        FmAttachDrive(&drive);
        writeFile("QX410MEM/TVLIM/TVLIM01.INI", "12345");
        writeFile("QX410MEM/TVLIM/TVLIM02.INI", "123");
        // Reset after the attach, so that searches made while attaching do not count.
        g_fullSearches = g_nameSearches = 0;
        int count = 0;
        uint32_t *list = FmListKindAlloc(&drive, FM_KIND_TVLIM, nullptr, &count);
        ASSERT_EQ(count, 2);
        tFmListedFile *named = FmListKindNamesAlloc(&drive, FM_KIND_TVLIM, &count);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(named[0].id, list[0]);
        EXPECT_STREQ(named[1].name, "TVLIM02.INI");
        // One search for each of the two listings, through whichever slot the drive offers.
        EXPECT_EQ(g_nameSearches, withNames ? 2 : 0);
        EXPECT_EQ(g_fullSearches, withNames ? 0 : 2);
        // A size comes from a full entry.
        EXPECT_EQ(FmFileSize(&drive, list[0]), 5u);
        EXPECT_EQ(FmFileSize(&drive, list[1]), 3u);
        // Two size lookups add two full searches, so the totals are 0 + 2 with the name search and
        // 2 + 2 without. Finding the file for an id and reading its size must therefore share one
        // search.
        EXPECT_EQ(g_fullSearches, withNames ? 2 : 4);
        FmFreeListedFiles(named);
        FmFreeList(list);
        // Detached here because the next round attaches the same drive again with another slot
        // set.
        FmDetachDrive(&drive);
    }
}

TEST_F(DriveTest, FindsFilesById)
{
    FmAttachDrive(&drive);
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI");
    writeFile("QX410MEM/TVPLAN/TVPLAN02.INI");
    const uint32_t id = FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN02.INI");

    char path[FM_PATH_SIZE];
    EXPECT_EQ(FmFindNameById(&drive, id, path), FM_OK);
    EXPECT_STREQ(path, "./QX410MEM/TVPLAN/TVPLAN02.INI");
    EXPECT_EQ(FmLookupPath(&drive, id, path), FM_OK);
    EXPECT_EQ(FmFileExists(&drive, id), FM_OK);
    int result = 0;
    EXPECT_EQ(takePath(FmPathById(&drive, id, &result)), "./QX410MEM/TVPLAN/TVPLAN02.INI");
    EXPECT_EQ(result, FM_OK);

    // The same name in another kind's numbering, and a missing one.
    EXPECT_EQ(FmFileExists(&drive, FmMakeFileId(4, "./QX410MEM/TVPLAN/TVPLAN02.INI")), FM_ERR_NOT_FOUND);
    EXPECT_EQ(FmFindNameById(&drive, FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN09.INI"), path),
              FM_ERR_NOT_FOUND);
    // The path of the earlier success must not survive a failed lookup, or a caller that missed
    // the error would go on with the wrong file.
    EXPECT_STREQ(path, "");
    EXPECT_EQ(FmPathById(&drive, FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN09.INI"), &result), nullptr);
    EXPECT_EQ(result, FM_ERR_NOT_FOUND);

    // An id that could belong to no file is told apart from one whose file is missing:
    // FM_ERR_BAD_ID here, FM_ERR_NOT_FOUND above. 0x58000000 carries kind 11.
    for (uint32_t bad : {0u, 0xFFFFFFFFu, 0x58000000u}) {
        EXPECT_EQ(FmFileExists(&drive, bad), FM_ERR_BAD_ID);
        EXPECT_EQ(FmPathById(&drive, bad, &result), nullptr);
        EXPECT_EQ(result, FM_ERR_BAD_ID);
    }
    EXPECT_EQ(FmLookupPath(&drive, 0, path), FM_ERR_BAD_ID);
    EXPECT_EQ(FmFileExists(nullptr, id), FM_ERR_ARGUMENT);
    EXPECT_EQ(FmFindNameById(nullptr, id, path), FM_ERR_ARGUMENT);
}

TEST_F(DriveTest, AFileIsListedOpenedAndDeletedThroughTheSamePathInAnyCase)
{
    FmAttachDrive(&drive);
    writeFile("QX410MEM/TVPLAN/x.ini", "content");
    const std::vector<uint32_t> ids = listIds(&drive, 0);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], FmMakeFileId(0, "./QX410MEM/TVPLAN/X.INI"));

    char path[FM_PATH_SIZE];
    ASSERT_EQ(FmFindNameById(&drive, ids[0], path), FM_OK);
    // Lookups return the name as it is spelled on disk, although the id was made from the
    // upper-case form.
    EXPECT_STREQ(path, "./QX410MEM/TVPLAN/x.ini");
    const char *const spellings[] = {path, "./QX410MEM/TVPLAN/X.INI", "./qx410mem/tvplan/X.ini"};
    for (const char *spelling : spellings) {
        void *handle = drive.open(&drive, spelling, "r");
        ASSERT_NE(handle, nullptr) << spelling;
        // One byte more than the 7 that are read, so the zeroed last byte ends the string.
        char text[8] = {};
        EXPECT_EQ(drive.read(&drive, text, 1, 7, handle), 7u);
        EXPECT_STREQ(text, "content");
        drive.close(&drive, handle);
    }
    EXPECT_EQ(drive.remove(&drive, "./QX410MEM/TVPLAN/X.INI"), FM_DRV_OK);
    EXPECT_FALSE(exists("QX410MEM/TVPLAN/x.ini"));
    EXPECT_EQ(FmFileExists(&drive, ids[0]), FM_ERR_NOT_FOUND);
}

TEST_F(DriveTest, NamesDifferingOnlyInCaseListOneId)
{
    FmAttachDrive(&drive);
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "upper");
    writeFile("QX410MEM/TVPLAN/tvplan01.ini", "lower");
    writeFile("QX410MEM/TVPLAN/TVPLAN02.INI");
    const std::vector<uint32_t> ids = listIds(&drive, 0);
    // Three files but two ids: the two spellings of TVPLAN01.INI count as one file, and the one
    // met first in the walk stands for it.
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_EQ(std::set<uint32_t>(ids.begin(), ids.end()).size(), ids.size());
    char path[FM_PATH_SIZE];
    ASSERT_EQ(FmFindNameById(&drive, FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN01.INI"), path), FM_OK);
    EXPECT_STREQ(path, "./QX410MEM/TVPLAN/TVPLAN01.INI");
}

// Names whose paths give one id (crafted: CRC-27 collisions).
TEST_F(DriveTest, AnIdLeadsToOneFileWhenTwoNamesShareIt)
{
    const char first[] = "./QX410MEM/TVPLAN/CB3FB778.INI";
    const char second[] = "./QX410MEM/TVPLAN/CD458F61.INI";
    // A guard for the crafted names: if the id rule changed, the rest of this test would prove
    // nothing.
    ASSERT_EQ(FmMakeFileId(0, first), FmMakeFileId(0, second));
    FmAttachDrive(&drive);
    writeFile("QX410MEM/TVPLAN/CB3FB778.INI", "first");
    writeFile("QX410MEM/TVPLAN/CD458F61.INI", "second");
    // The later name in walk order is no file of the kind: every listing gives the id once.
    EXPECT_EQ(listIds(&drive, 0), std::vector<uint32_t>{FmMakeFileId(0, first)});
    int count = 0;
    tFmListedFile *files = FmListKindNamesAlloc(&drive, 0, &count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(files[0].name, "CB3FB778.INI");
    FmFreeListedFiles(files);
    // The id is made from the second name, yet the write has to land in the first file, since that
    // is the one listings show for it. The second file must stay untouched.
    uint32_t id = FmMakeFileId(0, second);
    ASSERT_EQ(FmWriteWholeFile(&drive, &id, 0, 5, "saved"), FM_OK);
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/CB3FB778.INI"), QByteArray("saved"));
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/CD458F61.INI"), QByteArray("second"));

    // A free name whose id leads to another file is not taken for a new file, made or copied.
    const char clash[] = "./QX410MEM/TVPLAN/0E5C29DC.INI";
    // TVPLAN01.INI would be the first free name, but its id already leads to 0E5C29DC.INI. A new
    // file under that name could not be reached by its own id.
    ASSERT_EQ(FmMakeFileId(0, clash), FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN01.INI"));
    writeFile("QX410MEM/TVPLAN/0E5C29DC.INI", "crafted");
    QString otherRoot = TestSupport::makeTempDir(QStringLiteral("other")) + QLatin1Char('/');
    tFmDrive other;
    // Cleared before binding, so that slots and the table pointer which binding does not set start
    // out null.
    std::memset(&other, 0, sizeof other);
    LocalDriveBind(&other, &otherRoot);
    ASSERT_EQ(FmAttachDrive(&other), 1);
    // An id of 0 asks for a new file, and the call writes the new id back. The other drive is
    // empty, so there TVPLAN01.INI is free and gets used.
    uint32_t source = 0;
    ASSERT_EQ(FmWriteWholeFile(&other, &source, 0, 6, "copied"), FM_OK);
    EXPECT_EQ(source, FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN01.INI"));
    uint32_t created = 0;
    ASSERT_EQ(FmWriteWholeFile(&drive, &created, 0, 7, "created"), FM_OK);
    uint32_t copied = 0;
    // The source carries the very id that clashes on the target, so the copy has to choose another
    // name and report the new id.
    ASSERT_EQ(FmCopyFile(&other, source, &drive, &copied), FM_OK);
    FmDetachDrive(&other);
    for (const auto &made : {std::make_pair(created, "created"), std::make_pair(copied, "copied")}) {
        // Zeroed, and read with one byte less than its size, so the text ends in a zero byte
        // whatever its length.
        char buffer[16] = {};
        EXPECT_NE(made.first, FmMakeFileId(0, clash)) << made.second;
        ASSERT_EQ(FmFileSize(&drive, made.first), uint32_t(std::strlen(made.second))) << made.second;
        EXPECT_EQ(FmReadWholeFile(&drive, made.first, buffer, sizeof buffer - 1, nullptr), FM_OK);
        EXPECT_STREQ(buffer, made.second);
    }
    EXPECT_FALSE(exists("QX410MEM/TVPLAN/TVPLAN01.INI"));
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/0E5C29DC.INI"), QByteArray("crafted"));
}

TEST_F(DriveTest, AThousandSnapshotsListInOneSearch)
{
    FmAttachDrive(&drive);
    // Exactly the kind's maximum, so the last name is still inside the limit. Four digits with
    // leading zeros keep name order and number order the same, which the front and back checks
    // rely on.
    for (int i = 1; i <= 1000; ++i)
        writeFile(QStringLiteral("QX410MEM/SNAPSHOT/SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')));
    const std::vector<uint32_t> ids = listIds(&drive, FM_KIND_SNAPSHOT);
    ASSERT_EQ(ids.size(), 1000u);
    // Guards against id clashes among the regular names: with one, the listing would drop a
    // snapshot.
    EXPECT_EQ(std::set<uint32_t>(ids.begin(), ids.end()).size(), 1000u);
    EXPECT_EQ(ids.front(), FmMakeFileId(7, "./QX410MEM/SNAPSHOT/SNAP0001.PNG"));
    EXPECT_EQ(ids.back(), FmMakeFileId(7, "./QX410MEM/SNAPSHOT/SNAP1000.PNG"));
    EXPECT_EQ(FmFileExists(&drive, ids.back()), FM_OK);
}

// --- Folder walk -----------------------------------------------------------------------------

namespace {

// A drive whose search lists folders with "." and "..", as a FAT back-end does.
std::map<std::string, std::vector<std::pair<std::string, uint8_t>>> g_tree;

// Delivers the next entry and moves search[0], the position within the folder, on by one. An
// unknown folder becomes an empty list through the map's operator[], so it answers
// FM_DRV_NOT_FOUND just as the end of a listing does.
int treeFill(tFmDirEntry *entry)
{
    const auto &entries = g_tree[entry->folder];
    if (entry->search[0] >= entries.size())
        return FM_DRV_NOT_FOUND;
    const auto &item = entries[entry->search[0]++];
    std::snprintf(entry->name, sizeof entry->name, "%s", item.first.c_str());
    entry->attr = item.second;
    return FM_DRV_OK;
}

int treeFindFirst(tFmDrive *, const char *pattern, tFmDirEntry *entry)
{
    std::string folder = pattern;
    folder.resize(folder.size() - 4); // "/*.*"
    // Also sets the search position to 0, so each new search starts at the first entry.
    std::memset(entry, 0, sizeof *entry);
    std::snprintf(entry->folder, sizeof entry->folder, "%s", folder.c_str());
    return treeFill(entry);
}

int treeFindNext(tFmDrive *, tFmDirEntry *entry)
{
    return treeFill(entry);
}

struct Visit
{
    std::vector<std::string> seen;
    // Far above the number of entries in the trees used here, so the walk runs to its end unless a
    // test lowers it.
    size_t stopAfter = 1000;
};

int record(tFmDrive *, const char *path, tFmDirEntry *entry, void *context)
{
    auto *visit = static_cast<Visit *>(context);
    visit->seen.push_back(std::string(path) + " " + entry->name);
    // Nonzero means go on. With stopAfter at 4, the fourth call compares 4 < 4 and returns 0,
    // which ends the walk after that entry was recorded.
    return visit->seen.size() < visit->stopAfter;
}

class WalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::memset(&drive, 0, sizeof drive);
        // Only these two slots are set, so the walk has to manage with them; a call through one of
        // the others would go to a null pointer.
        drive.findFirst = treeFindFirst;
        drive.findNext = treeFindNext;
        g_tree = {
            {"F",
             {{".", FM_ATTR_FOLDER},
              {"..", FM_ATTR_FOLDER},
              {"a.ini", 0},
              {"LABEL", FM_ATTR_VOLUME},
              {"SUB", FM_ATTR_FOLDER},
              {"z.ini", 0}}},
            {"F/SUB",
             {{".", FM_ATTR_FOLDER}, {"..", FM_ATTR_FOLDER}, {"b.ini", 0}, {"EMPTY", FM_ATTR_FOLDER}}},
            {"F/SUB/EMPTY", {}},
        };
    }
    tFmDrive drive;
};

} // namespace

TEST_F(WalkTest, VisitsFilesAndFoldersDepthFirstAndReportsEachFolderLast)
{
    Visit visit;
    // The tree lists ".." second, but the walk holds it back until the folder's contents are done,
    // so a callback can treat it as the sign that a folder is finished. SUB itself is reported
    // before its contents, the volume label is left out, and the empty subfolder does not end the
    // walk.
    EXPECT_EQ(FmWalkFolder(&drive, "F", 0, record, &visit), FM_DRV_OK);
    EXPECT_EQ(visit.seen,
              (std::vector<std::string>{"F .", "F/a.ini a.ini", "F/SUB SUB", "F/SUB .", "F/SUB/b.ini b.ini",
                                        "F/SUB/EMPTY EMPTY", "F/SUB ..", "F/z.ini z.ini", "F .."}));
}

TEST_F(WalkTest, NoDescentStaysInTheFolder)
{
    Visit visit;
    // The third argument switches the descent off: SUB is still reported as an entry, but nothing
    // below it.
    EXPECT_EQ(FmWalkFolder(&drive, "F", 1, record, &visit), FM_DRV_OK);
    EXPECT_EQ(visit.seen,
              (std::vector<std::string>{"F .", "F/a.ini a.ini", "F/SUB SUB", "F/z.ini z.ini", "F .."}));
}

TEST_F(WalkTest, CallbackStopsTheWalk)
{
    Visit visit;
    visit.stopAfter = 4;
    EXPECT_EQ(FmWalkFolder(&drive, "F", 0, record, &visit), FM_WALK_STOPPED);
    EXPECT_EQ(visit.seen.size(), 4u);
    EXPECT_EQ(FmWalkFolder(&drive, "F", 0, nullptr, &visit), FM_DRV_NO_MEMORY);
    // The starting folder has no entries at all, so its error reaches the caller, unlike the empty
    // subfolder in the full walk.
    EXPECT_EQ(FmWalkFolder(&drive, "MISSING", 0, record, &visit), FM_DRV_NOT_FOUND);
}

TEST_F(WalkTest, PassesOverNamesThatDoNotFitAPath)
{
    // 249 characters, a slash and the 5 of "a.ini" make 255. The 13 of "long-name.ini" would make
    // 263, so that entry is skipped and not cut, and the walk still succeeds.
    const std::string folder(249, 'F'); // "a.ini" just fits in 255 characters
    g_tree = {{folder, {{"a.ini", 0}, {"long-name.ini", 0}}}};
    Visit visit;
    EXPECT_EQ(FmWalkFolder(&drive, folder.c_str(), 0, record, &visit), FM_DRV_OK);
    EXPECT_EQ(visit.seen, (std::vector<std::string>{folder + "/a.ini a.ini"}));
}

// --- Path routines ---------------------------------------------------------------------------

TEST(FmPath, CountsComponents)
{
    // A leading or trailing slash adds no component and "." counts as one. A doubled slash makes
    // the whole path malformed, which gives 0 and not a partial count.
    const std::map<std::string, int> cases = {
        {"./QX410MEM/TVPLAN/TVPLAN01.INI", 4}, {"a", 1}, {"/a/b/", 2}, {"/", 0}, {"", 0}, {"a//b", 0}};
    for (const auto &[path, count] : cases)
        EXPECT_EQ(FmPathCount(path.c_str()), count) << path;
    EXPECT_EQ(FmPathCount(nullptr), 0);
}

TEST(FmPath, FindsComponentPositions)
{
    const char *path = "/ab/cde/f";
    // The last argument picks the first (0) or last (1) character of a component: "cde" spans 4 to
    // 6. A missing component or a malformed path gives -1.
    EXPECT_EQ(FmPathCompPos(path, 0, 0), 1);
    EXPECT_EQ(FmPathCompPos(path, 0, 1), 2);
    EXPECT_EQ(FmPathCompPos(path, 1, 0), 4);
    EXPECT_EQ(FmPathCompPos(path, 1, 1), 6);
    EXPECT_EQ(FmPathCompPos(path, 2, 1), 8);
    EXPECT_EQ(FmPathCompPos(path, 3, 0), -1);
    EXPECT_EQ(FmPathCompPos("", 0, 0), -1);
    EXPECT_EQ(FmPathCompPos("a//b", 0, 0), -1);
}

// Both ends of the range are included and negative numbers count from the end, so 0 to -2 of four
// components means 0 to 2, the path without its file name. Ends beyond the path are pulled in: 99
// becomes the last component and -9 the first.
TEST(FmPath, SlicesComponentRanges)
{
    struct Case
    {
        const char *path;
        int from;
        int to;
        int result;
        const char *out;
    } const cases[] = {
        {"./QX410MEM/TVPLAN/TVPLAN01.INI", 0, -2, 1, "./QX410MEM/TVPLAN"},
        {"./QX410MEM/TVPLAN/TVPLAN01.INI", -1, -1, 1, "TVPLAN01.INI"},
        {"./QX410MEM/TVPLAN/TVPLAN01.INI", 1, 99, 1, "QX410MEM/TVPLAN/TVPLAN01.INI"},
        {"./QX410MEM/TVPLAN/TVPLAN01.INI", -9, 0, 1, "."},
        {"a/b/", 0, 5, 1, "a/b"},
        {"TVPLAN01.INI", 0, -2, 0, ""},
        {"a/b", 2, 1, 0, ""},
        {"a//b", 0, 1, 0, ""},
    };
    for (const Case &c : cases) {
        // Old contents show that a failed slice empties the output.
        char out[FM_PATH_SIZE] = "junk";
        EXPECT_EQ(FmPathSlice(c.path, c.from, c.to, out), c.result) << c.path << " " << c.from << " " << c.to;
        EXPECT_STREQ(out, c.out) << c.path << " " << c.from << " " << c.to;
    }
    const std::string longPath = std::string(200, 'a') + "/" + std::string(200, 'b');
    char out[FM_PATH_SIZE];
    // The whole path has 401 characters. It is cut to the 255 the buffer can hold, and the result
    // is still 1, so success does not mean that the text is complete.
    EXPECT_EQ(FmPathSlice(longPath.c_str(), 0, -1, out), 1);
    EXPECT_EQ(std::strlen(out), 255u);
    EXPECT_EQ(FmPathPart(nullptr, 0, 1, out), 0);
    EXPECT_EQ(FmPathPart("a", 0, 0, nullptr), 0);
}

TEST(FmPath, AppendsWithOneSlashAndCutsAt255)
{
    struct Case
    {
        const char *buffer;
        const char *text;
        const char *out;
    } const cases[] = {
        {"", "a", "a"},
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"a/", "/b", "a/b"},
        {"a", "", "a"},
        {"./QX410MEM", "TVPLAN", "./QX410MEM/TVPLAN"},
    };
    for (const Case &c : cases) {
        char buffer[FM_PATH_SIZE];
        std::snprintf(buffer, sizeof buffer, "%s", c.buffer);
        FmPathAppend(buffer, c.text);
        EXPECT_STREQ(buffer, c.out) << c.buffer << " + " << c.text;
    }
    char buffer[FM_PATH_SIZE];
    std::snprintf(buffer, sizeof buffer, "%s", std::string(250, 'a').c_str());
    // 250 characters and the slash leave room for 4 more, so only "0123" arrives. The next append
    // finds the buffer full and must leave its length at 255.
    FmPathAppend(buffer, "0123456789");
    EXPECT_EQ(std::string(buffer), std::string(250, 'a') + "/0123");
    FmPathAppend(buffer, "x");
    EXPECT_EQ(std::strlen(buffer), 255u);
    // A null text leaves the buffer as it is and still returns it, while a null buffer returns
    // null.
    EXPECT_EQ(FmPathJoin(buffer, nullptr), buffer);
    EXPECT_EQ(FmPathJoin(nullptr, "x"), nullptr);
}

TEST(FmPath, FindsBaseNamesAndExtensions)
{
    EXPECT_STREQ(FmPathBaseName("./QX410MEM/TVPLAN/TVPLAN01.INI"), "TVPLAN01.INI");
    EXPECT_STREQ(FmPathBaseName("NAME"), "NAME");
    // A path that ends in a slash has no file name, so the answer is null and not an empty string.
    // Malformed and overlong paths answer null too.
    EXPECT_EQ(FmPathBaseName("a/b/"), nullptr);
    EXPECT_EQ(FmPathBaseName(""), nullptr);
    EXPECT_EQ(FmPathBaseName("a//b"), nullptr);
    EXPECT_EQ(FmPathBaseName(std::string(257, 'a').c_str()), nullptr);

    // The extension is what follows the last dot, in its own letter case: "a.b.csv" gives "csv".
    // No dot, or nothing after it, gives an empty string and not null.
    const std::map<std::string, std::string> extensions = {
        {"TVPLAN01.INI", "INI"}, {"a.b.csv", "csv"}, {".ini", "ini"}, {"name.", ""}, {"name", ""}, {"", ""}};
    for (const auto &[name, extension] : extensions)
        EXPECT_STREQ(FmPathExtension(name.c_str()), extension.c_str()) << name;
    const std::string longName = std::string(300, 'a') + ".ini";
    // Past the length limit the name counts as having no extension, even though it ends in ".ini".
    EXPECT_STREQ(FmPathExtension(longName.c_str()), "");
}

TEST_F(DriveTest, LookupsFollowFilesThatComeAndGoBehindTheStore)
{
    // The drive is not attached in this test: lookups by id need no table of open files.
    writeFile(QStringLiteral("QX410MEM/SNAPSHOT/SNAP0001.PNG"));
    const uint32_t first = FmMakeFileId(FM_KIND_SNAPSHOT, "./QX410MEM/SNAPSHOT/SNAP0001.PNG");
    const uint32_t second = FmMakeFileId(FM_KIND_SNAPSHOT, "./QX410MEM/SNAPSHOT/SNAP0002.PNG");
    char path[FM_PATH_SIZE];
    ASSERT_EQ(FmFindNameById(&drive, first, path), FM_OK);
    EXPECT_STREQ(path, "./QX410MEM/SNAPSHOT/SNAP0001.PNG");
    EXPECT_EQ(FmFindNameById(&drive, second, path), FM_ERR_NOT_FOUND);

    // A file that appears after a lookup is found, one that went is not.
    writeFile(QStringLiteral("QX410MEM/SNAPSHOT/SNAP0002.PNG"));
    // The same id failed a moment ago, so a lookup must not keep a "not found" answer, nor, as the
    // removal below shows, a found path.
    EXPECT_EQ(FmFindNameById(&drive, second, path), FM_OK);
    ASSERT_TRUE(QFile::remove(abs(QStringLiteral("QX410MEM/SNAPSHOT/SNAP0001.PNG"))));
    EXPECT_EQ(FmFindNameById(&drive, first, path), FM_ERR_NOT_FOUND);
    EXPECT_STREQ(path, "");
    // Replaced by a folder of the same name: not a file any more.
    QDir().mkpath(abs(QStringLiteral("QX410MEM/SNAPSHOT/SNAP0001.PNG")));
    EXPECT_EQ(FmFindNameById(&drive, first, path), FM_ERR_NOT_FOUND);
}
