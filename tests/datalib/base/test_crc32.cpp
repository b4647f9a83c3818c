#include "base/crc32.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Crc32Mpeg, GivesTheStandardCheckValueFromAllOnes)
{
    const char *text = "123456789";
    EXPECT_EQ(Crc32Mpeg(0xFFFFFFFFu, text, std::strlen(text)), 0x0376E6E7u);
}

TEST(Crc32Mpeg, EmptyInputAnswersTheSeed)
{
    EXPECT_EQ(Crc32Mpeg(0x12345678u, "x", 0), 0x12345678u);
    EXPECT_EQ(Crc32Mpeg(0u, nullptr, 5), 0u);
}

TEST(Crc32Mpeg, ContinuesAcrossCalls)
{
    const char *text = "123456789";
    const uint32_t once = Crc32Mpeg(0, text, 9);
    EXPECT_EQ(Crc32Mpeg(Crc32Mpeg(0, text, 4), text + 4, 5), once);
}

TEST(Crc32MpegWords, FeedsEachWordMostSignificantByteFirst)
{
    const uint32_t words[] = {0x31323334u, 0x35363738u};
    EXPECT_EQ(Crc32MpegWords(0xFFFFFFFFu, words, 2), Crc32Mpeg(0xFFFFFFFFu, "12345678", 8));
    EXPECT_EQ(Crc32MpegWords(7u, words, 0), 7u);
}
