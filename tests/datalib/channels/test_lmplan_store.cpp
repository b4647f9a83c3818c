/*
 * Takes limit plans through files on an attached drive: saving, loading, reading the name alone,
 * listing and deleting, with the code answered on failure. Saving with id 0 creates a file under a
 * free number and hands back its id; saving with another id writes over that file, which must
 * exist. Ids are made from the kind and the path, so the tests can also compute them for files
 * they write themselves or that are absent. Several tests save a good plan first and then rewrite
 * its file directly, to see how the next load answers.
 */
#include "channels/lmplan.h"

#include "drive_fixture.h"
#include "oversized_text.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"

#include <QElapsedTimer>

#include <cstddef>
#include <cstring>
#include <memory>

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class LmPlanFileIo : public AttachedDriveTest
{
};

// The same file in two spellings: this one goes to the helpers that read and write files, the one
// with "./" into FmMakeFileId.
const char kTvlim01[] = "QX410MEM/TVLIM/TVLIM01.INI";
const char kTvlim01Path[] = "./QX410MEM/TVLIM/TVLIM01.INI";

// The unnamed namespace keeps this type apart from the deleter of the same name in
// test_lmplan.cpp, should both be linked into one program.
struct PlanDeleter
{
    void operator()(tLmPlan *plan) const { LmPlanFree(plan); }
};
using Plan = std::unique_ptr<tLmPlan, PlanDeleter>;

} // namespace

TEST_F(LmPlanFileIo, NewPlanSavedAsANewFileReadsBackTheSame)
{
    Plan plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ASSERT_TRUE(plan);
    LmPlanSetName(plan.get(), "Head end");
    LmSetAndgDeltaMin(plan.get(), -12);
    LmSetPostBerMax(plan.get(), LM_KIND_DVBT2, 8);
    EXPECT_EQ(LmPlanModified(plan.get()), 1);

    // Id 0 asks for a new file. The folder has no plan yet, so the file gets number 01, and the id
    // written back is the one made from that path.
    uint32_t id = 0;
    ASSERT_EQ(LmPlanSave(plan.get(), &drive, &id), LMPLAN_OK);
    EXPECT_EQ(id, FmMakeFileId(FM_KIND_TVLIM, kTvlim01Path));
    // A successful save also renews the checksum in the plan passed in, so the edits above no
    // longer count as modifications.
    EXPECT_EQ(LmPlanModified(plan.get()), 0);
    const QByteArray text = readFile(QString::fromLatin1(kTvlim01));
    EXPECT_TRUE(text.startsWith("\r\n[]\r\nname = Head end\r\nanalog_level_min = 60\r\n"))
        << text.constData();
    EXPECT_TRUE(text.contains("\r\nandg_delta_min = -12\r\n"));
    EXPECT_TRUE(text.contains("\r\ndvbt2_postl_max = 1E-8\r\n"));
    // With CRLF even a blank line puts a carriage return between two newlines, so two adjacent
    // ones would mean a line written without it.
    EXPECT_FALSE(text.contains("\n\n"));

    int code = -1;
    Plan loaded(LmPlanLoad(&drive, id, &code));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(code, LMPLAN_OK);
    // The comparison stops before textFlags because a load sets that field from the separator
    // found in the file, not from the plan that was saved.
    EXPECT_EQ(std::memcmp(loaded.get(), plan.get(), offsetof(tLmPlan, textFlags)), 0);
    EXPECT_EQ(loaded->textFlags, FM_SEP_CRLF);
    EXPECT_EQ(LmPlanModified(loaded.get()), 0);

    char name[32] = "zz";
    EXPECT_EQ(LmPlanReadName(&drive, id, name, sizeof name), LMPLAN_OK);
    EXPECT_STREQ(name, "Head end");
}

