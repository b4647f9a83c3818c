// The kind listing that names each id from its own walk, against the per-id lookups.
#include "drive_fixture.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/fmpath.h"
#include "store/kinds.h"
#include "store/localdrive.h"

#include <QFile>

#include <cstdio>

#include <string>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<uint32_t, std::string>> tNamedIds;

tNamedIds listNamed(tFmDrive *drive, uint32_t kind)
{
    int count = -1;
    tFmListedFile *files = FmListKindNamesAlloc(drive, kind, &count);
    tNamedIds named;
    for (int i = 0; files && i < count; ++i)
        named.emplace_back(files[i].id, files[i].name);
    FmFreeListedFiles(files);
    EXPECT_EQ(int(named.size()), count);
    return named;
}

// What the plain listing and a lookup of each id's name answer.
tNamedIds listThenLookUp(tFmDrive *drive, uint32_t kind)
{
    int count = 0;
    uint32_t *ids = FmListKindAlloc(drive, kind, nullptr, &count);
    tNamedIds named;
    for (int i = 0; i < count; ++i) {
        char name[FM_PATH_SIZE] = {};
        EXPECT_EQ(FmFileName(drive, ids[i], name, sizeof name), FM_OK);
        named.emplace_back(ids[i], name);
    }
    FmFreeList(ids);
    return named;
}

} // namespace

class KindNamesTest : public AttachedDriveTest
{
protected:
    void writeSnapshot(const QString &name) { writeFile(QStringLiteral("QX410MEM/SNAPSHOT/") + name); }
};

TEST_F(KindNamesTest, NamesAreThoseOfTheLookupsInTheSameOrder)
{
    // Letter case, names of one id, names past twenty bytes, Cyrillic, other extensions.
    for (const QString &name :
         {QStringLiteral("SNAP0002.PNG"), QStringLiteral("snap0001.png"), QStringLiteral("Snap0003.Png"),
          QStringLiteral("DUP.PNG"), QStringLiteral("dup.png"), QStringLiteral("Dup.Png"),
          QStringLiteral("A_RATHER_LONG_SNAPSHOT_NAME.PNG"), QString::fromUtf8("Снимок экрана.PNG"),
          QString::fromUtf8("ИЁ\u00FF\u07FF\u0800\U00010000.png"), QStringLiteral("NOTES.TXT"),
          QStringLiteral("NOEXT")})
        writeSnapshot(name);
    const tNamedIds named = listNamed(&drive, FM_KIND_SNAPSHOT);
    EXPECT_EQ(named.size(), 7u); // the three spellings of DUP.PNG are one file, two are not snapshots
    EXPECT_EQ(named, listThenLookUp(&drive, FM_KIND_SNAPSHOT));
    for (const auto &file : named)
        EXPECT_EQ(file.first, FmMakeFileId(FM_KIND_SNAPSHOT, ("./QX410MEM/SNAPSHOT/" + file.second).c_str()))
            << file.second;
}

TEST_F(KindNamesTest, RawBytesNamesAreNamedAsTheLookupsNameThem)
{
    // A name in CP1251 bytes, as a device writes it; the system may not read it as UTF-8.
    const QByteArray raw = QFile::encodeName(abs("QX410MEM/SNAPSHOT/")) + "\xD1\xED\xE8\xEC\xEE\xEA.PNG";
    {
        FILE *made = std::fopen(raw.constData(), "wb");
        ASSERT_NE(made, nullptr);
        std::fclose(made);
    }
    writeSnapshot(QStringLiteral("SNAP0001.PNG"));
    const tNamedIds named = listNamed(&drive, FM_KIND_SNAPSHOT);
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named, listThenLookUp(&drive, FM_KIND_SNAPSHOT));
    // Qt cannot spell the name to remove the folder.
    EXPECT_EQ(std::remove(raw.constData()), 0);
}

