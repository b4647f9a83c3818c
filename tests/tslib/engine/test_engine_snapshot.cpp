// Snapshots crafted byte by byte and loaded on the local backend: the tree, programs, names,
// bitrates, rates, searches and statistics they give, the save that writes them back byte for
// byte, and the streams a load refuses.
#include "engine_fixture.h"
#include "engine/mpegcore_record.h"
#include "../snapshot_builder.h"
#include "tables/eit_tdt_tot.h"
#include "tables/psi.h"

#include <cstring>
#include <string>
#include <thread>

using namespace EngineFixture;
using namespace SnapshotBuilder;
using SectionBuilder::Descriptor;
using SectionBuilder::LongSection;
using SectionBuilder::ServiceDescriptor;
using SectionBuilder::Text;

namespace {

class EngineSnapshot : public EngineTest
{
};

// This is longer than the 64 units a program name takes in these tests, so a rebuild from the SDT
// has to cut it: the table carries 70 units and the expected program record 64.
const std::string kLongName(70, 'n');

// A stream node's data block: byte 1 bit 7 the flag, bytes 2-5 twice the packet count.
tBytes pidData(uint32_t packets, bool flagged = false)
{
    tBytes data(6, 0);
    data[1] = flagged ? 0x80 : 0;
    // The count sits above bit 0, so 1000 packets are stored as 2000. The largest count that fits
    // the four bytes is 0x7FFFFFFF, stored as 0xFFFFFFFE, and the clamping rate case uses exactly
    // that.
    SetLe(data, 2, static_cast<uint64_t>(packets) << 1, 4);
    return data;
}

tRecord tableRecord(uint16_t pid, uint32_t nodeType, std::vector<tObject> objects)
{
    tRecord record;
    // For a table record the last field of the record word is the number of objects. It has to be
    // taken before the vector is moved into the record below, because a moved-from vector no
    // longer tells its size.
    RecordWord(record, pid, MPEG_KIND_TABLES, static_cast<uint16_t>(objects.size()));
    record.node.type = nodeType;
    record.objects = std::move(objects);
    return record;
}

// Builds the smallest stream record: one node with the data block and one object with one sub-item
// that has no sections. Here the last field of the record word is the program number, where a
// table record has its object count. An empty data vector gives a use of the PID without counts of
// its own.
tRecord streamRecord(uint16_t pid, uint8_t kind, uint16_t key, tBytes data)
{
    tRecord record;
    RecordWord(record, pid, kind, key);
    // Node types run in pairs by kind: kind 1 gives 25 for the record and 26 for its sub-item,
    // kind 2 gives 27 and 28. Both formulas must change together.
    record.node.type = 25 + 2u * (kind - 1);
    record.node.data = std::move(data);
    tObject object;
    tNode sub;
    sub.type = 26 + 2u * (kind - 1);
    object.subItems.push_back(sub);
    record.objects.push_back(object);
    return record;
}

// Fills the part of the common block that the rates depend on. The argument order differs from the
// stored order: b is passed second but stored at 48, after the three 8-byte parts.
void setCommon(tSnapshot &snapshot, uint64_t a, int32_t b, uint64_t p1, uint64_t p2, uint64_t p3,
               uint32_t word)
{
    SetLe(snapshot.common, 16, a, 8);
    SetLe(snapshot.common, 24, p1, 8);
    SetLe(snapshot.common, 32, p2, 8);
    SetLe(snapshot.common, 40, p3, 8);
    // The cast keeps the bit pattern of a negative b, so -5 is stored as 0xFFFFFFFB.
    SetLe(snapshot.common, 48, static_cast<uint32_t>(b), 4);
    SetLe(snapshot.common, 52, word, 4);
}

void putName(tBytes &bytes, size_t at, const std::u16string &name)
{
    // No terminator is written, so the caller's buffer must already be zero behind the name. Both
    // name fields span 256 bytes, 0 to 255 in a program and 8 to 263 in the rates, which is room
    // for 128 units; a longer name would run into the fields that follow.
    for (size_t i = 0; i < name.size(); ++i)
        SetLe(bytes, at + 2 * i, name[i], 2);
}

// The values of one PID entry that vary between the crafted programs. An entry takes 13 bytes in
// the stream; programBytes fills in the constant byte and leaves the remaining bytes zero.
struct tEntry
{
    uint8_t flags;
    uint16_t pid;
    uint8_t subMark;
    uint16_t share;
    uint32_t bitrate;
};

// Lays out one 800-byte program record by hand instead of through the engine's own struct, so a
// changed field offset in the engine shows up as a difference and not as two matching mistakes.
tBytes programBytes(const std::u16string &name, uint16_t number, uint16_t flags, uint16_t errorMark,
                    const std::vector<tEntry> &entries, uint16_t share, uint32_t bitrate, uint64_t packets)
{
    tBytes bytes(800, 0);
    putName(bytes, 0, name);
    SetLe(bytes, 256, number, 2);
    SetLe(bytes, 258, flags, 2);
    SetLe(bytes, 260, errorMark, 2);
    SetLe(bytes, 262, entries.size(), 2);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Entries are packed without padding, the first at 264 and the second at 277. Forty of
        // them end at 784, just before the share at 786, so a longer list would overwrite the
        // totals.
        const size_t at = 264 + 13 * i;
        bytes[at] = entries[i].flags;
        bytes[at + 1] = 0x80;
        SetLe(bytes, at + 2, entries[i].pid, 2);
        bytes[at + 6] = entries[i].subMark;
        SetLe(bytes, at + 7, entries[i].share, 2);
        SetLe(bytes, at + 9, entries[i].bitrate, 4);
    }
    SetLe(bytes, 786, share, 2);
    SetLe(bytes, 788, bitrate, 4);
    SetLe(bytes, 792, packets, 8);
    return bytes;
}

// Word indexes in the stored statistics record.
enum
{
    kStatClass0 = 0,
    kStatClass3 = 2,
    // A listed class has its counter in the word just before its list, so the counter of class 6
    // is word 5. Class 9 has its counter at 17 and its list at 18 to 20, which puts class 10 at
    // 21.
    kStatList6 = 6, // count, capacity, present
    kStatList9 = 18,
    kStatClass10 = 21,
    kStatClass35 = 91,
    // The list of class 37 directly follows its counter at word 95. There is no word for class 36,
    // because it shares the counter of class 35 at word 91.
    kStatList37 = 96,
    kStatClass53 = 138,
};

