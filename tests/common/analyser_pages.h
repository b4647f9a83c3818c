// Channel logs as the analyser saves them, and a count of their reads, for tests that list, move or
// download them.
#pragma once

#include "channels/chplan.h"
#include "channels/lmplan.h"
#include "pages/chlog.h"
#include "pages/page.h"
#include "store/drive.h"
#include "store/localdrive.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>

namespace TestSupport {

// The analyser's settings that the pages it writes take from it ('.' decimals, ';' delimiter),
// supplied while in scope.
struct AnalyserSettings
{
    AnalyserSettings() { DevSettingSetSource(supply); }
    ~AnalyserSettings() { DevSettingSetSource(nullptr); }

    static int supply(int index, uint32_t *value)
    {
        *value = index == DEV_SETTING_DELIMITER ? 1 : index == DEV_SETTING_DATE_FORMAT ? 2 : 0;
        return 1;
    }
};

// A channel log of two channels, not measured, saved on the drive under its title; without
// channels, a header and the limit bytes and no rows; with a time, measured then. Its file id.
inline uint32_t saveChannelLog(tFmDrive *drive, const char *title, bool withChannels = true,
                               uint32_t measuredAt = 0)
{
    const AnalyserSettings settings;
    tLmPlan *limits = LmPlanNewDefault(nullptr);
    tChPlan *channels = withChannels ? ChPlanNew(4, nullptr) : nullptr;
    if (channels) {
        EXPECT_GE(ChPlanAddNew(channels, CH_TYPE_ANALOG, 48250000, nullptr), 0);
        EXPECT_GE(ChPlanAddNew(channels, CH_TYPE_DVBT, 474000000, nullptr), 0);
    }
    tChLogPage *page = ChLogCreate(channels, limits, nullptr);
    ChPlanFree(channels);
    LmPlanFree(limits);
    EXPECT_EQ(ChLogSetName(page, title), CHLOG_OK);
    if (measuredAt) {
        EXPECT_EQ(ChLogSetTime(page, measuredAt), CHLOG_OK);
    }
    uint32_t id = 0;
    EXPECT_EQ(ChLogSave(page, drive, &id), CHLOG_OK);
    ChLogFree(page);
    return id;
}

// How often a channel log was opened to be read through a drive whose open is countedLogOpen, by
// any spelling of its path.
inline std::atomic<int> &channelLogReads()
{
    static std::atomic<int> reads{0};
    return reads;
}

inline void *countedLogOpen(tFmDrive *drive, const char *path, const char *mode)
{
    if (path && mode && mode[0] == 'r' && std::strstr(path, "TVLOG/"))
        ++channelLogReads();
    return LocalDriveOpen(drive, path, mode);
}

} // namespace TestSupport
