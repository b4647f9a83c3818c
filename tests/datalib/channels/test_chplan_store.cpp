/*
 * Tests how plans travel between memory and INI files on an attached drive: saving, loading,
 * reading the name alone, listing and deleting. A file is addressed by an id made from its kind
 * and path, which a save hands back and the later calls take. The tests compare the file bytes as
 * well as the reloaded plan, and check which code each failure gives. A second fixture makes
 * writing or closing fail, to show that the stored file survives a failed save.
 */
#include "drive_fixture.h"
#include "fault_drive.h"
#include "oversized_text.h"
#include "store/drive.h"
#include "store/kinds.h"
#include "test_chplan_fixtures.h"

#include <QElapsedTimer>

#include <string>

using namespace ChPlanTest;

namespace {

// Where the first newly saved plan lands. The ids are made from the same path with "./" in front.
const char kPlan1[] = "QX410MEM/TVPLAN/TVPLAN01.INI";

// Expects text with bare line feeds; text that already has CR LF would come out with a doubled CR.
QByteArray withCrLf(const std::string &text)
{
    return QByteArray::fromStdString(text).replace("\n", "\r\n");
}

// The channels are given with the higher frequency first, yet the file lists the FM one as [0], so
// the saved order is by frequency.
Plan twoChannelPlan()
{
    Plan plan = planOf({wideband(CH_TYPE_DVBT, 474000000, 8000000), record(CH_TYPE_FM, 100000000)});
    ChPlanSetName(plan.get(), "Stored");
    return plan;
}

} // namespace

class ChannelPlanStore : public AttachedDriveTest
{
protected:
    // The number is padded to two digits, so 3 gives TVPLAN03.INI. Returns the file's id.
    uint32_t planFile(int number, const QByteArray &content)
    {
        return kindFile(FM_KIND_TVPLAN,
                        QStringLiteral("QX410MEM/TVPLAN/TVPLAN%1.INI").arg(number, 2, 10, QLatin1Char('0')),
                        content);
    }
};

