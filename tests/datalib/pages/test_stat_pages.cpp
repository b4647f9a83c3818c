// The cases that the RF and IPTV statistics pages share, run over both kinds: a new page and its
// records, a write without the device settings, the pages the reader refuses, the answers to a
// delete, the listing of a kind's files and a save without settings.
#include "drive_fixture.h"
#include "stat_page_kinds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using StatPageTest::IpStatKind;
using StatPageTest::pageFileId;
using StatPageTest::pageFileName;
using StatPageTest::readText;
using StatPageTest::RfStatKind;
using StatPageTest::samplePage;
using StatPageTest::Settings;
using StatPageTest::writeText;

using Kinds = ::testing::Types<IpStatKind, RfStatKind>;

// Passed as the third argument of the suite macros, so that results read StatPageKind/IpStat
// instead of StatPageKind/0. Any type other than IpStatKind is named RfStat, so a third kind needs
// a branch of its own.
struct KindNames
{
    template <typename Kind>
    static std::string GetName(int)
    {
        return std::is_same<Kind, IpStatKind>::value ? "IpStat" : "RfStat";
    }
};

// Needs no drive: these cases work on pages and text in memory. The two suites below take their
// drive and file helpers from their base classes.
template <typename Kind>
class StatPageKind : public ::testing::Test
{
};
TYPED_TEST_SUITE(StatPageKind, Kinds, KindNames);

template <typename Kind>
class StatPageFiles : public DriveTest
{
};
TYPED_TEST_SUITE(StatPageFiles, Kinds, KindNames);

template <typename Kind>
class StatPageStore : public AttachedDriveTest
{
};
TYPED_TEST_SUITE(StatPageStore, Kinds, KindNames);

} // namespace

// The flags of a new page hold only the version, 1. The capacity is fixed at creation and is
// separate from the record count, which starts at 0.
TYPED_TEST(StatPageKind, NewPageHoldsTheDefaults)
{
    using Kind = TypeParam;
    int code = -1;
    typename Kind::PagePtr page(Kind::create(5, &code));
    ASSERT_NE(page.page, nullptr);
    EXPECT_EQ(code, Kind::OK);
    EXPECT_STREQ(page->header.name, Kind::kNewPageName);
    EXPECT_STREQ(page->header.device, "QX-410");
    EXPECT_EQ(page->formatFlags, 1u);
    EXPECT_EQ(page->textFlags, 480u);
    EXPECT_EQ(page->capacity, 5u);
    EXPECT_EQ(Kind::recordCount(page.page), 0u);
    EXPECT_EQ(Kind::release(nullptr), Kind::ERR_ARGUMENT);
}

TYPED_TEST(StatPageKind, RecordsUpToTheCapacity)
{
    using Kind = TypeParam;
    typename Kind::PagePtr page(Kind::create(2, nullptr));
    const typename Kind::tRecord first = Kind::sampleRecord(0), second = Kind::sampleRecord(1);
    EXPECT_EQ(Kind::addRecord(page.page, &first), Kind::OK);
    EXPECT_EQ(Kind::addRecord(page.page, &second), Kind::OK);
    // The page does not grow: a third record on a page made for two is refused and the count stays
    // at 2. Indexes run from 0, so 2 is already past the end.
    EXPECT_EQ(Kind::addRecord(page.page, &first), Kind::ERR_ARGUMENT);
    EXPECT_EQ(Kind::recordCount(page.page), 2u);
    typename Kind::tRecord out{};
    ASSERT_EQ(Kind::getRecord(page.page, 1, &out), Kind::OK);
    EXPECT_EQ(out.time, second.time);
    EXPECT_EQ(Kind::getRecord(page.page, 2, &out), Kind::ERR_ARGUMENT);
}

// No Settings object exists at first, so the write must fail before it puts out a single
// character: the text is empty, not cut short.
TYPED_TEST(StatPageKind, EndsAtTheFirstSettingThatIsNotSupplied)
{
    using Kind = TypeParam;
    typename Kind::PagePtr page = samplePage<Kind>();
    int code = 0;
    EXPECT_EQ(writeText<Kind>(page.page, &code), "");
    EXPECT_EQ(code, Kind::ERR_SETTING);

    // Indexes that name no character are out of range as well.
    const struct
    {
        uint32_t decimal, delimiter, date, time;
    } ranges[] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 16, 0}, {0, 0, 0, 8}};
    // Each set has one index just past its range. Such a value would also spill into the next
    // field of the flags: date 16 << 13 is bit 17, where the time format starts.
    for (const auto &r : ranges) {
        Settings settings(r.decimal, r.delimiter, r.date, r.time);
        EXPECT_EQ(writeText<Kind>(page.page, &code), "");
        EXPECT_EQ(code, Kind::ERR_SETTING);
    }
}

