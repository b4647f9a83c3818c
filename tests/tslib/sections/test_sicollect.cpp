/*
 * Drives the section collector with hand-built transport-stream packets and checks the event codes
 * it reports and the tables it then holds. Sections from SectionBuilder are cut into packets, and
 * Feed splits each packet and passes it to SiCollectPacket with a callback that notes the codes in
 * a global list. Later tests send the same packets through the byte, block and file entries and
 * expect the same events and slots. The global lists keep growing until a test clears them, so a
 * check on codes counts from the last clear. The final tests feed random bytes to the parsers and
 * the collector.
 */
#include "sections/sicollect.h"

#include "section_builder.h"
#include "sys/si_memory.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace SectionBuilder;

namespace {

// Codes in the order the callback received them. The list is global because the callback gets only
// the collector and a code, with no argument for a test's own data. It outlives a test, so each
// user clears it before the part it wants to check.
std::vector<uint32_t> gCodes;

// The callback used by most tests: it notes the code and leaves the collector alone, so one
// function serves for collectors of the fixture and for local ones.
uint32_t Record(tSiCollector *, uint32_t code)
{
    gCodes.push_back(code);
    return 0;
}

// The codes without the new-PID and packet-count events.
std::vector<uint32_t> StoredCodes()
{
    // New-PID events depend on which PIDs came before, including PIDs that a PAT merely names, and
    // packet-count events on the running total. Leaving both out lets a test list just the tables
    // it expects, in order.
    std::vector<uint32_t> stored;
    for (uint32_t code : gCodes)
        if (code != SI_COLLECT_NEW_PID && code != SI_COLLECT_PACKETS)
            stored.push_back(code);
    return stored;
}

// Sends packets the split way: the header call fills the packet and its payload block, the
// collector takes it, and the payload is released here once per packet, also when it is null. A
// failed ASSERT leaves only this function, which is why it returns void; the calling test runs on.
void Feed(tSiCollector &collector, const std::vector<tBytes> &packets)
{
    for (const tBytes &bytes : packets) {
        tSiTsPacket packet;
        ASSERT_EQ(SiTsPacketHeader(&packet, bytes.data()), &packet);
        SiCollectPacket(&packet, &collector, Record);
        SiFree(packet.payload);
    }
}

// Looks a slot up by scanning, without changing anything. SiPidSlotFind is no substitute in a
// check: it counts a packet on every call and adds a slot for a PID not seen before. The result is
// null for an unseen PID, and most callers use it without a check.
const tSiPidSlot *SlotOf(const tSiCollector &collector, uint16_t pid)
{
    for (uint16_t i = 0; i < collector.slotCount; ++i)
        if (collector.slots[i].pid == pid)
            return &collector.slots[i];
    return nullptr;
}

// One fresh collector per test. The continuity counter is shared by all PIDs of a test, so a PID
// sees gaps when others are sent in between; the tests still expect its sections to be stored.
struct CollectorTest : ::testing::Test
{
    tSiCollector collector;
    uint8_t cc = 0;

    void SetUp() override
    {
        // The list still holds the codes of the test that ran before.
        gCodes.clear();
        SiCollectorInit(&collector);
    }
    void TearDown() override { SiFreeAllTables(&collector); }
    void Send(uint16_t pid, const std::vector<tBytes> &sections, bool packed = false)
    {
        // Packetize takes cc by reference and moves it on by one per packet, so the next Send
        // continues where this one stopped.
        Feed(collector, Packetize(pid, sections, cc, packed));
    }
};

} // namespace

// The payload starts after the 4 header bytes and, when there is an adaptation field, after its
// length byte and that many bytes more. A length of 100 gives 4 + 1 + 100 = 105, leaving 188 - 105
// = 83. At 182 one byte is left; at 183 the start would be 188, so there is no payload, and 255
// points past the packet.
TEST(SiTsPacketHeader, FindsThePayloadByAdaptationFieldControl)
{
    struct
    {
        const char *what;
        uint8_t control;
        uint8_t adaptationLength;
        uint8_t payloadLength;
        // Where the payload starts in the packet, or -1 when a null payload of length 0 is
        // expected.
        int offset;
    } const cases[] = {
        {"payload only", 0x10, 0, 184, 4},
        {"adaptation field of length 0", 0x30, 0, 183, 5},
        {"adaptation field of length 100", 0x30, 100, 83, 105},
        {"adaptation field of length 182", 0x30, 182, 1, 187},
        {"adaptation field of length 183", 0x30, 183, 0, -1},
        {"adaptation field of length 255", 0x30, 255, 0, -1},
        {"adaptation field only", 0x20, 0, 0, -1},
        {"reserved control", 0x00, 0, 0, -1},
    };
    for (const auto &c : cases) {
        tBytes bytes(188);
        // Each byte holds its own index, and 188 values fit in a byte without repeating, so a
        // payload taken from a wrong offset cannot compare equal.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i);
        bytes[0] = 0x47;
        bytes[1] = 0xE1; // error, unit start, priority, PID 0x0123
        bytes[2] = 0x23;
        // The top two bits and the counter 0x0A are set in every case, so the control value must
        // be picked out by its own two bits. Payload only gives 0xC0 | 0x10 | 0x0A = 0xDA.
        bytes[3] = static_cast<uint8_t>(0xC0 | c.control | 0x0A);
        // With payload only, this byte is the first payload byte and not a length. The comparison
        // below reads from the same array, so it holds there too.
        bytes[4] = c.adaptationLength;
        tSiTsPacket packet;
        SiTsPacketHeader(&packet, bytes.data());
        EXPECT_EQ(packet.header.syncByte, 0x47) << c.what;
        // The word keeps the three flag bits above the 13-bit PID: 0xE1 and 0x23 give 0xE123,
        // whose PID is 0x0123.
        EXPECT_EQ(packet.header.pidWord, 0xE123) << c.what;
        EXPECT_EQ(packet.header.controlByte, bytes[3]) << c.what;
        EXPECT_EQ(packet.payloadLength, c.payloadLength) << c.what;
        if (c.offset < 0) {
            EXPECT_EQ(packet.payload, nullptr) << c.what;
        } else {
            ASSERT_NE(packet.payload, nullptr) << c.what;
            EXPECT_EQ(tBytes(packet.payload, packet.payload + packet.payloadLength),
                      tBytes(bytes.begin() + c.offset, bytes.end()))
                << c.what;
        }
        SiFree(packet.payload);
    }
    EXPECT_EQ(SiTsPacketHeader(nullptr, nullptr), nullptr);
}

// The first section to arrive sizes the array from last_section_number: section 0 of 0 to 1 gives
// two entries, the second still empty. The second section then fills entry 1 without growing the
// array, and mark goes from 1 to 0xFFFF.
TEST_F(CollectorTest, PatOfTwoSectionsFillsBothSlotsAndMarksTheSecondStore)
{
    Send(0x0000, {PatSection(1, {{1, 0x100}}, 0, 0, 1)});
    EXPECT_EQ(collector.pat.count, 2u);
    EXPECT_EQ(collector.pat.mark, 1);
    Send(0x0000, {PatSection(1, {{2, 0x200}}, 0, 1, 1)});
    EXPECT_EQ(collector.pat.count, 2u);
    EXPECT_EQ(collector.pat.mark, 0xFFFF);
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_PAT, SI_COLLECT_PAT}));
    EXPECT_EQ(collector.pat.records[1].programs[0].programNumber, 2);
    // One PMT list entry for each of the two programs, though they came in separate sections.
    EXPECT_EQ(collector.pmtListCount, 2);
}