TEST_F(KindNamesTest, ASecondListingSeesWhatAnotherProgramChanged)
{
    for (int i = 1; i <= 4; ++i)
        writeSnapshot(QStringLiteral("SNAP000%1.PNG").arg(i));
    ASSERT_EQ(listNamed(&drive, FM_KIND_SNAPSHOT).size(), 4u);

    // Behind the store: one file goes, one comes, one changes its name's case, one is renamed.
    ASSERT_TRUE(QFile::remove(abs("QX410MEM/SNAPSHOT/SNAP0001.PNG")));
    writeSnapshot(QStringLiteral("SNAP0009.PNG"));
    ASSERT_TRUE(QFile::rename(abs("QX410MEM/SNAPSHOT/SNAP0002.PNG"), abs("QX410MEM/SNAPSHOT/snap0002.png")));
    ASSERT_TRUE(QFile::rename(abs("QX410MEM/SNAPSHOT/SNAP0003.PNG"), abs("QX410MEM/SNAPSHOT/SHOT.PNG")));
    const tNamedIds named = listNamed(&drive, FM_KIND_SNAPSHOT);
    EXPECT_EQ(named, (tNamedIds{{FmMakeFileId(7, "./QX410MEM/SNAPSHOT/SHOT.PNG"), "SHOT.PNG"},
                                {FmMakeFileId(7, "./QX410MEM/SNAPSHOT/SNAP0004.PNG"), "SNAP0004.PNG"},
                                {FmMakeFileId(7, "./QX410MEM/SNAPSHOT/SNAP0009.PNG"), "SNAP0009.PNG"},
                                {FmMakeFileId(7, "./QX410MEM/SNAPSHOT/snap0002.png"), "snap0002.png"}}));
    EXPECT_EQ(named, listThenLookUp(&drive, FM_KIND_SNAPSHOT));
}

TEST_F(KindNamesTest, StopsAtTheKindsMaximumLikeThePlainListing)
{
    for (int i = 1; i <= 53; ++i)
        writeFile(QStringLiteral("QX410MEM/SATLNB/SATLNB%1.INI").arg(i, 2, 10, QLatin1Char('0')));
    const tNamedIds named = listNamed(&drive, FM_KIND_SATLNB);
    ASSERT_EQ(named.size(), 50u);
    EXPECT_EQ(named.back().second, "SATLNB50.INI");
    EXPECT_EQ(named, listThenLookUp(&drive, FM_KIND_SATLNB));
}

TEST_F(KindNamesTest, AnswersNullWhereThePlainListingDoes)
{
    writeSnapshot(QStringLiteral("SNAP0001.PNG"));
    struct Case
    {
        tFmDrive *drive;
        uint32_t kind;
    };
    for (const Case &c : {Case{nullptr, FM_KIND_SNAPSHOT}, Case{&drive, FM_KIND_COUNT}, Case{&drive, FM_KIND_TS}}) {
        int count = 7;
        EXPECT_EQ(FmListKindNamesAlloc(c.drive, c.kind, &count), nullptr);
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(FmListKindNamesAlloc(&drive, FM_KIND_SNAPSHOT, nullptr), nullptr);
}

namespace {

// Folder reads that fail after a number of entries of each search.
int g_entriesBeforeFailure = -1;
int g_entriesGiven = 0;

int countedFirst(tFmDrive *drive, const char *pattern, tFmDirEntry *entry)
{
    g_entriesGiven = 1;
    return LocalDriveFindFirstNames(drive, pattern, entry);
}

int failingNext(tFmDrive *drive, tFmDirEntry *entry)
{
    if (g_entriesBeforeFailure >= 0 && g_entriesGiven >= g_entriesBeforeFailure)
        return drive->error = FM_DRV_READ_FAILED;
    ++g_entriesGiven;
    return LocalDriveFindNext(drive, entry);
}

} // namespace

// A walk that fails part way answers what it found, and the failure, only to a caller that hears
// of it; the plain listing and the count still answer nothing for a failed walk.
TEST_F(KindNamesTest, AWalkThatFailsPartWayAnswersWhatItFoundToACallerThatHearsOfIt)
{
    for (int i = 1; i <= 25; ++i)
        writeSnapshot(QStringLiteral("SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')));
    drive.findFirst = countedFirst;
    drive.findFirstNames = countedFirst;
    drive.findNext = failingNext;
    g_entriesBeforeFailure = 7;

    int count = -1;
    int walkError = -1;
    tFmListedFile *files = FmListKindNamesAlloc(&drive, FM_KIND_SNAPSHOT, &count, &walkError);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(count, 7);
    EXPECT_EQ(walkError, FM_DRV_READ_FAILED);
    EXPECT_STREQ(files[0].name, "SNAP0001.PNG");
    EXPECT_STREQ(files[6].name, "SNAP0007.PNG");
    EXPECT_EQ(files[6].id, FmMakeFileId(FM_KIND_SNAPSHOT, "./QX410MEM/SNAPSHOT/SNAP0007.PNG"));
    FmFreeListedFiles(files);

    count = -1;
    EXPECT_EQ(FmListKindNamesAlloc(&drive, FM_KIND_SNAPSHOT, &count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FmCountKind(&drive, FM_KIND_SNAPSHOT, nullptr), 0);

    g_entriesBeforeFailure = -1;
    count = -1;
    files = FmListKindNamesAlloc(&drive, FM_KIND_SNAPSHOT, &count, &walkError);
    EXPECT_EQ(count, 25);
    EXPECT_EQ(walkError, FM_DRV_OK);
    FmFreeListedFiles(files);
}
