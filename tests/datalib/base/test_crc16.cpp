/*
 * Checks that Crc16Arc takes and returns the bare running register, so one call's result can seed
 * the next, and that no inversion is applied on the way.
 */
#include "base/crc16.h"

#include <gtest/gtest.h>

TEST(Crc16Arc, GivesThePublishedCheckValueFromZero)
{
    EXPECT_EQ(Crc16Arc(0, "123456789", 9), 0xBB3Du);
}

TEST(Crc16Arc, ContinuesAcrossCallsAndEmptyInputAnswersTheSeed)
{
    EXPECT_EQ(Crc16Arc(Crc16Arc(0, "1234", 4), "56789", 5), 0xBB3Du);
    EXPECT_EQ(Crc16Arc(0x1234, "x", 0), 0x1234u);
    // A null pointer answers the seed whatever the length says.
    EXPECT_EQ(Crc16Arc(0x1234, nullptr, 9), 0x1234u);
}

TEST(Crc16Arc, UsesTheCallersSeedWithoutInversion)
{
    // One byte 0x00 from seed 0xFFFF: (0xFFFF >> 8) ^ table[0xFF], table[0xFF] = 0x4040.
    const unsigned char zero = 0;
    EXPECT_EQ(Crc16Arc(0xFFFF, &zero, 1), 0x00FFu ^ 0x4040u);
}