// Versions are compared as plain numbers, with no wrap-around: after 30, another 30 and a 29 are
// dropped and 31 is stored, but the 0 that follows 31 is dropped as well. A change to this rule
// has to change the last step here.
TEST_F(CollectorTest, ReplacesASectionOnlyByAGreaterVersion)
{
    struct
    {
        uint8_t version;
        bool stored;
    } const steps[] = {{30, true}, {30, false}, {29, false}, {31, true}, {0, false}};
    uint8_t kept = 0;
    for (const auto &step : steps) {
        gCodes.clear();
        Send(0x0000, {PatSection(0x77, {{0, 0x10}}, step.version)});
        EXPECT_EQ(StoredCodes().size(), step.stored ? 1u : 0u) << int(step.version);
        if (step.stored)
            kept = step.version;
        // Read after dropped sections too, so a section that reports no code but still overwrites
        // the record is caught.
        EXPECT_EQ(SiVersionNumber(collector.pat.records[0].header), kept) << int(step.version);
    }
    // A first store sets mark to 1, later stores to 0xFFFF; dropped ones leave it.
    EXPECT_EQ(collector.pat.mark, 0xFFFF);
}

TEST_F(CollectorTest, PatOpensItsPidsAndGivesProgramsAPmtListEntry)
{
    // A PMT before any PAT: its PID is only counted.
    const tBytes pmt = PmtSection(5, 0x300, {}, {{0x02, 0x300, {}}});
    Send(0x0300, {pmt});
    ASSERT_NE(SlotOf(collector, 0x0300), nullptr);
    EXPECT_EQ(SlotOf(collector, 0x0300)->collect, static_cast<uint32_t>(SI_SLOT_COUNT_ONLY));
    EXPECT_EQ(SlotOf(collector, 0x0300)->role, static_cast<uint32_t>(SI_SLOT_ROLE_NEW));
    EXPECT_EQ(collector.pmtListCount, 0);

    // The entry for program 0 stands between the two real programs on purpose of the count: it
    // takes no list position, so program 5 gets index 0 and program 6 gets index 1, not 2.
    Send(0x0000, {PatSection(1, {{5, 0x0300}, {0, 0x0010}, {6, 0x0400}})});
    EXPECT_EQ(collector.pmtListCount, 2);
    const tSiPidSlot *program = SlotOf(collector, 0x0300);
    EXPECT_EQ(program->collect, static_cast<uint32_t>(SI_SLOT_COLLECT));
    EXPECT_EQ(program->role, static_cast<uint32_t>(SI_SLOT_ROLE_NAMED_BY_PAT));
    EXPECT_EQ(program->tableIndex, 0);
    EXPECT_EQ(SlotOf(collector, 0x0400)->tableIndex, 1);
    // The network PID is opened but has no PMT list entry.
    EXPECT_EQ(SlotOf(collector, 0x0010)->collect, static_cast<uint32_t>(SI_SLOT_COLLECT));
    EXPECT_EQ(SlotOf(collector, 0x0010)->role, static_cast<uint32_t>(SI_SLOT_ROLE_NAMED_BY_PAT));
    // The new PID 0x0400 was announced; the PAT handler's lookups count as packets.
    EXPECT_EQ(SlotOf(collector, 0x0400)->packets, 1u);
    // One packet from the PMT sent at the start and one from the PAT handler's lookup make 2; PID
    // 0x0400 has had only the lookup. These checks must come before the PMTs below are sent, which
    // raise both counts.
    EXPECT_EQ(SlotOf(collector, 0x0300)->packets, 2u);

    // The same PMT that was only counted before is sent again and is now stored, since the PAT has
    // opened its PID.
    gCodes.clear();
    Send(0x0300, {pmt});
    Send(0x0400, {PmtSection(6, 0x400, {}, {{0x04, 0x401, {}}})});
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_PMT, SI_COLLECT_PMT}));
    ASSERT_EQ(collector.pmtList[0].count, 1u);
    EXPECT_EQ(collector.pmtList[0].records[0].header.tableIdExtension, 5);
    // The stored word still has its three reserved bits set, 0xE401, so the mask is needed to get
    // PID 0x0401.
    EXPECT_EQ(collector.pmtList[1].records[0].streams[0].pidWord & 0x1FFF, 0x401);
}

// PIDs 0x0010 and 0x0011 carry several tables each, so the table_id must pick the destination. The
// sections have nearly empty bodies and are told apart by their extension or table_id, which shows
// that each record landed in its own array.
TEST_F(CollectorTest, DispatchesEachTableIdToItsOwnDestination)
{
    Send(0x0001, {LongSection(Long(0x01, 0xFFFF), {})});
    Send(0x0002, {LongSection(Long(0x03, 0xFFFF), {})});
    Send(0x0010, {NetworkSection(0x40, 1, {}, {}), NetworkSection(0x41, 2, {}, {})});
    Send(0x0011, {SdtSection(0x42, 1, 1, {}), SdtSection(0x46, 2, 1, {}), NetworkSection(0x4A, 3, {}, {})});
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_CAT, SI_COLLECT_TSDT, SI_COLLECT_NIT_ACTUAL,
                                                    SI_COLLECT_NIT_OTHER, SI_COLLECT_SDT_ACTUAL,
                                                    SI_COLLECT_SDT_OTHER, SI_COLLECT_BAT}));
    EXPECT_EQ(collector.cat.count, 1u);
    EXPECT_EQ(collector.tsdt.count, 1u);
    EXPECT_EQ(collector.nitActual.records[0].header.tableIdExtension, 1);
    EXPECT_EQ(collector.nitOther.records[0].header.tableIdExtension, 2);
    EXPECT_EQ(collector.sdtActual.records[0].header.tableId, 0x42);
    EXPECT_EQ(collector.sdtOther.records[0].header.tableId, 0x46);
    EXPECT_EQ(collector.bat.records[0].header.tableIdExtension, 3);
}

TEST_F(CollectorTest, DropsSectionsWithoutDestinationAndStartsTheNextOneEmpty)
{
    // table_id 0x4B (no destination) on the SDT PID, spread over two packets.
    tBytes unknown = LongSection(Long(0x4B, 1), tBytes(250, 0x55));
    Send(0x0011, {unknown, SdtSection(0x42, 9, 1, {{1, 4, {}}})});
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_SDT_ACTUAL}));
    EXPECT_EQ(collector.sdtActual.records[0].header.tableIdExtension, 9);
    // A length of 0 means no section is in progress. Had the dropped section left its bytes
    // behind, the SDT after it would have been appended to them.
    EXPECT_EQ(SlotOf(collector, 0x0011)->length, 0u);
    // A PMT on a PID without a PMT list entry is dropped too.
    Send(0x0000, {PatSection(1, {{0, 0x0010}})});
    gCodes.clear();
    // The PAT has opened PID 0x0010 as the network PID, so the section is assembled, but with no
    // list entry for that PID there is nowhere to store a PMT.
    Send(0x0010, {PmtSection(1, 0x100, {}, {})});
    EXPECT_TRUE(StoredCodes().empty());
}

