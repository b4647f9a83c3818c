/*
 * Checks the layer that opens, reads, writes and deletes stored files by id, mostly through a
 * drive bound to a folder of the PC. A file opened for writing goes to a temporary that takes the
 * real name at a good close, so many tests look at three things after a save: the answer, the
 * bytes under the real name, and whether a temporary was left. A failed write is remembered until
 * the close. Fixtures add a drive with switchable faults, a small disk that really fills up, and
 * work done as an unprivileged user. Open files and text modes belong to the drive, so each test
 * closes what it opens before it looks at the result.
 */
#include "drive_fixture.h"
#include "fault_drive.h"
#include "store/attach.h"
#include "store/copies.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "store/kinds.h"
#include "store/publication.h"
#include "full_disk.h"

#include <QDateTime>
#include <QDirIterator>

#include <atomic>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The low bits of the flags choose the mode and are combined with the text and separator bits. The
// tests also use 3 and 5, which count as writing modes, while 6 is refused.
constexpr uint32_t kRead = 0;
constexpr uint32_t kReadUpdate = 1;
constexpr uint32_t kWrite = 2;
constexpr uint32_t kAppend = 4;
constexpr uint32_t kTextWrite = kWrite | FM_OPEN_TEXT;         // 18
// The sum shows the bits: 16 for text and 480 for the automatic separator, that is bits 5 to 8,
// give 496. This is why 0x200 is the first bit that an open refuses.
constexpr uint32_t kTextReadAuto = FM_OPEN_TEXT | FM_SEP_AUTO; // 496
// A refused create leaves this in the caller's id, so that the id cannot be mistaken for 0, which
// would ask for a new file again.
constexpr uint32_t kNoId = 0xFFFFFFFFu;
const char kPlan1[] = "./QX410MEM/TVPLAN/TVPLAN01.INI";

// Every line FmReadLine gives until the end, with a buffer of the given size.
std::vector<std::string> readLines(tFmDrive *drive, uint32_t id, uint32_t size = 256)
{
    // The result holds pieces and not always whole lines: a line longer than size - 1 characters
    // is spread over several entries, and only the last of them ends in a newline.
    std::vector<std::string> lines;
    std::vector<char> buffer(size);
    int rc = FM_OK;
    while ((rc = FmReadLine(drive, id, buffer.data(), size)) == FM_OK)
        lines.emplace_back(buffer.data());
    // The loop stops at any answer but FM_OK, so this tells the end of the file from an error. It
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(rc, FM_EOF);
    return lines;
}

// Names below a folder of the drive, so that a test can see that no temporary was left.
QStringList filesBelow(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QFileInfo(it.next()).fileName();
    // Sorting makes the list comparable and puts names that start with '~' behind those that start
    // with a letter, so a test finds a temporary at the end.
    names.sort();
    return names;
}

} // namespace

// Supplies numbered plan files. The number is padded to two digits, so 1 gives TVPLAN01.INI, the
// file that kPlan1 names.
class FileOpsTest : public AttachedDriveTest
{
protected:
    // Writes a plan file and answers its id.
    uint32_t plan(int number, const QByteArray &content)
    {
        return kindFile(FM_KIND_TVPLAN,
                        QStringLiteral("QX410MEM/TVPLAN/TVPLAN%1.INI").arg(number, 2, 10, QLatin1Char('0')),
                        content);
    }

    QByteArray planContent(int number) const
    {
        return readFile(QStringLiteral("QX410MEM/TVPLAN/TVPLAN%1.INI").arg(number, 2, 10, QLatin1Char('0')));
    }
};

// --- Opening -----------------------------------------------------------------------------------

TEST_F(FileOpsTest, CreatingAFileTakesTheFirstNumberAndWritesTextWithCrLf)
{
    // With id 0 the open picks the first free number and writes the id back. No separator is asked
    // for, so the drive's own, CR LF, is used.
    uint32_t id = 0;
    ASSERT_EQ(FmOpenFile(&drive, &id, FM_KIND_TVPLAN, kTextWrite), FM_OK);
    EXPECT_EQ(id, FmMakeFileId(FM_KIND_TVPLAN, kPlan1));
    EXPECT_EQ(FmTextFlags(&drive, id), FM_SEP_CRLF);
    EXPECT_EQ(FmWriteText(&drive, id, "a\nb\n"), FM_OK);
    EXPECT_EQ(FmCloseFile(&drive, id), FM_OK);
    EXPECT_EQ(planContent(1), QByteArray("a\r\nb\r\n"));
    // The separator is known only while the file is open; after the close the same id answers that
    // there are no flags, and a second close is refused.
    EXPECT_EQ(FmTextFlags(&drive, id), FM_TEXT_FLAGS_NONE);
    EXPECT_EQ(FmCloseFile(&drive, id), FM_ERR_NOT_OPEN);
}