TEST_F(ChannelPlanStore, SavingANewPlanCreatesACrLfFileThatLoadsBackTheSame)
{
    Plan plan = twoChannelPlan();
    // Id 0 asks for a new file; the save writes the id it chose back here.
    uint32_t id = 0;
    ASSERT_EQ(ChPlanSave(plan.get(), &drive, &id), CHPLAN_OK);
    EXPECT_EQ(id, FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN01.INI"));
    EXPECT_EQ(ChPlanModified(plan.get()), 0);
    EXPECT_EQ(readFile(kPlan1), withCrLf(planText(plan.get())));
    EXPECT_TRUE(
        readFile(kPlan1).startsWith("\r\n[]\r\nname = Stored\r\n\r\n\r\n[0]\r\nname = ch\r\ntype = fm\r\n"));

    int code = -1;
    Plan loaded(ChPlanLoad(&drive, id, CHPLAN_SELECT_ALL, 240, &code));
    ASSERT_TRUE(loaded) << code;
    EXPECT_EQ(code, CHPLAN_OK);
    EXPECT_EQ(ChPlanCrc(loaded.get()), ChPlanCrc(plan.get()));
    EXPECT_EQ(ChPlanModified(loaded.get()), 0);
    // The plan remembers the line ends of the file it came from, and a later save uses them again.
    EXPECT_EQ(loaded->textFlags, FM_SEP_CRLF);

    // Saving over the same id replaces the file's content.
    ChPlanSetName(loaded.get(), "Again");
    EXPECT_EQ(ChPlanSave(loaded.get(), &drive, &id), CHPLAN_OK);
    char name[32];
    EXPECT_EQ(ChPlanReadName(&drive, id, name, sizeof name), CHPLAN_OK);
    EXPECT_STREQ(name, "Again");
}

TEST_F(ChannelPlanStore, APlanReadFromAnLfFileIsSavedWithLf)
{
    const uint32_t id = planFile(3, "[]\nname = Unix\n[5]\nname = x\ntype = fm\nfreq = 100000000\n");
    int code = -1;
    Plan plan(ChPlanLoad(&drive, id, CHPLAN_SELECT_ALL, 240, &code));
    ASSERT_TRUE(plan) << code;
    EXPECT_EQ(plan->textFlags, FM_SEP_LF);
    uint32_t saved = id;
    ASSERT_EQ(ChPlanSave(plan.get(), &drive, &saved), CHPLAN_OK);
    EXPECT_EQ(saved, id);
    // Section [5] comes back as [0]: channels are numbered afresh on saving, whatever numbers the
    // file had.
    EXPECT_EQ(readFile("QX410MEM/TVPLAN/TVPLAN03.INI"),
              QByteArray("\n[]\nname = Unix\n\n\n[0]\nname = x\ntype = fm\nfreq = 100000000\n\n\n"));
}

// Distinguishes text that is no INI file from a well-formed file with a bad value, here an FM
// frequency off its raster. The same bad channel does no harm when the selection leaves it out,
// and selection 4 is refused as an argument.
TEST_F(ChannelPlanStore, LoadAnswersTheCodeOfEachFailure)
{
    const uint32_t bad = planFile(1, "[]\nname = P\nthis is no ini line\n");
    const uint32_t invalid = planFile(2, "[]\nname = P\n[0]\nname = f\ntype = fm\nfreq = 100010000\n");
    const uint32_t missing = FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN09.INI");
    struct Case
    {
        uint32_t id;
        uint32_t selection;
        int code;
    } const cases[] = {
        {bad, CHPLAN_SELECT_ALL, CHPLAN_ERR_UNREADABLE},
        {invalid, CHPLAN_SELECT_ALL, CHPLAN_ERR_FORMAT},
        {invalid, CHPLAN_SELECT_TV, CHPLAN_OK}, // the fm channel is not read
        {missing, CHPLAN_SELECT_ALL, CHPLAN_ERR_NOT_FOUND},
        {invalid, 4, CHPLAN_ERR_ARGUMENT},
    };
    for (const Case &c : cases) {
        int code = -1;
        Plan plan(ChPlanLoad(&drive, c.id, c.selection, 0, &code));
        EXPECT_EQ(code, c.code) << c.id;
        EXPECT_EQ(plan != nullptr, c.code == CHPLAN_OK);
        // The file is closed again: it can be deleted.
    }
    EXPECT_EQ(ChPlanDeleteFile(&drive, invalid), CHPLAN_OK);
    EXPECT_EQ(ChPlanDeleteFile(&drive, bad), CHPLAN_OK);
    EXPECT_EQ(ChPlanDeleteFile(&drive, bad), CHPLAN_ERR_NOT_FOUND);
    EXPECT_FALSE(exists(kPlan1));
}

// A file larger than a TVPLAN file can be is unreadable at once, for its name too, and 50 MiB of it
// as soon; one of the bound's size loads, and so does the plan beside it.
TEST_F(ChannelPlanStore, AFileLargerThanAPlanCanBeIsUnreadableAtOnce)
{
    Plan plan = twoChannelPlan();
    uint32_t id = 0;
    ASSERT_EQ(ChPlanSave(plan.get(), &drive, &id), CHPLAN_OK);
    const QByteArray text = readFile(kPlan1);
    // The cases lie around the size bound and state whether each is refused; the 50 MiB one is
    // added to show that the time to refuse does not grow with the file.
    std::vector<OversizedText::Case> cases = OversizedText::aroundTheBound(text, CHPLAN_FILE_MOST_BYTES);
    cases.push_back({"50 MiB of keys", text + OversizedText::withKeysPast({}, 1 << 20).repeated(50), true});
    for (const OversizedText::Case &c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t big = planFile(2, c.content);
        QElapsedTimer timer;
        timer.start();
        int code = -1;
        Plan loaded(ChPlanLoad(&drive, big, CHPLAN_SELECT_ALL, CHPLAN_MAX_CHANNELS, &code));
        // The old text shows that a refused read empties the buffer instead of leaving it alone.
        char name[32] = "old";
        const int named = ChPlanReadName(&drive, big, name, sizeof name);
        // The limit covers the load and the name read together, and is checked for refused files
        // only.
        if (c.refused) {
            EXPECT_LT(timer.elapsed(), 1000);
        }
        EXPECT_EQ(code, c.refused ? CHPLAN_ERR_UNREADABLE : CHPLAN_OK);
        EXPECT_EQ(loaded != nullptr, !c.refused);
        EXPECT_EQ(named, c.refused ? CHPLAN_ERR_UNREADABLE : CHPLAN_OK);
        EXPECT_STREQ(name, c.refused ? "" : "Stored");

        Plan beside(ChPlanLoad(&drive, id, CHPLAN_SELECT_ALL, CHPLAN_MAX_CHANNELS, &code));
        ASSERT_TRUE(beside) << code;
        EXPECT_EQ(ChPlanCrc(beside.get()), ChPlanCrc(plan.get()));
    }
}

// A file of the bound's size made of sections (without the keys of a channel) is read through once:
// its answer comes as soon as that of a plan its size.
TEST_F(ChannelPlanStore, AFileOfManySectionsIsAnsweredAtOnce)
{
    QByteArray text = "\r\n[]\r\nname = Sections\r\n";
    // Stops 16 bytes early: a section line has four fixed characters and at most ten digits, so
    // the text stays within the bound and is refused for its content, not its size.
    for (int n = 0; text.size() < int(CHPLAN_FILE_MOST_BYTES) - 16; ++n)
        text += "[" + QByteArray::number(n) + "]\r\n";
    const uint32_t id = planFile(1, text);
    QElapsedTimer timer;
    timer.start();
    int code = -1;
    Plan plan(ChPlanLoad(&drive, id, CHPLAN_SELECT_ALL, CHPLAN_MAX_CHANNELS, &code));
    EXPECT_EQ(code, CHPLAN_ERR_FORMAT);
    EXPECT_FALSE(plan);
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(ChannelPlanStore, ReadNameReadsOnlyTheName)
{
    // The broken line comes after the name, so a reader that went through the whole file would
    // fail here.
    const uint32_t named = planFile(1, "[]\nname = Headline plan\n[0]\nbroken line\n");
    // The name in [0] belongs to a channel and must not be taken for the plan's.
    const uint32_t unnamed = planFile(2, "[0]\nname = x\n");
    char buffer[32] = "old";
    EXPECT_EQ(ChPlanReadName(&drive, named, buffer, sizeof buffer), CHPLAN_OK);
    EXPECT_STREQ(buffer, "Headline plan");
    EXPECT_EQ(ChPlanReadName(&drive, unnamed, buffer, sizeof buffer), CHPLAN_ERR_FORMAT);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "old");
    EXPECT_EQ(ChPlanReadName(&drive, FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN07.INI"), buffer,
                             sizeof buffer),
              CHPLAN_ERR_NOT_FOUND);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ChPlanReadName(&drive, named, nullptr, 8), CHPLAN_ERR_ARGUMENT);
}

