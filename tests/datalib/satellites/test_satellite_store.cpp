/*
 * Checks that satellite tables and LNB profiles survive the trip to a drive and back as INI files,
 * and that failures answer the right code. Helpers build records in memory or write raw text into
 * a kind's folder and answer its file id; the tests then save, load, list or delete through the
 * fixture's drive. A save given id 0 makes a new file and fills the id in, and later loads use
 * that id. Loaded records belong to the caller, so smart pointers hold them. The last test uses a
 * drive whose writes and closes can be made to fail.
 */
#include "drive_fixture.h"
#include "fault_drive.h"
#include "oversized_text.h"
#include "store/drive.h"
#include "store/kinds.h"
#include "satellites/lnb.h"
#include "satellites/satellite.h"

#include <QElapsedTimer>

#include <memory>

namespace {

// Lets a unique_ptr release the record through SatFree. The pointer calls its deleter for a
// non-null record only, so a load that answered null needs no special care.
struct SatDeleter
{
    void operator()(tSatellite *sat) const { SatFree(sat); }
};
using SatPtr = std::unique_ptr<tSatellite, SatDeleter>;

struct ProfileDeleter
{
    void operator()(tLnbProfile *profile) const { LnbProfileFree(profile); }
};
using ProfilePtr = std::unique_ptr<tLnbProfile, ProfileDeleter>;

// These paths are relative to the drive's folder and serve the direct file reads. The ids are made
// from the same path with "./" in front, so the two forms must name the same file.
const char kSat1[] = "QX410MEM/SAT/SAT001.INI";
const char kLnb1[] = "QX410MEM/SATLNB/SATLNB01.INI";

// The transponders are added with 11229 before 10714 on purpose: the saved text lists 10714 first,
// so the round trip also shows that the table is kept in order of frequency and not of adding.
SatPtr storedSatellite()
{
    SatPtr sat(SatCreate(8, nullptr));
    SatSetName(sat.get(), "Astro");
    SatSetOrbPos(sat.get(), 192);
    SatSetUpdateDate(sat.get(), tDate{2026, 12, 14});
    SatAddTpText(sat.get(), "11229,h,22000,23,s2,8psk,isi,5,pls,262141", nullptr);
    SatAddTpText(sat.get(), "10714,h,22000,56,if,1200", nullptr);
    return sat;
}

// Builds a profile with two LNBs, each with one transponder on its satellite. The second LNB's
// satellite is the "West" that the header test later finds at index 1.
ProfilePtr storedProfile()
{
    ProfilePtr profile(LnbProfileNew(4, 4, nullptr));
    LnbProfileSetName(profile.get(), "Roof");
    for (uint32_t preset : {2u, 3u}) {
        tLnbCfg *source = LnbCfgPreset(preset, nullptr);
        // The source preset is freed right after this call, so everything that follows must go
        // through the returned entry, which belongs to the profile and is not freed here.
        tLnbCfg *lnb = LnbProfileAddLnb(profile.get(), source);
        LnbCfgFree(source);
        tSatellite *sat = LnbCfgGetSatellite(lnb);
        SatSetName(sat, preset == 2 ? "East" : "West");
        SatSetOrbPos(sat, preset == 2 ? 130 : 3300);
        SatAddTpText(sat, "11229,h,22000,23,s2,8psk,isi,5,pls,262141", nullptr);
    }
    return profile;
}

} // namespace

class SatelliteStore : public AttachedDriveTest
{
protected:
    // The number is padded with zeros to three digits, so 7 gives SAT007.INI. The content is
    // written as it stands, which lets a test store text that SatSave would not produce.
    uint32_t satFile(int number, const QByteArray &content)
    {
        return kindFile(FM_KIND_SAT,
                        QStringLiteral("QX410MEM/SAT/SAT%1.INI").arg(number, 3, 10, QLatin1Char('0')),
                        content);
    }

    // Profile files have two digits where satellite files have three: 5 gives SATLNB05.INI.
    uint32_t lnbFile(int number, const QByteArray &content)
    {
        return kindFile(FM_KIND_SATLNB,
                        QStringLiteral("QX410MEM/SATLNB/SATLNB%1.INI").arg(number, 2, 10, QLatin1Char('0')),
                        content);
    }
};

