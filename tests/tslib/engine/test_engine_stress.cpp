// Random calls on one engine over the scripted link, from several threads and from the engine's
// callbacks: starts, direct starts, stops, reads, waiting calls, snapshots, copies, packets and a
// destroy among them. Every call returns, the destroy releases everything, and the sanitizers see
// no fault. The seed is fixed and printed; each thread draws its own sequence from it.
#include "engine_fixture.h"

#include "engine/mpegcore_record.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <random>
#include <thread>
#include <vector>

using namespace EngineFixture;

namespace {

constexpr uint32_t kSeed = 4105810;
constexpr int kThreads = 4;
constexpr int kCallsPerThread = 120;

// PID 0x0000 with a PAT of two sections; PID 0x0012 with an EIT of another stream; every object
// answered with a block long enough for its node.
uint32_t answer(const tStandInFrame &frame, tStandInBytes &response)
{
    if (frame.kind != MPEGCPU_FRAME_QUERY)
        return StandInDefaultAnswer(frame, response);
    tStandInBytes payload;
    switch (frame.code) {
    case MPEGCPU_QUERY_TREE:
        payload = {2, 0, 0x00, 0x00, 2, 0, 0x00, 0, 2, 0, 0x05, 0, 1, 0, 0x12, 0x00, 1, 0, 0x4F, 0, 1, 0};
        break;
    case MPEGCPU_QUERY_OBJECT:
        payload = tStandInBytes(256, 1);
        break;
    default:
        return StandInDefaultAnswer(frame, response);
    }
    response = StandInQueryResponse(MPEGCPU_STATUS_RUNNING, 0, 0, payload);
    return MPEGCPU_ERR_OK;
}

tStandInBytes sectionPacket(uint32_t id, uint8_t number, uint8_t version)
{
    tStandInBytes packet{MPEGCPU_PACKET_SECTION, 0};
    for (int i = 0; i < 4; ++i)
        packet.push_back(static_cast<uint8_t>(id >> (8 * i)));
    packet.insert(packet.end(), {0, 0});
    tStandInBytes section(20, 0xAA);
    section[0] = 0x00;
    section[1] = 0x80;
    section[5] = version;
    section[6] = number;
    packet.insert(packet.end(), section.begin(), section.end());
    return packet;
}

tStandInBytes notification(uint16_t code, uint32_t id)
{
    tStandInBytes packet{MPEGCPU_PACKET_NOTIFICATIONS, 0, static_cast<uint8_t>(code),
                         static_cast<uint8_t>(code >> 8)};
    for (int i = 0; i < 4; ++i)
        packet.push_back(static_cast<uint8_t>(id >> (8 * i)));
    return packet;
}

uint32_t discard(uint32_t, uint8_t *, uint32_t count, uint32_t *error)
{
    *error = 0;
    return count;
}

tMpegCore *g_engine = nullptr;
std::atomic<int> g_destroyed{0};

// One random call; destroy only from the last calls on.
void randomCall(std::minstd_rand &draw, bool mayDestroy)
{
    tMpegCore *engine = g_engine;
    const std::vector<uint8_t> block = params();
    const uint32_t pidNode = MpegObjectId(0x0000, 0, MPEG_OBJECT_PID_NODE, MPEG_SUBITEM_NONE);
    switch (draw() % 20) {
    case 0:
        MpegCoreStart(engine, block.data());
        break;
    case 1:
        MpegCoreStartDirectAB(engine, nullptr);
        break;
    case 2:
        MpegCoreStartDirectB(engine, nullptr);
        break;
    case 3:
        MpegCoreStop(engine);
        break;
    case 4:
        MpegCorePing(engine);
        break;
    case 5:
        MpegCoreReadTree(engine);
        break;
    case 6:
        MpegCoreReadRates(engine);
        break;
    case 7:
        MpegCoreRefreshAllWait(engine);
        break;
    case 8:
        MpegCoreCallInThread(
            engine, [](uint32_t) { return 0; }, 0);
        break;
    case 9:
        MpegCoreSaveSnapshot(engine, 1, discard);
        break;
    case 10:
        MpegCoreFreePidCopy(MpegCoreCopyFirstPid(engine, 1, nullptr));
        break;
    case 11:
        StandInPush(sectionPacket(MpegObjectId(0x0000, 0, 0, 0), static_cast<uint8_t>(draw() % 2),
                                  static_cast<uint8_t>(draw() % 3)));
        break;
    case 12:
        StandInPush(sectionPacket(MpegObjectId(0x0012, 0, 0, 0), static_cast<uint8_t>(draw() % 8), 0));
        break;
    case 13:
        StandInPush(notification(draw() % 4 == 0 ? 3 : 4, pidNode));
        break;
    case 14:
        MpegCoreReadAllPids(engine);
        break;
    case 15:
        MpegCoreReadObjectWait(engine, pidNode);
        break;
    case 16: {
        tMpegErrorStats copy{};
        if (MpegCoreCopyErrorStats(engine, &copy) == X_ERR_OK)
            MpegCoreFreeErrorStats(&copy);
        break;
    }
    case 17:
        MpegCoreRefreshAll(engine);
        break;
    case 18:
        MpegCorePidCount(engine);
        break;
    default:
        if (mayDestroy && MpegCoreDestroy(engine) == X_ERR_OK)
            ++g_destroyed;
        break;
    }
}

// Calls made from the engine's callbacks, on whichever thread they come.
void callbackCall(tMpegCore *engine, std::minstd_rand &draw)
{
    switch (draw() % 12) {
    case 0:
        EXPECT_NE(MpegCoreDestroy(engine), 0u);
        break;
    case 1:
        MpegCoreCallInThread(
            engine, [](uint32_t) { return 0; }, 0);
        break;
    case 2:
        MpegCorePidCount(engine);
        break;
    case 3:
        MpegCorePing(engine);
        break;
    case 4:
        MpegCoreFreePidCopy(MpegCoreCopyFirstPid(engine, 1, nullptr));
        break;
    default:
        break;
    }
}

class EngineStress : public EngineTest
{
};

} // namespace