TEST_F(ChannelPlanStore, ListFilesGivesTheIdsOfThePlanFolder)
{
    const uint32_t first = planFile(1, "[]\nname = a\n");
    const uint32_t second = planFile(4, "[]\nname = b\n");
    writeFile("QX410MEM/TVPLAN/NOTES.TXT");
    int count = 0;
    // Without a buffer the function allocates the list, which has to go back through
    // ChPlanFreeFileList. NOTES.TXT is not counted.
    uint32_t *ids = ChPlanListFiles(&drive, nullptr, &count);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], first);
    EXPECT_EQ(ids[1], second);
    ChPlanFreeFileList(ids);

    uint32_t buffer[1] = {};
    // With a caller's buffer, count is the room on entry and the number of ids on return. Two
    // files exist, but one id fits, and the buffer itself is returned.
    count = 1;
    EXPECT_EQ(ChPlanListFiles(&drive, buffer, &count), buffer);
    EXPECT_EQ(count, 1);
}

class ChannelPlanStoreFaults : public FaultDriveTest
{
};

// Both rounds use the same stored file, which works because a failed save must leave it byte for
// byte as it was. The plan stays marked as modified, so its changes still count as unsaved.
TEST_F(ChannelPlanStoreFaults, AFailedSaveKeepsTheStoredFileAndThePlanModified)
{
    writeFile(kPlan1, "\r\n[]\r\nname = Old\r\n\r\n\r\n");
    uint32_t id = FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN01.INI");
    for (bool failClose : {false, true}) {
        SCOPED_TRACE(failClose ? "close" : "write");
        Plan plan = twoChannelPlan();
        // The counter is reset so that the write to fail is counted from this save; 0 turns the
        // write failure off for the round that fails on closing.
        faulty->writeCalls = 0;
        faulty->failWriteAt = failClose ? 0 : 2;
        faulty->failClose = failClose;
        const int result = ChPlanSave(plan.get(), &faulty->drive, &id);
        faulty->failClose = false;
        EXPECT_TRUE(result == CHPLAN_ERR_WRITE || result == CHPLAN_ERR_WRITE_STORE) << result;
        EXPECT_EQ(ChPlanModified(plan.get()), 1);
        EXPECT_EQ(readFile(kPlan1), QByteArray("\r\n[]\r\nname = Old\r\n\r\n\r\n"));
    }
}
