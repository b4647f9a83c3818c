// libFuzzer target: RoundTrip::checkSatLnb (roundtrip_checks.h).
#include "fuzz_main.h"
#include "roundtrip_checks.h"

OSTREL_FUZZ_TARGET(RoundTrip::checkSatLnb, RoundTrip::seedsSatLnb)