// PAT, NIT, SDT and EIT p/f tables, a PMT PID of program 1 and streams of programs 1 and 2, with
// the programs and rates that the engine derives from them, so that a save writes it back as it is.
tSnapshot craftedSnapshot()
{
    tSnapshot snapshot;
    snapshot.status = 1;
    snapshot.state = MPEG_STATE_RUNNING; // saved during an analysis
    snapshot.params[MPEG_PARAM_EVENTS] = 1;
    snapshot.lastTreeRead = 9977;
    snapshot.startTick = 12345;
    setCommon(snapshot, 10000, 1000, 1, 1, 1, 0x0B);

    // Program 0 points to the network PID 0x10. Program 2 is announced on PID 0x200, which gets no
    // record below, so a search for its PMT has to fail although the PAT knows the program.
    const tBytes pat = SectionBuilder::PatSection(1, {{0, 0x10}, {1, 0x100}, {2, 0x200}});
    snapshot.records.push_back(tableRecord(0x0000, 1, {TableObject(0x00, {TableNode(2, {pat})})}));
    const tBytes nit = SectionBuilder::NetworkSection(0x40, 7, Descriptor(0x40, Text("Net One")), {});
    snapshot.records.push_back(tableRecord(0x0010, 7, {TableObject(0x40, {TableNode(8, {nit})})}));
    const tBytes sdt = SectionBuilder::SdtSection(
        0x42, 1, 2,
        {{1, 4, ServiceDescriptor(1, "P", "Service A")}, {2, 4, ServiceDescriptor(1, "P", kLongName)}});
    snapshot.records.push_back(tableRecord(0x0011, 10, {TableObject(0x42, {TableNode(11, {sdt})})}));
    // Two sub-items in one object, told apart by the first addInfo word: services 1 and 3. A
    // search for service 1 has to pick the first, and one for service 4 has to find none.
    tNode eit = TableNode(15, {LongSection(0x4E, 1, 0, 0, 1, SectionBuilder::EitBody({}))});
    eit.addInfoRead = 1;
    eit.addInfo[0] = 1; // service 1
    tNode eitOther = TableNode(15, {LongSection(0x4E, 3, 0, 0, 1, SectionBuilder::EitBody({}))});
    eitOther.addInfo[0] = 3;
    snapshot.records.push_back(tableRecord(0x0012, 14, {TableObject(0x4E, {eit, eitOther})}));

    // PMT sections 0 and 2 of three.
    tNode pmt = TableNode(6, {LongSection(0x02, 1, 0, 0, 2, {0xE1, 0x01, 0xF0, 0x00}),
                              LongSection(0x02, 1, 0, 2, 2, {0xE1, 0x01, 0xF0, 0x00})});
    pmt.addInfoRead = 1;
    pmt.addInfo[0] = 1; // program 1
    tRecord pmtRecord = tableRecord(0x0100, 5, {TableObject(0x02, {pmt})});
    // The flag and the error mark show up again in the entry of PID 0x100 in program 1, as 0x18,
    // and in that program's own error mark. Changing either here means changing the expected
    // program bytes below as well.
    pmtRecord.node.data = pidData(100, true);
    pmtRecord.node.errorMark = 1;
    snapshot.records.push_back(pmtRecord);
    snapshot.records.push_back(streamRecord(0x0101, MPEG_KIND_STREAM1, 1, pidData(1000)));
    // A second use of PID 0x101 without data of its own takes the earlier record's.
    snapshot.records.push_back(streamRecord(0x0101, MPEG_KIND_STREAM1, 2, {}));
    snapshot.records.push_back(streamRecord(0x0201, MPEG_KIND_STREAM2, 2, pidData(5)));

    // The counters are chosen so that the three error sums of the rates differ: classes 0 and 3
    // give 1 + 2 = 3, class 10 gives 5, and classes 35 and 53 give 4 + 7 = 11. The counters of the
    // listed classes 6 and 37 stay 0 here, so they add nothing to the sums.
    snapshot.stats[kStatClass0] = 1;
    snapshot.stats[kStatClass3] = 2;
    snapshot.stats[kStatClass10] = 5;
    snapshot.stats[kStatClass35] = 4;
    snapshot.stats[kStatClass53] = 7;
    snapshot.stats[kStatList6] = 2;
    snapshot.stats[kStatList6 + 1] = 2;
    snapshot.stats[kStatList6 + 2] = 1;
    snapshot.stats[kStatList37] = 1;
    snapshot.stats[kStatList37 + 1] = 1;
    snapshot.stats[kStatList37 + 2] = 1;
    // The entry lists follow the order of the list slots marked present, so class 6 comes first
    // with two pairs of id and count, then class 37 with one. Their sizes must agree with the
    // count words set above.
    snapshot.listEntries = {{{0x100, 3}, {0x101, 1}}, {{0x12, 9}}};
    snapshot.log = {{100, 54, 0}, {101, 36, 0x100}};

    // Rates: B, the network name, S = 3, word 52 >> 1, 7 distinct PIDs, 2 programs, shares.
    tBytes &rates = snapshot.rates;
    SetLe(rates, 0, 1000, 4);
    putName(rates, 8, u"Net One");
    SetLe(rates, 264, 3, 8);
    // The word 0x0B in the common block loses its lowest bit: 0x0B >> 1 = 5.
    SetLe(rates, 272, 5, 4);
    // Three bytes with the distinct PID count from bit 1 up and bit 0 set. Eight records give
    // seven PIDs, because 0x101 occurs twice.
    SetLe(rates, 276, 1 | 7 << 1, 3);
    rates[279] = 2;
    // The shares are thousandths of S and are stored in the order P2, P3, P1. With parts of 1, 1
    // and 1 a third rounds to 333, and P2 takes the rest, 1000 - 333 - 333 = 334, so the three add
    // up to 1000.
    SetLe(rates, 280, 334, 2);
    SetLe(rates, 282, 333, 2);
    SetLe(rates, 284, 333, 2);
    SetLe(rates, 286, 3, 8);
    SetLe(rates, 294, 5, 8);
    SetLe(rates, 302, 11, 8);

    // Program 1: the EIT PID (no data), the PMT PID (flagged, marked), PID 0x101.
    snapshot.programs.push_back(programBytes(
        u"Service A", 1, 1 | 2 << 1 | 2 << 4, 1,
        {{0x00, 0x0012, 0, 0, 0}, {0x18, 0x0100, 0, 10, 150400}, {0x01, 0x0101, 0, 100, 1504000}}, 110,
        1654400, 1100));
    // Program 2: 1000 + 5 packets; 1005 * 1000 / 10000 = 100.5 rounds up.
    snapshot.programs.push_back(programBytes(std::u16string(64, u'n'), 2, 2 << 1 | 2 << 4, 0,
                                             {{0x01, 0x0101, 0, 100, 1504000}, {0x02, 0x0201, 0, 1, 7520}},
                                             101, 1511520, 1005));
    return snapshot;
}

