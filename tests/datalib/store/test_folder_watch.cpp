// The store's remembered listings against changes made behind its back and by its own copies.
#include "drive_fixture.h"

#include "store/fileops.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

namespace {

class RememberedListing : public AttachedDriveTest
{
protected:
    uint32_t id(const char *path) const { return FmMakeFileId(FM_KIND_TVPLAN, path); }
};

} // namespace

TEST_F(RememberedListing, SeesFilesAddedAndRemovedOutsideTheStore)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI");
    ASSERT_EQ(FmCountKind(&drive, FM_KIND_TVPLAN, nullptr), 1);
    ASSERT_EQ(FmFileExists(&drive, id("./QX410MEM/TVPLAN/TVPLAN01.INI")), FM_OK);

    writeFile("QX410MEM/TVPLAN/TVPLAN02.INI");
    EXPECT_EQ(FmCountKind(&drive, FM_KIND_TVPLAN, nullptr), 2);
    EXPECT_EQ(FmFileExists(&drive, id("./QX410MEM/TVPLAN/TVPLAN02.INI")), FM_OK);

    ASSERT_TRUE(QFile::remove(abs("QX410MEM/TVPLAN/TVPLAN01.INI")));
    EXPECT_EQ(FmCountKind(&drive, FM_KIND_TVPLAN, nullptr), 1);
    EXPECT_EQ(FmFileExists(&drive, id("./QX410MEM/TVPLAN/TVPLAN01.INI")), FM_ERR_NOT_FOUND);
}

TEST_F(RememberedListing, ANameTakenInAnotherCaseOutsideTheStoreIsNotUsedAgain)
{
    // The first new name looks the folder up and remembers it; a file made afterwards in lower case
    // must still keep the next new file off that name.
    int rc = 0;
    char *first = FmNewFileName(&drive, FM_KIND_TVPLAN, "TVPLAN05.INI", &rc);
    ASSERT_EQ(rc, FM_OK);
    EXPECT_STREQ(first, "./QX410MEM/TVPLAN/TVPLAN05.INI");
    std::free(first);
    writeFile("QX410MEM/TVPLAN/tvplan05.ini");
    char *second = FmNewFileName(&drive, FM_KIND_TVPLAN, "TVPLAN05.INI", &rc);
    ASSERT_EQ(rc, FM_OK);
    EXPECT_STREQ(second, "./QX410MEM/TVPLAN/TVPLAN01.INI");
    std::free(second);
}

TEST_F(RememberedListing, CopiesAndDeletesKeepCountsAndIdsInStep)
{
    const QString otherRoot = TestSupport::makeTempDir(QStringLiteral("other")) + QLatin1Char('/');
    tFmDrive other;
    std::memset(&other, 0, sizeof other);
    LocalDriveBind(&other, &otherRoot);
    ASSERT_EQ(FmAttachDrive(&other), 1);
    for (const char *name :
         {"QX410MEM/TVPLAN/TVPLAN01.INI", "QX410MEM/TVPLAN/TVPLAN02.INI", "QX410MEM/TVPLAN/TVPLAN03.INI"})
        writeFile(name);
    uint32_t ids[99] = {};
    ASSERT_EQ(FmListKind(&drive, FM_KIND_TVPLAN, ids), 3);
    for (int i = 0; i < 3; ++i) {
        uint32_t copied = 0;
        ASSERT_EQ(FmCopyFile(&drive, ids[i], &other, &copied), FM_OK);
        EXPECT_EQ(copied, ids[i]); // the same name on an empty store
        EXPECT_EQ(FmCountKind(&other, FM_KIND_TVPLAN, nullptr), i + 1);
        EXPECT_EQ(FmFileExists(&other, copied), FM_OK);
    }
    // Copying over the same names again takes numbered names, the first free ones.
    uint32_t again = 0;
    ASSERT_EQ(FmCopyFile(&drive, ids[0], &other, &again), FM_OK);
    EXPECT_EQ(again, FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN04.INI"));
    EXPECT_EQ(FmCountKind(&other, FM_KIND_TVPLAN, nullptr), 4);

    ASSERT_EQ(FmDeleteFile(&other, ids[1]), FM_OK);
    EXPECT_EQ(FmFileExists(&other, ids[1]), FM_ERR_NOT_FOUND);
    EXPECT_EQ(FmCountKind(&other, FM_KIND_TVPLAN, nullptr), 3);
    EXPECT_EQ(FmDeleteFile(&other, ids[1]), FM_ERR_NOT_FOUND);
    EXPECT_FALSE(QFileInfo::exists(otherRoot + "QX410MEM/TVPLAN/TVPLAN02.INI"));
    FmDetachDrive(&other);
}
