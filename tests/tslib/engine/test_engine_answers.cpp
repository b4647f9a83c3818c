// Query answers of the TS-check blocks: a block too short is refused and the old one kept, an
// answer of nothing but its header still brings the status word and the running values A and B.
#include "engine_fixture.h"

#include "engine/mpegcore_record.h"

using namespace EngineFixture;

namespace {

tMpegCore *g_engine = nullptr;
uint32_t g_status = 0, g_valueA = 0, g_valueB = 0;
tStandInBytes g_payload;

uint32_t answer(const tStandInFrame &frame, tStandInBytes &response)
{
    if (frame.kind != MPEGCPU_FRAME_QUERY || frame.code != MPEGCPU_QUERY_TSCHECK_COMMON)
        return StandInDefaultAnswer(frame, response);
    response = StandInQueryResponse(g_status, g_valueA, g_valueB, g_payload);
    return MPEGCPU_ERR_OK;
}

uint32_t readCommon()
{
    return MpegCoreCallInThread(
        g_engine,
        [](uint32_t) { return static_cast<int32_t>(MpegBackend(g_engine).readTsCheckCommon(g_engine)); }, 0);
}

class EngineAnswers : public EngineTest
{
};

} // namespace

TEST_F(EngineAnswers, ShortBlocksAreRefusedAndHeaderOnlyAnswersStillUpdateTheRunningValues)
{
    StandInSetResponder(answer);
    g_engine = makeEngine(MPEG_BACKEND_COPROCESSOR);
    ASSERT_NE(g_engine, nullptr);

    g_status = 0x10;
    g_valueA = 0x11111111;
    g_valueB = 0x22222222;
    g_payload = tStandInBytes(MPEG_TSCHECK_COMMON_SIZE, 0x5A);
    ASSERT_EQ(readCommon(), 0u);
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_TSCHECK_COMMON), 1u);

    // 40 bytes: refused, the block as it was apart from the header's running values.
    g_payload = tStandInBytes(40, 0xC3);
    EXPECT_EQ(readCommon(), static_cast<uint32_t>(X_ERR_TSCHECK_COMMON_SIZE));
    EXPECT_EQ(recorder().count(CALL_EVENT, MPEG_EVENT_TSCHECK_COMMON), 1u);
    EXPECT_EQ(g_engine->tsCheckCommon[0], 0x5A);
    EXPECT_EQ(g_engine->tsCheckCommon[39], 0x5A);
    EXPECT_EQ(g_engine->tsCheckCommon[55], 0x5A);

    // 14 bytes, the header alone: 9956 with the status word, A and B taken.
    g_status = 0x20;
    g_valueA = 0x33333333;
    g_valueB = 0x44444444;
    g_payload.clear();
    EXPECT_EQ(readCommon(), static_cast<uint32_t>(X_ERR_EMPTY_ANSWER));
    EXPECT_EQ(g_engine->status.load(), 0x20u);
    EXPECT_EQ(MpegRead32(g_engine->tsCheckCommon + 16), 0x33333333u);
    EXPECT_EQ(MpegRead32(g_engine->tsCheckCommon + 48), 0x44444444u);
    EXPECT_EQ(g_engine->tsCheckCommon[0], 0x5A);
    destroyEngine(g_engine);
    g_engine = nullptr;
}