TEST_F(SatelliteStore, SatelliteTableRoundTripsThroughANewFile)
{
    SatPtr sat = storedSatellite();
    // Zero asks for a new file. The folder holds none yet, so the save takes number 1 and writes
    // the id of SAT001.INI back here.
    uint32_t id = 0;
    ASSERT_EQ(SatSave(sat.get(), &drive, &id), SAT_ERR_OK);
    EXPECT_EQ(id, FmMakeFileId(FM_KIND_SAT, "./QX410MEM/SAT/SAT001.INI"));
    EXPECT_EQ(SatModified(sat.get()), 0);
    // The whole text is compared, blank lines included. Key 0 of the dvb section holds the number
    // of transponders, 2, and the keys from 1 on hold their lines in ascending frequency.
    EXPECT_EQ(readFile(kSat1), QByteArray("\r\n[sattype]\r\n1 = 192\r\n2 = Astro\r\n\r\n\r\n[update]\r\n"
                                          "0 = dec 14,2026\r\n\r\n\r\n[dvb]\r\n0 = 2\r\n"
                                          "1 = 10714,h,22000,56,if,1200\r\n"
                                          "2 = 11229,h,22000,23,s2,8psk,isi,5,pls,262141\r\n\r\n\r\n"));

    int code = -1;
    SatPtr loaded(SatLoad(&drive, id, &code));
    ASSERT_TRUE(loaded) << code;
    EXPECT_EQ(code, SAT_ERR_OK);
    EXPECT_EQ(SatCompare(loaded.get(), sat.get(), 3), SAT_ERR_EQUAL);
    EXPECT_EQ(SatModified(loaded.get()), 0);
    EXPECT_EQ(loaded->textFlags, FM_SEP_CRLF);
    // The record was created with room for 8 transponders, but a full load makes room for the
    // largest table, so the capacity is not part of what the file keeps.
    EXPECT_EQ(loaded->capacity, SAT_MAX_TRANSPONDERS);

    // A header load reads name and position but takes no transponders and reserves no room for
    // them, hence a count and a capacity of 0 although the file lists two.
    SatPtr header(SatLoadHeader(&drive, id, &code));
    ASSERT_TRUE(header);
    EXPECT_EQ(code, SAT_ERR_OK);
    EXPECT_STREQ(header->name, "Astro");
    EXPECT_EQ(header->count, 0u);
    EXPECT_EQ(header->capacity, 0u);
    uint32_t position = 0;
    SatGetOrbPos(header.get(), &position);
    EXPECT_EQ(position, 192u);
}

TEST_F(SatelliteStore, SatelliteFileKeepsItsSeparatorAndReadsSemicolonComments)
{
    // '#' comments fail on the ';' line, so the second pass must start again from the top: a pass
    // that began with the lines after it would take "name" as the satellite's name.
    const uint32_t id = satFile(
        7, "[sattype]\n1 = 3300\n2 = West\n[dvb]\n; note\nname = Other\n0 = 1\n1 = 12000,v,27500,34\n");
    int code = -1;
    SatPtr sat(SatLoad(&drive, id, &code));
    ASSERT_TRUE(sat) << code;
    EXPECT_STREQ(sat->name, "West");
    EXPECT_EQ(SatTpCount(sat.get()), 1);
    EXPECT_EQ(sat->textFlags, FM_SEP_LF);
    // With the id of an existing file the save replaces that file and leaves the id alone. The
    // text now starts with a line feed that the input did not have, which shows that the file was
    // written anew and with its own separator instead of CR LF.
    uint32_t saved = id;
    ASSERT_EQ(SatSave(sat.get(), &drive, &saved), SAT_ERR_OK);
    EXPECT_EQ(saved, id);
    EXPECT_TRUE(readFile("QX410MEM/SAT/SAT007.INI").startsWith("\n[sattype]\n1 = 3300\n2 = West\n"));
}