// Puts the bytes in the in-memory stream behind the handle and loads the engine from it. Loading
// replaces the engine's tree, so pointers taken into the old tree must not be used afterwards.
uint32_t load(tMpegCore *engine, const tBytes &bytes, uint32_t handle = 1)
{
    ResetStream(handle, bytes);
    return MpegCoreLoadSnapshot(engine, handle, MemoryRead);
}

// Saves to a stream other than the one load uses by default, so a round trip does not overwrite
// its own source. Handles count from 1 while the stream array counts from 0, hence the handle - 1.
// The bytes are returned as a copy and stay valid when the stream is reset.
tBytes save(tMpegCore *engine, uint32_t *result, uint32_t handle = 2)
{
    ResetStream(handle);
    *result = MpegCoreSaveSnapshot(engine, handle, MemoryWrite);
    return Streams()[handle - 1].bytes;
}

// The first differing offset, for readable failures.
std::string firstDifference(const tBytes &left, const tBytes &right)
{
    // Only the common length is compared here. When one side is a prefix of the other, the sizes
    // are reported instead.
    for (size_t i = 0; i < left.size() && i < right.size(); ++i)
        if (left[i] != right[i])
            return "first difference at " + std::to_string(i);
    return left.size() == right.size()
               ? "equal"
               : "sizes " + std::to_string(left.size()) + " and " + std::to_string(right.size());
}

// Reads up to the first zero unit or to the end of the field, so a name that fills its field
// completely needs no terminator.
std::u16string nameOf(const char16_t *units, size_t count)
{
    std::u16string text;
    for (size_t i = 0; i < count && units[i]; ++i)
        text += units[i];
    return text;
}

} // namespace

TEST_F(EngineSnapshot, CraftedSnapshotLoadsOnTheLocalBackendAndSavesBackByteForByte)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    const tBytes crafted = Build(craftedSnapshot());
    ASSERT_EQ(load(engine, crafted), 0u);
    // The local backend works on loaded data and refuses to start an analysis, even though the
    // stored state says one was running.
    EXPECT_EQ(MpegCoreStart(engine, params().data()), uint32_t{X_ERR_NOT_LOCAL});

    // The tree and its nodes as stored.
    ASSERT_EQ(engine->tree.count, 8);
    const tMpegInfo &pmt = engine->tree.records[4].objects[0].subItems[0];
    EXPECT_EQ(pmt.sectionCount, 2);
    EXPECT_EQ(pmt.addInfo[0], 1);
    uint32_t id = 0;
    uint32_t walked = 0;
    bool more = MpegTreeFirstObjectId(&engine->tree, &id) == X_ERR_OK;
    // The bound of 100 turns a walk that runs in circles into a failed check instead of a hanging
    // test. More than eight steps show that the walk goes below the eight records.
    for (; more && walked < 100; more = MpegTreeNextObjectId(&engine->tree, id, &id) == 1)
        ++walked;
    EXPECT_GT(walked, 8u);
    EXPECT_LT(walked, 100u);

    // The loaded programs, before anything is rebuilt.
    const tMpegPrograms *programs = MpegCoreGetPrograms(engine);
    // These checks must come before the save, which computes the programs again. Here they show
    // what the load itself put in place.
    ASSERT_NE(programs, nullptr);
    ASSERT_EQ(programs->count, 2);
    EXPECT_EQ(nameOf(programs->records[0].name, 128), u"Service A");
    EXPECT_EQ(programs->records[1].bitrate, 1511520u);
    EXPECT_EQ(MpegCoreFindProgramOfPid(engine, 0x0201), &programs->records[1]);
    EXPECT_EQ(MpegCoreFindProgramOfPid(engine, 0x0100), &programs->records[0]);
    EXPECT_EQ(MpegCoreFindProgramOfPid(engine, 0x0999), nullptr);

    // Searches parse the tables they need.
    EXPECT_EQ(MpegCoreFindPmtObject(engine, 1, &id), 1u);
    EXPECT_EQ(id, MpegObjectId(0x0100, 0, 0, 0));
    EXPECT_EQ(MpegCoreFindPmtObject(engine, 2, &id), 0u) << "PMT PID 0x200 is not in the tree";
    // Program 9 is not in the PAT at all, whereas program 2 above is listed there but its PMT PID
    // has no record. Both count as not found.
    EXPECT_EQ(MpegCoreFindPmtObject(engine, 9, &id), 0u);
    EXPECT_EQ(MpegCoreFindEitPfObject(engine, 1, &id), 1u);
    EXPECT_EQ(id, MpegObjectId(0x0012, 0, 0, 0));
    EXPECT_EQ(MpegCoreFindEitPfObject(engine, 4, &id), 0u);
    EXPECT_EQ(MpegCoreFindSdtObject(engine, &id), 1u);
    EXPECT_EQ(id, MpegObjectId(0x0011, 0, 0, 0));
    char16_t network[64] = {};
    uint32_t found = 0;
    // Sizes are in bytes, both the one passed in and the one returned: the seven units of the name
    // make 14.
    EXPECT_EQ(MpegCoreNetworkName(engine, network, sizeof network, &found), 14u);
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(nameOf(network, 64), u"Net One");

    // The PMT's slot set: sections 0 and 2 of last_section_number 2.
    ASSERT_EQ(MpegParseSection(engine, engine->tree.records[4].objects[0].subItems + 0), 0u);
    const tMpegParsed *slots = MpegParsedOf(&pmt);
    ASSERT_NE(slots, nullptr);
    // The slot count comes from last_section_number, not from the number of sections received: 2 +
    // 1 = 3 slots for two sections. The slot of the absent section 1 exists, and its section
    // length of 0 marks it as empty.
    ASSERT_EQ(slots->count, 3u);
    EXPECT_NE(SiSectionLength(static_cast<const tSiSectionHeader *>(MpegParsedSlot(slots, 0))[0]), 0);
    EXPECT_EQ(SiSectionLength(static_cast<const tSiSectionHeader *>(MpegParsedSlot(slots, 1))[0]), 0);
    EXPECT_NE(SiSectionLength(static_cast<const tSiSectionHeader *>(MpegParsedSlot(slots, 2))[0]), 0);

    // A save rebuilds programs and rates from the tree, and they match what was stored; the stored
    // running state is written back although the engine is idle.
    uint32_t result = 1;
    const tBytes saved = save(engine, &result);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(saved, crafted) << firstDifference(saved, crafted);
    EXPECT_EQ(engine->state.load(), uint32_t{MPEG_STATE_IDLE});

    tMpegErrorStats copy{};
    ASSERT_EQ(MpegCoreCopyErrorStats(engine, &copy), 0u);
    // The counter of class 36 reads 4 although only class 35 was set, because the two share one
    // counter. The copy has lists of its own, which is why it is released with
    // MpegCoreFreeErrorStats below.
    EXPECT_EQ(MpegErrorCounter(copy, MpegErrorCounterOf(3)), 2u);
    EXPECT_EQ(MpegErrorCounter(copy, MpegErrorCounterOf(36)), 4u);
    const tMpegErrorList &six = MpegErrorList(copy, MpegErrorListOf(6));
    ASSERT_EQ(six.count, 2u);
    EXPECT_EQ(six.entries[1].id, 0x101u);
    const tMpegErrorList &thirtySeven = MpegErrorList(copy, MpegErrorListOf(37));
    ASSERT_EQ(thirtySeven.count, 1u);
    EXPECT_EQ(thirtySeven.entries[0].count, 9u);
    MpegCoreFreeErrorStats(&copy);

    const tMpegRates *rates = MpegCoreGetRates(engine);
    EXPECT_EQ(rates->errorsFirst, 3u);
    EXPECT_EQ(rates->errorsSecond, 5u);
    EXPECT_EQ(rates->errorsThird, 11u) << "the counter of classes 35 and 36 counts once";
    EXPECT_EQ(nameOf(programs->records[1].name, 128), std::u16string(64, u'n'));
    EXPECT_EQ(programs->records[1].name[64], 0) << "a long name fills 64 units";

    // Loaded again elsewhere, the save is the same; a stored running state does not keep destroy
    // waiting for a stop.
    tMpegCore *second = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_EQ(load(second, saved), 0u);
    const tBytes again = save(second, &result);
    EXPECT_EQ(again, saved) << firstDifference(again, saved);
    destroyEngine(second);
    destroyEngine(engine);
}