TEST_F(CollectorTest, KeepsAnEitSectionUntilAGreaterVersionAndTheLatestTdtAndTot)
{
    // Each step carries its own event_id, so the record shows which section is held: event 1 stays
    // through the repeated version 2 and the older version 1, and version 3 brings event 4.
    struct
    {
        uint8_t version;
        uint16_t eventId;
        bool stored;
    } const steps[] = {{2, 1, true}, {2, 2, false}, {1, 3, false}, {3, 4, true}};
    uint16_t kept = 0;
    for (const auto &step : steps) {
        gCodes.clear();
        Send(0x0012, {LongSection(0x4E, 0x0101, step.version, 0, 0,
                                  EitBody(Event(step.eventId, 0xC079, 0x124500, 0x013000, 4, 0, 0, {})))});
        EXPECT_EQ(StoredCodes(),
                  step.stored ? std::vector<uint32_t>{SI_COLLECT_EIT_PF_ACTUAL} : std::vector<uint32_t>{})
            << int(step.version);
        if (step.stored)
            kept = step.eventId;
        ASSERT_EQ(collector.eitPfActual.count, 1u);
        ASSERT_EQ(collector.eitPfActual.records[0].eventCount, 1);
        EXPECT_EQ(collector.eitPfActual.records[0].events[0].eventId, kept) << int(step.version);
    }
    EXPECT_EQ(collector.eitPfActual.mark, 0xFFFF);

    // TDT and TOT have no version: each one received replaces the one before.
    gCodes.clear();
    Send(0x0014, {TdtSection(0xC079, 0x124500), TdtSection(0xC07A, 0x235959)});
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_TDT, SI_COLLECT_TDT}));
    EXPECT_EQ(collector.tdt.present, 1);
    EXPECT_EQ(collector.tdt.count, 0u);
    // The low 40 bits hold the UTC_time, 16 bits of MJD and then six BCD digits: 0xC07A and
    // 23:59:59 read as 0xC07A235959. The mask drops whatever the field holds above them. The
    // second TDT has won.
    EXPECT_EQ(collector.tdt.record.time.head & 0xFFFFFFFFFFull, 0xC07A235959ull);

    const tBytes offset =
        Descriptor(0x58, {'D', 'E', 'U', 0x02, 0x01, 0x00, 0xC0, 0x79, 0x12, 0x45, 0x00, 0x02, 0x00});
    gCodes.clear();
    // The loop length 15 is the whole descriptor: 2 bytes of tag and length and 13 of payload.
    // TotSection writes the length it is given and does not measure the loop, so the two must be
    // kept in step by hand.
    Send(0x0014, {TotSection(0xC079, 0x124500, 0, {}), TotSection(0xC079, 0x124501, 15, offset)});
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_TOT, SI_COLLECT_TOT}));
    EXPECT_EQ(collector.tot.present, 1);
    EXPECT_EQ(collector.tot.record.time.head & 0xFFFFFFFFFFull, 0xC079124501ull);
    ASSERT_EQ(collector.tot.record.descriptorCount, 1);
    EXPECT_EQ(collector.tot.record.descriptors[0].tag, 0x58);

    // A TDT too short for its table leaves the stored one and tells nothing.
    gCodes.clear();
    // Two body bytes stand where the time needs five, so the parse is refused and the earlier
    // record must stay.
    Send(0x0014, {ShortSection(0x70, {0xC0, 0x79}, false)});
    EXPECT_TRUE(StoredCodes().empty());
    EXPECT_EQ(collector.tdt.record.time.head & 0xFFFFFFFFFFull, 0xC07A235959ull);
}

TEST_F(CollectorTest, DispatchesEitRstStDitAndSitToTheirOwnDestinations)
{
    const tBytes event = EitBody(Event(7, 0xC079, 0, 0, 1, 0, 0, {}));
    // The 0x50 section has section number 1 of 0 to 1, so its array gets two entries and the
    // record lands in entry 1, with entry 0 left empty. This is why the checks below expect a
    // count of 2 and read records[1].
    Send(0x0012, {LongSection(0x4F, 2, 0, 0, 0, event), LongSection(0x50, 3, 0, 1, 1, event),
                  LongSection(0x61, 4, 0, 0, 0, event)});
    // Nine body bytes are exactly one running-status entry, hence the entryCount of 1 below.
    Send(0x0013, {ShortSection(0x71, tBytes(9, 0x11), false)});
    Send(0x0010, {ShortSection(0x72, tBytes(5, 0xFF), false)});
    Send(0x001E, {ShortSection(0x7E, {0x80}, false)});
    Send(0x001F, {LongSection(0x7F, 0xFFFF, 0, 0, 0, {0xF0, 0x00})});
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_EIT_PF_OTHER, SI_COLLECT_EIT_SCHEDULE_ACTUAL,
                                                    SI_COLLECT_EIT_SCHEDULE_OTHER, SI_COLLECT_RST,
                                                    SI_COLLECT_ST, SI_COLLECT_DIT, SI_COLLECT_SIT}));
    EXPECT_EQ(collector.eitPfOther.records[0].header.tableIdExtension, 2);
    // PID 0x0012 has tableIndex 0: both schedule tables go to entry 0 of their list.
    ASSERT_EQ(collector.eitScheduleActualCount, SI_EIT_SCHEDULE_LISTS);
    ASSERT_EQ(collector.eitScheduleActual[0].count, 2u);
    EXPECT_EQ(collector.eitScheduleActual[0].records[1].header.tableIdExtension, 3);
    EXPECT_EQ(collector.eitScheduleActual[1].count, 0u);
    EXPECT_EQ(collector.eitScheduleOther[0].records[0].header.tableId, 0x61);
    EXPECT_EQ(collector.rst.record.entryCount, 1);
    EXPECT_EQ(collector.st.record.dataLength, 5);
    EXPECT_EQ(collector.dit.record.flagByte, 0x80);
    EXPECT_EQ(collector.sit.records[0].header.tableId, 0x7F);
    for (const auto *present : {&collector.rst.present, &collector.st.present, &collector.dit.present})
        EXPECT_EQ(*present, 1);
}