TEST_F(SatelliteStore, SatelliteLoadAnswersTheCodeOfEachFailure)
{
    // The first file has a line that is neither section, key nor comment; the second is readable
    // but lacks key 2, the name; the third id is well formed but no file stands behind it.
    const uint32_t garbled = satFile(1, "[sattype]\n1 = 10\n2 = A\nno ini line\n");
    const uint32_t unnamed = satFile(2, "[sattype]\n1 = 10\n");
    const uint32_t missing = FmMakeFileId(FM_KIND_SAT, "./QX410MEM/SAT/SAT099.INI");
    struct Case
    {
        uint32_t id;
        int full;
        int header;
        bool headerRecord; // a header read still answers the record
    } const cases[] = {
        {garbled, SAT_ERR_FAILED_TO_READ, SAT_ERR_FAILED_TO_READ, false},
        {unnamed, SAT_ERR_FORMAT_ERROR, SAT_ERR_FORMAT_ERROR, true},
        {missing, SAT_ERR_NOT_EXISTS, SAT_ERR_NOT_EXISTS, false},
    };
    for (const Case &c : cases) {
        int code = -1;
        SatPtr full(SatLoad(&drive, c.id, &code));
        EXPECT_EQ(code, c.full) << c.id;
        EXPECT_EQ(full != nullptr, c.full == SAT_ERR_OK);
        // For the unnamed file this answers a record together with the format error, so the code
        // and not the pointer tells whether a header was good. The smart pointer frees the record
        // in that case too.
        SatPtr header(SatLoadHeader(&drive, c.id, &code));
        EXPECT_EQ(code, c.header) << c.id;
        EXPECT_EQ(header != nullptr, c.headerRecord);
    }
    // Every file was closed again.
    EXPECT_EQ(SatDeleteFile(&drive, garbled), SAT_ERR_OK);
    // The second delete finds nothing, which proves that the first one removed the file.
    EXPECT_EQ(SatDeleteFile(&drive, garbled), SAT_ERR_NOT_EXISTS);
    EXPECT_EQ(SatDeleteFile(&drive, 0), SAT_ERR_BAD_INPUT_PARAMETERS);
    uint32_t id = 0;
    EXPECT_EQ(SatSave(nullptr, &drive, &id), SAT_ERR_BAD_INPUT_PARAMETERS);
    // The id pointer is required even for a good record, because the save reads from it whether to
    // create or replace. The temporary record lives until the end of the whole statement, so its
    // pointer holds during the call.
    EXPECT_EQ(SatSave(storedSatellite().get(), &drive, nullptr), SAT_ERR_BAD_INPUT_PARAMETERS);
}

// A file larger than a SAT file can be is unreadable at once, for its header too; one of the bound's
// size loads, and so does the table beside it.
TEST_F(SatelliteStore, AFileLargerThanASatelliteTableCanBeIsUnreadableAtOnce)
{
    SatPtr sat = storedSatellite();
    uint32_t id = 0;
    ASSERT_EQ(SatSave(sat.get(), &drive, &id), SAT_ERR_OK);
    const QByteArray text = readFile(kSat1);
    // The cases are built from a real saved table, so an accepted one still has to give the same
    // satellite. Each replaces the file SAT002.INI while SAT001.INI stays as the neighbour.
    for (const OversizedText::Case &c : OversizedText::aroundTheBound(text, SAT_FILE_MOST_BYTES)) {
        SCOPED_TRACE(c.what);
        const uint32_t big = satFile(2, c.content);
        QElapsedTimer timer;
        timer.start();
        int code = -1;
        SatPtr loaded(SatLoad(&drive, big, &code));
        int headerCode = -1;
        SatPtr header(SatLoadHeader(&drive, big, &headerCode));
        if (c.refused) {
            // One second covers the full read and the header read together. Only refused files are
            // timed, since a file of the bound's size has to be parsed in full.
            EXPECT_LT(timer.elapsed(), 1000);
        }
        EXPECT_EQ(code, c.refused ? SAT_ERR_FAILED_TO_READ : SAT_ERR_OK);
        EXPECT_EQ(loaded != nullptr, !c.refused);
        EXPECT_EQ(headerCode, c.refused ? SAT_ERR_FAILED_TO_READ : SAT_ERR_OK);
        EXPECT_EQ(header != nullptr, !c.refused);

        SatPtr beside(SatLoad(&drive, id, &code));
        ASSERT_TRUE(beside) << code;
        EXPECT_EQ(SatCompare(beside.get(), sat.get(), 3), SAT_ERR_EQUAL);
    }
}

