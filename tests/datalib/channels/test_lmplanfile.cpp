/*
 * Checks which files a listing of TVLIM ids picks from a drive, and how it answers through an
 * array of its own, a caller's buffer, or with no count to fill.
 */
#include "drive_fixture.h"
#include "channels/lmplan.h"

#include <cstdlib>

namespace {

class LmPlanFile : public AttachedDriveTest
{
};

} // namespace

TEST_F(LmPlanFile, ListGivesTheIdsOfTheTvlimFilesOnly)
{
    writeFile(QStringLiteral("QX410MEM/TVLIM/TVLIM01.INI"));
    writeFile(QStringLiteral("QX410MEM/TVLIM/TVLIM03.INI"));
    writeFile(QStringLiteral("QX410MEM/TVLIM/NOTES.TXT"));
    writeFile(QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI"));

    int count = 0;
    uint32_t *ids = LmPlanListFiles(&drive, nullptr, &count);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(count, 2);
    const uint32_t first = FmMakeFileId(FM_KIND_TVLIM, "./QX410MEM/TVLIM/TVLIM01.INI");
    const uint32_t third = FmMakeFileId(FM_KIND_TVLIM, "./QX410MEM/TVLIM/TVLIM03.INI");
    // Either order passes, so the listing promises no order.
    EXPECT_TRUE((ids[0] == first && ids[1] == third) || (ids[0] == third && ids[1] == first));
    LmPlanFreeFileList(ids);

    // One slot for two matching files: the call must stop at the capacity passed in count.
    uint32_t buffer[1] = {0};
    count = 1;
    EXPECT_EQ(LmPlanListFiles(&drive, buffer, &count), buffer);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(buffer[0] == first || buffer[0] == third);

    EXPECT_EQ(LmPlanListFiles(&drive, nullptr, nullptr), nullptr);
}