TEST_F(CollectorTest, EitScheduleGoesToItsPidsListEntryAndPastTheLastListIsDropped)
{
    // Two PAT versions of 200 programs each: the PIDs of the second get PMT list positions 200-399.
    std::vector<std::pair<uint16_t, uint16_t>> first, second;
    for (uint16_t i = 0; i < 200; ++i) {
        // The two PID ranges, from 0x0800 and from 0x0A00, do not overlap, so the second PAT opens
        // 200 new PIDs even though its program numbers repeat those of the first.
        first.push_back({static_cast<uint16_t>(i + 1), static_cast<uint16_t>(0x0800 + i)});
        second.push_back({static_cast<uint16_t>(i + 1), static_cast<uint16_t>(0x0A00 + i)});
    }
    Send(0x0000, {PatSection(1, first, 0), PatSection(1, second, 1)});
    ASSERT_EQ(collector.pmtListCount, 400);
    // List positions go on from the first PAT: PID 0x0A00 + 54 gets 200 + 54 = 254 and its
    // neighbour 255. These are the last schedule list and the first position past it.
    ASSERT_EQ(SlotOf(collector, 0x0A00 + 54)->tableIndex, 254);
    ASSERT_EQ(SlotOf(collector, 0x0A00 + 55)->tableIndex, 255);

    gCodes.clear();
    const tBytes event = EitBody(Event(1, 0xC079, 0, 0, 4, 0, 0, {}));
    Send(0x0A00 + 54, {LongSection(0x50, 9, 0, 0, 0, event)});
    Send(0x0A00 + 55, {LongSection(0x50, 9, 0, 0, 0, event), LongSection(0x6F, 9, 0, 0, 0, event)});
    Send(0x0A00 + 199, {LongSection(0x60, 9, 0, 0, 0, event)});
    // Only the section on position 254 is stored. The ones at 255 and at 399 are dropped without
    // an event, and the check on length shows that the slot is ready for its next section.
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_EIT_SCHEDULE_ACTUAL}));
    EXPECT_EQ(collector.eitScheduleActual[254].count, 1u);
    EXPECT_EQ(SlotOf(collector, 0x0A00 + 55)->length, 0u);
}

TEST_F(CollectorTest, AssemblesSectionsAcrossPacketsAndSeveralSectionsInOnePacket)
{
    // Packed back to back: two small sections share the first packet, a long one spans packets,
    // and pointer_fields end each section in progress.
    const tBytes big = SdtSection(0x42, 1, 1,
                                  {{1, 4, ServiceDescriptor(1, std::string(90, 'p'), std::string(100, 's'))},
                                   {2, 4, ServiceDescriptor(1, std::string(90, 'q'), std::string(100, 't'))}},
                                  0, 1, 2);
    // The section has 415 bytes, more than two full payloads of 184, so it cannot fit in two
    // packets whatever its starting point.
    ASSERT_GT(big.size(), 2 * 184u);
    // The sections have 15, 16, 415 and 20 bytes and start at 0, 15, 31 and 446 of the run. The
    // first packet has pointer_field 0 and takes bytes 0 to 182, the second has no section start
    // and takes 183 to 366, and the third has pointer_field 446 - 367 = 79: 79 bytes end the long
    // section before the last one starts.
    Send(0x0011,
         {SdtSection(0x42, 1, 1, {}, 0, 0, 2), NetworkSection(0x4A, 5, {}, {}), big,
          SdtSection(0x42, 1, 1, {{3, 4, {}}}, 0, 2, 2)},
         true);
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_SDT_ACTUAL, SI_COLLECT_BAT,
                                                    SI_COLLECT_SDT_ACTUAL, SI_COLLECT_SDT_ACTUAL}));
    ASSERT_EQ(collector.sdtActual.count, 3u);
    ASSERT_EQ(collector.sdtActual.records[1].serviceCount, 2);
    EXPECT_EQ(collector.sdtActual.records[1].services[1].descriptors[0].length, 1 + 1 + 90 + 1 + 100);
    EXPECT_EQ(collector.sdtActual.records[2].services[0].serviceId, 3);
}

TEST_F(CollectorTest, ASectionThatLostItsEndIsDroppedAndTheNextOneIsStillTaken)
{
    // Only the size matters, as this section never completes: the 300-character name makes it 326
    // bytes, 183 in the first packet and 143 in the second, which is the one removed below.
    const tBytes big = SdtSection(0x42, 1, 1, {{1, 4, ServiceDescriptor(1, "P", std::string(300, 's'))}});
    std::vector<tBytes> packets = Packetize(0x0011, {big}, cc);
    ASSERT_EQ(packets.size(), 2u);
    packets.pop_back(); // its last packet is lost
    // This packet starts a section with pointer_field 0 while the slot still waits for 143 bytes.
    // The unfinished section must be thrown away, or the new bytes would be taken for its end.
    AppendPackets(packets, Packetize(0x0011, {SdtSection(0x42, 2, 1, {})}, cc));
    Feed(collector, packets);
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_SDT_ACTUAL}));
    EXPECT_EQ(collector.sdtActual.records[0].header.tableIdExtension, 2);

    // A stream that starts in the middle of a section: the bytes before the first section start
    // are not taken for one.
    gCodes.clear();
    // The filler 0x42 is the table_id of an SDT, so a collector that began a section without a
    // unit start would find a plausible one here.
    tBytes tail = Packet(0x0011, false, 0, tBytes(184, 0x42));
    Feed(collector, {tail});
    // The pointer_field of 5 says that the next five bytes end an earlier section. They look like
    // an SDT header with section_length 0x020 but must be skipped, and behind them there is only
    // 0xFF stuffing.
    tBytes start = Packet(0x0011, true, 1, {5, 0x42, 0xF0, 0x20, 0x00, 0x00});
    Feed(collector, {start});
    EXPECT_TRUE(StoredCodes().empty());
}

TEST_F(CollectorTest, ASectionLongerThanTheBufferNeverCompletes)
{
    // section_length 4095: 4098 bytes never fit the 4096-byte buffer.
    tBytes huge{0x42, 0xFF, 0xFF};
    huge.resize(4098, 0x00);
    std::vector<tBytes> packets;
    // The first packet gives one byte to the pointer_field and takes 183 section bytes, the others
    // 184 each, so 4098 bytes need 23 packets. Only the first has the unit start flag; a second
    // start would cut the section short.
    for (size_t at = 0, counter = 0; at < huge.size(); ++counter) {
        tBytes payload;
        if (at == 0)
            payload.push_back(0);
        const size_t take = std::min(huge.size() - at, 184 - payload.size());
        payload.insert(payload.end(), huge.begin() + at, huge.begin() + at + take);
        packets.push_back(Packet(0x0011, at == 0, static_cast<uint8_t>(counter), payload));
        at += take;
    }
    Feed(collector, packets);
    EXPECT_TRUE(StoredCodes().empty());
    // The slot stops at a full buffer and writes nothing beyond it. It stays in that state until
    // the next section start, which the SDT sent below provides.
    EXPECT_EQ(SlotOf(collector, 0x0011)->length, static_cast<uint32_t>(SI_SECTION_BUFFER_SIZE));
    Send(0x0011, {SdtSection(0x42, 1, 1, {})});
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_SDT_ACTUAL}));
}