TEST_F(EngineSnapshot, EmptyEngineGivesTheShortestSnapshotAndLoadsIntoAFreshOne)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    uint32_t result = 1;
    const tBytes empty = save(engine, &result);
    EXPECT_EQ(result, 0u);
    // Working back from the end, 564 bytes are the statistics record, 4 the log count, 310 the
    // rates and 2 the program count, together 880. The remaining 176 come before the statistics.
    EXPECT_EQ(empty.size(), 1056u);
    tMpegCore *fresh = makeEngine(MPEG_BACKEND_LOCAL);
    EXPECT_EQ(load(fresh, empty), 0u);
    EXPECT_EQ(fresh->backend, uint32_t{MPEG_BACKEND_LOCAL});
    EXPECT_EQ(fresh->tree.count, 0);
    EXPECT_EQ(save(fresh, &result), empty);
    destroyEngine(fresh);
    destroyEngine(engine);
}

TEST_F(EngineSnapshot, BadStreamsAreRefusedWithAnEmptyTreeAndTheEngineStaysUsable)
{
    const tBytes crafted = Build(craftedSnapshot());
    // Offsets inside the crafted stream.
    const size_t firstNodeType = 4 + 4 + 2 + 4 + 4;
    // The stream ends with 310 bytes of rates, the two-byte program count and two programs of 800
    // bytes, so this is where the rates begin.
    const size_t tail = crafted.size() - 310 - 2 - 2 * 800;
    // The log is a four-byte count followed by two entries of 12 bytes. Further forward lie three
    // list entries of 8 bytes, two of class 6 and one of class 37, and before them the 564-byte
    // statistics record.
    const size_t logCount = tail - 4 - 2 * 12;
    const size_t programCount = crafted.size() - 2 - 2 * 800;
    const size_t statsRecord = logCount - 3 * 8 - 564;
    struct tRow
    {
        const char *name;
        std::function<void(tBytes &, tMemory &)> spoil;
        uint32_t expected;
    };
    // The expected codes differ by kind of failure. 4294967294 is -2 seen as an unsigned word and
    // stands for a stream that ends early or reads short. An unknown node type gives the save code
    // even on a load. A list count of 0x20000000 times 8 bytes is 0x100000000, which becomes 0 in
    // 32 bits, so the count has to be checked before it is multiplied. The program count of 101 is
    // one more than the table holds.
    const tRow rows[] = {
        {"short read of the status word", [](tBytes &, tMemory &memory) { memory.shortAt = 1; }, 4294967294u},
        {"cut inside the tree", [](tBytes &bytes, tMemory &) { bytes.resize(200); }, 4294967294u},
        {"error word never written", [](tBytes &, tMemory &memory) { memory.setsError = false; },
         X_ERR_SNAPSHOT_LOAD},
        {"object type 42", [&](tBytes &bytes, tMemory &) { SetLe(bytes, firstNodeType, 42, 4); },
         X_ERR_SNAPSHOT_SAVE},
        {"log count 10001", [&](tBytes &bytes, tMemory &) { SetLe(bytes, logCount, 10001, 4); },
         X_ERR_SNAPSHOT_LOAD},
        {"program count 101", [&](tBytes &bytes, tMemory &) { SetLe(bytes, programCount, 101, 2); },
         X_ERR_SNAPSHOT_LOAD},
        {"list count whose entries overflow",
         [&](tBytes &bytes, tMemory &) { SetLe(bytes, statsRecord + 4 * kStatList6, 0x20000000, 4); },
         X_ERR_SNAPSHOT_LOAD},
    };
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    for (const tRow &row : rows) {
        // A good load first fills the tree with eight records, so the count of 0 after the refused
        // load shows that the failure emptied it.
        ASSERT_EQ(load(engine, crafted), 0u) << row.name;
        ASSERT_EQ(engine->tree.count, 8) << row.name;
        tBytes bytes = crafted;
        ResetStream(1, {});
        // The stream is reset before this call because a row may change the stream's own settings.
        // The bytes are assigned after it because a row may also alter them.
        row.spoil(bytes, Streams()[0]);
        Streams()[0].bytes = bytes;
        EXPECT_EQ(MpegCoreLoadSnapshot(engine, 1, MemoryRead), row.expected) << row.name;
        EXPECT_EQ(engine->tree.count, 0) << row.name;
        // The ping shows that the engine still takes and completes commands after a refusal. The
        // recorder is cleared at the end of the round, so the next wait cannot be met by this
        // ping.
        EXPECT_EQ(MpegCorePing(engine), 0u) << row.name;
        EXPECT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_PING, 1)) << row.name;
        recorder().clear();
    }
    // A missing callback and a handle of 0 are refused as bad parameters.
    EXPECT_EQ(MpegCoreLoadSnapshot(engine, 1, nullptr), uint32_t{X_ERR_INVALID_INPUT_PARAMETERS});
    EXPECT_EQ(MpegCoreSaveSnapshot(engine, 0, MemoryWrite), uint32_t{X_ERR_INVALID_INPUT_PARAMETERS});
    destroyEngine(engine);
}

