// Engine lifetimes: creation failures, destroy in every phase of the thread, waiting calls once
// the thread has ended, and the link's set-up and close failures.
#include "engine_fixture.h"

#include "engine/mpegcore_record.h"

#include <cstring>
#include <malloc.h>
#include <future>
#include <thread>
#include <vector>

using namespace EngineFixture;

namespace {

class EngineLifetime : public EngineTest
{
protected:
    void TearDown() override
    {
        g_failCalloc.skip = -1;
        g_failQueue.skip = -1;
        g_failThread.skip = -1;
        g_failSemaphore.skip = -1;
        g_slowPost.semaphore = nullptr;
        g_slowPost.gate = nullptr;
        g_slowGet.queue = nullptr;
        g_slowGet.gate = nullptr;
        g_heldTake.object = nullptr;
        g_heldTake.gate = nullptr;
        g_heldWait.object = nullptr;
        g_heldWait.gate = nullptr;
        EngineTest::TearDown();
    }
};

} // namespace

TEST_F(EngineLifetime, ACreateThatFailsAnswersItsCodeAndLeavesNothingBehind)
{
    const struct
    {
        const char *name;
        tFailure *failure;
        int skip;
        uint32_t expected;
    } rows[] = {
        {"record", &g_failCalloc, 0, X_ERR_MEMORY_ALLOC},
        {"a semaphore", &g_failSemaphore, 3, X_ERR_MEMORY_ALLOC},
        {"reply queue", &g_failQueue, 0, X_ERR_QUEUECREATE},
        {"command queue", &g_failQueue, 1, X_ERR_QUEUECREATE},
        {"section queue", &g_failQueue, 2, X_ERR_QUEUECREATE},
        {"engine thread", &g_failThread, 0, X_ERR_RUNTHREAD},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        row.failure->skip = row.skip;
        uint32_t code = 0;
        EXPECT_EQ(makeEngine(MPEG_BACKEND_COPROCESSOR, &code), nullptr);
        EXPECT_EQ(code, row.expected);
        EXPECT_EQ(row.failure->skip.load(), -1); // the armed call was made
        EXPECT_EQ(StandInOpenLinks(), 0);
        EXPECT_EQ(recorder().calls().size(), 0u);
    }
    const tMpegCoreParams badBackend{2, nullptr, nullptr, nullptr, nullptr, 0};
    uint32_t code = 0;
    EXPECT_EQ(MpegCoreCreate(&badBackend, &code), nullptr);
    EXPECT_EQ(code, uint32_t{X_ERR_INVALID_INPUT_PARAMETERS});
    EXPECT_EQ(MpegCoreCreate(nullptr, &code), nullptr);
}

TEST_F(EngineLifetime, ASectionThreadThatCannotStartEndsTheEngineThreadCleanly)
{
    g_failThread.skip = 1;
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_ENDING));
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_STARTED), 0u);
    EXPECT_EQ(recorder().calls().front().result, int32_t{X_ERR_RUNTHREAD});
    EXPECT_EQ(MpegCoreRefreshAllWait(engine), uint32_t{X_ERR_INVALID_COMMAND});
    destroyEngine(engine);
}

TEST_F(EngineLifetime, CreateAndDestroyInATightLoopOnBothBackends)
{
    for (int i = 0; i < 100; ++i) {
        tMpegCore *engine = makeEngine(i % 2 ? MPEG_BACKEND_LOCAL : MPEG_BACKEND_COPROCESSOR);
        ASSERT_NE(engine, nullptr);
        if (i % 3 == 0) {
            EXPECT_EQ(MpegCorePing(engine), 0u);
        }
        ASSERT_EQ(MpegCoreDestroy(engine), 0u) << i;
    }
    // Every thread reported its start before its end, and every ping was answered before the end.
    const std::vector<tCall> calls = recorder().calls();
    int started = 0, ended = 0;
    for (const tCall &call : calls) {
        if (call.kind != CALL_EVENT)
            continue;
        if (call.code == MPEG_EVENT_STARTED) {
            EXPECT_EQ(started++, ended);
        }
        if (call.code == MPEG_EVENT_ENDING) {
            EXPECT_EQ(started, ++ended);
        }
    }
    EXPECT_EQ(ended, 100);
    EXPECT_EQ(recorder().count(CALL_DONE, MPEG_CMD_PING), 34u);
}

