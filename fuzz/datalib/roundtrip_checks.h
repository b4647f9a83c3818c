// The round-trip property of every file loader of the device data library, checked on one input:
// the input is stored as a file of its kind on a local drive over a scratch folder, loaded, and,
// when the loader accepts it, saved as a new file, loaded again and compared field by field with
// the first load; the second record is saved once more and both saved files must hold the same
// bytes. The INI check does the same with the dictionary, its dump and a reload, in memory.
//
// Each check answers an empty text when the input passes, else what differs. The libFuzzer targets
// of fuzz/datalib abort on a difference; the unit tests (tests/datalib/fuzz/) run the same checks
// over the inputs that the fuzzers found. The seed writers put files that the library itself writes
// into a folder, for the fuzzers to start from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct tChLogPage;
struct tRfStatPage;
struct tIpStatPage;

namespace RoundTrip {

std::string checkIni(const uint8_t *data, size_t size);
std::string checkTvPlan(const uint8_t *data, size_t size);
std::string checkTvLim(const uint8_t *data, size_t size);
std::string checkSat(const uint8_t *data, size_t size);
std::string checkSatLnb(const uint8_t *data, size_t size);
std::string checkChLog(const uint8_t *data, size_t size);
std::string checkRfStat(const uint8_t *data, size_t size);
std::string checkIpStat(const uint8_t *data, size_t size);
std::string checkMpegAn(const uint8_t *data, size_t size);

// The comparisons of the checks, field by field: empty when equal, else the first difference.
std::string sameChLogPages(const tChLogPage *a, const tChLogPage *b);
std::string sameRfStatPages(const tRfStatPage *a, const tRfStatPage *b);
std::string sameIpStatPages(const tIpStatPage *a, const tIpStatPage *b);

void seedsIni(const char *folder);
void seedsTvPlan(const char *folder);
void seedsTvLim(const char *folder);
void seedsSat(const char *folder);
void seedsSatLnb(const char *folder);
void seedsChLog(const char *folder);
void seedsRfStat(const char *folder);
void seedsIpStat(const char *folder);
void seedsMpegAn(const char *folder);

} // namespace RoundTrip