TEST_F(EngineSnapshot, AShortWriteFailsTheSave)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ResetStream(2);
    // Handle 2 is the stream at index 1. The setting follows the reset, as in the load rows, so
    // that the prepared stream keeps it.
    Streams()[1].shortAt = 3;
    EXPECT_EQ(MpegCoreSaveSnapshot(engine, 2, MemoryWrite), uint32_t{X_ERR_SNAPSHOT_SAVE});
    destroyEngine(engine);
}

namespace {

// One program of one stream PID with the given common block, after a rate computation.
struct tRateCase
{
    const char *name;
    uint64_t a;
    int32_t b;
    uint64_t p1, p2, p3;
    uint32_t packets;
    uint32_t bitrate;
    uint16_t share;
    uint16_t shareP1, shareP2, shareP3;
};

// Asks for the rates and waits until the command is done. Clearing the recorder first keeps the
// wait from being met by an earlier read. A failed ASSERT leaves just this helper, so the calling
// test goes on.
void readRates(tMpegCore *engine)
{
    recorder().clear();
    ASSERT_EQ(MpegCoreReadRates(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_RATES));
}

} // namespace

TEST_F(EngineSnapshot, RatesBitratesAndSharesRoundHalfUpAndStayInTheirFields)
{
    // Some cases worked out: one packet of 2000 is 0.5 thousandths and becomes 1. 100000 packets
    // against an A of 1 would be a share of 100000000 and stop at 65535, while the bitrate of
    // 150400000 still fits. With parts 2, 0 and 1, P3 gets 333 and P1 the rest, 667, since a part
    // of 0 must not receive it.
    const tRateCase cases[] = {
        {"equal parts", 10000, 1000, 1, 1, 1, 1000, 1504000, 100, 333, 334, 333},
        {"only P3", 10000, 1000, 0, 0, 7, 1000, 1504000, 100, 0, 0, 1000},
        {"rest to P1 when P2 is 0", 10000, 1000, 2, 0, 1, 1000, 1504000, 100, 667, 0, 333},
        {"half rounds up", 2000, 1000, 0, 0, 0, 1, 1504, 1, 0, 0, 0},
        {"B of 0", 10000, 0, 0, 0, 0, 1000, 0, 100, 0, 0, 0},
        {"negative B", 10000, -5, 0, 0, 0, 1000, 0, 100, 0, 0, 0},
        {"tiny B clamps the bitrate", 10000, 1, 0, 0, 0, 0x7FFFFFFF, UINT32_MAX, UINT16_MAX, 0, 0, 0},
        {"more packets than A clamps the share", 1, 1000, 0, 0, 0, 100000, 150400000, UINT16_MAX, 0, 0, 0},
        {"A of 0", 0, 1000, 0, 0, 0, 10, 15040, 0, 0, 0, 0},
    };
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    for (const tRateCase &row : cases) {
        tSnapshot snapshot;
        setCommon(snapshot, row.a, row.b, row.p1, row.p2, row.p3, 0);
        // One stream record without any PAT or PMT is enough to form program 1, so the totals of
        // the program equal the values of its single PID.
        snapshot.records.push_back(streamRecord(0x0100, MPEG_KIND_STREAM1, 1, pidData(row.packets)));
        ASSERT_EQ(load(engine, Build(snapshot)), 0u) << row.name;
        readRates(engine);
        const tMpegPrograms *programs = MpegCoreGetPrograms(engine);
        ASSERT_EQ(programs->count, 1) << row.name;
        const tMpegProgram &program = programs->records[0];
        EXPECT_EQ(program.pids[0].bitrate, row.bitrate) << row.name;
        EXPECT_EQ(program.pids[0].share, row.share) << row.name;
        EXPECT_EQ(program.bitrate, row.bitrate) << row.name;
        EXPECT_EQ(program.share, row.share) << row.name;
        const tMpegRates *rates = MpegCoreGetRates(engine);
        EXPECT_EQ(rates->shareP1, row.shareP1) << row.name;
        EXPECT_EQ(rates->shareP2, row.shareP2) << row.name;
        EXPECT_EQ(rates->shareP3, row.shareP3) << row.name;
        // The field is unsigned, so a B of -5 comes back as its bit pattern 0xFFFFFFFB, although
        // the bitrate treats it as not positive and stays 0.
        EXPECT_EQ(rates->milliseconds, static_cast<uint32_t>(row.b)) << row.name;
    }
    destroyEngine(engine);
}

TEST_F(EngineSnapshot, ProgramTableHoldsAHundredProgramsAndFortyPidsEach)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    tSnapshot hundredAndOne;
    setCommon(hundredAndOne, 1000, 1000, 0, 0, 0, 0);
    // Program numbers 101 down to 1, so each insertion moves the records after it.
    for (uint16_t i = 0; i < 101; ++i)
        hundredAndOne.records.push_back(streamRecord(static_cast<uint16_t>(0x100 + i), MPEG_KIND_STREAM1,
                                                     static_cast<uint16_t>(101 - i), {}));
    ASSERT_EQ(load(engine, Build(hundredAndOne)), 0u);
    readRates(engine);
    const tMpegPrograms *programs = MpegCoreGetPrograms(engine);
    ASSERT_EQ(programs->count, 100);
    // Record i has number i + 2, so the table runs from 2 to 101. When number 1 arrives, 100
    // programs are already there, and it is left out even though it would sort first.
    for (uint16_t i = 0; i < 100; ++i)
        ASSERT_EQ(programs->records[i].programNumber, i + 2) << "ordered; 101 came first, number 1 came last";
    EXPECT_EQ(programs->records[0].flags, 2u << 1);
    EXPECT_EQ(MpegCoreGetRates(engine)->programCount, 100);

    tSnapshot fortyOne;
    for (uint16_t i = 0; i < 41; ++i)
        fortyOne.records.push_back(streamRecord(static_cast<uint16_t>(0x100 + i), MPEG_KIND_STREAM1, 1, {}));
    // All 41 records carry program number 1 on different PIDs, 0x100 to 0x128, so one program gets
    // one PID more than its record can hold.
    ASSERT_EQ(load(engine, Build(fortyOne)), 0u);
    recorder().clear();
    ASSERT_EQ(MpegCoreReadRates(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_RATES));
    // The command completes even when a program is full, and the error is found in the result of
    // the completion call. The wait above makes sure that there is such a call to inspect. The
    // first 40 PIDs are kept.
    for (const tCall &call : recorder().calls()) {
        if (call.kind == CALL_DONE && call.code == MPEG_CMD_READ_RATES) {
            EXPECT_EQ(call.result, int32_t{X_ERR_PROGRAM_PIDS_FULL});
        }
    }
    EXPECT_EQ(MpegCoreGetPrograms(engine)->records[0].pidCount, 40);
    destroyEngine(engine);
}

