#include "sys/sys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <cerrno>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Upper bound for any wait that should succeed; generous for loaded machines and sanitizers.
const uint32_t kPatienceMs = 5000;

uint32_t elapsedSince(uint32_t start)
{
    return SysTicks() - start;
}

} // namespace

// ---- Memory -------------------------------------------------------------------------------------

TEST(SysMemory, CallocRefusesZeroCountOrSizeAndOtherwiseZeroFills)
{
    EXPECT_EQ(SysCalloc(0, 8), nullptr);
    EXPECT_EQ(SysCalloc(8, 0), nullptr);
    auto *block = static_cast<unsigned char *>(SysCalloc(16, 4));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(std::all_of(block, block + 64, [](unsigned char b) { return b == 0; }));
    SysFreeIfSet(block);
}

TEST(SysMemory, ReallocFromNullAllocatesAndKeepsContentWhenGrowing)
{
    auto *block = static_cast<unsigned char *>(SysRealloc(nullptr, 4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abcd", 4);
    block = static_cast<unsigned char *>(SysRealloc(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
    SysFree(block);
}

TEST(SysMemory, MemSetNarrowsTheValueToAByteAndFreeIfSetIgnoresNull)
{
    unsigned char bytes[6] = {1, 1, 1, 1, 1, 1};
    SysMemSet(bytes, 0x1AB, 5);
    EXPECT_EQ(bytes[0], 0xAB);
    EXPECT_EQ(bytes[4], 0xAB);
    EXPECT_EQ(bytes[5], 1);
    SysFreeIfSet(nullptr);
    SysAttach();
    SysDetach();
}

// ---- Time ---------------------------------------------------------------------------------------

TEST(SysTime, UnixSecondsFromCalendarTimeWrapAt32Bits)
{
    struct Case
    {
        uint32_t year, month, day, hour, minute, second;
        uint32_t expected;
    };
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, 0u},
        {1970, 1, 2, 0, 0, 0, 86400u},
        {2000, 2, 29, 12, 0, 0, 951825600u},
        {2038, 1, 19, 3, 14, 8, 0x80000000u},
        {2106, 2, 7, 6, 28, 15, 0xFFFFFFFFu},
        {2106, 2, 7, 6, 28, 16, 0u},
        {1969, 12, 31, 23, 59, 59, 0xFFFFFFFFu},
        {1601, 1, 1, 0, 0, 0, static_cast<uint32_t>(-11644473600ll)},
        // Times the conversion refuses answer 0.
        {1600, 12, 31, 0, 0, 0, 0u},
        {2001, 2, 29, 0, 0, 0, 0u},
        {2000, 13, 1, 0, 0, 0, 0u},
        {2000, 4, 31, 0, 0, 0, 0u},
        {2000, 1, 1, 24, 0, 0, 0u},
        {2000, 1, 1, 0, 60, 0, 0u},
        {2000, 1, 0, 0, 0, 0, 0u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SysTimeUnixFrom(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
            << c.second;
    }
}

TEST(SysTime, UnixTimeFollowsTheSystemClock)
{
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    const uint32_t now = SysTimeUnix();
    const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    // time() reads the coarse clock, which may lag the precise one by a few milliseconds, so at a
    // second boundary the layer's answer can be one second ahead of it.
    EXPECT_GE(now, before);
    EXPECT_LE(now, after + 1);
}

TEST(SysTime, TicksAdvanceAcrossASleep)
{
    const uint32_t start = SysTicks();
    SysSleep(50);
    const uint32_t elapsed = elapsedSince(start);
    EXPECT_GE(elapsed, 49u); // both ends truncated to whole ms
    EXPECT_LT(elapsed, kPatienceMs);
}

// ---- Semaphores ---------------------------------------------------------------------------------

TEST(SysSemaphore, NewSemaphoreIsTakenOnceAndATryOnATakenOneFailsAtOnce)
{
    tSysSemaphore *semaphore = SysSemCreate();
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(SysSemWait(semaphore, 0), 1u);
    const uint32_t start = SysTicks();
    EXPECT_EQ(SysSemWait(semaphore, 0), 0u);
    EXPECT_LT(elapsedSince(start), 500u);
    EXPECT_NE(SysSemPost(semaphore), 0u);
    EXPECT_EQ(SysSemWait(semaphore, 0), 1u);
    EXPECT_NE(SysSemClose(semaphore), 0u);
}

TEST(SysSemaphore, PostOnAFreeSemaphoreFailsAndLeavesOneUnit)
{
    tSysSemaphore *semaphore = SysSemCreate();
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(SysSemPost(semaphore), 0u);
    EXPECT_EQ(SysSemWait(semaphore, 0), 1u);
    EXPECT_EQ(SysSemWait(semaphore, 0), 0u);
    SysSemClose(semaphore);
}

TEST(SysSemaphore, WaitWithTimeOutGivesUpAfterTheTimeOut)
{
    tSysSemaphore *semaphore = SysSemCreate();
    ASSERT_EQ(SysSemWait(semaphore, 0), 1u);
    const uint32_t start = SysTicks();
    EXPECT_EQ(SysSemWait(semaphore, 100), 0u);
    const uint32_t elapsed = elapsedSince(start);
    EXPECT_GE(elapsed, 99u);
    EXPECT_LT(elapsed, kPatienceMs);
    SysSemClose(semaphore);
}

namespace {

struct Waiter
{
    tSysSemaphore *semaphore;
    tSysSemaphore *done;
};

uint32_t waitWithoutLimit(void *context)
{
    auto *waiter = static_cast<Waiter *>(context);
    if (SysSemWait(waiter->semaphore, SYS_WAIT_INFINITE) == 1)
        SysSemPost(waiter->done);
    return 0;
}

} // namespace

TEST(SysSemaphore, WaitWithoutLimitReturnsOnlyAfterAnotherThreadPosts)
{
    Waiter waiter{SysSemCreate(), SysSemCreate()};
    ASSERT_EQ(SysSemWait(waiter.semaphore, 0), 1u);
    ASSERT_EQ(SysSemWait(waiter.done, 0), 1u);
    tSysThread *thread = SysThreadCreate(10240, SYS_PRIORITY_NORMAL, "waiter", waitWithoutLimit, &waiter);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(SysSemWait(waiter.done, 100), 0u) << "the wait returned before the post";
    EXPECT_NE(SysSemPost(waiter.semaphore), 0u);
    const bool finished = SysSemWait(waiter.done, kPatienceMs) == 1;
    EXPECT_TRUE(finished);
    SysThreadClose(thread);
    // A waiter still blocked must not find its semaphores gone.
    if (finished) {
        SysSemClose(waiter.semaphore);
        SysSemClose(waiter.done);
    }
}

TEST(SysSemaphore, CountingSemaphoreHoldsUpToItsMaximum)
{
    EXPECT_EQ(SysSemCreateCounting(0, 0), nullptr);
    EXPECT_EQ(SysSemCreateCounting(4, 3), nullptr);
    tSysSemaphore *semaphore = SysSemCreateCounting(2, 3);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(SysSemWait(semaphore, 0), 1u);
    EXPECT_EQ(SysSemWait(semaphore, 0), 1u);
    EXPECT_EQ(SysSemWait(semaphore, 0), 0u);
    EXPECT_NE(SysSemPost(semaphore), 0u);
    EXPECT_NE(SysSemPost(semaphore), 0u);
    EXPECT_NE(SysSemPost(semaphore), 0u);
    EXPECT_EQ(SysSemPost(semaphore), 0u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SysSemWait(semaphore, 0), 1u);
    EXPECT_EQ(SysSemWait(semaphore, 0), 0u);
    SysSemClose(semaphore);
}

TEST(SysSemaphore, NullHandleFailsEveryOperation)
{
    EXPECT_EQ(SysSemWait(nullptr, 0), 0u);
    EXPECT_EQ(SysSemPost(nullptr), 0u);
    EXPECT_EQ(SysSemClose(nullptr), 0u);
}

// ---- Threads ------------------------------------------------------------------------------------

namespace {

int niceOf(pid_t thread)
{
    errno = 0;
    const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return (value == -1 && errno != 0) ? 1000 : value;
}

struct Probe
{
    tSysSemaphore *go = nullptr;   // posted to let the routine run on
    tSysSemaphore *done = nullptr; // posted by the routine at its end
    tSysThread *self = nullptr;
    tSysThread *selfAgain = nullptr;
    int nice = 1000;
    unsigned char stackTouched = 0;
};

uint32_t probeRoutine(void *context)
{
    auto *probe = static_cast<Probe *>(context);
    if (probe->go && SysSemWait(probe->go, kPatienceMs) != 1)
        return 1;
    probe->self = SysThreadSelf();
    probe->selfAgain = SysThreadSelf();
    probe->nice = niceOf(static_cast<pid_t>(gettid()));
    // Far more stack than the 10240 bytes asked for.
    volatile unsigned char big[100 * 1024];
    for (size_t i = 0; i < sizeof(big); i += 4096)
        big[i] = static_cast<unsigned char>(i >> 12);
    probe->stackTouched = big[sizeof(big) - 4096]; // 24, the last page's number
    SysSemPost(probe->done);
    return 0;
}

// Runs probeRoutine on a new thread and waits for it; false when it did not finish in time.
bool runProbe(Probe &probe, uint32_t priorityIndex, tSysThread **handle)
{
    probe.done = SysSemCreate();
    SysSemWait(probe.done, 0);
    *handle = SysThreadCreate(10240, priorityIndex, "probe", probeRoutine, &probe);
    if (!*handle)
        return false;
    return SysSemWait(probe.done, kPatienceMs) == 1;
}

} // namespace

TEST(SysThread, SelfEqualsTheHandleOnTheStartedThreadOnly)
{
    Probe probe;
    tSysThread *handle = nullptr;
    ASSERT_TRUE(runProbe(probe, SYS_PRIORITY_NORMAL, &handle));
    EXPECT_EQ(probe.self, handle);
    EXPECT_EQ(probe.selfAgain, handle);
    EXPECT_NE(SysThreadSelf(), handle);
    EXPECT_NE(SysThreadSelf(), nullptr);
    EXPECT_EQ(SysThreadSelf(), SysThreadSelf());

    tSysThread *other = nullptr;
    std::thread foreign([&other] { other = SysThreadSelf(); });
    foreign.join();
    EXPECT_NE(other, handle);
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, SysThreadSelf());

    EXPECT_EQ(SysThreadClose(handle), 0);
    SysSemClose(probe.done);
}

TEST(SysThread, ClosingTheHandleDoesNotStopTheThread)
{
    Probe probe;
    probe.go = SysSemCreate();
    SysSemWait(probe.go, 0);
    probe.done = SysSemCreate();
    SysSemWait(probe.done, 0);
    tSysThread *handle = SysThreadCreate(10240, SYS_PRIORITY_ABOVE_NORMAL, "probe", probeRoutine, &probe);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(SysThreadClose(handle), 0);
    SysSemPost(probe.go);
    ASSERT_EQ(SysSemWait(probe.done, kPatienceMs), 1u);
    // The record stays the thread's own while it runs, so its identity survived the close.
    EXPECT_EQ(probe.self, probe.selfAgain);
    EXPECT_NE(probe.self, SysThreadSelf());
    SysSemClose(probe.go);
    SysSemClose(probe.done);
}

TEST(SysThread, PriorityIndexesMapAroundTheMainThreadsNiceValue)
{
    const int normal = niceOf(getpid());
    ASSERT_NE(normal, 1000);
    struct Case
    {
        uint32_t index;
        int expected; // nice relative to the main thread
    };
    // Raising priority needs a privilege the tests do not assume: above normal stays at most normal.
    const Case cases[] = {{SYS_PRIORITY_BELOW_NORMAL, normal < 19 ? 1 : 0}, {SYS_PRIORITY_NORMAL, 0}};
    for (const Case &c : cases) {
        Probe probe;
        tSysThread *handle = nullptr;
        ASSERT_TRUE(runProbe(probe, c.index, &handle)) << "index " << c.index;
        EXPECT_EQ(probe.nice - normal, c.expected) << "index " << c.index;
        EXPECT_EQ(probe.stackTouched, 24);
        SysThreadClose(handle);
        SysSemClose(probe.done);
    }
    Probe probe;
    tSysThread *handle = nullptr;
    ASSERT_TRUE(runProbe(probe, SYS_PRIORITY_ABOVE_NORMAL, &handle));
    EXPECT_LE(probe.nice, normal);
    EXPECT_GE(probe.nice, normal - 1);
    SysThreadClose(handle);
    SysSemClose(probe.done);
}

TEST(SysThread, RefusesAnInvalidPriorityIndexOrNullRoutine)
{
    Probe probe;
    probe.done = SysSemCreate();
    SysSemWait(probe.done, 0);
    EXPECT_EQ(SysThreadCreate(10240, 3, "bad", probeRoutine, &probe), nullptr);
    EXPECT_EQ(SysThreadCreate(10240, 0xFFFFFFFFu, "bad", probeRoutine, &probe), nullptr);
    EXPECT_EQ(SysThreadCreate(10240, SYS_PRIORITY_NORMAL, "bad", nullptr, &probe), nullptr);
    EXPECT_EQ(SysSemWait(probe.done, 50), 0u) << "a refused thread ran";
    EXPECT_EQ(SysThreadClose(nullptr), -1);
    EXPECT_EQ(SysThreadClose(SysThreadSelf()), -1);
    SysSemClose(probe.done);
}

// ---- Bounded queue ------------------------------------------------------------------------------

TEST(SysQueue, OneSlotQueueRefusesASecondPutAfterTheTimeOut)
{
    tSysQueue *queue = SysQueueCreate(1, 4);
    ASSERT_NE(queue, nullptr);
    const uint32_t first = 0xA1B2C3D4u;
    const uint32_t second = 7;
    EXPECT_EQ(SysQueuePut(queue, &first, 0), 0);
    const uint32_t start = SysTicks();
    EXPECT_EQ(SysQueuePut(queue, &second, 100), -1);
    const uint32_t elapsed = elapsedSince(start);
    EXPECT_GE(elapsed, 99u);
    EXPECT_LT(elapsed, kPatienceMs);
    EXPECT_EQ(SysQueueCount(queue), 1u);
    uint32_t out = 0;
    EXPECT_EQ(SysQueueGet(queue, &out, 0), 0);
    EXPECT_EQ(out, first);
    EXPECT_EQ(SysQueueDestroy(queue), 0);
}

TEST(SysQueue, FullQueueCountsItsCapacityAndKeepsOrder)
{
    const uint32_t capacity = 640;
    tSysQueue *queue = SysQueueCreate(capacity, sizeof(uint32_t));
    ASSERT_NE(queue, nullptr);
    for (uint32_t i = 0; i < capacity; ++i)
        ASSERT_EQ(SysQueuePut(queue, &i, 0), 0) << i;
    const uint32_t extra = 9999;
    EXPECT_EQ(SysQueuePut(queue, &extra, 0), -1);
    EXPECT_EQ(SysQueueCount(queue), capacity);
    for (uint32_t i = 0; i < capacity; ++i) {
        uint32_t out = 0;
        ASSERT_EQ(SysQueueGet(queue, &out, 0), 0);
        ASSERT_EQ(out, i);
    }
    EXPECT_EQ(SysQueueCount(queue), 0u);
    SysQueueDestroy(queue);
}

TEST(SysQueue, OrderHoldsAfterTheIndexesWrap)
{
    struct Element
    {
        uint16_t serial;
        char text[8];
    };
    tSysQueue *queue = SysQueueCreate(3, sizeof(Element));
    ASSERT_NE(queue, nullptr);
    uint16_t putSerial = 0;
    uint16_t getSerial = 0;
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 2; ++i) {
            Element in{};
            in.serial = putSerial++;
            std::snprintf(in.text, sizeof in.text, "e%u", in.serial);
            ASSERT_EQ(SysQueuePut(queue, &in, 0), 0);
        }
        EXPECT_EQ(SysQueueCount(queue), 2u);
        for (int i = 0; i < 2; ++i) {
            Element out{};
            ASSERT_EQ(SysQueueGet(queue, &out, 0), 0);
            char expected[8];
            std::snprintf(expected, sizeof expected, "e%u", getSerial);
            EXPECT_EQ(out.serial, getSerial);
            EXPECT_STREQ(out.text, expected);
            ++getSerial;
        }
        EXPECT_LT(queue->writeIndex, 3u);
        EXPECT_EQ(queue->readIndex, queue->writeIndex);
    }
    SysQueueDestroy(queue);
}

TEST(SysQueue, GetOnAnEmptyQueueFailsAtOnceAndCopiesNothing)
{
    tSysQueue *queue = SysQueueCreate(4, sizeof(uint32_t));
    ASSERT_NE(queue, nullptr);
    uint32_t out = 0x55555555u;
    const uint32_t start = SysTicks();
    EXPECT_EQ(SysQueueGet(queue, &out, 0), -1);
    EXPECT_LT(elapsedSince(start), 500u);
    EXPECT_EQ(out, 0x55555555u);
    SysQueueDestroy(queue);
}

TEST(SysQueue, NullQueueAndEmptyShapesAreRefused)
{
    uint32_t value = 1;
    EXPECT_EQ(SysQueuePut(nullptr, &value, 0), -1);
    EXPECT_EQ(SysQueueGet(nullptr, &value, 0), -1);
    EXPECT_EQ(SysQueueCount(nullptr), 0u);
    EXPECT_EQ(SysQueueDestroy(nullptr), -1);
    EXPECT_EQ(SysQueueCreate(0, 4), nullptr);
    EXPECT_EQ(SysQueueCreate(4, 0), nullptr);
}

TEST(SysQueue, DestroyDropsQueuedElements)
{
    tSysQueue *queue = SysQueueCreate(8, 16);
    ASSERT_NE(queue, nullptr);
    const char element[16] = "still queued";
    ASSERT_EQ(SysQueuePut(queue, element, 0), 0);
    ASSERT_EQ(SysQueuePut(queue, element, 0), 0);
    EXPECT_EQ(SysQueueDestroy(queue), 0);
}

TEST(SysQueue, ManyProducersAndConsumersDeliverEveryElementOnceInEachProducersOrder)
{
    const int producers = 4;
    const int consumers = 3;
    const uint32_t perProducer = 2000;
    tSysQueue *queue = SysQueueCreate(8, sizeof(uint32_t));
    ASSERT_NE(queue, nullptr);

    std::atomic<uint32_t> taken{0};
    std::atomic<int> failures{0};
    std::vector<std::vector<uint32_t>> received(consumers);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&, p] {
            for (uint32_t i = 0; i < perProducer; ++i) {
                const uint32_t value = static_cast<uint32_t>(p) << 24 | i;
                if (SysQueuePut(queue, &value, kPatienceMs) != 0) {
                    ++failures;
                    return;
                }
            }
        });
    }
    for (int c = 0; c < consumers; ++c) {
        threads.emplace_back([&, c] {
            while (taken.fetch_add(1) < producers * perProducer) {
                uint32_t value = 0;
                if (SysQueueGet(queue, &value, kPatienceMs) != 0) {
                    ++failures;
                    return;
                }
                received[c].push_back(value);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(SysQueueCount(queue), 0u);

    std::vector<uint32_t> all;
    for (const std::vector<uint32_t> &one : received) {
        // A consumer sees each producer's elements in the order they were put.
        std::vector<int64_t> last(producers, -1);
        for (uint32_t value : one) {
            const uint32_t producer = value >> 24;
            ASSERT_LT(producer, static_cast<uint32_t>(producers));
            EXPECT_GT(static_cast<int64_t>(value & 0xFFFFFF), last[producer]);
            last[producer] = value & 0xFFFFFF;
        }
        all.insert(all.end(), one.begin(), one.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<size_t>(producers) * perProducer);
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    SysQueueDestroy(queue);
}

// ---- Call table ---------------------------------------------------------------------------------

TEST(SysCalls, AnInstalledTableTakesTheSteeredCallsUntilThePlatformsIsBack)
{
    static std::atomic<int> callocs{0};
    callocs = 0;
    tSysCalls table = SysPlatformCalls;
    table.ticks = [] { return 1234u; };
    table.calloc = [](uint32_t, uint32_t) -> void * {
        ++callocs;
        return nullptr;
    };
    EXPECT_EQ(SysInstallCalls(&table), &SysPlatformCalls);
    EXPECT_EQ(SysTicks(), 1234u);
    EXPECT_EQ(SysCalloc(1, 4), nullptr);
    // A queue's ring is allocated through the table too, and its failure leaves no queue.
    EXPECT_EQ(SysQueueCreate(2, 4), nullptr);
    EXPECT_EQ(callocs.load(), 2);
    void *unsteered = SysAlloc(4);
    EXPECT_NE(unsteered, nullptr);
    SysFreeIfSet(unsteered);

    EXPECT_EQ(SysInstallCalls(nullptr), &table);
    void *block = SysCalloc(1, 4);
    EXPECT_NE(block, nullptr);
    SysFreeIfSet(block);
    tSysQueue *queue = SysQueueCreate(2, 4);
    EXPECT_NE(queue, nullptr);
    SysQueueDestroy(queue);
    EXPECT_EQ(callocs.load(), 2);
}

// ---- Search -------------------------------------------------------------------------------------

namespace {

int g_compareCalls = 0;

int32_t compareInt(const void *collection, int32_t index, const void *key)
{
    ++g_compareCalls;
    const int value = static_cast<const int *>(collection)[index];
    const int wanted = *static_cast<const int *>(key);
    return wanted > value ? 1 : (wanted < value ? -1 : 0);
}

} // namespace

TEST(SysSearch, FindsKeysAndHintsWhereMissingOnesBelong)
{
    const int keys[] = {10, 20, 30};
    const int duplicates[] = {10, 20, 20, 30};
    struct Case
    {
        const int *collection;
        int32_t count;
        int key;
        int32_t result;
        int32_t hint;
    };
    const Case cases[] = {
        {keys, 3, 20, 1, 1},        {keys, 3, 10, 0, 0},        {keys, 3, 30, 2, 2},
        {keys, 3, 25, -1, 1},       {keys, 3, 35, -1, 2},       {keys, 3, 5, -1, 0},
        {keys, 0, 20, -1, -1},      {keys, -4, 20, -1, -5},     {duplicates, 4, 20, 1, 1},
        {duplicates, 4, 15, -1, 0}, {duplicates, 4, 25, -1, 2},
    };
    for (const Case &c : cases) {
        int32_t hint = 12345;
        EXPECT_EQ(SysSearch(c.collection, c.count, &c.key, compareInt, &hint), c.result)
            << "key " << c.key << " count " << c.count;
        EXPECT_EQ(hint, c.hint) << "key " << c.key << " count " << c.count;
        EXPECT_EQ(SysSearch(c.collection, c.count, &c.key, compareInt, nullptr), c.result);
    }
}

TEST(SysSearch, EmptyCollectionNeverCallsTheComparator)
{
    g_compareCalls = 0;
    const int key = 1;
    int32_t hint = 0;
    EXPECT_EQ(SysSearch(nullptr, 0, &key, compareInt, &hint), -1);
    EXPECT_EQ(g_compareCalls, 0);
}

TEST(SysSearch, AgreesWithLowerBoundOnEverySortedCollection)
{
    // Every sorted collection of up to 12 elements over values 0-4 with repeats, every key.
    for (int32_t count = 1; count <= 12; ++count) {
        for (uint32_t seed = 0; seed < 64; ++seed) {
            std::vector<int> values(count);
            uint32_t state = seed * 2654435761u + static_cast<uint32_t>(count);
            for (int &value : values) {
                state = state * 1103515245u + 12345u;
                value = static_cast<int>((state >> 16) % 5) * 2;
            }
            std::sort(values.begin(), values.end());
            for (int key = -1; key <= 10; ++key) {
                int32_t hint = 0;
                const int32_t result = SysSearch(values.data(), count, &key, compareInt, &hint);
                const int32_t bound = static_cast<int32_t>(
                    std::lower_bound(values.begin(), values.end(), key) - values.begin());
                const bool present = bound < count && values[bound] == key;
                ASSERT_EQ(result, present ? bound : -1) << "count " << count << " key " << key;
                const int32_t expectedHint = present ? bound : (bound == 0 ? 0 : bound - 1);
                ASSERT_EQ(hint, expectedHint) << "count " << count << " key " << key;
            }
        }
    }
}