TEST_F(FileOpsTest, OpenRefusesBadArgumentsAndFullTables)
{
    const uint32_t existing = plan(1, "x");
    // In the row for kind bits, 0x58000000 shifted right by 27 is 11, one more than the highest
    // kind. The last row has a well-formed id without a file and so gets another code than the
    // malformed ones.
    struct Case
    {
        const char *what;
        tFmDrive *drive;
        uint32_t id;
        uint32_t kind;
        uint32_t flags;
        int result;
        // An id that came in as 0 goes out as kNoId on a refusal, while a nonzero id comes back as
        // it was passed.
        uint32_t idAfter;
    } const cases[] = {
        {"read of id 0", &drive, 0, 0, kRead, FM_ERR_BAD_ID, kNoId},
        {"null drive, create", nullptr, 0, 0, kWrite, FM_ERR_ARGUMENT, kNoId},
        {"kind above 10", &drive, 0, 11, kWrite, FM_ERR_KIND, kNoId},
        {"null drive", nullptr, existing, 0, kRead, FM_ERR_ARGUMENT, existing},
        {"all-ones id", &drive, kNoId, 0, kRead, FM_ERR_BAD_ID, kNoId},
        {"kind bits above 10", &drive, 0x58000000u, 0, kRead, FM_ERR_BAD_ID, 0x58000000u},
        {"mode 6", &drive, existing, 0, 6, FM_ERR_ARGUMENT, existing},
        {"bit above 8", &drive, existing, 0, 0x200, FM_ERR_ARGUMENT, existing},
        {"separator choice 0x60", &drive, existing, 0, FM_OPEN_TEXT | 0x60, FM_ERR_ARGUMENT, existing},
        {"not found", &drive, FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN09.INI"), 0, kRead, FM_ERR_NOT_FOUND,
         FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN09.INI")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t id = c.id;
        EXPECT_EQ(FmOpenFile(c.drive, &id, c.kind, c.flags), c.result);
        EXPECT_EQ(id, c.idAfter);
    }
    // A null id pointer needs its own line, since the loop above always passes the address of a
    // variable.
    EXPECT_EQ(FmOpenFile(&drive, nullptr, 0, kRead), FM_ERR_ARGUMENT);

    uint32_t id = existing;
    ASSERT_EQ(FmOpenFile(&drive, &id, 0, kRead), FM_OK);
    EXPECT_EQ(FmOpenFile(&drive, &id, 0, kRead), FM_ERR_ALREADY_OPEN);
    // The open table has eight places: plan 1 is open already and 2 to 8 fill the other seven. The
    // ninth is refused until FmCloseAll empties the table, and its id is still good for the second
    // try.
    for (int n = 2; n <= 8; ++n) {
        uint32_t other = plan(n, "x");
        ASSERT_EQ(FmOpenFile(&drive, &other, 0, kRead), FM_OK) << n;
    }
    uint32_t ninth = plan(9, "x");
    EXPECT_EQ(FmOpenFile(&drive, &ninth, 0, kRead), FM_ERR_TABLE_FULL);
    EXPECT_EQ(FmCloseAll(&drive), FM_OK);
    EXPECT_EQ(FmOpenFile(&drive, &ninth, 0, kRead), FM_OK);
}

TEST_F(FileOpsTest, CreatingInAFullKindAnswersNotFound)
{
    // Takes every number the kind allows, from 1 to its maximum, so that the search for a free one
    // finds none.
    for (int n = 1; n <= FmKindTable[FM_KIND_SATLNB].maximum; ++n)
        writeFile(QStringLiteral("QX410MEM/SATLNB/SATLNB%1.INI").arg(n, 2, 10, QLatin1Char('0')));
    uint32_t id = 0;
    EXPECT_EQ(FmOpenFile(&drive, &id, FM_KIND_SATLNB, kWrite), FM_ERR_NOT_FOUND);
    EXPECT_EQ(id, kNoId);
}

// --- Text lines ----------------------------------------------------------------------------------

namespace {

// The drive's open slot is a plain function pointer and cannot carry state, so the counter and the
// real function have to live outside the test.
std::atomic<int> g_opens{0};
void *(*g_open)(tFmDrive *, const char *, const char *) = nullptr;

// Counts the call and passes it on unchanged to the function saved in g_open, so the file really
// opens.
void *countedOpen(tFmDrive *drive, const char *path, const char *mode)
{
    ++g_opens;
    return g_open(drive, path, mode);
}

} // namespace

// The separator is found from the file's first bytes through the handle that reads it: the file is
// opened once.
TEST_F(FileOpsTest, ReadsLinesWithTheFilesOwnSeparator)
{
    // The real function must be saved before the slot is replaced; the other way round countedOpen
    // would call itself without end.
    g_open = drive.open;
    drive.open = countedOpen;
    // Each row gives the separator that the open must find. In "a\nb\r\n" the CR LF wins, so the
    // lone LF is ordinary text and the file has one line. A last line without a separator, such as
    // "two", is still given with a newline.
    struct Case
    {
        const char *what;
        QByteArray content;
        uint32_t option;
        std::vector<std::string> lines;
    } const cases[] = {
        {"CR LF, no final separator", "one\r\ntwo", FM_SEP_CRLF, {"one\n", "two\n"}},
        {"CR LF wins over a lone LF", "a\nb\r\n", FM_SEP_CRLF, {"a\nb\n"}},
        {"LF", "a\nb\n", FM_SEP_LF, {"a\n", "b\n"}},
        {"CR", "a\rb\r", FM_SEP_CR, {"a\n", "b\n"}},
        {"no separator: the drive's option", QByteArray(300, 'z'), FM_SEP_CRLF, {std::string(255, 'z')}},
        {"empty", "", FM_SEP_CRLF, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t id = plan(1, c.content);
        // The count starts after the plan was written, so it covers the open alone.
        g_opens = 0;
        ASSERT_EQ(FmOpenFile(&drive, &id, 0, kTextReadAuto), FM_OK);
        EXPECT_EQ(g_opens, 1);
        EXPECT_EQ(FmTextFlags(&drive, id), c.option);
        std::vector<std::string> lines = readLines(&drive, id);
        if (c.content.size() == 300) {
            // 255 characters fill the buffer, the rest comes as the next piece.
            ASSERT_EQ(lines.size(), 2u);
            // Of the 300 characters the first piece took 255, so 45 are left, and this last piece
            // gets the newline that the file itself lacks. The list is then cut to one entry to
            // match the table.
            EXPECT_EQ(lines[1], std::string(45, 'z') + "\n");
            lines.resize(1);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(FmCloseFile(&drive, id), FM_OK);
    }
}

TEST_F(FileOpsTest, LongLinesComeInPiecesThatStayInsideTheBuffer)
{
    uint32_t id = plan(1, "abcdef\r\ngh\r\n");
    ASSERT_EQ(FmOpenFile(&drive, &id, 0, kTextReadAuto), FM_OK);
    // One byte more than the reader is told about: the fifth keeps its '#' as long as nothing is
    // written past the given size.
    char buffer[5];
    std::memset(buffer, '#', sizeof buffer);
    // Four bytes hold three characters and the closing zero, so "abcdef" comes as "abc" and "def".
    ASSERT_EQ(FmReadLine(&drive, id, buffer, 4), FM_OK);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#');
    // The separator cannot fit behind "def" in 4 bytes: it comes alone, so that pieces joined
    // again give the line.
    ASSERT_EQ(FmReadLine(&drive, id, buffer, 4), FM_OK);
    EXPECT_STREQ(buffer, "def");
    ASSERT_EQ(FmReadLine(&drive, id, buffer, 4), FM_OK);
    EXPECT_STREQ(buffer, "\n");
    ASSERT_EQ(FmReadLine(&drive, id, buffer, 4), FM_OK);
    // Two characters, the newline and the zero fill the four bytes exactly, so here the newline
    // can stay with its text.
    EXPECT_STREQ(buffer, "gh\n");
    EXPECT_EQ(buffer[4], '#');
    EXPECT_EQ(FmReadLine(&drive, id, buffer, 4), FM_EOF);
    // A buffer of one byte has room for the closing zero only. Reading into it could never
    // advance, so it is refused as an argument.
    EXPECT_EQ(FmReadLine(&drive, id, buffer, 1), FM_ERR_ARGUMENT);
    EXPECT_EQ(FmReadLine(&drive, id, nullptr, 4), FM_ERR_ARGUMENT);
    FmCloseFile(&drive, id);

    // A file opened without the text flag has no separator, so the line functions refuse it while
    // it is open. Once it is closed, the answer changes to "not open".
    uint32_t binary = plan(2, "x\n");
    ASSERT_EQ(FmOpenFile(&drive, &binary, 0, kRead), FM_OK);
    EXPECT_EQ(FmReadLine(&drive, binary, buffer, 4), FM_ERR_ARGUMENT);
    EXPECT_EQ(FmWriteText(&drive, binary, "x"), FM_ERR_ARGUMENT);
    FmCloseFile(&drive, binary);
    EXPECT_EQ(FmReadLine(&drive, binary, buffer, 4), FM_ERR_NOT_OPEN);
}

TEST_F(FileOpsTest, SeparatorSplitAcrossTheLineBufferIsStillOneSeparator)
{
    // One byte less than the reader's own buffer, so that the CR is the last byte of the first
    // filling. A reader that looked at each filling alone would take the CR without its LF.
    QByteArray content(int(FM_LINE_BUFFER_SIZE) - 1, 'a');
    content += "\r\nlast\r\n"; // the CR ends the first 64 KiB, the LF begins the next
    uint32_t id = plan(1, content);
    ASSERT_EQ(FmOpenFile(&drive, &id, 0, kTextReadAuto), FM_OK);
    // The caller's buffer is twice as large, so the long line arrives in one piece and only the
    // inner boundary is tested.
    const std::vector<std::string> lines = readLines(&drive, id, 2 * FM_LINE_BUFFER_SIZE);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(FM_LINE_BUFFER_SIZE - 1, 'a') + "\n");
    EXPECT_EQ(lines[1], "last\n");
    FmCloseFile(&drive, id);
}

// A reader of bytes already in memory takes the lines the file gives when it is opened in text mode:
// the same separator from the same first bytes, the same pieces of long lines, the same last line.
TEST_F(FileOpsTest, BytesInMemoryGiveTheLinesOfTheFileOpenInTextMode)
{
    QByteArray longFirst(300, 'q');
    longFirst += "\nnext\n"; // the first 255 bytes hold no separator: the drive's choice
    QByteArray splitAtFull("abc\r\ndef\r\n");
    // The contents mix the separators and put them at awkward places: doubled, at the very start,
    // after a text that just fills a buffer. The one with a zero byte is given its length, 7,
    // because a plain literal would end at that zero.
    const QByteArray contents[] = {
        "one\r\ntwo",       "a\nb\r\nc\rd\r\n", "a\nb\n\n",  "a\rb\r",   "\r\n\r\n", "x\r",
        QByteArray("a\0b\r\nc", 7), "", "\n",   longFirst, splitAtFull, "ab\r\rc\r\n",
    };
    for (const QByteArray &content : contents) {
        // Two is the smallest size a line read accepts and gives one character at a time; 256
        // holds most of these lines whole. The sizes between cut lines before, inside and after
        // the separator.
        for (const uint32_t size : {2u, 3u, 4u, 5u, 256u}) {
            // The content is shown in hex, since line ends and zero bytes would garble the
            // message.
            SCOPED_TRACE(std::string(content.toHex().constData()) + " in " + std::to_string(size));
            uint32_t id = plan(1, content);
            ASSERT_EQ(FmOpenFile(&drive, &id, 0, kTextReadAuto), FM_OK);
            std::vector<char> buffer(size);
            // Each entry pairs the answer with the text left in the buffer. The loops store the
            // final answer too, so both readers must also end after the same number of pieces and
            // with the same code.
            std::vector<std::pair<int, std::string>> fromFile, fromBytes;
            int rc = FM_OK;
            do {
                rc = FmReadLine(&drive, id, buffer.data(), size);
                fromFile.emplace_back(rc, std::string(buffer.data()));
            } while (rc == FM_OK);
            EXPECT_EQ(FmCloseFile(&drive, id), FM_OK);

            // The separator is chosen from the bytes themselves, the way the open with the
            // automatic choice does it for the file.
            const tFmTextMode *mode = FmTextModeOfSample(&drive, content.constData(), uint32_t(content.size()));
            // The feed starts at offset 0 and ends at the content's size. It is made once for each
            // size and then passed to each call, because it carries the position from one piece to
            // the next.
            tFmLineFeed feed{content.constData(), 0, uint32_t(content.size()), nullptr, nullptr};
            do {
                rc = FmTakeLine(&feed, mode->separator, buffer.data(), size);
                fromBytes.emplace_back(rc, std::string(buffer.data()));
            } while (rc == FM_OK);
            EXPECT_EQ(fromBytes, fromFile);
        }
    }
}

TEST_F(FileOpsTest, WriteTextTurnsEachNewlineIntoTheSeparator)
{
    // Empty text writes nothing, yet the file still changes from "old" to empty, because the open
    // for writing already replaces the content.
    struct Case
    {
        uint32_t separator;
        const char *text;
        QByteArray written;
    } const cases[] = {
        {FM_SEP_CRLF, "x\ny", "x\r\ny"},     {FM_SEP_CRLF, "\n", "\r\n"},     {FM_SEP_CRLF, "", ""},
        {FM_SEP_CRLF, "\n\nz", "\r\n\r\nz"}, {FM_SEP_LF, "x\ny\n", "x\ny\n"}, {FM_SEP_CR, "x\ny\n", "x\ry\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t id = plan(1, "old");
        ASSERT_EQ(FmOpenFile(&drive, &id, 0, kTextWrite | c.separator), FM_OK);
        EXPECT_EQ(FmTextFlags(&drive, id), c.separator);
        EXPECT_EQ(FmWriteText(&drive, id, c.text), FM_OK);
        // A null text is refused without counting as a failed write: the close after it still
        // succeeds and the text written before it is stored.
        EXPECT_EQ(FmWriteText(&drive, id, nullptr), FM_ERR_ARGUMENT);
        ASSERT_EQ(FmCloseFile(&drive, id), FM_OK);
        EXPECT_EQ(planContent(1), c.written);
    }
}

TEST_F(FileOpsTest, AFileReadAndWrittenBackKeepsItsLineEnds)
{
    // The three contents differ only in their separator, so a write that always took the drive's
    // CR LF would fail on the second and third.
    for (const QByteArray &content : {QByteArray("a\r\nb\r\n"), QByteArray("a\nb\n"), QByteArray("a\rb\r")}) {
        uint32_t id = plan(1, content);
        ASSERT_EQ(FmOpenFile(&drive, &id, 0, kTextReadAuto), FM_OK);
        const std::vector<std::string> lines = readLines(&drive, id);
        // Must be asked before the close, which forgets the file's separator. These flags are then
        // joined with the write mode to open the file again.
        const uint32_t remembered = FmTextFlags(&drive, id);
        ASSERT_EQ(FmCloseFile(&drive, id), FM_OK);

        ASSERT_EQ(FmOpenFile(&drive, &id, 0, remembered | kTextWrite), FM_OK);
        for (const std::string &line : lines)
            ASSERT_EQ(FmWriteText(&drive, id, line.c_str()), FM_OK);
        ASSERT_EQ(FmCloseFile(&drive, id), FM_OK);
        EXPECT_EQ(planContent(1), content);
    }
    // The automatic choice on a new file takes the drive's CR LF.
    uint32_t fresh = 0;
    ASSERT_EQ(FmOpenFile(&drive, &fresh, FM_KIND_TVLIM, FM_TEXT_FLAGS_NONE | kTextWrite), FM_OK);
    FmWriteText(&drive, fresh, "k=v\n");
    ASSERT_EQ(FmCloseFile(&drive, fresh), FM_OK);
    EXPECT_EQ(readFile("QX410MEM/TVLIM/TVLIM01.INI"), QByteArray("k=v\r\n"));
}

// --- Binary reads and writes -----------------------------------------------------------------------

TEST_F(FileOpsTest, BlockReadsAndWritesFollowThePositionRules)
{
    // The file is opened for update so that one handle serves reads and writes. After the read of
    // 3 bytes at 2 the position is 5, so the read from the current position gives "56".
    uint32_t id = plan(1, "0123456789");
    ASSERT_EQ(FmOpenFile(&drive, &id, 0, kReadUpdate), FM_OK);
    char buffer[16] = {};
    EXPECT_EQ(FmBlockIo(&drive, id, 2, 3, buffer), FM_OK);
    EXPECT_EQ(std::string(buffer, 3), "234");
    EXPECT_EQ(FmBlockIo(&drive, id, FM_POS_CURRENT, 2, buffer), FM_OK);
    EXPECT_EQ(std::string(buffer, 2), "56");
    EXPECT_EQ(FmBlockIo(&drive, id, 7, FM_SIZE_REST, buffer), FM_OK);
    EXPECT_EQ(std::string(buffer, 3), "789");
    // Only two bytes are left from position 8, so a request for five answers the end of the file
    // instead of success.
    EXPECT_EQ(FmBlockIo(&drive, id, 8, 5, buffer), FM_EOF);
    EXPECT_EQ(FmBlockIo(&drive, id, 3, 0, nullptr), FM_OK); // positions only
    // The size 0x80000000 is refused before it reads anything; FM_SIZE_REST is the way to ask for
    // all that is left.
    EXPECT_EQ(FmBlockIo(&drive, id, 0, 0x80000000u, buffer), FM_ERR_ARGUMENT);
    // The two bytes at the end make the file 12 long, and the write at 0 replaces one byte in
    // place: "0123456789" becomes "X123456789ab".
    EXPECT_EQ(FmWriteBytes(&drive, id, FM_POS_END, 2, "ab"), FM_OK);
    EXPECT_EQ(FmWriteBytes(&drive, id, 0, 1, "X"), FM_OK);
    // Asking for the rest at the end reads nothing and still succeeds, unlike a fixed size that
    // cannot be met.
    EXPECT_EQ(FmBlockIo(&drive, id, FM_POS_END, FM_SIZE_REST, buffer), FM_OK);
    EXPECT_NE(FmFileHandle(&drive, id), nullptr);
    EXPECT_EQ(FmCloseFile(&drive, id), FM_OK);
    EXPECT_EQ(planContent(1), QByteArray("X123456789ab"));
    EXPECT_EQ(FmBlockIo(&drive, id, 0, 1, buffer), FM_ERR_NOT_OPEN);
    EXPECT_EQ(FmWriteBytes(&drive, id, 0, 1, "x"), FM_ERR_NOT_OPEN);
    EXPECT_EQ(FmFileHandle(&drive, id), nullptr);
}

TEST_F(FileOpsTest, WholeFileReadStopsAtTheBufferCapacity)
{
    const uint32_t id = plan(1, "0123456789");
    // Larger than the file, so that the bytes past each tested capacity can be watched for writes.
    char buffer[12];
    struct Case
    {
        uint32_t capacity;
        int result;
        uint32_t length;
    } const cases[] = {{12, FM_OK, 10}, {10, FM_OK, 10}, {9, FM_ERR_ARGUMENT, 9}, {0, FM_ERR_ARGUMENT, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capacity);
        std::memset(buffer, '#', sizeof buffer);
        // The value 99 fits none of the cases, so a length left unset would be noticed.
        uint32_t length = 99;
        EXPECT_EQ(FmReadWholeFile(&drive, id, buffer, c.capacity, &length), c.result);
        // With a capacity of 9 for 10 bytes the read fails but still delivers the first 9 and says
        // so, so a caller must look at the result and not at the length alone.
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(std::string(buffer, c.length), std::string("0123456789").substr(0, c.length));
        for (uint32_t i = c.capacity; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], '#') << i;
    }
    // A file that grew after its size was taken cannot overrun the buffer sized from it.
    const uint32_t size = FmFileSize(&drive, id);
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI", "0123456789 and more");
    std::vector<char> sized(size + 1, '#');
    EXPECT_EQ(FmReadWholeFile(&drive, id, sized.data(), size, nullptr), FM_ERR_ARGUMENT);
    EXPECT_EQ(sized[size], '#');
    EXPECT_EQ(FmReadWholeFile(&drive, id, nullptr, 4, nullptr), FM_ERR_ARGUMENT);
    uint32_t again = id;
    EXPECT_EQ(FmOpenFile(&drive, &again, 0, kRead), FM_OK) << "the whole-file read closed the file again";
    FmCloseFile(&drive, id);
}

TEST_F(FileOpsTest, WholeFileWriteCreatesOrReplaces)
{
    uint32_t id = 0;
    // The first call creates the file and fills in the id; the second gets that id and replaces
    // the content under the same name.
    ASSERT_EQ(FmWriteWholeFile(&drive, &id, FM_KIND_TVPLAN, 3, "new"), FM_OK);
    EXPECT_EQ(id, FmMakeFileId(FM_KIND_TVPLAN, kPlan1));
    EXPECT_EQ(planContent(1), QByteArray("new"));
    ASSERT_EQ(FmWriteWholeFile(&drive, &id, FM_KIND_TVPLAN, 5, "newer"), FM_OK);
    EXPECT_EQ(planContent(1), QByteArray("newer"));
    EXPECT_EQ(filesBelow(abs("QX410MEM")), QStringList{"TVPLAN01.INI"});
}

// --- Write failures ----------------------------------------------------------------------------

class WriteFailureTest : public FileOpsTest
{
protected:
    // Puts a second drive with faults on the same folder. The plain drive stays attached, so a
    // test can prepare and check files without faults while the store works on the faulty one.
    void SetUp() override
    {
        FileOpsTest::SetUp();
        faulty = new FaultDrive(&root);
        ASSERT_EQ(FmAttachDrive(&faulty->drive), 1);
    }
    void TearDown() override
    {
        // The faulty drive was given the address of root, so it goes before the base class takes
        // down the fixture.
        delete faulty;
        FileOpsTest::TearDown();
    }
    FaultDrive *faulty = nullptr;
};

TEST_F(WriteFailureTest, AFailedSaveLeavesTheOldFileWhole)
{
    // Write calls are counted from 1, and 0 means that no write fails. The rows with a cleared
    // error word make the drive fail without naming a reason, so the store has to go by what the
    // call returned.
    struct Case
    {
        const char *what;
        int failWriteAt;
        bool failClose;
        bool clearError;
    } const cases[] = {
        {"first write", 1, false, false},
        {"third write", 3, false, false},
        {"third write, error word cleared", 3, false, true},
        {"flush at close", 0, true, false},
        {"flush at close, error word cleared", 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t id = plan(1, "good\r\n");
        faulty->writeCalls = 0;
        faulty->failWriteAt = c.failWriteAt;
        faulty->failClose = c.failClose;
        faulty->clearErrorOnFailure = c.clearError;
        ASSERT_EQ(FmOpenFile(&faulty->drive, &id, 0, kTextWrite), FM_OK);
        // The loop goes on after the failed write, as a careless caller would. Later lines may
        // well succeed, so the failure must be kept with the open file for the close to refuse the
        // exchange.
        for (const char *line : {"one\n", "two\n", "three\n", "four\n"})
            FmWriteText(&faulty->drive, id, line); // a caller that ignores the answers
        EXPECT_NE(FmCloseFile(&faulty->drive, id), FM_OK);
        // Switched off again so that the next round's setup and checks start without this fault.
        faulty->failClose = false;
        EXPECT_EQ(planContent(1), QByteArray("good\r\n"));
        // A failed save must also remove its temporary, or each failure would leave a file behind.
        EXPECT_EQ(filesBelow(abs("QX410MEM/TVPLAN")), QStringList{"TVPLAN01.INI"});
    }
}

TEST_F(WriteFailureTest, WriteFailuresAnswerAFailureAtOnce)
{
    uint32_t id = plan(1, "good");
    // Opening an existing file for writing makes no write call of its own, so call 1 is the first
    // FmWriteBytes. For a new file the first call is the mark of the reservation.
    faulty->failWriteAt = 1;
    faulty->clearErrorOnFailure = true;
    ASSERT_EQ(FmOpenFile(&faulty->drive, &id, 0, kWrite), FM_OK);
    EXPECT_EQ(FmWriteBytes(&faulty->drive, id, FM_POS_CURRENT, 3, "bad"), FM_ERR_ARGUMENT);
    EXPECT_EQ(FmWriteBytes(&faulty->drive, id, FM_POS_CURRENT, 3, "bad"), FM_OK);
    // The second write succeeded, yet the close fails because the first three bytes are missing.
    // The old file stays.
    EXPECT_EQ(FmCloseFile(&faulty->drive, id), FM_ERR_ARGUMENT);
    EXPECT_EQ(planContent(1), QByteArray("good"));

    faulty->writeCalls = 0;
    EXPECT_NE(FmWriteWholeFile(&faulty->drive, &id, 0, 3, "new"), FM_OK);
    EXPECT_EQ(planContent(1), QByteArray("good"));
}

TEST_F(WriteFailureTest, ANewFileWhoseWriteFailedIsRemoved)
{
    faulty->failWriteAt = 2; // the first write marks the reservation
    uint32_t id = 0;
    EXPECT_NE(FmWriteWholeFile(&faulty->drive, &id, FM_KIND_TVPLAN, 3, "new"), FM_OK);
    // The id was 0 on the way in and must not name a file that was removed again.
    EXPECT_EQ(id, kNoId);
    EXPECT_EQ(filesBelow(abs("QX410MEM")), QStringList{});
}

TEST_F(FileOpsTest, ANewFileHoldsItsNameFromTheOpenAndShowsItsBytesOnlyWhenWhole)
{
    uint32_t id = 0;
    ASSERT_EQ(FmOpenFile(&drive, &id, FM_KIND_TVPLAN, kTextWrite), FM_OK);
    EXPECT_EQ(FmWriteText(&drive, id, "half\n"), FM_OK);
    // The name is held by a marked reservation; the bytes are in a temporary until the close.
    const QStringList during = filesBelow(abs("QX410MEM/TVPLAN"));
    // Two files for one open plan: the reservation under the real name and the temporary with the
    // bytes.
    ASSERT_EQ(during.size(), 2);
    EXPECT_EQ(during.first(), QStringLiteral("TVPLAN01.INI"));
    EXPECT_TRUE(FmIsTempName(during.last().toLatin1().constData())) << during.last().toStdString();
    EXPECT_EQ(planContent(1), QByteArray(FmReservationMark));
    // A second new plan meanwhile takes the next number.
    uint32_t second = 0;
    // The reservation makes number 1 look taken, so two plans made at the same time cannot end up
    // in one file.
    ASSERT_EQ(FmOpenFile(&drive, &second, FM_KIND_TVPLAN, kTextWrite), FM_OK);
    EXPECT_NE(second, id);
    // Only foreign temporaries go: the open files' own stay.
    EXPECT_EQ(FmRemoveTempFiles(&drive), 0);

    EXPECT_EQ(FmCloseFile(&drive, id), FM_OK);
    EXPECT_EQ(FmCloseFile(&drive, second), FM_OK);
    EXPECT_EQ(filesBelow(abs("QX410MEM/TVPLAN")), (QStringList{"TVPLAN01.INI", "TVPLAN02.INI"}));
    EXPECT_EQ(planContent(1), QByteArray("half\r\n"));
    // The second plan was opened and closed without a write. It ends as an empty file, so the mark
    // of the reservation does not remain as its content.
    EXPECT_EQ(planContent(2), QByteArray());
}

TEST_F(FileOpsTest, TheSweepOfAnotherWindowLeavesTheSavesStillGoingOn)
{
    // The two saves cover both forms of work in progress: a replacement that has only a temporary,
    // and a new file that has a reservation as well.
    uint32_t old = plan(1, "old");
    ASSERT_EQ(FmOpenFile(&drive, &old, 0, kTextWrite), FM_OK);
    uint32_t created = 0;
    ASSERT_EQ(FmOpenFile(&drive, &created, FM_KIND_TVPLAN, kTextWrite), FM_OK);
    EXPECT_EQ(FmWriteText(&drive, old, "replaced\n"), FM_OK);
    EXPECT_EQ(FmWriteText(&drive, created, "created\n"), FM_OK);
    // Stands for a temporary whose writer is gone; no open file on either drive claims it.
    writeFile("QX410MEM/TVPLAN/~FM0CRSH.TMP", "cut short");
    // Attaching a second window on the folder sweeps: only what no writer holds goes.
    tFmDrive window;
    // The slots are cleared first so that those the binding does not set are null, then the
    // binding fills in the folder's functions before the drive is attached.
    std::memset(&window, 0, sizeof window);
    LocalDriveBind(&window, &root);
    ASSERT_EQ(FmAttachDrive(&window), 1);
    // The answer is the number of files removed. One means that the stray went and that the
    // temporaries and the reservation of the first drive were spared.
    EXPECT_EQ(FmRemoveTempFiles(&window), 1);
    EXPECT_FALSE(exists("QX410MEM/TVPLAN/~FM0CRSH.TMP"));
    EXPECT_EQ(FmCloseFile(&drive, old), FM_OK);
    EXPECT_EQ(FmCloseFile(&drive, created), FM_OK);
    // The window is a local variable, so it is detached before it goes out of scope.
    FmDetachDrive(&window);
    EXPECT_EQ(filesBelow(abs("QX410MEM/TVPLAN")), (QStringList{"TVPLAN01.INI", "TVPLAN02.INI"}));
    EXPECT_EQ(planContent(1), QByteArray("replaced\r\n"));
    EXPECT_EQ(planContent(2), QByteArray("created\r\n"));
}

TEST_F(WriteFailureTest, ANewFileCutShortLeavesNothingTheSweepKeeps)
{
    faulty->failWriteAt = 2; // the first write marks the reservation
    // Removing fails too, so the usual cleanup after the failed write cannot happen and the
    // leftovers stay for the sweep.
    faulty->failRemove = true;
    uint32_t id = 0;
    EXPECT_NE(FmWriteWholeFile(&faulty->drive, &id, FM_KIND_TVPLAN, 3, "new"), FM_OK);
    // The reservation that held the name could not go either.
    const QStringList left = filesBelow(abs("QX410MEM"));
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left.first(), QStringLiteral("TVPLAN01.INI"));
    EXPECT_TRUE(FmIsTempName(left.last().toLatin1().constData()));
    // Only the store's own names and marks go: a file a user made stays, an empty one and one that
    // holds the mark with more after it too.
    writeFile("QX410MEM/TVPLAN/~FMNOTE.TMP", "not ours");
    writeFile("QX410MEM/TVPLAN/EMPTY.INI", "");
    writeFile("QX410MEM/TVPLAN/LONGER.INI", QByteArray(FmReservationMark) + "x");
    // The sweep runs on the plain drive, which can remove. It takes the temporary and the
    // reservation, two files, and leaves the three that only resemble them.
    EXPECT_EQ(FmRemoveTempFiles(&drive), 2);
    EXPECT_EQ(filesBelow(abs("QX410MEM")), (QStringList{"EMPTY.INI", "LONGER.INI", "~FMNOTE.TMP"}));
}

// Append works on the file itself and has no temporary to drop. The test therefore asks only that
// the lost bytes are reported at the close and claims nothing about the content.
TEST_F(WriteFailureTest, InPlaceModesReportTheFailureAtClose)
{
    uint32_t id = plan(1, "good");
    faulty->failClose = true;
    ASSERT_EQ(FmOpenFile(&faulty->drive, &id, 0, kAppend), FM_OK);
    EXPECT_EQ(FmWriteBytes(&faulty->drive, id, FM_POS_CURRENT, 1, "+"), FM_OK);
    EXPECT_NE(FmCloseFile(&faulty->drive, id), FM_OK);
}

TEST_F(WriteFailureTest, WithoutARenameSlotTheFileIsWrittenInPlace)
{
    // Without a rename the temporary could not take the old file's place, so the store writes
    // straight into the file. A failure in this mode would not leave the old content whole.
    faulty->drive.rename = nullptr;
    uint32_t id = plan(1, "good");
    ASSERT_EQ(FmWriteWholeFile(&faulty->drive, &id, 0, 3, "new"), FM_OK);
    EXPECT_EQ(planContent(1), QByteArray("new"));
}

// --- Write protection ------------------------------------------------------------------------------

TEST_F(WriteFailureTest, AProtectedFileIsNeverUnprotectedToOpenOrDelete)
{
    uint32_t id = plan(1, "kept");
    // The entry must be spelled exactly as the store passes the path to the drive, with "./" in
    // front.
    faulty->protectedPaths.insert(kPlan1);
    ASSERT_EQ(FmOpenFile(&faulty->drive, &id, 0, kRead), FM_OK);
    FmCloseFile(&faulty->drive, id);
    // All five modes can change the file, so each must be refused, and the refusal must leave no
    // handle behind. Plain reading was allowed just above.
    for (uint32_t mode : {kReadUpdate, kWrite, 3u, kAppend, 5u}) {
        EXPECT_EQ(FmOpenFile(&faulty->drive, &id, 0, mode), FM_ERR_ARGUMENT) << mode;
        EXPECT_EQ(FmFileHandle(&faulty->drive, id), nullptr);
    }
    EXPECT_EQ(FmWriteWholeFile(&faulty->drive, &id, 0, 3, "new"), FM_ERR_ARGUMENT);
    EXPECT_EQ(FmDeleteFile(&faulty->drive, id), FM_ERR_ARGUMENT);
    // The lower calls answer the drive's own codes, the calls by id those of the store. The tree
    // removal and the erase must report failure, because the protected file keeps its folders.
    EXPECT_EQ(FmRemovePath(&faulty->drive, kPlan1), FM_DRV_WRITE_FAILED);
    EXPECT_NE(FmRemoveTree(&faulty->drive, "./QX410MEM/TVPLAN"), FM_DRV_OK);
    EXPECT_NE(FmEraseStore(&faulty->drive), FM_OK);
    // None of the refused calls may even try to change the attribute, not even to set it back
    // afterwards.
    EXPECT_EQ(faulty->setAttrCalls, 0);
    EXPECT_EQ(planContent(1), QByteArray("kept"));

    // Lifting the protection is the user's own step.
    uint32_t flags = 9;
    // The 9 put in before makes sure that the 1 really comes from the call.
    EXPECT_EQ(FmFileAttributes(&faulty->drive, id, &flags), FM_OK);
    EXPECT_EQ(flags, 1u);
    // Only 0 and 1 are accepted as the new state.
    EXPECT_EQ(FmSetFileReadOnly(&faulty->drive, id, 2), FM_ERR_ARGUMENT);
    EXPECT_EQ(FmSetFileReadOnly(&faulty->drive, id, 0), FM_OK);
    EXPECT_EQ(FmFileAttributes(&faulty->drive, id, &flags), FM_OK);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(FmDeleteFile(&faulty->drive, id), FM_OK);
    EXPECT_FALSE(exists("QX410MEM/TVPLAN/TVPLAN01.INI"));
}

// --- Real full disk ----------------------------------------------------------------------------------

class FullDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Needs a small disk of its own, 256 KiB, that can be filled without touching the real
        // one. Where it cannot be mounted, the tests are skipped with the reason.
        if (!disk.mount(256 * 1024))
            GTEST_SKIP() << disk.why();
        root = disk.root();
        std::memset(&drive, 0, sizeof drive);
        LocalDriveBind(&drive, &root);
        ASSERT_EQ(FmAttachDrive(&drive), 1);
    }
    void TearDown() override { FmDetachDrive(&drive); }

    // Reads around the store. A missing file gives a text of its own, so that it cannot pass for
    // an empty one.
    QByteArray read(const QString &relative) const
    {
        QFile file(root + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    FullDisk disk;
    QString root;
    tFmDrive drive;
};

TEST_F(FullDiskTest, SavesThatDoNotFitFailAndKeepTheOldFile)
{
    // The old file keeps its room until the new one is whole, so the free bytes of each case must
    // hold the new content by itself.
    const QByteArray old(3000, 'o');
    uint32_t id = 0;
    ASSERT_EQ(FmWriteWholeFile(&drive, &id, FM_KIND_TVPLAN, uint32_t(old.size()), old.constData()), FM_OK);
    struct Case
    {
        const char *what;
        unsigned long long freeBytes;
        // With 8192 bytes free, 12000 do not fit, and with 16384 free, 64 KiB do not; 12000 in
        // 16384 do. The last case shows that the failures come from the lack of room.
        int size;
        bool fits;
    } const cases[] = {
        // Small enough for the drive's write buffer: only the flush at close meets the full disk.
        {"buffered write, close fails", 8192, 12000, false},
        {"one large write fails", 16384, 64 * 1024, false},
        {"fits", 16384, 12000, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The filler of the previous round is removed first, so that each round sets its free room
        // anew.
        QFile::remove(root + QStringLiteral("filler.bin"));
        ASSERT_TRUE(disk.leaveFree(c.freeBytes));
        const QByteArray fresh(c.size, 'n');
        const int rc =
            FmWriteWholeFile(&drive, &id, FM_KIND_TVPLAN, uint32_t(fresh.size()), fresh.constData());
        EXPECT_EQ(rc == FM_OK, c.fits) << rc;
        EXPECT_EQ(read(QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI")), c.fits ? fresh : old);
        // Whether the save fitted or not, no temporary may remain; on a full disk it would also
        // hold the room that the next try needs.
        EXPECT_EQ(filesBelow(root + QStringLiteral("QX410MEM")), QStringList{"TVPLAN01.INI"});
    }
}

TEST_F(FullDiskTest, TextSavesReportTheFullDiskAtClose)
{
    const QByteArray old = "good\r\n";
    uint32_t id = 0;
    ASSERT_EQ(FmWriteWholeFile(&drive, &id, FM_KIND_TVPLAN, uint32_t(old.size()), old.constData()), FM_OK);
    ASSERT_TRUE(disk.leaveFree(4096));
    ASSERT_EQ(FmOpenFile(&drive, &id, FM_KIND_TVPLAN, kTextWrite), FM_OK);
    // 10 KB of short lines: every write lands in the drive's buffer and succeeds.
    const std::string line(99, 'l');
    // Each line is 99 letters and a CR LF, 101 bytes, so 100 lines make 10100 bytes where 4096 are
    // free.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(FmWriteText(&drive, id, (line + "\n").c_str()), FM_OK);
    // Only here can the caller learn that the text was not stored, so a save must not be called
    // done before the close has answered.
    EXPECT_EQ(FmCloseFile(&drive, id), FM_ERR_ARGUMENT);
    EXPECT_EQ(read(QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI")), old);
    EXPECT_EQ(filesBelow(root + QStringLiteral("QX410MEM")), QStringList{"TVPLAN01.INI"});
}

// --- Delete, queries, room -------------------------------------------------------------------------

// Gathered bytes that a seek could not write are still lost at the close.
TEST_F(FullDiskTest, GatheredBytesThatCouldNotBeWrittenFailTheClose)
{
    ASSERT_TRUE(disk.leaveFree(4096));
    // Works on the drive's own functions, below the store's table of open files, so the test has
    // to close the handle itself.
    void *handle = drive.open(&drive, "./QX410MEM/TVPLAN/W.BIN", "w+");
    ASSERT_NE(handle, nullptr);
    const std::string line(99, 'l');
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(drive.write(&drive, line.data(), uint32_t(line.size()), 1, handle), 1u);
    // A seek has to write the gathered 9900 bytes first, and these do not fit. The close must
    // report the loss again, for a caller that ignored the seek.
    EXPECT_EQ(drive.seek(&drive, handle, 0, 0), FM_DRV_SEEK_FAILED);
    EXPECT_EQ(drive.close(&drive, handle), FM_DRV_WRITE_FAILED);
}

TEST_F(FileOpsTest, DeleteRemovesOnlyAClosedFile)
{
    uint32_t id = plan(1, "x");
    ASSERT_EQ(FmOpenFile(&drive, &id, 0, kRead), FM_OK);
    // The refused delete must not touch the file; the same call succeeds once the file is closed.
    EXPECT_EQ(FmDeleteFile(&drive, id), FM_ERR_FILE_OPEN);
    EXPECT_TRUE(exists("QX410MEM/TVPLAN/TVPLAN01.INI"));
    FmCloseFile(&drive, id);
    EXPECT_EQ(FmDeleteFile(&drive, id), FM_OK);
    EXPECT_FALSE(exists("QX410MEM/TVPLAN/TVPLAN01.INI"));
    EXPECT_EQ(FmDeleteFile(&drive, id), FM_ERR_NOT_FOUND);
    EXPECT_EQ(FmDeleteFile(&drive, 0), FM_ERR_BAD_ID);
    EXPECT_EQ(FmDeleteFile(nullptr, id), FM_ERR_ARGUMENT);
}

TEST_F(FileOpsTest, AnswersNamePathSizeAndTime)
{
    const uint32_t id = plan(3, "12345");
    const QDateTime stamp(QDate(2021, 6, 15), QTime(13, 45, 30), Qt::LocalTime);
    {
        // The inner block closes the file before the queries, so that the time set here is what
        // they find on the disk.
        QFile file(abs("QX410MEM/TVPLAN/TVPLAN03.INI"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    char buffer[64];
    EXPECT_EQ(FmFileName(&drive, id, buffer, sizeof buffer), FM_OK);
    EXPECT_STREQ(buffer, "TVPLAN03.INI");
    EXPECT_EQ(FmFilePath(&drive, id, buffer, sizeof buffer), FM_OK);
    EXPECT_STREQ(buffer, "./QX410MEM/TVPLAN/TVPLAN03.INI");
    // Five bytes hold "TVPL" and the closing zero. The short answer still counts as success, so a
    // caller that needs the whole name must bring enough room.
    EXPECT_EQ(FmFileName(&drive, id, buffer, 5), FM_OK);
    EXPECT_STREQ(buffer, "TVPL");
    EXPECT_EQ(FmFileSize(&drive, id), 5u);
    EXPECT_EQ(FmFileTime(&drive, id), int32_t(stamp.toSecsSinceEpoch()));

    const uint32_t missing = FmMakeFileId(0, "./QX410MEM/TVPLAN/TVPLAN04.INI");
    EXPECT_EQ(FmFileName(&drive, missing, buffer, sizeof buffer), FM_ERR_NOT_FOUND);
    // A failed query empties the buffer, so the "TVPL" of the call before cannot be taken for the
    // answer.
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(FmFilePath(nullptr, id, buffer, sizeof buffer), FM_ERR_ARGUMENT);
    EXPECT_STREQ(buffer, "");
    // A missing file answers 0 as its size, the same as an empty one, so the size alone cannot
    // tell whether a file exists. The time can, with -1.
    EXPECT_EQ(FmFileSize(&drive, missing), 0u);
    EXPECT_EQ(FmFileTime(&drive, missing), -1);
}

TEST_F(WriteFailureTest, RoomCountsTheReplacedFileOnlyWhereWritingFreesItFirst)
{
    const uint32_t id = plan(1, QByteArray(500, 'x'));
    faulty->fixedSpace = true;
    faulty->freeBytes = 1000;
    tFmDrive *d = &faulty->drive;
    // More must be free than is needed: 999 of 1000 bytes pass and 1000 do not.
    EXPECT_EQ(FmHasRoom(d, 0, FM_KIND_TVPLAN, 999), 1);
    EXPECT_EQ(FmHasRoom(d, 0, FM_KIND_TVPLAN, 1000), 0);
    // The old file stays until the new one is whole.
    EXPECT_EQ(FmHasRoom(d, id, FM_KIND_TVPLAN, 1400), 0);
    d->rename = nullptr;
    // Without a rename the file is written in place and its 500 bytes count as free. That makes
    // 1500, so 1400 fit and 1500, again, do not.
    EXPECT_EQ(FmHasRoom(d, id, FM_KIND_TVPLAN, 1400), 1);
    EXPECT_EQ(FmHasRoom(d, id, FM_KIND_TVPLAN, 1500), 0);
    // Adding 500 to 0xFFFFFFF0 in 32 bits would wrap to 484 and refuse almost anything. Held at
    // 0xFFFFFFFF, the sum is still greater than the 0xFFFFFFFE asked for.
    faulty->freeBytes = 0xFFFFFFF0u; // the sum saturates instead of wrapping
    EXPECT_EQ(FmHasRoom(d, id, FM_KIND_TVPLAN, 0xFFFFFFFEu), 1);
    EXPECT_EQ(FmHasRoom(d, 0, 11, 1), 0);
    EXPECT_EQ(FmHasRoom(nullptr, 0, 0, 1), 0);
    EXPECT_EQ(FmHasRoom(d, kNoId, 0, 1), 0);
}

// --- Erase, format, tree removal ---------------------------------------------------------------------

TEST_F(FileOpsTest, EraseRemovesTheWholeStoreOrFails)
{
    EXPECT_EQ(FmEraseStore(&drive), FM_OK); // empty kind folders
    EXPECT_FALSE(exists("QX410MEM"));
    EXPECT_EQ(FmEraseStore(&drive), FM_OK); // nothing there

    // The erase took the folders too, so they are made again before files are put into them.
    FmMakeFolders(&drive);
    uint32_t id = plan(1, "x");
    writeFile("QX410MEM/SNAPSHOT/SNAP0001.PNG");
    writeFile("QX410MEM/TS/TS01.TS");
    // This file lies beside the kind folders and belongs to none of them; the erase must take it
    // as well to empty the store.
    writeFile("QX410MEM/NOTES.TXT");
    ASSERT_EQ(FmOpenFile(&drive, &id, 0, kRead), FM_OK);
    EXPECT_EQ(FmEraseStore(&drive), FM_ERR_FILE_OPEN);
    // The open file is noticed before anything is removed, so a refused erase leaves the store as
    // it was.
    EXPECT_TRUE(exists("QX410MEM/TVPLAN/TVPLAN01.INI"));
    FmCloseFile(&drive, id);
    EXPECT_EQ(FmEraseStore(&drive), FM_OK);
    EXPECT_FALSE(exists("QX410MEM"));
    EXPECT_EQ(FmEraseStore(nullptr), FM_ERR_ARGUMENT);

    // An entry that the drive's search never lists keeps its folder: that is a failure.
    writeFile("QX410MEM/TVPLAN/DEEP/INNER.INI");
    EXPECT_NE(FmEraseStore(&drive), FM_OK);
    EXPECT_TRUE(exists("QX410MEM/TVPLAN/DEEP/INNER.INI"));
}

TEST_F(FileOpsTest, TreeRemovalAndFormatAnswerTheirFailures)
{
    writeFile("QX410MEM/TVPLAN/TVPLAN01.INI");
    // Only a folder can be removed as a tree; a file's path and a missing folder get different
    // codes.
    EXPECT_EQ(FmRemoveTree(&drive, "./QX410MEM/TVPLAN/TVPLAN01.INI"), FM_DRV_BAD_PATH);
    EXPECT_EQ(FmRemoveTree(&drive, "./QX410MEM/NONE"), FM_DRV_NOT_FOUND);
    EXPECT_EQ(FmRemoveTree(&drive, "./QX410MEM/TVPLAN"), FM_DRV_OK);
    EXPECT_FALSE(exists("QX410MEM/TVPLAN"));

    uint32_t id = plan(1, "x");
    ASSERT_EQ(FmOpenFile(&drive, &id, 0, kRead), FM_OK);
    // The open file is reported first. After the close the same call gets as far as the drive and
    // answers that it cannot format.
    EXPECT_EQ(FmFormatDrive(&drive), FM_ERR_FILE_OPEN);
    FmCloseFile(&drive, id);
    EXPECT_EQ(FmFormatDrive(&drive), FM_ERR_ARGUMENT); // the PC drive cannot format
}

TEST_F(FileOpsTest, OpenPathMakesFoldersOnlyForWriting)
{
    EXPECT_EQ(FmOpenPath(&drive, "./QX410MEM/NEW/A.INI", "r"), nullptr);
    EXPECT_FALSE(exists("QX410MEM/NEW"));
    // The handle comes straight from the drive and has no id, so it is closed with the drive's
    // close and not with FmCloseFile.
    void *handle = FmOpenPath(&drive, "./QX410MEM/NEW/A.INI", "w");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(drive.close(&drive, handle), FM_DRV_OK);
    EXPECT_TRUE(exists("QX410MEM/NEW/A.INI"));
}

// --- Files the system keeps from their user ------------------------------------------------------

// Runs work as an unprivileged user where this test runs as root (who writes any file): in a child
// that drops to "nobody", answering the child's exit code; else here. -1 when it could not run.
namespace {

// In the child, work acts on a copy of the memory: what it does to files is seen by the test, but
// changes to the drive record or to variables are lost. Its only way to report is the exit code,
// so the callers pack their findings into a few low bits, with 0 for success.
int asUnprivileged(int (*work)(tFmDrive *), tFmDrive *drive)
{
    if (::geteuid() != 0)
        return work(drive);
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return -1;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    // The order matters: groups and group id go first, because after setuid the process may no
    // longer change them. If a step fails, the child ends with 100 and does no work as root. It
    // leaves through _exit so that the parent's exit handlers and buffered output do not run
    // twice.
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(100);
        ::_exit(work(drive));
    }
    int status = 0;
    // Asks about once a millisecond without blocking, so a child that hangs is given some thirty
    // seconds, then killed and collected.
    for (int wait = 0; wait < 30000; ++wait) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::usleep(1000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

// Where the test runs as root: lets every user into and write in the plan folders and the folders
// above them, and gives the files to "nobody", whom asUnprivileged runs as.
void shareWithUnprivileged(const QString &root, const QStringList &files)
{
    // Without root the work runs in this same process as the owner of the files, so there is
    // nothing to hand over.
    if (::geteuid() != 0)
        return;
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // Write permission on the folders is essential: with it the user could replace a file by a
    // rename even when the file itself is closed to writing, and that is the case under test.
    for (const QString &folder : {root, root + QStringLiteral("QX410MEM"), root + QStringLiteral("QX410MEM/TVPLAN")}) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    }
    // The parents get only the execute bits, enough to pass through: 0700 becomes 0711. The path
    // is cleaned first because root ends in a slash, and the loop stops before the top folder.
    for (QDir above = QFileInfo(QDir::cleanPath(root)).dir(); !above.isRoot(); above.cdUp()) {
        struct stat folder;
        ASSERT_EQ(::stat(QFile::encodeName(above.path()).constData(), &folder), 0);
        // The mask drops the file type that st_mode also carries and keeps the permission bits.
        ASSERT_EQ(::chmod(QFile::encodeName(above.path()).constData(), (folder.st_mode & 07777) | 0111), 0);
    }
    for (const QString &file : files) {
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
}

} // namespace

TEST_F(FileOpsTest, AFileTheSystemKeepsFromItsUserIsNeitherSavedNorCopiedOver)
{
    plan(1, "kept");
    plan(2, "source");
    const QString kept = abs("QX410MEM/TVPLAN/TVPLAN01.INI");
    // The folders are the user's to write in; only the file is kept from them.
    ASSERT_NO_FATAL_FAILURE(shareWithUnprivileged(root, {kept, abs("QX410MEM/TVPLAN/TVPLAN02.INI")}));
    // Done after the files changed hands, so that the owner itself has read permission only.
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0444), 0);
    struct stat before;
    // Kept for the comparison at the end. A file exchanged by a rename would have another inode
    // number even if its content were the same.
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &before), 0);

    // Bit 0: the save answered success; bit 1: the copy over it did; bit 2: a new file of the user
    // could not be made.
    const int outcome = asUnprivileged(
        [](tFmDrive *d) {
            // The ids are made inside the lambda, since one that captures could not be passed as a
            // plain function pointer.
            uint32_t id = FmMakeFileId(FM_KIND_TVPLAN, kPlan1);
            const uint32_t source = FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN02.INI");
            uint32_t created = 0;
            // This is the counter-check: the user can make and delete a file in the same folder.
            // Without it a folder closed to the user would make the two refusals below look right.
            int result = FmWriteWholeFile(d, &created, FM_KIND_TVPLAN, 3, "own") == FM_OK ? 0 : 4;
            if (FmDeleteFile(d, created) != FM_OK)
                result |= 4;
            if (FmWriteWholeFile(d, &id, FM_KIND_TVPLAN, 3, "new") == FM_OK)
                result |= 1;
            if (FmCopyOver(d, id, d, source) == FM_OK)
                result |= 2;
            return result;
        },
        &drive);
    // Any other value is a set bit, a child that could not change its user, or one that did not
    // finish.
    EXPECT_EQ(outcome, 0);
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &after), 0);
    EXPECT_EQ(planContent(1), QByteArray("kept"));
    // Content, mode and inode number together show that the file was neither rewritten, nor
    // unprotected for a moment and left so, nor replaced by another.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(filesBelow(abs("QX410MEM/TVPLAN")), (QStringList{"TVPLAN01.INI", "TVPLAN02.INI"}));
    ::chmod(QFile::encodeName(kept).constData(), 0644);
}

TEST_F(FileOpsTest, AFileItsUserMayNotReadIsToldApartFromOneThatIsNotThere)
{
    plan(1, "shut");
    plan(2, "open");
    const QString shut = abs("QX410MEM/TVPLAN/TVPLAN01.INI");
    ASSERT_NO_FATAL_FAILURE(shareWithUnprivileged(root, {shut, abs("QX410MEM/TVPLAN/TVPLAN02.INI")}));
    // Takes away every permission, the owner's too. Its folder can still be searched, so the file
    // is seen to exist although it cannot be read.
    ASSERT_EQ(::chmod(QFile::encodeName(shut).constData(), 0), 0);

    // Bit 0: the shut plan was read; bit 1: its open failed with another error word than the
    // permission's; bit 2: it was not told as denied; bit 3: the open plan, or one that is not
    // there, was told as denied; bit 4: the open plan could not be read.
    const int outcome = asUnprivileged(
        [](tFmDrive *d) {
            const uint32_t shutId = FmMakeFileId(FM_KIND_TVPLAN, kPlan1);
            const uint32_t openId = FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN02.INI");
            const uint32_t missingId = FmMakeFileId(FM_KIND_TVPLAN, "./QX410MEM/TVPLAN/TVPLAN09.INI");
            char bytes[8] = {0};
            uint32_t length = 0;
            int result = FmReadWholeFile(d, shutId, bytes, sizeof bytes, &length) == FM_OK ? 1 : 0;
            // The error word may still hold the outcome of the read before, so it is cleared to
            // make sure that the next check sees what this open set.
            d->error = FM_DRV_OK;
            if (d->open(d, kPlan1, "r") != nullptr || d->error != FM_DRV_ACCESS_DENIED)
                result |= 2;
            if (FmFileReadDenied(d, shutId) != 1)
                result |= 4;
            // A missing file must not be told as denied, or a user would be sent to look for
            // permissions on a file that does not exist.
            if (FmFileReadDenied(d, openId) != 0 || FmFileReadDenied(d, missingId) != 0)
                result |= 8;
            // Shows that the user can read an ordinary plan here, so the denial concerns the one
            // file and not the folder.
            if (FmReadWholeFile(d, openId, bytes, sizeof bytes, &length) != FM_OK)
                result |= 16;
            return result;
        },
        &drive);
    ::chmod(QFile::encodeName(shut).constData(), 0644);
    EXPECT_EQ(outcome, 0);
}
