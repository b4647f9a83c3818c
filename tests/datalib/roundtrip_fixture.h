// Round-trip tests over real files: a drive over a fresh folder, the bytes of a stored file, a seeded
// random generator whose seed every failure names (OSTREL_ROUNDTRIP_SEED picks one), and the
// characters of a text field that a save and reload carry.
#pragma once

#include "drive_fixture.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace RoundTripTest {

inline std::vector<uint8_t> fileBytes(tFmDrive *drive, uint32_t id)
{
    std::vector<uint8_t> bytes(size_t(FmFileSize(drive, id)) + 1);
    uint32_t length = 0;
    if (FmReadWholeFile(drive, id, bytes.data(), uint32_t(bytes.size()), &length) != FM_OK)
        return {};
    bytes.resize(length);
    return bytes;
}

// The file as text, for comparisons that show a diff.
inline std::string fileText(tFmDrive *drive, uint32_t id)
{
    const std::vector<uint8_t> bytes = fileBytes(drive, id);
    return std::string(bytes.begin(), bytes.end());
}

// The seed of a test's random cases: OSTREL_ROUNDTRIP_SEED when set, else one from the clock.
inline uint32_t seed()
{
    if (const char *text = std::getenv("OSTREL_ROUNDTRIP_SEED"))
        return uint32_t(std::strtoul(text, nullptr, 10));
    return std::random_device{}();
}

// Where a character sits in a text: its first, a middle and its last character.
enum Position
{
    AT_START = 0,
    IN_MIDDLE = 1,
    AT_END = 2
};

inline std::string withCharacter(int c, int position, size_t length)
{
    std::string text(length < 3 ? 3 : length, 'x');
    const size_t at = position == AT_START ? 0 : position == IN_MIDDLE ? text.size() / 2 : text.size() - 1;
    text[at] = char(c);
    return text;
}

// The bytes 1-255 that roundTrip (text) does not give back unchanged, by position: roundTrip answers
// the text that a save and reload give (an empty text, when the save refused, is a refusal).
inline std::vector<std::vector<int>> lostCharacters(size_t length,
                                                    const std::function<std::string(const std::string &)> &roundTrip)
{
    std::vector<std::vector<int>> lost(3);
    for (int position = AT_START; position <= AT_END; ++position) {
        for (int c = 1; c < 256; ++c) {
            const std::string text = withCharacter(c, position, length);
            if (roundTrip(text) != text)
                lost[size_t(position)].push_back(c);
        }
    }
    return lost;
}

// The characters that no INI text field carries: white space at either end, CR and LF anywhere (a
// save refuses them), byte 3 (the section mark) at the start (a save refuses it).
inline std::vector<std::vector<int>> iniNotCarried()
{
    return {{3, '\t', '\n', '\v', '\f', '\r', ' '}, {'\n', '\r'}, {'\t', '\n', '\v', '\f', '\r', ' '}};
}

} // namespace RoundTripTest