// Where the drive cannot tell a file's size, the reader stops at the bound: a file past it is
// unreadable, while one within it loads also when its second pass (';' comments) reads it again.
TEST_F(SatelliteStore, WithoutItsSizeAFileIsReadUpToTheBoundOnEachPass)
{
    // Both ways to ask for a size are taken away before the first save, so saving has to work
    // without them as well as loading.
    drive.openFileSize = nullptr;
    drive.fileSize = nullptr;
    SatPtr sat = storedSatellite();
    uint32_t id = 0;
    ASSERT_EQ(SatSave(sat.get(), &drive, &id), SAT_ERR_OK);
    const QByteArray text = readFile(kSat1);
    const QByteArray note = "; note\r\n";
    // The comment stands at the end of the first content, so the first pass reads nearly up to the
    // bound before it meets the ';'. The second pass then reads the same bytes again: a byte count
    // carried over from the first would pass the bound and refuse a file that fits. The 100 bytes
    // held back leave room for the 8 bytes of the note.
    const struct
    {
        const char *what;
        QByteArray content;
        int code;
    } cases[] = {
        {"keys and a ';' comment within the bound",
         OversizedText::withKeysPast(text, SAT_FILE_MOST_BYTES - 100) + note, SAT_ERR_OK},
        {"keys past the bound", OversizedText::withKeysPast(text, 2 * SAT_FILE_MOST_BYTES),
         SAT_ERR_FAILED_TO_READ},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t big = satFile(2, c.content);
        int code = -1;
        SatPtr loaded(SatLoad(&drive, big, &code));
        EXPECT_EQ(code, c.code);
        if (loaded) {
            EXPECT_EQ(SatCompare(loaded.get(), sat.get(), 3), SAT_ERR_EQUAL);
        }
    }
}

// A file larger than a SATLNB file can be is unreadable at once, for its header too; one of the
// bound's size loads, and so does the profile beside it.
TEST_F(SatelliteStore, AFileLargerThanAnLnbProfileCanBeIsUnreadableAtOnce)
{
    ProfilePtr profile = storedProfile();
    uint32_t id = 0;
    ASSERT_EQ(LnbProfileSave(profile.get(), &drive, &id), CFG_ERR_OK);
    const QByteArray text = readFile(kLnb1);
    for (const OversizedText::Case &c : OversizedText::aroundTheBound(text, LNB_FILE_MOST_BYTES)) {
        SCOPED_TRACE(c.what);
        const uint32_t big = lnbFile(2, c.content);
        // The clock starts after the file is written, so the time to store the big content does
        // not count against the reader.
        QElapsedTimer timer;
        timer.start();
        int code = -1;
        ProfilePtr loaded(LnbProfileLoad(&drive, big, &code));
        int headerCode = -1;
        ProfilePtr header(LnbProfileLoadHeader(&drive, big, &headerCode));
        if (c.refused) {
            EXPECT_LT(timer.elapsed(), 1000);
        }
        EXPECT_EQ(code, c.refused ? CFG_ERR_FAILED_TO_READ : CFG_ERR_OK);
        EXPECT_EQ(loaded != nullptr, !c.refused);
        EXPECT_EQ(headerCode, c.refused ? CFG_ERR_FAILED_TO_READ : CFG_ERR_OK);
        EXPECT_EQ(header != nullptr, !c.refused);

        // The profile in SATLNB01.INI must still load and compare equal after its neighbour was
        // refused or accepted.
        ProfilePtr beside(LnbProfileLoad(&drive, id, &code));
        ASSERT_TRUE(beside) << code;
        EXPECT_EQ(LnbProfileEqual(beside.get(), profile.get()), CFG_ERR_EQUAL);
    }
}

