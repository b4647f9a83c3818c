/*
 * Pins the constant name tables and setting keys, so that an entry added, dropped or respelled by
 * accident fails here.
 */
#include "constants.h"
#include "settingskeys.h"

#include <gtest/gtest.h>

using namespace Ostrel::Constants;

TEST(Constants, TableSizesAreTheirContract)
{
    struct Case
    {
        const NameTable &table;
        int size;
        const char *first;
        const char *last;
    };
    const Case cases[] = {
        {sectionNames, 10, "Channel plans", "MPEG analysis results"},
        {fmLimitNames, 1, "Level, %1", "Level, %1"},
        {fecNamesDvbs, 6, "Auto", "7/8"},
        {fecNamesQpsk, 12, "Auto", "9/10"},
        {fecNames8psk, 7, "Auto", "9/10"},
        {fecNames16apsk, 7, "Auto", "9/10"},
        {fecNames32apsk, 6, "Auto", "9/10"},
        {diseqc11InputNames, 17, "No", "LNB 16"},
        {lnbRows, 17, "Name", "Slot 8"},
        {tvSystemColumns, 12, "Video frequency", "Name"},
        {transponderRows, 8, "Frequency", "DLNB IF"},
        {dvbt2LimitNames, 7, "Power, %1", "LBER"},
        {deviceInfoNames, 7, "localization/sn", "hardware/mac"},
    };
    // Size, first and last entry together catch an insertion or a loss at either end. Access just
    // outside, at -1 and at size, must give null and an empty translation, so callers may pass an
    // unchecked row.
    for (const Case &c : cases) {
        EXPECT_EQ(c.table.size(), c.size) << c.first;
        EXPECT_STREQ(c.table.at(0), c.first);
        EXPECT_STREQ(c.table.at(c.size - 1), c.last);
        EXPECT_EQ(c.table.at(c.size), nullptr);
        EXPECT_EQ(c.table.at(-1), nullptr);
        EXPECT_TRUE(c.table.translated(c.size).isEmpty());
    }
    ASSERT_EQ(limitParameterNames.size(), 8);
    // Compared by address: entry 3 must refer to this very table, not to an equal one.
    EXPECT_EQ(limitParameterNames[3], &fmLimitNames);
    EXPECT_EQ(deviceInfoKeys.size(), 7);
}

// These spellings are deliberate expectations. A settings key in particular must not be corrected,
// since values saved under the old key would no longer be found.
TEST(Constants, SourceTextsKeepTheirOwnSpelling)
{
    EXPECT_STREQ(transponderColumns.at(5), "Standart");
    EXPECT_STREQ(lnbRows.at(4), "Swith order");
    EXPECT_STREQ(satelliteRows.at(3), "Transponders count");
    EXPECT_EQ(applicationName, QStringLiteral("QX410 Syncronization Tool"));
    EXPECT_EQ(applicationDisplayName, QStringLiteral("QX-410 Synchronization Tool"));
    EXPECT_EQ(Ostrel::Settings::isMaximizedScreenKey, QStringLiteral("common/IsMaximazedScreen"));
    EXPECT_EQ(Ostrel::Settings::installationRecordFile, QStringLiteral("/settings.dat"));
}