TEST_F(EngineSnapshot, SlotsSkipSectionsTheyCannotHold)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    tSnapshot snapshot;
    // Section 5 of last 1 (number past the slots), a 3-byte stub, an empty one, and section 1.
    tNode pmt = TableNode(6, {LongSection(0x02, 1, 0, 1, 1, {0xE1, 0x01, 0xF0, 0x00})});
    // These three bytes are the start of a section header with a length of 0. The stub is put
    // first so that the parser meets it before any usable section.
    pmt.sections.insert(pmt.sections.begin(), {0, tBytes{0x02, 0xB0, 0x00}});
    pmt.sections.push_back({2, tBytes{}});
    tBytes beyond = LongSection(0x02, 1, 0, 5, 1, {0xE1, 0x01, 0xF0, 0x00});
    pmt.sections.push_back({5, beyond});
    snapshot.records.push_back(tableRecord(0x0100, 5, {TableObject(0x02, {pmt})}));
    ASSERT_EQ(load(engine, Build(snapshot)), 0u);
    tMpegInfo *node = &engine->tree.records[0].objects[0].subItems[0];
    ASSERT_EQ(node->sectionCount, 4);
    EXPECT_EQ(node->sections[2].size, 0);
    ASSERT_EQ(MpegParseSection(engine, node), 0u);
    const tMpegParsed *parsed = MpegParsedOf(node);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(parsed->count, 2u);
    // Slot 0 stays empty because the stub is too short for a header, and slot 1 holds section 1.
    // Section 5 must be skipped, as storing it at index 5 would write past the two slots.
    EXPECT_EQ(SiSectionLength(static_cast<const tSiSectionHeader *>(MpegParsedSlot(parsed, 0))[0]), 0);
    EXPECT_NE(SiSectionLength(static_cast<const tSiSectionHeader *>(MpegParsedSlot(parsed, 1))[0]), 0);
    destroyEngine(engine);
}

// Loads replace the tree while other threads read through the locked readers.
TEST_F(EngineSnapshot, CallersReadWhileLoadsRun)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    const tBytes crafted = Build(craftedSnapshot());
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    // The readers ignore what the calls return, since a call may fall before, between or after
    // loads. The test is about calls that overlap with the tree being replaced.
    for (int t = 0; t < 2; ++t)
        readers.emplace_back([&] {
            uint8_t params[72];
            char16_t name[64];
            uint32_t id = 0, found = 0;
            while (!done.load()) {
                MpegCoreGetParams(engine, params);
                MpegCoreNetworkName(engine, name, sizeof name, &found);
                MpegCoreFindPmtObject(engine, 1, &id);
                MpegCoreFindSdtObject(engine, &id);
            }
        });
    for (int i = 0; i < 20; ++i) {
        ResetStream(3, crafted);
        // This is an EXPECT on purpose to keep: an ASSERT would return here with the threads still
        // joinable, and destroying them in that state ends the process.
        EXPECT_EQ(MpegCoreLoadSnapshot(engine, 3, MemoryRead), 0u);
    }
    // The flag must be set before the joins, because the readers loop until they see it. The
    // engine is destroyed only after both have finished with it.
    done = true;
    for (std::thread &reader : readers)
        reader.join();
    destroyEngine(engine);
}

// Missing SDT and NIT: the co-processor is told which PID to look at again.
TEST_F(EngineSnapshot, MissingTablesAreAskedForOnlyOnTheCoProcessor)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(MpegCoreReadServices(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_SERVICES));
    // Counts the instruction frames sent so far that carry the given parameter. The comparisons
    // yield a bool, which adds 1 or 0 to the count.
    auto instructions = [](uint32_t parameter) {
        uint32_t count = 0;
        for (const tStandInFrame &frame : StandInFrames())
            count += frame.kind == MPEGCPU_FRAME_COMMAND && frame.code == MPEGCPU_CMD_INSTRUCTION &&
                     frame.parameter == parameter;
        return count;
    };
    // Reading the services asks for the SDT with an object id, whereas reading the rates, which
    // include the network name, asks for the NIT with the plain PID 0x10 = 16.
    EXPECT_EQ(instructions(MpegObjectId(0x0011, 0, 0, 0)), 1u);
    ASSERT_EQ(MpegCoreReadRates(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_RATES));
    EXPECT_EQ(instructions(16), 1u);
    destroyEngine(engine);

    // The frames of the first engine have to go, or the count of 0 for the local backend below
    // would include them.
    StandInReset();
    tMpegCore *local = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_EQ(MpegCoreReadRates(local), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_RATES));
    EXPECT_EQ(StandInCount(MPEGCPU_FRAME_COMMAND, MPEGCPU_CMD_INSTRUCTION), 0u);
    destroyEngine(local);
}

namespace {

// Puts the value together byte by byte, so it also works at unaligned offsets such as 286 in the
// rates and does not depend on the byte order of the host. Sizes up to 8 fit the result.
uint64_t readLe(const uint8_t *bytes, size_t at, size_t size)
{
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
    return value;
}

// Where a class's counter sits in the live statistics record, counted from the record's order:
// a u32 per class, each listed class's counter followed by {u32 count, u32 capacity, pointer}.
size_t statsCounterOffset(uint32_t wanted)
{
    const struct
    {
        uint32_t errorClass;
        bool listed;
    } order[] = {{0, false},  {2, false},  {3, false},  {4, false},  {5, false},  {6, true},   {7, true},
                 {8, true},   {9, true},   {10, false}, {11, false}, {12, false}, {13, true},  {14, false},
                 {15, true},  {16, true},  {17, true},  {18, true},  {19, true},  {20, true},  {21, false},
                 {22, true},  {23, false}, {24, true},  {25, true},  {26, true},  {27, true},  {28, true},
                 {29, true},  {30, false}, {31, false}, {32, false}, {33, false}, {34, true},  {35, true},
                 {37, true},  {38, false}, {39, false}, {40, false}, {41, true},  {42, true},  {43, true},
                 {44, true},  {45, true},  {46, true},  {47, true},  {48, true},  {49, false}, {50, false},
                 {51, false}, {52, false}, {53, false}};
    size_t at = 0;
    // Adds up the sizes until the wanted class is reached. With 8-byte pointers a listed class
    // takes 4 + 8 + 8 = 20 bytes: class 6 sits at 5 * 4 = 20 and class 7 at 40.
    for (const auto &slot : order) {
        if (slot.errorClass == wanted)
            return at;
        at += 4 + (slot.listed ? 8 + sizeof(void *) : 0);
    }
    // Classes without a counter of their own, 1 and 36, end up here. The caller's check against
    // the record size then fails instead of reading at a wrong place.
    return SIZE_MAX;
}

} // namespace