TEST_F(CollectorTest, IgnoresPacketsWithoutSyncAndCountsEveryOther)
{
    std::vector<tBytes> packets = Packetize(0x0000, {PatSection(1, {})}, cc);
    packets[0][0] = 0x46;
    Feed(collector, packets);
    // A packet without the sync byte is not counted and opens no slot, since its PID cannot be
    // relied on.
    EXPECT_EQ(collector.packets, 0u);
    EXPECT_EQ(collector.slotCount, 0);

    // Null packets are counted (a slot of their own) and every 100,000th packet is announced.
    gCodes.clear();
    const tBytes null = Packet(0x1FFF, false, 0, {});
    // Exactly one step of packets, so exactly one packet-count event is due, and it must come on
    // the last packet. The unfiltered code list also shows that the PID is announced once.
    for (int i = 0; i < SI_COLLECT_PACKET_STEP; ++i)
        Feed(collector, {null});
    EXPECT_EQ(collector.packets, static_cast<uint64_t>(SI_COLLECT_PACKET_STEP));
    EXPECT_EQ(gCodes, (std::vector<uint32_t>{SI_COLLECT_NEW_PID, SI_COLLECT_PACKETS}));
    EXPECT_EQ(SlotOf(collector, 0x1FFF)->packets, static_cast<uint32_t>(SI_COLLECT_PACKET_STEP));
    // A slot that is only counted gets no section buffer.
    EXPECT_EQ(SlotOf(collector, 0x1FFF)->buffer, nullptr);
}

// The PIDs lie on both sides of each limit: 0x0003 is collected and 0x0004 only counted, likewise
// 0x0016 and 0x0017. For 0x005F and 0x0063 tableIndex is the low four bits of the PID, 15 and 3,
// while 0x0016 and 0x1FFF get 0.
TEST(SiPidSlotFind, SetsUpNewSlotsByPid)
{
    struct
    {
        uint16_t pid;
        uint32_t collect;
        uint16_t tableIndex;
    } const cases[] = {
        {0x0000, SI_SLOT_COLLECT, 0},     {0x0003, SI_SLOT_COLLECT, 0},    {0x0004, SI_SLOT_COUNT_ONLY, 0},
        {0x0010, SI_SLOT_COLLECT, 0},     {0x0016, SI_SLOT_COLLECT, 0},    {0x0017, SI_SLOT_COUNT_ONLY, 0},
        {0x001E, SI_SLOT_COLLECT, 0},     {0x001F, SI_SLOT_COLLECT, 0},    {0x0050, SI_SLOT_COUNT_ONLY, 0},
        {0x005F, SI_SLOT_COUNT_ONLY, 15}, {0x0063, SI_SLOT_COUNT_ONLY, 3}, {0x0070, SI_SLOT_COUNT_ONLY, 0},
        {0x1FFF, SI_SLOT_COUNT_ONLY, 0},
    };
    tSiCollector collector;
    SiCollectorInit(&collector);
    gCodes.clear();
    for (const auto &c : cases) {
        const uint16_t index = SiPidSlotFind(&collector, c.pid, Record);
        ASSERT_LT(index, collector.slotCount);
        EXPECT_EQ(collector.slots[index].collect, c.collect) << c.pid;
        EXPECT_EQ(collector.slots[index].tableIndex, c.tableIndex) << c.pid;
        EXPECT_EQ(collector.slots[index].role, static_cast<uint32_t>(SI_SLOT_ROLE_NEW));
        EXPECT_EQ(collector.slots[index].packets, 1u);
        // The second lookup must find the same slot and not add another. It counts one more packet
        // but reports no event, so the number of codes below equals the number of cases.
        EXPECT_EQ(SiPidSlotFind(&collector, c.pid, Record), index);
        EXPECT_EQ(collector.slots[index].packets, 2u);
    }
    EXPECT_EQ(gCodes.size(), sizeof cases / sizeof cases[0]);
    SiFreeAllTables(&collector);
    SiFreeAllTables(&collector); // released collectors are empty: a second release does nothing
    SiFreeAllTables(nullptr);
    SiCollectorInit(nullptr);
}

TEST(SiPidSlotFind, KeepsSlotsInOrderOfFirstAppearanceOverManyPids)
{
    // 200 PIDs, first seen in a scattered order, each seen again a number of times of its own; the
    // collector without its PID index (a zero-filled record) must agree slot for slot.
    tSiCollector indexed;
    SiCollectorInit(&indexed);
    ASSERT_NE(indexed.slotByPid, nullptr);
    tSiCollector plain{};
    std::vector<uint16_t> order;
    for (uint32_t i = 0; i < 200; ++i)
        order.push_back(static_cast<uint16_t>((i * 1103u + 17u) % SI_PID_COUNT));
    // Round 0 visits every PID, round 1 those with an even position and round 2 those with a
    // position divisible by three. Position 1 is thus seen once, position 2 twice and position 6
    // three times, so mixed-up slots show in the packet counts.
    for (uint32_t round = 0; round < 3; ++round)
        for (uint32_t i = 0; i < order.size(); ++i)
            if (round == 0 || i % (round + 1) == 0) {
                EXPECT_EQ(SiPidSlotFind(&indexed, order[i], nullptr),
                          SiPidSlotFind(&plain, order[i], nullptr));
            }
    ASSERT_EQ(indexed.slotCount, order.size());
    ASSERT_EQ(plain.slotCount, order.size());
    for (uint16_t i = 0; i < indexed.slotCount; ++i) {
        // Slots stand in the order the PIDs first appeared, not in PID order. The PIDs in the list
        // must all differ, or there would be fewer slots than list entries.
        EXPECT_EQ(indexed.slots[i].pid, order[i]);
        EXPECT_EQ(indexed.slots[i].packets, plain.slots[i].packets) << i;
    }
    SiFreeAllTables(&indexed);
    SiFreeAllTables(&plain);
}

TEST(SiCollectTsBytes, CollectsAsTheSplitPacketDoes)
{
    // The same packets through both entries: the same events in the same order and the same tables.
    std::vector<tBytes> packets;
    uint8_t cc = 0;
    AppendPackets(packets, Packetize(0x0000, {PatSection(1, {{0, 0x10}, {5, 0x100}})}, cc));
    AppendPackets(packets, Packetize(0x0100, {PmtSection(5, 0x101, {}, {{0x02, 0x101, {}}})}, cc));
    AppendPackets(
        packets,
        Packetize(0x0011, {SdtSection(0x42, 1, 2, {{5, 4, ServiceDescriptor(1, "P", "S")}})}, cc, true));
    // The same PAT again, with the same version: its packet is counted, but nothing is stored and
    // no code is reported.
    AppendPackets(packets, Packetize(0x0000, {PatSection(1, {{0, 0x10}, {5, 0x100}})}, cc));
    tBytes unsynced = packets[0];
    unsynced[0] = 0x46;
    packets.push_back(unsynced);

    tSiCollector split;
    SiCollectorInit(&split);
    gCodes.clear();
    Feed(split, packets);
    // A copy is needed because the second run clears and refills the same global list.
    const std::vector<uint32_t> splitCodes = gCodes;

    tSiCollector direct;
    SiCollectorInit(&direct);
    gCodes.clear();
    for (const tBytes &packet : packets)
        SiCollectTsBytes(packet.data(), &direct, Record);
    EXPECT_EQ(gCodes, splitCodes);
    EXPECT_EQ(direct.packets, split.packets);
    EXPECT_EQ(direct.slotCount, split.slotCount);
    EXPECT_EQ(direct.pmtListCount, split.pmtListCount);
    ASSERT_EQ(direct.sdtActual.count, 1u);
    EXPECT_EQ(direct.sdtActual.records[0].serviceCount, split.sdtActual.records[0].serviceCount);
    SiCollectTsBytes(nullptr, &direct, Record);
    SiFreeAllTables(&split);
    SiFreeAllTables(&direct);
}