TEST_F(EngineLifetime, QuitWhileIdleEndsTheThreadWithoutADoneCallbackAndDestroyStillWorks)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(MpegCoreRequestQuit(engine), 0u);
    ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_ENDING));
    EXPECT_EQ(MpegCoreWaitThreadEnd(engine, kDeadlineMs), 0u);
    EXPECT_EQ(recorder().count(CALL_DONE, MPEG_CMD_QUIT), 0u);
    // Waiting calls answer at once now; posts are still taken, and destroy drains them.
    EXPECT_EQ(MpegCoreRefreshAllWait(engine), uint32_t{X_ERR_INVALID_COMMAND});
    EXPECT_EQ(MpegCoreCallInThread(
                  engine, [](uint32_t) { return 1; }, 0),
              uint32_t{X_ERR_INVALID_COMMAND});
    EXPECT_EQ(MpegCoreSendCommand3(engine, 9), 0u);
    destroyEngine(engine);
    EXPECT_EQ(MpegCoreDestroy(engine), uint32_t{X_ERR_INVALID_HANDLER});
}

TEST_F(EngineLifetime, ACallWaitingWhenTheThreadEndsIsAnsweredWith9996)
{
    Gate gate;
    recorder().hook = [&gate](tMpegCore *, const tCall &call) {
        if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_PING)
            gate.wait();
    };
    tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(MpegCorePing(engine), 0u);
    ASSERT_TRUE(gate.waitUntilBlocked());
    ASSERT_EQ(MpegCoreRequestQuit(engine), 0u);
    // Posted behind the quit, so the thread never executes it.
    Gate posted;
    g_heldTake.gate = &posted;
    g_heldTake.object = engine->replies;
    auto waiting = std::async(std::launch::async, [engine] { return MpegCoreRefreshAllWait(engine); });
    ASSERT_TRUE(posted.waitUntilBlocked());
    posted.open();
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    gate.open();
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), uint32_t{X_ERR_INVALID_COMMAND});
    // The answer comes before the thread's last callbacks.
    destroyEngine(engine);
    recorder().hook = nullptr;
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_REFRESHED_WAIT), 0u);
}

// The engine thread is held in its first ping's callback until the destroy waits for the thread,
// so that the other pings' callbacks and the thread's end come while the destroy is under way.
TEST_F(EngineLifetime, DestroyFromAnotherThreadWhileTheEngineCallsBackWaitsForTheThread)
{
    std::atomic<int> insideCallbacks{0};
    std::atomic<int> afterDestroy{0};
    std::atomic<bool> destroyed{false};
    std::atomic<Gate *> firstPing{nullptr};
    recorder().hook = [&](tMpegCore *, const tCall &call) {
        ++insideCallbacks;
        if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_PING)
            if (Gate *gate = firstPing.exchange(nullptr))
                gate->wait();
        if (destroyed.load())
            ++afterDestroy;
        --insideCallbacks;
    };
    for (int i = 0; i < 20; ++i) {
        Gate busy;
        firstPing = &busy;
        tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
        ASSERT_NE(engine, nullptr);
        for (int p = 0; p < 20; ++p)
            ASSERT_EQ(MpegCorePing(engine), 0u);
        ASSERT_TRUE(busy.waitUntilBlocked());
        Gate waitsForTheThread;
        g_heldWait.gate = &waitsForTheThread;
        g_heldWait.object = engine->coreAlive;
        std::thread destroyer([engine, &destroyed] {
            EXPECT_EQ(MpegCoreDestroy(engine), 0u);
            destroyed = true;
        });
        EXPECT_TRUE(waitsForTheThread.waitUntilBlocked());
        waitsForTheThread.open();
        busy.open();
        destroyer.join();
        EXPECT_EQ(insideCallbacks.load(), 0);
        destroyed = false;
    }
    EXPECT_EQ(afterDestroy.load(), 0); // 10018 and every callback came before destroy returned
    recorder().hook = nullptr;
}

