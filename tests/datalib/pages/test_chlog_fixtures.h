// Fixtures of the channel-log tests: plans built through the channel-plan API, pages and plans that
// free themselves, and a device settings source that supplies every setting.
#pragma once

#include "pages/chlog.h"
#include "base/hostcallbacks.h"
#include "pages/page.h"

#include "stat_page_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ChLogTest {

struct PageDeleter
{
    void operator()(tChLogPage *page) const { ChLogFree(page); }
};
using Page = std::unique_ptr<tChLogPage, PageDeleter>;

struct ChPlanDeleter
{
    void operator()(tChPlan *plan) const { ChPlanFree(plan); }
};
using ChPlan = std::unique_ptr<tChPlan, ChPlanDeleter>;

struct LmPlanDeleter
{
    void operator()(tLmPlan *plan) const { LmPlanFree(plan); }
};
using LmPlan = std::unique_ptr<tLmPlan, LmPlanDeleter>;

inline ChPlan emptyPlan()
{
    return ChPlan(ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr));
}

// Adds a channel of the type at f Hz and answers its index (the test fails when it is refused).
inline uint32_t add(tChPlan *plan, uint32_t type, uint32_t hz, const char *name = nullptr)
{
    int code = -1;
    const int32_t i = ChPlanAddNew(plan, type, hz, &code);
    EXPECT_GE(i, 0) << "type " << type << " at " << hz;
    if (name) {
        EXPECT_EQ(ChPlanSetChName(plan, uint32_t(i), name), CHPLAN_OK);
    }
    return uint32_t(i);
}

// OIRT channel n (21-69): the analog vision carrier and the digital centre.
inline uint32_t oirtVision(int n)
{
    return uint32_t(471250000u + uint32_t(n - 21) * 8000000u);
}
inline uint32_t oirtCentre(int n)
{
    return uint32_t(474000000u + uint32_t(n - 21) * 8000000u);
}

// An analog D/K channel at OIRT channel n.
inline uint32_t addAnalog(tChPlan *plan, int n, const char *name = nullptr)
{
    const uint32_t i = add(plan, CH_TYPE_ANALOG, oirtVision(n), name);
    EXPECT_EQ(ChPlanSetStandard(plan, i, CH_STD_D), CHPLAN_OK);
    return i;
}

// Supplies the settings given; the process text language and the source are restored afterwards.
using Settings = StatPageTest::Settings;

// The page written to memory.
inline std::string written(const tChLogPage *page, int *code = nullptr)
{
    std::string text;
    const tPageSink sink = PageStringSink(&text);
    const int result = ChLogWrite(page, &sink);
    if (code)
        *code = result;
    else
        EXPECT_EQ(result, CHLOG_OK);
    return text;
}

// A page read from text; *code gets the result.
inline Page readPage(const std::string &text, int *code)
{
    tPageTextReader reader;
    const tPageSource source = PageTextSource(&reader, text.data(), text.size());
    return Page(ChLogRead(&source, code));
}

} // namespace ChLogTest