// A stream of over 100,000 packets that takes every turn of the block reader: a PMT PID counted
// before the PAT opens it, runs of one PID and PIDs taking turns, null packets, an unsynced packet,
// a PID first seen late, sections across block ends and a partial packet at the end.
std::vector<uint8_t> MixedStream()
{
    std::vector<tBytes> packets;
    uint8_t cc = 0;
    const tBytes pmt = PmtSection(7, 0x101, {}, {{0x02, 0x101, {}}, {0x04, 0x102, {}}});
    AppendPackets(packets, Packetize(0x0100, {pmt}, cc));
    AppendPackets(packets, Packetize(0x0000, {PatSection(1, {{0, 0x10}, {7, 0x0100}})}, cc));
    // The stream must hold more packets than one count step, so that the packet-count event falls
    // inside it, but fewer than two steps, as the block test expects that event once.
    for (uint32_t i = 0; packets.size() < SI_COLLECT_PACKET_STEP + 3000; ++i) {
        // Of every 50 turns, the first 30 stay on PID 0x0101 and the other 20 go round 0x0102,
        // 0x0103 and 0x0104. A reader that keeps the last slot at hand therefore meets long runs
        // as well as a change on every packet.
        const uint16_t pid = i % 50 < 30 ? 0x0101 : static_cast<uint16_t>(0x0102 + i % 3);
        packets.push_back(Packet(pid, false, cc++, tBytes(184, 0x00)));
        if (i % 97 == 0)
            packets.push_back(Packet(0x1FFF, false, 0, {}));
        // The version goes up by one every 1000 turns. Versions 0 to 31 are each stored; from turn
        // 32000 the numbers start again at 0, which is not greater than 31, so the rest are
        // dropped and version 31 is the one held at the end.
        if (i % 1000 == 0)
            AppendPackets(packets,
                          Packetize(0x0011,
                                    {SdtSection(0x42, 1, 2, {{7, 4, ServiceDescriptor(1, "Maker", "Seven")}},
                                                static_cast<uint8_t>(i / 1000 % 32))},
                                    cc));
        if (i % 4999 == 0)
            AppendPackets(packets, Packetize(0x0100, {pmt}, cc));
        // Far into the stream a new PID appears, which must still be announced at the right
        // packet, and then a packet of a known PID with its sync byte spoiled, which must not be
        // counted.
        if (i == 70000) {
            packets.push_back(Packet(0x0200, false, 0, tBytes(184, 0x00)));
            packets.push_back(Packet(0x0101, false, 0, tBytes(184, 0x00)));
            packets.back()[0] = 0x46;
        }
    }
    std::vector<uint8_t> bytes;
    for (const tBytes &packet : packets)
        bytes.insert(bytes.end(), packet.begin(), packet.end());
    // 100 bytes of a further packet, which no reader may count or look into as a whole packet.
    bytes.insert(bytes.end(), packets[0].begin(), packets[0].begin() + 100);
    return bytes;
}

// Each code with the packet count at the moment it was reported. Comparing codes alone would miss
// an event that comes in the right order but some packets early or late, for example when a reader
// adds up its counts only at the end of a block.
std::vector<std::pair<uint32_t, uint64_t>> gEvents;

uint32_t RecordWithCount(tSiCollector *collector, uint32_t code)
{
    gEvents.push_back({code, collector->packets});
    return 0;
}

// Compares the slots and the SDT held, including the bytes of a section still in progress in each
// slot. A failed ASSERT ends only this helper, so the caller goes on; the text passed in tells
// which run differed.
void ExpectSameCollector(const tSiCollector &got, const tSiCollector &want, const char *what)
{
    EXPECT_EQ(got.packets, want.packets) << what;
    ASSERT_EQ(got.slotCount, want.slotCount) << what;
    for (uint16_t i = 0; i < got.slotCount; ++i) {
        EXPECT_EQ(got.slots[i].pid, want.slots[i].pid) << what << " slot " << i;
        EXPECT_EQ(got.slots[i].packets, want.slots[i].packets) << what << " slot " << i;
        EXPECT_EQ(got.slots[i].collect, want.slots[i].collect) << what << " slot " << i;
        EXPECT_EQ(got.slots[i].length, want.slots[i].length) << what << " slot " << i;
    }
    EXPECT_EQ(got.pmtListCount, want.pmtListCount) << what;
    ASSERT_EQ(got.sdtActual.count, 1u) << what;
    EXPECT_EQ(SiVersionNumber(got.sdtActual.records[0].header),
              SiVersionNumber(want.sdtActual.records[0].header))
        << what;
}

TEST(SiCollectTsBlock, BlocksAndTheFileGiveWhatPacketByPacketGives)
{
    const std::vector<uint8_t> stream = MixedStream();
    // The integer division drops the 100 bytes at the end, so that the reference run below never
    // reads a packet past the end of the stream.
    const size_t whole = stream.size() / SI_TS_PACKET_SIZE * SI_TS_PACKET_SIZE;

    tSiCollector single;
    SiCollectorInit(&single);
    gEvents.clear();
    for (size_t at = 0; at < whole; at += SI_TS_PACKET_SIZE)
        SiCollectTsBytes(stream.data() + at, &single, RecordWithCount);
    const std::vector<std::pair<uint32_t, uint64_t>> want = gEvents;
    // The pair asks for both things at once: the packet-count event comes once, and it comes when
    // the count has just reached the step.
    ASSERT_EQ(std::count(want.begin(), want.end(),
                         std::make_pair(uint32_t(SI_COLLECT_PACKETS), uint64_t(SI_COLLECT_PACKET_STEP))),
              1);
    ASSERT_EQ(single.pmtList[0].count, 1u); // the PMT sent before the PAT was only counted

    // Blocks of 1 packet, of 7 packets and a few bytes (a packet cut at every block end), and the
    // stream in one.
    for (size_t block : {size_t(SI_TS_PACKET_SIZE), size_t(7 * SI_TS_PACKET_SIZE + 5), stream.size()}) {
        tSiCollector blocks;
        SiCollectorInit(&blocks);
        gEvents.clear();
        size_t at = 0;
        while (at < stream.size()) {
            const size_t size = std::min(block, stream.size() - at);
            SiCollectTsBlock(stream.data() + at, size, &blocks, RecordWithCount);
            // Only whole packets are used up; the rest is handed in again at the start of the next
            // block. A block of 7 * 188 + 5 = 1321 bytes moves on by 1316, and the packet cut by
            // the block end is then seen whole.
            at += size / SI_TS_PACKET_SIZE * SI_TS_PACKET_SIZE;
            // With less than one packet left, the position no longer moves, so without this exit
            // the loop would never end. The partial packet has still been passed in once, to show
            // that it changes nothing.
            if (size < SI_TS_PACKET_SIZE)
                break;
        }
        EXPECT_EQ(gEvents, want) << block;
        ExpectSameCollector(blocks, single, "blocks");
        SiFreeAllTables(&blocks);
    }

    const QString dir = TestSupport::makeTempDir();
    const std::string path = (dir + "/mixed.ts").toStdString();
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(stream.data(), 1, stream.size(), file), stream.size());
    std::fclose(file);
    tSiCollector read;
    gEvents.clear();
    // SiReadTsFile sets the collector up itself, so no SiCollectorInit goes before it.
    SiReadTsFile(&read, path.c_str(), RecordWithCount);
    EXPECT_EQ(gEvents, want);
    ExpectSameCollector(read, single, "file");
    SiFreeAllTables(&read);

    // Without its PID index the collector takes every packet the long way, to the same end.
    tSiCollector plain;
    SiCollectorInit(&plain);
    SiFree(plain.slotByPid);
    // The pointer has to be cleared after the release: null is what tells the collector that it
    // has no index, and a stale pointer would be used by the block reader and met again by
    // SiFreeAllTables.
    plain.slotByPid = nullptr;
    gEvents.clear();
    SiCollectTsBlock(stream.data(), stream.size(), &plain, RecordWithCount);
    EXPECT_EQ(gEvents, want);
    ExpectSameCollector(plain, single, "no index");
    SiFreeAllTables(&plain);
    SiCollectTsBlock(nullptr, 188, &single, RecordWithCount);
    // The callback reads the collector's packet count, so reporting any event with the null
    // collector would crash here.
    SiCollectTsBlock(stream.data(), stream.size(), nullptr, RecordWithCount);
    SiFreeAllTables(&single);
}