// A file larger than a TVLIM file can be is unreadable at once, for its name too; one of the
// bound's size loads, and so does the plan beside it.
TEST_F(LmPlanFileIo, AFileLargerThanALimitPlanCanBeIsUnreadableAtOnce)
{
    Plan plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ASSERT_TRUE(plan);
    LmPlanSetName(plan.get(), "Limits");
    uint32_t id = 0;
    ASSERT_EQ(LmPlanSave(plan.get(), &drive, &id), LMPLAN_OK);
    const QByteArray text = readFile(QString::fromLatin1(kTvlim01));
    for (const OversizedText::Case &c : OversizedText::aroundTheBound(text, LMPLAN_FILE_MOST_BYTES)) {
        SCOPED_TRACE(c.what);
        // Written beside the good file, not over it, so that the end of the loop can check that
        // the good one still loads.
        writeFile(QStringLiteral("QX410MEM/TVLIM/TVLIM02.INI"), c.content);
        const uint32_t big = FmMakeFileId(FM_KIND_TVLIM, "./QX410MEM/TVLIM/TVLIM02.INI");
        QElapsedTimer timer;
        timer.start();
        int code = -1;
        Plan loaded(LmPlanLoad(&drive, big, &code));
        char name[32] = "old";
        const int named = LmPlanReadName(&drive, big, name, sizeof name);
        if (c.refused) {
            // The second covers both calls, the load and the reading of the name. It is asked of
            // refused files alone, since an accepted one has to be read and parsed in full.
            EXPECT_LT(timer.elapsed(), 1000);
        }
        EXPECT_EQ(code, c.refused ? LMPLAN_ERR_UNREADABLE : LMPLAN_OK);
        EXPECT_EQ(loaded != nullptr, !c.refused);
        EXPECT_EQ(named, c.refused ? LMPLAN_ERR_UNREADABLE : LMPLAN_OK);
        // A refused read must clear the buffer, so the "old" put there beforehand may not survive.
        EXPECT_STREQ(name, c.refused ? "" : "Limits");

        Plan beside(LmPlanLoad(&drive, id, &code));
        ASSERT_TRUE(beside) << code;
        EXPECT_EQ(LmPlanCrc(beside.get()), LmPlanCrc(plan.get()));
    }
}

TEST_F(LmPlanFileIo, SavingOverAFileKeepsItsLineSeparator)
{
    Plan plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ASSERT_TRUE(plan);
    uint32_t id = 0;
    ASSERT_EQ(LmPlanSave(plan.get(), &drive, &id), LMPLAN_OK);
    QByteArray text = readFile(QString::fromLatin1(kTvlim01));
    // Turns the saved file into one with bare newlines, as if it had been written elsewhere, so
    // that the load has another separator to detect.
    text.replace("\r\n", "\n");
    writeFile(QString::fromLatin1(kTvlim01), text);

    int code = -1;
    Plan loaded(LmPlanLoad(&drive, id, &code));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->textFlags, FM_SEP_LF);
    LmSetLevelMax(loaded.get(), LM_KIND_FM, 100);
    // The save takes the id by pointer and may write to it; the copy leaves the original for the
    // comparison.
    uint32_t sameId = id;
    ASSERT_EQ(LmPlanSave(loaded.get(), &drive, &sameId), LMPLAN_OK);
    EXPECT_EQ(sameId, id);
    const QByteArray saved = readFile(QString::fromLatin1(kTvlim01));
    EXPECT_FALSE(saved.contains('\r'));
    EXPECT_TRUE(saved.contains("\nfm_level_max = 100\n"));
}

