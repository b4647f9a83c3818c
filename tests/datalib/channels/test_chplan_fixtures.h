// Fixtures of the channel-plan tests: records built field by field, plans that free themselves, and
// INI text through the in-memory line reader and writer.
#pragma once

#include "channels/chfields.h"
#include "channels/chplan.h"
#include "ini_text_fixture.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace ChPlanTest {

struct PlanFree
{
    void operator()(tChPlan *plan) const { ChPlanFree(plan); }
};
using Plan = std::unique_ptr<tChPlan, PlanFree>;

using IniText::Dict;
using IniText::parse;

inline tChannel record(uint32_t type, uint32_t freq, const char *name = "ch")
{
    tChannel c;
    std::memset(&c, 0, sizeof c);
    c.freq = freq;
    ChStrCopy(c.name, name, sizeof c.name);
    ChFields::setType(c, type);
    return c;
}

inline tChannel analog(uint32_t freq, uint32_t standard, uint32_t system = CH_COLOR_AUTO,
                       uint32_t audio = CH_AUDIO_MONO, int32_t offset = -1)
{
    tChannel c = record(CH_TYPE_ANALOG, freq);
    ChFields::setStandard(c, standard);
    ChFields::setColorSystem(c, system);
    ChFields::setAudio(c, audio);
    ChFields::setAudio2Offset(c, offset);
    return c;
}

inline tChannel single(uint32_t freq, uint32_t bwKhz = 8000, int32_t offsetKhz = 0)
{
    tChannel c = record(CH_TYPE_SINGLE, freq);
    ChFields::setNoiseBwKhz(c, bwKhz);
    ChFields::setNoiseOffsetKhz(c, offsetKhz);
    return c;
}

inline tChannel wideband(uint32_t type, uint32_t freq, uint32_t bw)
{
    tChannel c = record(type, freq);
    ChFields::setBandwidth(c, bw);
    return c;
}

inline tChannel j83(uint32_t type, uint32_t freq, uint32_t qam, uint32_t ksps)
{
    tChannel c = record(type, freq);
    ChFields::setQam(c, qam);
    ChFields::setSymbolRate(c, ksps);
    return c;
}

inline tChannel withSnr(tChannel c, uint32_t snr)
{
    ChFields::setSnr(c, snr);
    return c;
}

// A plan with room for 240 channels holding the records, inserted in frequency order.
inline Plan planOf(std::initializer_list<tChannel> records)
{
    Plan plan(ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr));
    for (const tChannel &c : records) {
        ChPlanInsert(&c, plan.get(), nullptr);
    }
    return plan;
}

// The text a save writes for the plan (with '\n' separators).
inline std::string planText(const tChPlan *plan)
{
    Dict dict(ChPlanToDict(plan, nullptr));
    return dict ? IniText::dump(dict.get()) : std::string();
}

// A plan read from INI text; code receives the result.
inline Plan planFromText(const std::string &text, int *code, uint32_t selection = CHPLAN_SELECT_ALL,
                         uint32_t capacity = CHPLAN_MAX_CHANNELS)
{
    Dict dict = parse(text);
    return Plan(ChPlanFromDict(dict.get(), selection, capacity, code));
}

} // namespace ChPlanTest