TEST_F(EngineSnapshot, TheLiveRecordsHoldEachValueAtItsStoredOffset)
{
    tSnapshot crafted = craftedSnapshot();
    // The stored rates still say 3 and 11, while the counters now add up to 1 + 2 + 4 = 7 and 4 +
    // 9 + 7 = 20. The field checks below therefore hold for the loaded rates and must run before
    // the save computes them again.
    crafted.stats[kStatList6 - 1] = 4;  // class 6: 3 + 1 ids
    crafted.stats[kStatList37 - 1] = 9; // class 37
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(load(engine, Build(crafted)), 0u);

    const uint8_t *programs = reinterpret_cast<const uint8_t *>(MpegCoreGetPrograms(engine));
    const uint8_t *rates = reinterpret_cast<const uint8_t *>(MpegCoreGetRates(engine));
    // The second program starts at 802, and the second PID entry of a record at 277. Entry checks
    // use program 1, whose second entry is the flagged PMT PID.
    const size_t second = 2 + 800; // the records follow the u16 count
    const size_t entry = 264 + 13; // the second PID entry of a record
    const struct
    {
        const char *name;
        const uint8_t *record;
        size_t at;
        size_t size;
        uint64_t expected;
    } fields[] = {
        {"program count", programs, 0, 2, 2},
        {"program number", programs, second + 256, 2, 2},
        {"program flags", programs, second + 258, 2, 2 << 1 | 2 << 4},
        {"program PID count", programs, second + 262, 2, 2},
        {"program share", programs, second + 786, 2, 101},
        {"program bitrate", programs, second + 788, 4, 1511520},
        {"program packets", programs, second + 792, 8, 1005},
        {"entry kind", programs, 2 + entry, 1, 0x18},
        {"entry PID", programs, 2 + entry + 2, 2, 0x0100},
        {"entry share", programs, 2 + entry + 7, 2, 10},
        {"entry bitrate", programs, 2 + entry + 9, 4, 150400},
        {"B", rates, 0, 4, 1000},
        {"S", rates, 264, 8, 3},
        {"word 272", rates, 272, 4, 5},
        {"distinct PIDs", rates, 276, 3, 1 | 7 << 1},
        {"rate program count", rates, 279, 1, 2},
        {"share of P2", rates, 280, 2, 334},
        {"share of P3", rates, 282, 2, 333},
        {"share of P1", rates, 284, 2, 333},
        {"errors of classes 0 to 9", rates, 286, 8, 3},
        {"errors of classes 10 to 30", rates, 294, 8, 5},
        {"errors of classes 31 to 53", rates, 302, 8, 11},
    };
    for (const auto &field : fields)
        EXPECT_EQ(readLe(field.record, field.at, field.size), field.expected) << field.name;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(rates + 8), 7), u"Net One");

    const uint8_t *stats = reinterpret_cast<const uint8_t *>(&engine->errorStats);
    const struct
    {
        uint32_t errorClass;
        uint32_t counter;
        std::vector<std::pair<uint32_t, uint32_t>> ids;
    } classes[] = {
        {0, 1, {}},
        {3, 2, {}},
        {6, 4, {{0x100, 3}, {0x101, 1}}},
        {10, 5, {}},
        {35, 4, {}},
        {37, 9, {{0x12, 9}}},
        {53, 7, {}},
    };
    for (const auto &row : classes) {
        SCOPED_TRACE(row.errorClass);
        const size_t at = statsCounterOffset(row.errorClass);
        ASSERT_LT(at, sizeof(tMpegErrorStats));
        EXPECT_EQ(readLe(stats, at, 4), row.counter);
        // Classes without ids are finished here. Class 35 does have a list slot, but the snapshot
        // stored no list for it.
        if (row.ids.empty())
            continue;
        EXPECT_EQ(readLe(stats, at + 4, 4), row.ids.size());
        EXPECT_EQ(readLe(stats, at + 8, 4), row.ids.size());
        const tMpegErrorListEntry *entries = nullptr;
        // The record is packed, so a pointer need not be aligned: the counter of class 13 is at
        // 112 and its pointer at 124. Copying the bytes avoids reading it through a misaligned
        // pointer.
        std::memcpy(&entries, stats + at + 12, sizeof entries);
        ASSERT_NE(entries, nullptr);
        for (size_t i = 0; i < row.ids.size(); ++i) {
            EXPECT_EQ(entries[i].id, row.ids[i].first);
            EXPECT_EQ(entries[i].count, row.ids[i].second);
        }
    }
    // Two more words follow the last counter. The stored form has the same ending: 138 * 4 + 4 + 8
    // = 564 bytes.
    EXPECT_EQ(sizeof(tMpegErrorStats), statsCounterOffset(53) + 4 + 8);

    // A save rebuilds programs and rates; what it stores is the live blocks byte for byte.
    uint32_t result = 1;
    const tBytes saved = save(engine, &result);
    ASSERT_EQ(result, 0u);
    const uint16_t count = MpegCoreGetPrograms(engine)->count;
    ASSERT_EQ(count, 2);
    const size_t ratesAt = saved.size() - 2 - 800u * count - 310;
    // If the saved stream were too short, the unsigned subtraction would wrap to a huge offset.
    // This stops the test before the comparisons read there.
    ASSERT_LT(ratesAt, saved.size());
    EXPECT_EQ(std::memcmp(rates, saved.data() + ratesAt, 310), 0);
    EXPECT_EQ(std::memcmp(programs, saved.data() + ratesAt + 310, 2 + 800u * count), 0);
    destroyEngine(engine);
}