TEST_F(CollectorTest, AnOldVersionStillGrowsTheArrayToItsLastSectionNumber)
{
    // Section 0 of version 4 is held; section 0 again with version 4 but last_section_number 2 is
    // not stored, yet the array grows to three entries as before; a greater version replaces it.
    Send(0x0000, {PatSection(1, {{1, 0x100}}, 4, 0, 0)});
    ASSERT_EQ(collector.pat.count, 1u);
    gCodes.clear();
    Send(0x0000, {PatSection(1, {{2, 0x200}}, 4, 0, 2)});
    EXPECT_TRUE(StoredCodes().empty());
    EXPECT_EQ(collector.pat.count, 3u);
    EXPECT_EQ(collector.pat.records[0].programs[0].programNumber, 1);
    // Growing the array alone does not touch mark; only a store does, so it still has the value of
    // the first one.
    EXPECT_EQ(collector.pat.mark, 1);
    // Sent once more now that the array already has three entries: the section must still be
    // dropped, as entry 0 holds version 4.
    Send(0x0000, {PatSection(1, {{2, 0x200}}, 4, 0, 2)});
    EXPECT_TRUE(StoredCodes().empty());
    Send(0x0000, {PatSection(1, {{3, 0x300}}, 5, 0, 2)});
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_PAT}));
    EXPECT_EQ(collector.pat.records[0].programs[0].programNumber, 3);
    EXPECT_EQ(collector.pat.mark, 0xFFFF);
}

TEST(SiReadTsFile, DeliversEachSectionOncePerVersionInStreamOrder)
{
    const QString dir = TestSupport::makeTempDir();
    const std::string path = (dir + "/stream.ts").toStdString();
    uint8_t ccPat = 0, ccPmt = 0, ccSdt = 0, ccVideo = 0;
    std::vector<tBytes> stream;
    const tBytes pat = PatSection(1, {{0, 0x10}, {7, 0x0100}});
    const tBytes pmt = PmtSection(7, 0x101, {}, {{0x02, 0x101, {}}});
    const tBytes sdt = SdtSection(0x42, 1, 2, {{7, 4, ServiceDescriptor(1, "Maker", "Seven")}});
    // Three rounds of the same versions: the first stores each table, the other two only add to
    // the packet counts. That leaves one code per table, plus one for the newer SDT at the end.
    for (int round = 0; round < 3; ++round) {
        AppendPackets(stream, Packetize(0x0000, {pat}, ccPat));
        AppendPackets(stream, Packetize(0x0100, {pmt}, ccPmt));
        AppendPackets(stream, Packetize(0x0011, {sdt}, ccSdt));
        for (int i = 0; i < 5; ++i)
            stream.push_back(Packet(0x0101, i == 0, ccVideo++, tBytes(184, 0x00)));
    }
    // A new SDT version late in the stream, an adaptation-field packet carrying it.
    const tBytes sdt2 = SdtSection(0x42, 1, 2, {{7, 4, ServiceDescriptor(1, "Maker", "Seven+")}}, 1);
    // The leading 0 is the pointer_field, which Packet does not add by itself. The section then
    // starts right after it, behind 4 header bytes, the length byte and 10 adaptation bytes.
    tBytes carried{0};
    Append(carried, sdt2);
    stream.push_back(Packet(0x0011, true, ccSdt++, carried, 10));
    ASSERT_TRUE(WriteFile(path, stream));

    gCodes.clear();
    tSiCollector collector;
    EXPECT_EQ(SiReadTsFile(&collector, path.c_str(), Record), &collector);
    EXPECT_EQ(StoredCodes(), (std::vector<uint32_t>{SI_COLLECT_PAT, SI_COLLECT_PMT, SI_COLLECT_SDT_ACTUAL,
                                                    SI_COLLECT_SDT_ACTUAL}));
    // Three rounds of 8 packets and the last one make 25; the repeated tables are counted like any
    // other packet.
    EXPECT_EQ(collector.packets, stream.size());
    EXPECT_EQ(collector.slotCount, 5); // 0x0000, 0x0010 (from the PAT), 0x0100, 0x0011, 0x0101
    EXPECT_EQ(SiVersionNumber(collector.sdtActual.records[0].header), 1);
    EXPECT_EQ(collector.pmtList[0].records[0].header.tableIdExtension, 7);
    SiFreeAllTables(&collector);
}

