/*
 * Checks a CRC with polynomial 0x04C11DB7, fed most significant bit first, whose result is the
 * plain register and can seed the next call. Fixed values and split input come first, then a
 * bit-by-bit reference is compared over many lengths, and last the word variant is held against
 * the byte variant.
 */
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

// Eight bytes at a time give what one bit at a time gives, at every length and alignment.
TEST(Crc32Mpeg, AnswersAsTheBitwiseDefinitionAtEveryLength)
{
    const auto bitwise = [](uint32_t crc, const uint8_t *p, size_t length) {
        for (size_t i = 0; i < length; ++i) {
            crc ^= uint32_t(p[i]) << 24;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : (crc << 1);
        }
        return crc;
    };
    uint8_t bytes[80];
    uint32_t seed = 99;
    for (uint8_t &b : bytes)
        b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    // Starts 0 to 7 shift the data through each offset within an eight-byte block, and lengths
    // from 0 to 80 minus the start give whole blocks with all sizes of tail.
    for (size_t start = 0; start < 8; ++start)
        for (size_t length = 0; start + length <= sizeof bytes; ++length)
            for (const uint32_t crc : {0u, 0xFFFFFFFFu, 0x1234ABCDu})
                ASSERT_EQ(Crc32Mpeg(crc, bytes + start, length), bitwise(crc, bytes + start, length))
                    << start << " " << length;
}

TEST(Crc32MpegWords, FeedsEachWordMostSignificantByteFirst)
{
    // 0x31 to 0x38 are the characters 1 to 8, so the result must not depend on the machine's byte
    // order.
    const uint32_t words[] = {0x31323334u, 0x35363738u};
    EXPECT_EQ(Crc32MpegWords(0xFFFFFFFFu, words, 2), Crc32Mpeg(0xFFFFFFFFu, "12345678", 8));
    EXPECT_EQ(Crc32MpegWords(7u, words, 0), 7u);
}