TEST_F(SatelliteStore, ListsGiveTheIdsOfTheirOwnFolders)
{
    const uint32_t sat = satFile(2, "[sattype]\n1 = 0\n2 = A\n");
    const uint32_t lnb = lnbFile(5, "[lnbsat]\n0 = P\n1 = 0\n");
    int count = 0;
    // One file lies in each of the two folders, so a count of 1 and the matching id show that the
    // list holds nothing of the other kind. The caller owns the list and hands it back through the
    // function of the same family.
    uint32_t *ids = SatListFiles(&drive, nullptr, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], sat);
    SatFreeFileList(ids);
    ids = LnbProfileListFiles(&drive, nullptr, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(ids[0], lnb);
    LnbProfileFreeFileList(ids);
}

TEST_F(SatelliteStore, LnbProfileRoundTripsThroughANewFile)
{
    ProfilePtr profile = storedProfile();
    uint32_t id = 0;
    ASSERT_EQ(LnbProfileSave(profile.get(), &drive, &id), CFG_ERR_OK);
    EXPECT_EQ(id, FmMakeFileId(FM_KIND_SATLNB, "./QX410MEM/SATLNB/SATLNB01.INI"));
    EXPECT_EQ(LnbProfileModified(profile.get()), 0);
    EXPECT_TRUE(readFile(kLnb1).startsWith("\r\n[lnbsat]\r\n0 = Roof\r\n1 = 2\r\n"));

    int code = -1;
    ProfilePtr loaded(LnbProfileLoad(&drive, id, &code));
    ASSERT_TRUE(loaded) << code;
    EXPECT_EQ(LnbProfileEqual(loaded.get(), profile.get()), CFG_ERR_EQUAL);
    EXPECT_EQ(LnbProfileModified(loaded.get()), 0);
    EXPECT_EQ(loaded->textFlags, FM_SEP_CRLF);

    // Unlike a satellite's header, a profile's header keeps its LNBs and the names of their
    // satellites; only the transponders are left out.
    ProfilePtr header(LnbProfileLoadHeader(&drive, id, &code));
    ASSERT_TRUE(header) << code;
    EXPECT_EQ(LnbProfileLnbCount(header.get()), 2);
    EXPECT_STREQ(header->satellites[1]->name, "West");
    EXPECT_EQ(header->satellites[1]->count, 0u);
    EXPECT_EQ(LnbProfileDeleteFile(&drive, id), CFG_ERR_OK);
    EXPECT_EQ(LnbProfileDeleteFile(&drive, id), CFG_ERR_NOT_EXISTS);
}

