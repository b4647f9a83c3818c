// The entry points of a libFuzzer target over one check.
//
//     OSTREL_FUZZ_TARGET(check, seeds)
//
// check:  std::string (const uint8_t *data, size_t size): empty when the input passes, else what
//         went wrong (a round-trip difference); the target then prints it and aborts, so libFuzzer
//         keeps the input as a crash.
// seeds:  void (const char *folder): writes seed inputs into the folder; called instead of fuzzing
//         when the target is started with the environment variable OSTREL_FUZZ_MAKE_SEEDS set to a
//         folder (scripts/fuzz_target.sh does this before each run).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <ctime>

#define OSTREL_FUZZ_TARGET(check, seeds)                                                                 \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                 \
    {                                                                                                    \
        setenv("TZ", "UTC0", 1); /* local times without daylight-saving gaps */                          \
        tzset();                                                                                         \
        if (const char *folder = std::getenv("OSTREL_FUZZ_MAKE_SEEDS")) {                                \
            seeds(folder);                                                                               \
            std::exit(0);                                                                                \
        }                                                                                                \
        return 0;                                                                                        \
    }                                                                                                    \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)                              \
    {                                                                                                    \
        const std::string difference = check(data, size);                                                \
        if (!difference.empty()) {                                                                       \
            std::fprintf(stderr, "round-trip difference: %s\n", difference.c_str());                     \
            std::abort();                                                                                \
        }                                                                                                \
        return 0;                                                                                        \
    }

// For targets with no seeds of their own to write: started with OSTREL_FUZZ_MAKE_SEEDS set, they
// end at once instead of fuzzing.
#define OSTREL_FUZZ_NO_SEEDS()                                                                           \
    extern "C" int LLVMFuzzerInitialize(int *, char ***)                                                 \
    {                                                                                                    \
        if (std::getenv("OSTREL_FUZZ_MAKE_SEEDS"))                                                       \
            std::exit(0);                                                                                \
        return 0;                                                                                        \
    }
