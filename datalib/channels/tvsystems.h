// The built-in channel-system descriptors behind the handles of tvstd.h; private to the module.
#pragma once

#include "channels/tvstd.h"

// Descriptor of built-in system 0-3; null above 3.
const tTvSystemTable *TvSysBuiltInTable(uint32_t index);