TEST_F(SatelliteStore, LnbProfileLoadAnswersTheCodeOfEachFailure)
{
    const uint32_t garbled = lnbFile(1, "[lnbsat]\n0 = P\nno ini line\n");
    // This text announces five LNBs, and the header read refuses it as well. The next one has an
    // LNB section with nothing but a name: the full read refuses it, while the header read does
    // not look that far and succeeds.
    const uint32_t tooMany = lnbFile(2, "[lnbsat]\n0 = P\n1 = 5\n");
    const uint32_t noType =
        lnbFile(3, "[lnbsat]\n0 = P\n1 = 1\n[lnb1]\n0 = L\n[satellite1]\n1 = 0\n2 = jan 1,2020\n");
    const uint32_t missing = FmMakeFileId(FM_KIND_SATLNB, "./QX410MEM/SATLNB/SATLNB40.INI");
    struct Case
    {
        uint32_t id;
        int full;
        int header;
    } const cases[] = {
        {garbled, CFG_ERR_FAILED_TO_READ, CFG_ERR_FAILED_TO_READ},
        {tooMany, CFG_ERR_FORMAT_ERROR, CFG_ERR_FORMAT_ERROR},
        {noType, CFG_ERR_FORMAT_ERROR, CFG_ERR_OK},
        {missing, CFG_ERR_NOT_EXISTS, CFG_ERR_NOT_EXISTS},
    };
    for (const Case &c : cases) {
        int code = -1;
        ProfilePtr full(LnbProfileLoad(&drive, c.id, &code));
        EXPECT_EQ(code, c.full) << c.id;
        EXPECT_EQ(full != nullptr, c.full == CFG_ERR_OK);
        ProfilePtr header(LnbProfileLoadHeader(&drive, c.id, &code));
        EXPECT_EQ(code, c.header) << c.id;
        // A profile header that fails never comes with a record here, in contrast to the unnamed
        // satellite above.
        EXPECT_EQ(header != nullptr, c.header == CFG_ERR_OK);
    }
    uint32_t id = 0;
    EXPECT_EQ(LnbProfileSave(nullptr, &drive, &id), CFG_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(LnbProfileDeleteFile(&drive, garbled), CFG_ERR_OK);
}

// A nonzero id means "replace this file". When that file is gone, the save must not make it again
// under the old number, and the record stays modified because nothing was stored.
TEST_F(SatelliteStore, SavingOverAMissingIdCreatesNothing)
{
    SatPtr sat = storedSatellite();
    uint32_t id = FmMakeFileId(FM_KIND_SAT, "./QX410MEM/SAT/SAT010.INI");
    EXPECT_EQ(SatSave(sat.get(), &drive, &id), SAT_ERR_SAVE_NOT_FOUND);
    EXPECT_EQ(SatModified(sat.get()), 1);
    ProfilePtr profile = storedProfile();
    id = FmMakeFileId(FM_KIND_SATLNB, "./QX410MEM/SATLNB/SATLNB10.INI");
    EXPECT_EQ(LnbProfileSave(profile.get(), &drive, &id), CFG_ERR_SAVE_NOT_FOUND);
    EXPECT_FALSE(exists("QX410MEM/SAT/SAT010.INI"));
}

// Gives these tests their own suite on the fixture that supplies the faulty drive.
class SatelliteStoreFaults : public FaultDriveTest
{
};

TEST_F(SatelliteStoreFaults, AFailedSaveKeepsTheStoredFileAndTheRecordModified)
{
    // The same bytes go into both files, since the test compares them only as bytes and never
    // loads them.
    const QByteArray old("\r\n[sattype]\r\n1 = 0\r\n2 = Old\r\n\r\n\r\n");
    writeFile(kSat1, old);
    writeFile(kLnb1, old);
    uint32_t satId = FmMakeFileId(FM_KIND_SAT, "./QX410MEM/SAT/SAT001.INI");
    uint32_t lnbId = FmMakeFileId(FM_KIND_SATLNB, "./QX410MEM/SATLNB/SATLNB01.INI");
    // The first round fails the second write call and lets the close succeed; the second round
    // fails no write, only the close, as when buffered bytes cannot be flushed.
    for (bool failClose : {false, true}) {
        SCOPED_TRACE(failClose ? "close" : "write");
        SatPtr sat = storedSatellite();
        ProfilePtr profile = storedProfile();
        for (int which = 0; which < 2; ++which) {
            // The failing write is counted from this reset, so each save meets its fault at the
            // same point whatever the save before it wrote.
            faulty->writeCalls = 0;
            faulty->failWriteAt = failClose ? 0 : 2;
            faulty->failClose = failClose;
            const int result = which == 0 ? SatSave(sat.get(), &faulty->drive, &satId)
                                          : LnbProfileSave(profile.get(), &faulty->drive, &lnbId);
            faulty->failClose = false;
            EXPECT_TRUE(result == SAT_ERR_FAILED_TO_WRITE || result == SAT_ERR_NO_ENOUGH_MEMORY) << result;
        }
        // The flags must stay set, or the user's changes would pass for stored while the files
        // still hold the old text.
        EXPECT_EQ(SatModified(sat.get()), 1);
        EXPECT_EQ(LnbProfileModified(profile.get()), 1);
        EXPECT_EQ(readFile(kSat1), old);
        EXPECT_EQ(readFile(kLnb1), old);
    }
}
