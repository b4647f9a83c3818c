/*
 * Checks how the raw bytes of a file name become text: valid UTF-8 is taken as such, other bytes
 * are read as CP1251, and the given size decides whether a broken end counts as a cut.
 */
#include "devicetext.h"

#include <gtest/gtest.h>

using Ostrel::Models::fromVolumeFileName;

TEST(VolumeFileNames, ShowUtf8AsTheVolumeHoldsItAndOtherBytesInTheDevicesCodePage)
{
    struct Case
    {
        const char *what;
        const char *bytes;
        QString shown;
    } const cases[] = {
        {"plain ASCII", "SNAP0001.PNG", QStringLiteral("SNAP0001.PNG")},
        {"UTF-8", "\xD0\xA1\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xBE\xD0\xBA.PNG", QStringLiteral("Снимок.PNG")},
        {"UTF-8 with Yo", "\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA.PNG", QStringLiteral("Ёжик.PNG")},
        {"UTF-8 of another script", "\xCE\xB1\xCE\xB2.PNG", QStringLiteral("αβ.PNG")},
        {"CP1251, as the analyser names files", "\xD1\xED\xE8\xEC\xEE\xEA.PNG", QStringLiteral("Снимок.PNG")},
        {"CP1251 ending as a UTF-8 lead byte", "AB\xD0", QStringLiteral("ABР")},
        {"a leading byte-order mark stays", "\xEF\xBB\xBFN.PNG", QStringLiteral("\uFEFFN.PNG")},
        // A name cut where the buffer is full: the character it cut is left out.
        {"UTF-8 cut inside a character",
         "X\xD0\x81\xD0\xB6\xD0\xB8\xD0\xBA\xD0\xB8\xD0\xB2\xD0\xA2\xD1\x83\xD0\xBC\xD0", QStringLiteral("XЁжикивТум")},
    };
    // The last name fills all 20 bytes, so its final D0 is a cut character and is dropped. "AB"
    // with D0 has only 3 bytes, cannot have been cut, and is read as CP1251.
    for (const Case &c : cases)
        EXPECT_EQ(fromVolumeFileName(c.bytes, 20), c.shown) << c.what;
}