TEST_F(EngineStress, RandomCallsFromThreadsAndCallbacksEndWithEverythingReleased)
{
    std::printf("engine stress seed %u\n", kSeed);
    RecordProperty("seed", static_cast<int>(kSeed));
    StandInSetResponder(answer);
    recorder().hook = [](tMpegCore *engine, const tCall &call) {
        thread_local std::minstd_rand draw(
            kSeed ^ static_cast<uint32_t>(std::hash<std::thread::id>()(std::this_thread::get_id())));
        if (call.kind == CALL_EVENT &&
            (call.code == MPEG_EVENT_SECTION_REPLACING || call.code == MPEG_EVENT_SECTION_MERGED))
            MpegCoreAckEvent(engine);
        callbackCall(engine, draw);
    };
    g_destroyed = 0;
    g_engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(g_engine, nullptr);
    // Taken while the engine is live, for the destroys to come (a worker's or the last one).
    const IdleWaitsPass idle(g_engine);
    std::vector<std::future<void>> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.push_back(std::async(std::launch::async, [t] {
            std::minstd_rand draw(kSeed + static_cast<uint32_t>(t));
            for (int i = 0; i < kCallsPerThread; ++i)
                randomCall(draw, i >= kCallsPerThread * 9 / 10);
        }));
    for (std::future<void> &worker : workers) {
        if (worker.wait_for(std::chrono::milliseconds(3 * kDeadlineMs)) != std::future_status::ready) {
            ADD_FAILURE() << "a call does not return (seed " << kSeed << ")";
            std::fflush(nullptr);
            std::abort();
        }
    }
    const uint32_t last = MpegCoreDestroy(g_engine);
    EXPECT_TRUE(last == X_ERR_OK ? g_destroyed.load() == 0
                                 : last == X_ERR_INVALID_HANDLER && g_destroyed.load() == 1)
        << "destroy answered " << last << " after " << g_destroyed.load() << " destroys";
    recorder().hook = nullptr;
    EXPECT_TRUE(waitForNoThreads());
}
