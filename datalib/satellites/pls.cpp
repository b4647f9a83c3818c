#include "satellites/satellite.h"

namespace {

// One step of the 18-bit register of x^18 + x^7 + 1.
uint32_t plsStep(uint32_t state)
{
    return (state >> 1) | ((((state >> 7) ^ state) & 1u) << 17);
}

const int kPlsSteps = 0x3FFFF; // the register's period

} // namespace

uint32_t PlsGoldToRoot(uint32_t gold)
{
    // The register repeats after its period, so a larger count needs no longer walk.
    gold %= uint32_t(kPlsSteps);
    uint32_t state = 1;
    for (uint32_t n = 0; n < gold; ++n) {
        state = plsStep(state);
    }
    return state;
}

int PlsRootToGold(uint32_t root)
{
    if (root == 1) {
        return 0;
    }
    uint32_t state = plsStep(1);
    for (int count = 1; count < kPlsSteps; ++count) {
        if (state == root) {
            return count;
        }
        state = plsStep(state);
    }
    return -1;
}
