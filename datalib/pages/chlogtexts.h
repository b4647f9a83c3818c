// Private to the channel-log module: the texts, format fields and page layout that the writer
// (chlogfile.cpp) and the reader (chlogread.cpp) of the TVLOG page share.
#pragma once

#include "pages/chlog.h"
#include "channels/chplan.h"
#include "pages/page.h"
#include "base/texttable.h"

#include <cstdint>

namespace ChLogText {

enum
{
    LABEL_PAGE,
    LABEL_MEASURED,
    LABEL_STATE,
    LABEL_SOURCE,
    LABEL_ATTENUATION,
    LABEL_SPEED,
    LABEL_TEMPLATE,
    LABEL_CHPLAN,
    LABEL_LMPLAN,
    LABEL_NOT_MEASURED,
    LABEL_PASSED,
    LABEL_FAILED,
    LABEL_RF,
    LABEL_OPTICAL,
    LABEL_OFF,
    LABEL_AUTO,
    LABEL_FAST,
    LABEL_NORMAL,
    LABEL_PRECISE,
    LABEL_META,
    LABEL_ERR,
    LABEL_CH,
    LABEL_NAME,
    LABEL_FREQUENCY,
    LABEL_TYPE,
    LABEL_LEVEL,
    LABEL_VA1,
    LABEL_VA2,
    LABEL_SNR,
    LABEL_NO_LOCK,
    LABEL_COUNT
};

// The module's two-language labels and words.
extern const tTextPair Labels[LABEL_COUNT];

// Modulation texts of codes 0-5.
constexpr int MODULATION_COUNT = 6;
extern const char *const Modulations[MODULATION_COUNT];

// Volts of power indexes 1-4.
extern const int Volts[5];

// Bit 6 of a DVB-T or DVB-T2 channel word: the row is a further stream of the row before.
constexpr uint32_t FURTHER_STREAM = 1u << 6;
// Open flags of a read: text mode with the separator found in the file.
constexpr uint32_t READ_FLAGS = 496;

inline const char *label(int index)
{
    return TextOfPair(&Labels[index]);
}

inline bool isJ83(int type)
{
    return type >= CH_TYPE_J83A && type <= CH_TYPE_J83C;
}

inline bool isTerrestrial(int type)
{
    return type == CH_TYPE_DVBT || type == CH_TYPE_DVBT2;
}

// Page fields that the readers and writers take from the format flags.
struct Format
{
    char decimal;
    int unit;
    int timeCode;
    int dateCode;
};

Format formatOf(uint32_t flags);

// What the page readers need to know of a channel-log page.
extern const tPageLayout Layout;

// The module's code for a store failure to create, open or delete a file.
int storeCode(int result);

} // namespace ChLogText