TYPED_TEST(StatPageKind, RefusesBrokenPages)
{
    using Kind = TypeParam;
    std::string rows301;
    for (int i = 0; i < 301; ++i)
        rows301 += Kind::kFullRow;
    // Dropping everything up to the first line end leaves 300 rows, the most a page may have. This
    // relies on kFullRow being exactly one line.
    const std::string rows300 = rows301.substr(rows301.find('\n') + 1);
    std::string noMetadata = Kind::fixture();
    // Removes the whole line: the label with its five spaces, the flags and one character for the
    // line end. The fixture must therefore end its lines with a plain '\n'.
    noMetadata.erase(noMetadata.find("Metadata:"),
                     std::string("Metadata:     ").size() + std::string(Kind::kFixtureFlags).size() + 1);
    std::string version2 = Kind::kFixtureFlags;
    // The version is the last hex digit of the flags, so changing that character alone leaves the
    // other settings valid.
    version2.back() = '2';
    const struct
    {
        const char *name;
        std::string text;
        int expected;
    } cases[] = {
        {"empty file", "", Kind::ERR_FORMAT},
        {"version 2", Kind::fixture(version2), Kind::ERR_VERSION},
        {"missing Metadata", noMetadata, Kind::ERR_FORMAT},
        {"zero flags", Kind::fixture("00000000"), Kind::ERR_FORMAT},
        {"301 rows", Kind::fixture(Kind::kFixtureFlags, rows301), Kind::ERR_ARGUMENT},
        {"300 rows", Kind::fixture(Kind::kFixtureFlags, rows300), Kind::OK},
        // A row time that does not parse has no written form: the page is refused.
        {"row time that does not parse",
         Kind::fixture(Kind::kFixtureFlags, std::string(Kind::kFixtureRows) + Kind::kBadTimeRow),
         Kind::ERR_FORMAT},
        {"unterminated quote in a row", Kind::fixture(Kind::kFixtureFlags, "\"12:00:10 01.02.2020;;\n"),
         Kind::ERR_FORMAT},
        {"field of 129 characters", Kind::fixture(Kind::kFixtureFlags, ";" + std::string(129, '1') + "\n"),
         Kind::ERR_FORMAT},
    };
    for (const auto &c : cases) {
        int code = -1;
        typename Kind::PagePtr page(readText<Kind>(c.text, &code));
        // One row too many gives the argument error, the same code as adding a record to a full
        // page, while damaged text gives the format error.
        EXPECT_EQ(code, c.expected) << c.name;
        EXPECT_EQ(page.page != nullptr, c.expected == Kind::OK) << c.name;
    }
}

// A bad id or a wrong kind is the caller's mistake and becomes ERR_ARGUMENT. The store's own
// FM_ERR_ARGUMENT does not: it becomes ERR_DELETE, like the open failure and the unsupported
// operation.
TYPED_TEST(StatPageKind, MapsStoreResultsOfADelete)
{
    using Kind = TypeParam;
    const struct
    {
        int store;
        int expected;
    } cases[] = {
        {FM_OK, Kind::OK},
        {FM_ERR_NOT_FOUND, Kind::ERR_NOT_FOUND},
        {FM_ERR_KIND, Kind::ERR_ARGUMENT},
        {FM_ERR_BAD_ID, Kind::ERR_ARGUMENT},
        {FM_ERR_UNSUPPORTED, Kind::ERR_DELETE},
        {FM_ERR_FILE_OPEN, Kind::ERR_DELETE},
        {FM_ERR_ARGUMENT, Kind::ERR_DELETE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Kind::deleteResult(c.store), c.expected) << c.store;
}

// Four files are written but only two count: NOTES.TXT is in the right folder without being a page
// file, and the last belongs to another kind.
TYPED_TEST(StatPageFiles, ListsTheFilesOfItsKind)
{
    using Kind = TypeParam;
    const QString folder = QString::fromStdString(std::string("QX410MEM/") + Kind::kName + "/");
    this->writeFile(QString::fromStdString(pageFileName<Kind>(1)));
    this->writeFile(QString::fromStdString(pageFileName<Kind>(2)));
    this->writeFile(folder + "NOTES.TXT");
    this->writeFile(QString::fromLatin1(Kind::kOtherKindFile));
    int count = 0;
    // With no buffer the list is allocated for the caller, who must hand it back through freeList.
    uint32_t *ids = Kind::listFiles(&this->drive, nullptr, &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], pageFileId<Kind>(1));
    Kind::freeList(ids);

    uint32_t buffer[4] = {};
    // With a buffer, count goes in as the room available and comes out as the number stored. Two
    // files match, but only one id may be written although the array has four places.
    count = 1;
    EXPECT_EQ(Kind::listFiles(&this->drive, buffer, &count), buffer);
    EXPECT_EQ(count, 1);
}

TYPED_TEST(StatPageStore, SaveWithoutSettingsLeavesAnEmptyFileThatNoReaderTakes)
{
    using Kind = TypeParam;
    typename Kind::PagePtr page = samplePage<Kind>();
    const QString file = QString::fromStdString(pageFileName<Kind>(1));
    uint32_t id = 0;
    // The file is created and its id handed out before the writer finds that there are no
    // settings. A failed save therefore leaves an empty file behind, and the caller holds the id
    // needed to delete it.
    EXPECT_EQ(Kind::save(page.page, &this->drive, &id), Kind::ERR_SETTING);
    EXPECT_EQ(id, pageFileId<Kind>(1));
    EXPECT_TRUE(this->exists(file));
    EXPECT_TRUE(this->readFile(file).isEmpty());
    int code = -1;
    typename Kind::PagePtr empty(Kind::load(&this->drive, id, &code));
    EXPECT_EQ(empty.page, nullptr);
    EXPECT_EQ(code, Kind::ERR_FORMAT);
    typename Kind::tHeader header{};
    EXPECT_EQ(Kind::loadHeader(&this->drive, id, &header), Kind::ERR_FORMAT);
    // The id pointer is required: without it the answer is the argument error, not the settings
    // error that the same page gave above.
    EXPECT_EQ(Kind::save(page.page, &this->drive, nullptr), Kind::ERR_ARGUMENT);
}