// A waiting call has its answer but is held before it lets the next one in, which the quit
// answers. Destroy releases the record only once every such call returned.
TEST_F(EngineLifetime, DestroyBesideWaitingCallsReleasesTheRecordAfterTheyReturned)
{
    for (bool second : {false, true}) {
        SCOPED_TRACE(second ? "a second waiting call behind it" : "one waiting call");
        recorder().clear();
        Gate busy;
        recorder().hook = [&busy](tMpegCore *, const tCall &call) {
            if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_PING)
                busy.wait();
        };
        tMpegCore *engine = makeEngine(MPEG_BACKEND_LOCAL);
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(MpegCorePing(engine), 0u);
        ASSERT_TRUE(busy.waitUntilBlocked());
        // The first call's answer is held until the engine thread has ended.
        Gate ended;
        g_slowGet.gate = &ended;
        g_slowGet.queue = engine->replies;
        Gate posted;
        g_heldTake.gate = &posted;
        g_heldTake.object = engine->replies;
        auto first = std::async(std::launch::async, [engine] { return MpegCoreRefreshAllWait(engine); });
        ASSERT_TRUE(posted.waitUntilBlocked());
        posted.open();
        std::future<uint32_t> next;
        // Outlives the held call's wait, which may still be leaving it after the gate opens.
        Gate behind;
        if (second) {
            g_heldWait.gate = &behind;
            g_heldWait.object = engine->replyCall;
            next = std::async(std::launch::async, [engine] {
                return MpegCoreCallInThread(
                    engine, [](uint32_t) { return 0; }, 0);
            });
            ASSERT_TRUE(behind.waitUntilBlocked());
            behind.open();
        }
        auto destroyed = std::async(std::launch::async, [engine] { return MpegCoreDestroy(engine); });
        busy.open();
        ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_ENDING));
        EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
            << "the record was released while a waiting call was still inside";
        ended.open();
        ASSERT_EQ(destroyed.wait_for(std::chrono::milliseconds(kDeadlineMs)), std::future_status::ready);
        EXPECT_EQ(destroyed.get(), 0u);
        EXPECT_EQ(first.get(), 0u);
        if (second) {
            EXPECT_EQ(next.get(), uint32_t{X_ERR_INVALID_COMMAND});
        }
        recorder().hook = nullptr;
    }
}

// A destroy refused on the engine thread never takes the handle from calls on other threads.
TEST_F(EngineLifetime, ARefusedDestroyLeavesTheHandleLiveForEveryOtherThread)
{
    static tMpegCore *g_engine = nullptr;
    g_engine = makeEngine(MPEG_BACKEND_LOCAL);
    ASSERT_NE(g_engine, nullptr);
    std::atomic<bool> refusing{true};
    std::atomic<int> notLive{0};
    std::thread reader([&refusing, &notLive] {
        while (refusing.load())
            notLive += MpegCoreGetLog(g_engine) == nullptr;
    });
    const uint32_t refusals = MpegCoreCallInThread(
        g_engine,
        [](uint32_t) {
            int32_t refused = 0;
            for (int i = 0; i < 20000; ++i)
                refused += MpegCoreDestroy(g_engine) == X_ERR_ON_ENGINE_THREAD;
            return refused;
        },
        0);
    refusing = false;
    reader.join();
    EXPECT_EQ(refusals, 20000u);
    EXPECT_EQ(notLive.load(), 0);
    destroyEngine(g_engine);
}

