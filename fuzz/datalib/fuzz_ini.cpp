// libFuzzer target: RoundTrip::checkIni (roundtrip_checks.h).
#include "fuzz_main.h"
#include "roundtrip_checks.h"

OSTREL_FUZZ_TARGET(RoundTrip::checkIni, RoundTrip::seedsIni)
