// Test fixture of the descriptor tests: renders one payload through the dispatcher, the payload in
// a heap block of exactly its size (so the sanitizers catch a read past it), twice, and answers the
// lines with their levels relative to the level rendered at. Also checks that rendering leaves the
// payload as it was and gives the same lines the second time.
#pragma once

#include "descriptors/descriptor.h"
#include "tables/sitable.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace DescriptorCases {

typedef std::vector<uint8_t> tBytes;
typedef std::vector<std::pair<int, std::string>> tLines;

// The payload in a block of exactly its size; malloc(0) gives a block that no read may touch.
struct tExactPayload
{
    explicit tExactPayload(const tBytes &bytes) : size(bytes.size())
    {
        data = static_cast<uint8_t *>(std::malloc(size));
        if (size)
            std::memcpy(data, bytes.data(), size);
    }
    ~tExactPayload() { std::free(data); }
    tExactPayload(const tExactPayload &) = delete;
    tExactPayload &operator=(const tExactPayload &) = delete;
    uint8_t *data;
    size_t size;
};

inline tLines RenderOnce(uint8_t tag, const tExactPayload &payload, uint16_t level)
{
    tTextLines text = {0, nullptr, nullptr};
    DescRenderByTag(tDescRecord{tag, static_cast<uint8_t>(payload.size), payload.data}, text.lines,
                    text.levels, text.count, level);
    tLines lines;
    for (uint16_t i = 0; i < text.count; ++i)
        lines.emplace_back(static_cast<uint16_t>(text.levels[i] - level),
                           QString::fromUtf16(text.lines[i]).toStdString());
    SiReleaseLines(text.lines, text.levels, text.count);
    return lines;
}

// The lines of the payload rendered at level 7, with levels counted from 7.
inline tLines Render(uint8_t tag, const tBytes &bytes)
{
    const uint16_t level = 7;
    tExactPayload payload(bytes);
    const tLines first = RenderOnce(tag, payload, level);
    EXPECT_EQ(RenderOnce(tag, payload, level), first) << "tag " << int(tag) << " renders differently twice";
    EXPECT_TRUE(!payload.size || std::memcmp(payload.data, bytes.data(), payload.size) == 0)
        << "tag " << int(tag) << " changed its payload";
    return first;
}

struct tCase
{
    uint8_t tag;
    tBytes payload;
    tLines lines;
};

inline void ExpectRenderings(const std::vector<tCase> &cases)
{
    for (const tCase &c : cases) {
        SCOPED_TRACE("tag " + std::to_string(c.tag) + ", length " + std::to_string(c.payload.size()));
        EXPECT_EQ(Render(c.tag, c.payload), c.lines);
    }
}

inline tBytes Bytes(const std::string &text)
{
    return tBytes(text.begin(), text.end());
}

inline tBytes Join(tBytes first, const tBytes &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline tLines JoinLines(tLines first, const tLines &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace DescriptorCases