// A co-processor that keeps running after the quit's stop request: destroy gives up with 9965 and
// keeps the engine, whose quit ends once the co-processor stops after all.
TEST_F(EngineLifetime, DestroyAnswers9965WhileTheCoProcessorNeverStopsAndEndsOnceItDoes)
{
    static std::atomic<bool> ignoresStop{true};
    ignoresStop = true;
    StandInSetResponder([](const tStandInFrame &frame, tStandInBytes &response) {
        if (ignoresStop.load() && frame.kind == MPEGCPU_FRAME_COMMAND && frame.code == MPEGCPU_CMD_STOP) {
            response = StandInStatusResponse(MPEGCPU_STATUS_RUNNING);
            return uint32_t{MPEGCPU_ERR_OK};
        }
        return StandInDefaultAnswer(frame, response);
    });
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    const std::vector<uint8_t> block = params();
    ASSERT_EQ(MpegCoreStart(engine, block.data()), 0u);
    const IdleWaitsPass idle(engine);
    auto destroyed = std::async(std::launch::async, [engine] { return MpegCoreDestroy(engine); });
    if (destroyed.wait_for(std::chrono::milliseconds(MPEG_DESTROY_WAIT_MS + kDeadlineMs)) !=
        std::future_status::ready) {
        ADD_FAILURE() << "destroy does not return";
        ignoresStop = false;
        StandInSetRunning(false);
        return;
    }
    EXPECT_EQ(destroyed.get(), uint32_t{X_ERR_THREADNONSTOP});
    EXPECT_NE(MpegCoreGetLog(engine), nullptr);
    ignoresStop = false;
    StandInSetRunning(false);
    destroyEngine(engine);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_ENDING), 1u);
}

TEST_F(EngineLifetime, ALinkThatRefusesToCloseKeepsTheEngineForALaterDestroy)
{
    tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(engine, nullptr);
    StandInSetCloseResult(MPEGCPU_ERR_TIMEOUT);
    EXPECT_EQ(MpegCoreDestroy(engine), uint32_t{X_ERR_DSPCLOSE});
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_ENDING), 1u);
    EXPECT_EQ(StandInOpenLinks(), 1);
    StandInSetCloseResult(MPEGCPU_ERR_OK);
    EXPECT_EQ(MpegCoreDestroy(engine), 0u);
}

TEST_F(EngineLifetime, ALinkSetUpFailureIsReportedAndTheEngineStillEnds)
{
    for (bool stream : {true, false}) {
        SCOPED_TRACE(stream ? "stream" : "event callback");
        StandInReset();
        recorder().clear();
        if (stream) {
            StandInSetStreamResult(MPEGCPU_ERR_NOT_OPENED);
        } else {
            StandInSetCallbackResult(MPEGCPU_ERR_NOT_OPENED);
        }
        tMpegCore *engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
        ASSERT_NE(engine, nullptr);
        ASSERT_TRUE(recorder().waitFor(CALL_EVENT, MPEG_EVENT_FAILURE));
        EXPECT_EQ(recorder().calls().front().result, int32_t{X_ERR_INVALID_COMMAND});
        EXPECT_EQ(MpegCorePing(engine), 0u);
        ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_PING));
        EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_STARTED), 0u);
        destroyEngine(engine);
    }
}

namespace {

// The record as a thread might find it once its last post has let a waiter release it: every byte
// 0xA5, with the tree and the statistics lists empty, and stand-ins for the handles and callbacks,
// so that whatever such a thread writes, posts, takes or calls stays visible. The Sys layer takes
// the stand-ins as it takes real ones: each semaphore free, each queue holding one element.
class tDecoys
{
public:
    tDecoys()
    {
        for (size_t i = 0; i < kSemaphores; ++i) {
            m_semaphores[i] = SysSemCreate();
            g_watchedPosts.semaphores[i] = m_semaphores[i];
        }
        g_watchedPosts.posts = 0;
        m_queues[0] = SysQueueCreate(2, sizeof(tMpegMsg));
        m_queues[1] = SysQueueCreate(2, sizeof(int32_t));
        m_queues[2] = SysQueueCreate(2, sizeof(tMpegMsg));
        const tMpegMsg message{0, nullptr, 0};
        const int32_t reply = 0;
        SysQueuePut(m_queues[0], &message, 0);
        SysQueuePut(m_queues[1], &reply, 0);
        SysQueuePut(m_queues[2], &message, 0);
        for (tSysThread *&thread : m_threads)
            thread = SysThreadCreate(
                10240, SYS_PRIORITY_NORMAL, "decoy", [](void *) { return 0u; }, nullptr);
        s_calls = 0;
    }
    ~tDecoys()
    {
        for (std::atomic<tSysSemaphore *> &watched : g_watchedPosts.semaphores)
            watched = nullptr;
        for (tSysSemaphore *semaphore : m_semaphores)
            SysSemClose(semaphore);
        for (tSysQueue *queue : m_queues)
            SysQueueDestroy(queue);
        for (tSysThread *thread : m_threads)
            SysThreadClose(thread);
    }

