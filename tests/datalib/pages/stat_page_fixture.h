// Fixtures of the RF and IPTV statistics-page tests: the device settings and language the writers
// consult, pages that free themselves, a written page cut into lines, and local times.
#pragma once

#include "base/hostcallbacks.h"
#include "pages/page.h"
#include "base/ztime.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace StatPageTest {

inline uint32_t g_settings[5];
inline int g_russian = 0;

inline int supplyAll(int index, uint32_t *value)
{
    *value = g_settings[index];
    return 1;
}

inline int russian()
{
    return g_russian;
}

// Supplies every device setting and the language for the lifetime of the object.
struct Settings
{
    Settings(uint32_t decimal, uint32_t delimiter, uint32_t date, uint32_t time, int language = 0)
    {
        g_settings[DEV_SETTING_DECIMAL] = decimal;
        g_settings[DEV_SETTING_DELIMITER] = delimiter;
        g_settings[DEV_SETTING_DATE_FORMAT] = date;
        g_settings[DEV_SETTING_TIME_FORMAT] = time;
        DevSettingSetSource(supplyAll);
        g_russian = language;
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, russian, nullptr);
    }
    ~Settings()
    {
        DevSettingSetSource(nullptr);
        FmSetHostCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

// A page freed by its module's free function when it goes out of scope.
template <typename tPage, int (*release)(tPage *)>
struct OwnedPage
{
    tPage *page;
    explicit OwnedPage(tPage *p) : page(p) {}
    ~OwnedPage() { release(page); }
    tPage *operator->() const { return page; }
};

inline std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        out.push_back(line);
    return out;
}

inline uint32_t localSeconds(int year, int month, int day, int hour, int minute, int second)
{
    const tDate date{uint16_t(year), uint8_t(month), uint8_t(day)};
    const tTime time{uint8_t(hour), uint8_t(minute), uint8_t(second)};
    return uint32_t(DateTimeToSeconds(&time, &date));
}

} // namespace StatPageTest
