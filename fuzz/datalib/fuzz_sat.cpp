// libFuzzer target: RoundTrip::checkSat (roundtrip_checks.h).
#include "fuzz_main.h"
#include "roundtrip_checks.h"

OSTREL_FUZZ_TARGET(RoundTrip::checkSat, RoundTrip::seedsSat)