// Deep copies of table nodes carry parsed tables of their own, which outlive the tree they were
// copied from; shallow copies carry none.
TEST_F(EngineSnapshot, DeepCopiesHoldTheirOwnParsedTables)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    // A TOT with one descriptor (a single record) and a PMT of sections 0 and 2 (three slots), each
    // section with one stream.
    const tBytes offset = Descriptor(0x58, tBytes(13, 0x21));
    const tBytes tot =
        SectionBuilder::TotSection(0xC079, 0x123456, static_cast<uint16_t>(offset.size()), offset);
    const tBytes pmt0 = LongSection(0x02, 1, 0, 0, 2, {0xE1, 0x01, 0xF0, 0x00, 0x02, 0xE1, 0x02, 0xF0, 0x00});
    const tBytes pmt2 = LongSection(0x02, 1, 0, 2, 2, {0xE1, 0x01, 0xF0, 0x00, 0x04, 0xE1, 0x03, 0xF0, 0x00});
    tSnapshot snapshot;
    snapshot.records.push_back(tableRecord(0x0014, 19, {TableObject(0x73, {TableNode(21, {tot})})}));
    snapshot.records.push_back(tableRecord(0x0100, 5, {TableObject(0x02, {TableNode(6, {pmt0, pmt2})})}));
    ASSERT_EQ(load(engine, Build(snapshot)), 0u);
    tMpegInfo *totNode = &engine->tree.records[0].objects[0].subItems[0];
    tMpegInfo *pmtNode = &engine->tree.records[1].objects[0].subItems[0];
    ASSERT_EQ(MpegParseSection(engine, totNode), 0u);
    ASSERT_EQ(MpegParseSection(engine, pmtNode), 0u);
    const tMpegParsed *totTables = MpegParsedOf(totNode);
    const tMpegParsed *pmtTables = MpegParsedOf(pmtNode);
    ASSERT_NE(totTables, nullptr);
    ASSERT_NE(pmtTables, nullptr);

    tMpegInfo totCopy{};
    tMpegInfo pmtCopy{};
    tMpegInfo shallow{};
    // The last argument chooses the depth: 1 copies sections and parsed tables too, 0 leaves both
    // out, as the zero counts of the shallow copy show.
    ASSERT_EQ(MpegCoreCopyInfo(engine, MpegObjectId(0x0014, 0, 0, 0), &totCopy, 1), 0u);
    ASSERT_EQ(MpegCoreCopyInfo(engine, MpegObjectId(0x0100, 0, 0, 0), &pmtCopy, 1), 0u);
    ASSERT_EQ(MpegCoreCopyInfo(engine, MpegObjectId(0x0100, 0, 0, 0), &shallow, 0), 0u);
    EXPECT_EQ(shallow.tableCount, 0);
    EXPECT_EQ(shallow.sectionCount, 0);
    uint32_t result = 1;
    tMpegPidRec *record = MpegCoreCopyPid(engine, 1, 1, &result);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->objects[0].subItems[0].tableCount, 1);

    const tMpegParsed *totCopied = MpegParsedOf(&totCopy);
    const tMpegParsed *pmtCopied = MpegParsedOf(&pmtCopy);
    ASSERT_NE(totCopied, nullptr);
    ASSERT_NE(pmtCopied, nullptr);
    ASSERT_EQ(totCopied->count, 1u);
    ASSERT_EQ(pmtCopied->count, 3u);
    // Different addresses are needed at two levels, the record array and the descriptor or stream
    // arrays that the records point to. Sharing the inner arrays would leave the copies with
    // dangling pointers once the source tree is replaced.
    EXPECT_NE(totCopied->records, totTables->records);
    EXPECT_NE(pmtCopied->records, pmtTables->records);
    const tSiTot *totSource = static_cast<const tSiTot *>(MpegParsedSlot(totTables, 0));
    const tSiPmt *pmtSource = static_cast<const tSiPmt *>(MpegParsedSlot(pmtTables, 0));
    EXPECT_NE(static_cast<const tSiTot *>(MpegParsedSlot(totCopied, 0))->descriptors, totSource->descriptors);
    EXPECT_NE(static_cast<const tSiPmt *>(MpegParsedSlot(pmtCopied, 0))->streams, pmtSource->streams);

    // A node retyped to a table of larger records after its parse: its parsed form no longer fits
    // the type, and a deep copy carries none instead of reading past its records.
    ASSERT_GT(sizeof(tSiPmt), sizeof(tSiTot));
    ASSERT_EQ(totNode->data, nullptr);
    // Type 6 makes the node look like a PMT while its parsed record is still a tSiTot. The check
    // above that tSiPmt is larger matters, since copying by the new type's size would otherwise
    // not reach past the record.
    totNode->type = 6;
    tMpegInfo retyped{};
    EXPECT_EQ(MpegCoreCopyInfo(engine, MpegObjectId(0x0014, 0, 0, 0), &retyped, 1), 0u);
    // The type is put back before the tree is released, so the node is torn down as what it was
    // parsed as. The copy is checked with EXPECT so that a failure does not skip this line.
    totNode->type = 21;
    EXPECT_EQ(retyped.tableCount, 0);
    EXPECT_EQ(retyped.sectionCount, 1);
    MpegCoreFreeInfo(&retyped);

    // The source tree goes; the copies still read as parsed.
    ASSERT_EQ(load(engine, Build(tSnapshot{})), 0u);
    ASSERT_EQ(engine->tree.count, 0);
    const tSiTot *totRecord = static_cast<const tSiTot *>(MpegParsedSlot(totCopied, 0));
    ASSERT_EQ(totRecord->descriptorCount, 1);
    EXPECT_EQ(totRecord->descriptors[0].tag, 0x58);
    ASSERT_EQ(totRecord->descriptors[0].length, 13);
    EXPECT_EQ(totRecord->descriptors[0].data[12], 0x21);
    const struct
    {
        uint32_t slot;
        uint8_t streamType;
        uint16_t pid;
    } slots[] = {{0, 0x02, 0x0102}, {2, 0x04, 0x0103}};
    for (const auto &slot : slots) {
        const tSiPmt *copied = static_cast<const tSiPmt *>(MpegParsedSlot(pmtCopied, slot.slot));
        ASSERT_EQ(copied->streamCount, 1) << slot.slot;
        EXPECT_EQ(copied->streams[0].streamType, slot.streamType);
        // The upper three bits of the word are not part of the PID: 0xE102 & 0x1FFF = 0x0102.
        EXPECT_EQ(copied->streams[0].pidWord & 0x1FFF, slot.pid);
    }
    EXPECT_EQ(SiSectionLength(static_cast<const tSiPmt *>(MpegParsedSlot(pmtCopied, 1))->header), 0);
    ASSERT_EQ(pmtCopy.sectionCount, 2);
    EXPECT_EQ(pmtCopy.sections[1].number, 2);

    // A released copy holds no parsed tables any more.
    for (tMpegInfo *copy : {&totCopy, &pmtCopy, &shallow}) {
        MpegCoreFreeInfo(copy);
        EXPECT_EQ(copy->tables, nullptr);
        EXPECT_EQ(copy->tableCount, 0);
    }
    MpegCoreFreePidCopy(record);
    destroyEngine(engine);
}