    void poison(tMpegCore *engine)
    {
        std::memset(static_cast<void *>(engine), 0xA5, sizeof *engine);
        engine->tree = tMpegTree{};
        std::memset(static_cast<void *>(&engine->errorStats), 0, sizeof engine->errorStats);
        engine->callbacks = tMpegCoreCallbacks{
            [](tMpegCore *, uint32_t, uint32_t, void *, uint32_t, int32_t, void *) { ++s_calls; },
            [](tMpegCore *, uint32_t, void *, uint32_t, int32_t) { ++s_calls; },
            [](tMpegCore *, uint32_t *, uint32_t, uint32_t, uint8_t *, tMpegInfo *) {
                ++s_calls;
                return int32_t{0};
            },
            [](tMpegCore *, uint32_t, uint32_t *, uint32_t, uint32_t, uint32_t *) { ++s_calls; }};
        size_t i = 0;
        for (tSysQueue *tMpegCore::*queue : {&tMpegCore::commands, &tMpegCore::replies, &tMpegCore::sections})
            engine->*queue = m_queues[i++];
        i = 0;
        for (tSysThread *tMpegCore::*thread :
             {&tMpegCore::coreThread, &tMpegCore::sectionThread, &tMpegCore::delayThread})
            engine->*thread = m_threads[i++];
        engine->coreIdentity = m_threads[i];
        i = 0;
        for (tSysSemaphore *tMpegCore::*semaphore :
             {&tMpegCore::coreAlive, &tMpegCore::sectionsAlive, &tMpegCore::delayAlive, &tMpegCore::treeLock,
              &tMpegCore::delayCancel, &tMpegCore::replyCall, &tMpegCore::eventHandshake})
            engine->*semaphore = m_semaphores[i++];
    }

    // What a thread did with the stand-ins: nothing, when it left the record alone.
    void expectUntouched()
    {
        EXPECT_EQ(g_watchedPosts.posts.load(), 0) << "a semaphore was posted after the last post";
        for (tSysSemaphore *semaphore : m_semaphores) {
            EXPECT_EQ(SysSemWait(semaphore, 0), 1u) << "a semaphore was taken after the last post";
        }
        for (tSysQueue *queue : m_queues) {
            EXPECT_EQ(SysQueueCount(queue), 1u) << "a queue was used after the last post";
        }
        EXPECT_EQ(s_calls.load(), 0) << "a callback was called after the last post";
    }

private:
    static constexpr size_t kSemaphores = 7;
    static std::atomic<int> s_calls;
    tSysSemaphore *m_semaphores[kSemaphores];
    tSysQueue *m_queues[3];
    tSysThread *m_threads[4];
};

std::atomic<int> tDecoys::s_calls{0};

std::vector<uint8_t> bytesOf(const tMpegCore *engine)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(static_cast<const void *>(engine));
    return std::vector<uint8_t>(bytes, bytes + sizeof *engine);
}

} // namespace