TEST(SiReadTsFile, ReadsWholePacketsFromTheFileStartOnly)
{
    const QString dir = TestSupport::makeTempDir();
    uint8_t cc = 0;
    const std::vector<tBytes> pat = Packetize(0x0000, {PatSection(1, {{1, 0x100}})}, cc);
    struct
    {
        const char *what;
        std::vector<uint8_t> bytes;
        uint64_t packets;
        uint32_t patCount;
    } cases[] = {
        {"187 bytes", tBytes(pat[0].begin(), pat[0].end() - 1), 0, 0},
        {"one packet and a partial one", {}, 1, 1},
        {"not starting with a packet", {}, 0, 0},
        {"empty", {}, 0, 0},
    };
    cases[1].bytes = pat[0];
    cases[1].bytes.insert(cases[1].bytes.end(), pat[0].begin(), pat[0].begin() + 100);
    // One stray byte shifts every packet. The file holds three whole blocks of 188 bytes, but they
    // begin with 0x00, 0xFF and 0xFF instead of the sync byte. The reader does not search for the
    // next sync byte, so none is counted.
    cases[2].bytes = {0x00};
    for (int i = 0; i < 3; ++i)
        cases[2].bytes.insert(cases[2].bytes.end(), pat[0].begin(), pat[0].end());
    for (const auto &c : cases) {
        const std::string path = (dir + "/cut.ts").toStdString();
        // The same path is used for every case, as opening for writing empties the file first. For
        // the empty case WriteFile creates a file with nothing in it.
        ASSERT_TRUE(WriteFile(path, {c.bytes}));
        tSiCollector collector;
        SiReadTsFile(&collector, path.c_str(), nullptr);
        EXPECT_EQ(collector.packets, c.packets) << c.what;
        EXPECT_EQ(collector.pat.count, c.patCount) << c.what;
        SiFreeAllTables(&collector);
    }
    tSiCollector missing;
    // The file does not exist, yet the collector must come back set up and empty, or the checks
    // and the release below would work on uninitialised memory.
    SiReadTsFile(&missing, (dir + "/absent.ts").toStdString().c_str(), nullptr);
    EXPECT_EQ(missing.packets, 0u);
    EXPECT_EQ(missing.slotCount, 0);
    SiFreeAllTables(&missing);
    EXPECT_EQ(SiReadTsFile(nullptr, "x", nullptr), nullptr);
}

// Random bytes through every table parser, renderer, copy and release: nothing may read or write
// outside its buffers (the sanitizers watch).
TEST(SiRandomPayload, ParsersRenderersAndCopiesStayInsideTheirBuffers)
{
    // The seed is fixed, so a failing round comes back the same on the next run.
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> size(0, 1100);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bytes(size(random));
        for (uint8_t &b : bytes)
            b = static_cast<uint8_t>(byte(random));
        if (bytes.size() > 3 && round % 2 == 0) {
            // Half the rounds with a section_length that fits what is there.
            const uint32_t length = static_cast<uint32_t>(bytes.size() - 3);
            bytes[1] = static_cast<uint8_t>((bytes[1] & 0xF0) | length >> 8);
            bytes[2] = static_cast<uint8_t>(length);
        }
        const uint32_t n = static_cast<uint32_t>(bytes.size());
        uint8_t status = 0;
        // Most rounds carry the parser's own table_id, so that they get past the first check.
        auto as = [&](uint8_t tableId) {
            // Every parser gets the same bytes, with only the first one rewritten before its call.
            // In one round of eight even that stays random, to reach the check on the table_id.
            if (!bytes.empty() && round % 8 != 7)
                bytes[0] = tableId;
            return bytes.empty() ? nullptr : bytes.data();
        };
        // A refused record is an empty slot: never rendered (SiTableFree leaves empty slots alone).
        auto exercise = [&status](auto record, auto render, auto copy) {
            // The parser runs while the arguments are evaluated, so status, captured by reference,
            // already belongs to this record.
            if (status != SI_PARSE_REFUSED)
                render(&record);
            typedef decltype(record) tRecord;
            tSiSectionArray<tRecord> one{1, static_cast<tRecord *>(SiCalloc(1, sizeof(tRecord))), 1};
            // A plain assignment, so from here the array entry owns the record's memory and the
            // local variable must not be released. It is freed once, through one.records, at the
            // end.
            one.records[0] = record;
            tSiSectionArray<tRecord> copied{};
            copy(&copied, &one);
            if (copied.records) {
                if (status != SI_PARSE_REFUSED)
                    render(&copied.records[0]);
                // The copy is released before the original. If the two shared a block, the second
                // release would free it again, which the sanitizer reports.
                SiTableFree(&copied.records[0]);
                SiFree(copied.records);
            }
            SiTableFree(&one.records[0]);
            SiFree(one.records);
        };
        exercise(SiPatParse(as(0x00), n, &status), SiPatRender, SiPatCopy);
        exercise(SiCatParse(as(0x01), n, &status), SiCatRender, SiCatCopy);
        exercise(SiPmtParse(as(0x02), n, &status), SiPmtRender, SiPmtCopy);
        exercise(SiTsdtParse(as(0x03), n, &status), SiTsdtRender, SiTsdtCopy);
        // Both table_ids of the NIT are used, changing from round to round; the SDT line does the
        // same.
        exercise(SiNitParse(as(round % 2 ? 0x40 : 0x41), n, &status), SiNitRender, SiNitCopy);
        exercise(SiBatParse(as(0x4A), n, &status), SiBatRender, SiBatCopy);
        exercise(SiSdtParse(as(round % 2 ? 0x42 : 0x46), n, &status), SiSdtRender, SiSdtCopy);
    }
}

// Random packets on a few PIDs, some opened by a PAT, with random pointer_fields and lengths.
TEST(SiRandomPayload, CollectorStaysInsideItsBuffers)
{
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> byte(0, 255);
    tSiCollector collector;
    SiCollectorInit(&collector);
    uint8_t cc = 0;
    // This one packet opens PIDs 0x0100 and 0x0101 for PMTs and 0x0010 as the network PID, so
    // random packets on them are assembled and not just counted. PID 0x0200 is left as it is.
    Feed(collector, Packetize(0x0000, {PatSection(1, {{1, 0x100}, {2, 0x101}, {0, 0x10}})}, cc));
    const uint16_t pids[] = {0x0000, 0x0001, 0x0010, 0x0011, 0x0012, 0x0013,
                             0x0014, 0x001E, 0x001F, 0x0100, 0x0101, 0x0200};
    const uint8_t tableIds[] = {0x00, 0x01, 0x02, 0x03, 0x40, 0x41, 0x42, 0x46, 0x4A, 0x4E, 0x4F,
                                0x50, 0x5F, 0x60, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x7E, 0x7F, 0xFF};
    for (int i = 0; i < 20000; ++i) {
        tBytes packet(188);
        for (uint8_t &b : packet)
            b = static_cast<uint8_t>(byte(random));
        packet[0] = 0x47;
        const uint16_t pid = pids[byte(random) % std::size(pids)];
        // The top three bits stay random, among them the unit start flag, so the pointer_field
        // written below counts only in about half of those packets.
        packet[1] = static_cast<uint8_t>((packet[1] & 0xE0) | pid >> 8);
        packet[2] = static_cast<uint8_t>(pid);
        // About half the packets are made plausible: payload only, a pointer_field of 0 to 7 and a
        // known table_id right behind it, between bytes 5 and 12. The low two bits of the next
        // byte keep section_length at 1023 or less, so a section can complete within a few
        // packets. The other half stays random from the control byte on.
        if (byte(random) < 128) {
            packet[3] = static_cast<uint8_t>((packet[3] & 0xCF) | 0x10);
            packet[4] = static_cast<uint8_t>(byte(random) % 8);                   // small pointer_field
            packet[5 + packet[4]] = tableIds[byte(random) % std::size(tableIds)]; // a table_id we know
            packet[6 + packet[4]] = static_cast<uint8_t>(0xB0 | (byte(random) & 0x03));
        }
        Feed(collector, {packet});
    }
    // The PAT packet and the 20000 random ones. All have the sync byte, so all are counted,
    // whatever their control bits say.
    EXPECT_EQ(collector.packets, 20001u);
    SiFreeAllTables(&collector);
}