TEST_F(LmPlanFileIo, LoadAndReadNameAnswerTheCodeOfEachFailure)
{
    Plan plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ASSERT_TRUE(plan);
    uint32_t id = 0;
    ASSERT_EQ(LmPlanSave(plan.get(), &drive, &id), LMPLAN_OK);
    const QByteArray good = readFile(QString::fromLatin1(kTvlim01));

    // The two codes differ because reading the name needs a text that parses and has a name, while
    // a load also checks the keys and their values.
    struct Case
    {
        const char *what;
        QByteArray content;
        int loadCode;
        int nameCode;
    };
    QByteArray noPilot = good;
    // The pattern includes the CRLF of the saved file, so the line goes as a whole and leaves no
    // blank line behind.
    noPilot.replace("pilot_cn_min = off\r\n", "");
    QByteArray lowLevel = good;
    lowLevel.replace("analog_level_min = 60", "analog_level_min = 19");
    QByteArray noName = good;
    noName.replace("name = new plan\r\n", "");
    const Case cases[] = {
        {"a key missing", noPilot, LMPLAN_ERR_FORMAT, LMPLAN_OK},
        {"a value out of range", lowLevel, LMPLAN_ERR_FORMAT, LMPLAN_OK},
        {"no name", noName, LMPLAN_ERR_FORMAT, LMPLAN_ERR_FORMAT},
        {"a line that is no INI", QByteArray("this is not ini\r\nname = x\r\n"), LMPLAN_ERR_UNREADABLE,
         LMPLAN_ERR_UNREADABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The id stays valid over the rewrite, since it depends on the path and not on the
        // content.
        writeFile(QString::fromLatin1(kTvlim01), c.content);
        int code = -1;
        EXPECT_EQ(LmPlanLoad(&drive, id, &code), nullptr);
        EXPECT_EQ(code, c.loadCode);
        char name[32] = "zz";
        EXPECT_EQ(LmPlanReadName(&drive, id, name, sizeof name), c.nameCode);
        if (c.nameCode != LMPLAN_OK) {
            EXPECT_STREQ(name, "");
        }
    }

    // A well-formed id whose file does not exist answers "not found", apart from the "unreadable"
    // of a file that is there but does not parse.
    const uint32_t missing = FmMakeFileId(FM_KIND_TVLIM, "./QX410MEM/TVLIM/TVLIM02.INI");
    int code = -1;
    EXPECT_EQ(LmPlanLoad(&drive, missing, &code), nullptr);
    EXPECT_EQ(code, LMPLAN_ERR_NOT_FOUND);
    char name[8] = "zz";
    EXPECT_EQ(LmPlanReadName(&drive, missing, name, sizeof name), LMPLAN_ERR_NOT_FOUND);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(LmPlanReadName(&drive, id, nullptr, 8), LMPLAN_ERR_ARGUMENT);
    // Every open file was closed again.
    EXPECT_EQ(FmDeleteFile(&drive, id), FM_OK);
}

TEST_F(LmPlanFileIo, SaveAnswersTheCodeOfEachFailure)
{
    Plan plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ASSERT_TRUE(plan);
    uint32_t id = 0;
    EXPECT_EQ(LmPlanSave(nullptr, &drive, &id), LMPLAN_ERR_ARGUMENT);
    EXPECT_EQ(LmPlanSave(plan.get(), &drive, nullptr), LMPLAN_ERR_ARGUMENT);

    // An id other than 0 names a file to write over. If that file is absent the save fails and
    // does not create it.
    uint32_t missing = FmMakeFileId(FM_KIND_TVLIM, "./QX410MEM/TVLIM/TVLIM02.INI");
    EXPECT_EQ(LmPlanSave(plan.get(), &drive, &missing), LMPLAN_ERR_NO_FILE);
    EXPECT_FALSE(exists(QStringLiteral("QX410MEM/TVLIM/TVLIM02.INI")));

    // A full folder refuses a new file; the id stays 0, so the save can be tried again later.
    for (int number = 1; number <= 99; ++number) {
        // Pads the number to two digits, 1 becoming "01", so that the names TVLIM01 to TVLIM99 are
        // all taken.
        writeFile(QStringLiteral("QX410MEM/TVLIM/TVLIM%1.INI").arg(number, 2, 10, QLatin1Char('0')));
    }
    id = 0;
    EXPECT_EQ(LmPlanSave(plan.get(), &drive, &id), LMPLAN_ERR_NO_FILE);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(LmPlanModified(plan.get()), 0);
    LmPlanSetName(plan.get(), "x");
    EXPECT_EQ(LmPlanSave(plan.get(), &drive, &id), LMPLAN_ERR_NO_FILE);
    // A failed save must not renew the checksum; otherwise the new name would look saved although
    // no file holds it.
    EXPECT_EQ(LmPlanModified(plan.get()), 1);
}

TEST_F(LmPlanFileIo, DeleteRemovesTheFileAndMapsTheStoresAnswers)
{
    Plan plan(LmPlanNew(LMPLAN_NEW_DEFAULTS, nullptr));
    ASSERT_TRUE(plan);
    uint32_t id = 0;
    ASSERT_EQ(LmPlanSave(plan.get(), &drive, &id), LMPLAN_OK);
    ASSERT_TRUE(exists(QString::fromLatin1(kTvlim01)));

    uint32_t openId = id;
    // While the file is open the store refuses to delete it, and the file must still be there
    // afterwards. Once it is closed, the same call succeeds.
    ASSERT_EQ(FmOpenFile(&drive, &openId, FM_KIND_TVLIM, 0), FM_OK);
    EXPECT_EQ(LmPlanDeleteFile(&drive, id), LMPLAN_ERR_DELETE);
    EXPECT_TRUE(exists(QString::fromLatin1(kTvlim01)));
    FmCloseFile(&drive, id);

    EXPECT_EQ(LmPlanDeleteFile(&drive, id), LMPLAN_OK);
    EXPECT_FALSE(exists(QString::fromLatin1(kTvlim01)));
    EXPECT_EQ(LmPlanDeleteFile(&drive, id), LMPLAN_ERR_NOT_FOUND);
    // 0 and 0xFFFFFFFF are refused as arguments, not reported as missing files.
    EXPECT_EQ(LmPlanDeleteFile(&drive, 0), LMPLAN_ERR_ARGUMENT);
    EXPECT_EQ(LmPlanDeleteFile(&drive, 0xFFFFFFFFu), LMPLAN_ERR_ARGUMENT);
}

TEST_F(LmPlanFileIo, ListGivesTheIdsOfTheTvlimFilesOnly)
{
    writeFile(QStringLiteral("QX410MEM/TVLIM/TVLIM01.INI"));
    writeFile(QStringLiteral("QX410MEM/TVLIM/TVLIM03.INI"));
    writeFile(QStringLiteral("QX410MEM/TVLIM/NOTES.TXT"));
    writeFile(QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI"));

    int count = 0;
    // With a null buffer the function allocates the list itself and count is purely an output; the
    // list goes back through LmPlanFreeFileList.
    uint32_t *ids = LmPlanListFiles(&drive, nullptr, &count);
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(count, 2);
    const uint32_t first = FmMakeFileId(FM_KIND_TVLIM, "./QX410MEM/TVLIM/TVLIM01.INI");
    const uint32_t third = FmMakeFileId(FM_KIND_TVLIM, "./QX410MEM/TVLIM/TVLIM03.INI");
    // The order of the list is not fixed, so both are accepted.
    EXPECT_TRUE((ids[0] == first && ids[1] == third) || (ids[0] == third && ids[1] == first));
    LmPlanFreeFileList(ids);

    uint32_t buffer[1] = {0};
    // With a buffer from the caller, count goes in as its capacity and comes back as the number of
    // ids stored. Two files match but there is room for one, so a single id is written, and it may
    // be either.
    count = 1;
    EXPECT_EQ(LmPlanListFiles(&drive, buffer, &count), buffer);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(buffer[0] == first || buffer[0] == third);

    EXPECT_EQ(LmPlanListFiles(&drive, nullptr, nullptr), nullptr);
}