// Each thread's last post frees a waiter that goes on to release the record; held back right
// after that post, the thread must find nothing of the record left to touch. Either a destroy
// really releases it (for the sanitizers to see any touch), or the record is poisoned while the
// thread is held and must come out of the thread's last steps byte for byte as poisoned, with its
// stand-in handles and callbacks unused.
TEST_F(EngineLifetime, NoThreadTouchesTheRecordAfterItsLastPost)
{
    // A released record stays mapped, so that a touch of it fails a check instead of crashing the
    // process: large blocks come from the heap, which is not given back.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    enum tPhase
    {
        IDLE,
        RUNNING,
        DEFERRING,
        NO_SECTION_THREAD,
    };
    const struct
    {
        const char *name;
        uint32_t backend;
        tPhase phase;
        tSysSemaphore *tMpegCore::*last;
    } rows[] = {
        {"engine thread, quit while idle", MPEG_BACKEND_COPROCESSOR, IDLE, &tMpegCore::coreAlive},
        {"engine thread, local backend", MPEG_BACKEND_LOCAL, IDLE, &tMpegCore::coreAlive},
        {"engine thread, quit while running", MPEG_BACKEND_COPROCESSOR, RUNNING, &tMpegCore::coreAlive},
        {"engine thread, quit during a deferral", MPEG_BACKEND_COPROCESSOR, DEFERRING, &tMpegCore::coreAlive},
        {"engine thread without a section thread", MPEG_BACKEND_LOCAL, NO_SECTION_THREAD,
         &tMpegCore::coreAlive},
        {"section thread", MPEG_BACKEND_COPROCESSOR, RUNNING, &tMpegCore::sectionsAlive},
        {"delay thread", MPEG_BACKEND_COPROCESSOR, DEFERRING, &tMpegCore::delayAlive},
    };
    for (const auto &row : rows) {
        for (bool destroyed : {true, false}) {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(destroyed ? "released by destroy" : "poisoned while held");
            StandInReset();
            recorder().clear();
            // A thread that ends by itself is held before its last event, until its last post is armed.
            Gate beforeEnd;
            if (row.phase == NO_SECTION_THREAD) {
                g_failThread.skip = 1;
                recorder().hook = [&beforeEnd](tMpegCore *, const tCall &call) {
                    if (call.kind == CALL_EVENT && call.code == MPEG_EVENT_ENDING)
                        beforeEnd.wait();
                };
            }
            tMpegCore *engine = makeEngine(row.backend);
            ASSERT_NE(engine, nullptr);
            if (row.phase == RUNNING || row.phase == DEFERRING) {
                const std::vector<uint8_t> block = params();
                ASSERT_EQ(MpegCoreStart(engine, block.data()), 0u);
            }
            if (row.phase == DEFERRING) {
                ASSERT_EQ(MpegCoreReadTree(engine), 0u);
                ASSERT_TRUE(recorder().waitFor(CALL_DONE, MPEG_CMD_READ_TREE));
            }
            if (row.phase == NO_SECTION_THREAD) {
                ASSERT_TRUE(beforeEnd.waitUntilBlocked());
            }
            Gate held;
            g_slowPost.gate = &held;
            g_slowPost.semaphore = engine->*row.last;
            beforeEnd.open();
            if (destroyed) {
                // Held until the destroy has returned.
                destroyEngine(engine);
                EXPECT_TRUE(held.waitUntilBlocked());
                held.open();
                EXPECT_TRUE(waitForNoThreads());
            } else {
                const IdleWaitsPass idle(engine);
                if (row.phase != NO_SECTION_THREAD) {
                    ASSERT_EQ(MpegCoreRequestQuit(engine), 0u);
                }
                ASSERT_TRUE(held.waitUntilBlocked());
                ASSERT_EQ(MpegCoreWaitThreadEnd(engine, kDeadlineMs), 0u);
                const std::vector<uint8_t> live = bytesOf(engine);
                tDecoys decoys;
                decoys.poison(engine);
                const std::vector<uint8_t> poisoned = bytesOf(engine);
                held.open();
                EXPECT_TRUE(waitForNoThreads());
                EXPECT_TRUE(bytesOf(engine) == poisoned) << "the record was written after the last post";
                decoys.expectUntouched();
                std::memcpy(static_cast<void *>(engine), live.data(), live.size());
                destroyEngine(engine);
            }
            recorder().hook = nullptr;
            g_slowPost.semaphore = nullptr;
            g_slowPost.gate = nullptr;
        }
    }
}
