// SAT round trips over the whole value space: every delivery system x modulation x FEC index, with
// and without IF, ISI and PLS, every polarisation, symbol rates at their ends and middle, orbital
// positions East and West, update dates; saved through the store to a local drive, loaded, compared
// with the module's own compare (and position and date, which it leaves out), saved again and
// compared byte by byte. Seeded random tables on top.
#include "roundtrip_fixture.h"
#include "satellites/satellite.h"

#include <cstring>
#include <memory>

using namespace RoundTripTest;

namespace {

struct SatFreeer
{
    void operator()(tSatellite *sat) const { SatFree(sat); }
};
using SatPtr = std::unique_ptr<tSatellite, SatFreeer>;

SatPtr newSat(const char *name)
{
    SatPtr sat(SatCreate(SAT_MAX_TRANSPONDERS, nullptr));
    SatSetName(sat.get(), name);
    SatSetOrbPos(sat.get(), 192);
    return sat;
}

class SatRoundTrip : public AttachedDriveTest
{
protected:
    SatPtr roundTrip(tSatellite *sat, const std::string &what)
    {
        SCOPED_TRACE(what);
        uint32_t first = 0;
        EXPECT_EQ(SatSave(sat, &drive, &first), SAT_ERR_OK);
        int code = -1;
        SatPtr back(SatLoad(&drive, first, &code));
        EXPECT_EQ(code, SAT_ERR_OK);
        if (!back)
            return nullptr;
        EXPECT_EQ(SatCompare(sat, back.get(), 3), SAT_ERR_EQUAL);
        for (uint32_t i = 0; i < sat->count && i < back->count; ++i) {
            char a[96] = {}, b[96] = {};
            SatTpFormat(&sat->transponders[i], a, sizeof a);
            SatTpFormat(&back->transponders[i], b, sizeof b);
            EXPECT_EQ(SatTpEqual(&sat->transponders[i], &back->transponders[i]), 1) << a << " / " << b;
        }
        EXPECT_EQ(back->orbPos, sat->orbPos);
        EXPECT_EQ(std::memcmp(&back->date, &sat->date, sizeof sat->date), 0);
        uint32_t second = 0;
        EXPECT_EQ(SatSave(back.get(), &drive, &second), SAT_ERR_OK);
        EXPECT_EQ(fileText(&drive, first), fileText(&drive, second));
        SatDeleteFile(&drive, first);
        SatDeleteFile(&drive, second);
        return back;
    }
};

} // namespace

TEST_F(SatRoundTrip, EverySystemModulationFecPolarisationAndOptionalField)
{
    SatPtr sat = newSat("Every row");
    uint32_t frequency = SAT_FREQ_MIN;
    int tables = 0;
    int rows = 0;
    const auto flush = [&]() {
        if (sat->count > 0)
            roundTrip(sat.get(), "table " + std::to_string(++tables));
        sat = newSat("Every row");
    };
    // Adds a row of the system at the next frequency and applies the settings; false when a setter
    // refused (that combination is outside the setters' space).
    const auto add = [&](uint32_t system, uint32_t modulation, uint32_t fec, uint32_t pol, uint32_t symbolRate,
                         int32_t ifMhz, int32_t isi, uint32_t pls) {
        if (sat->count == SAT_MAX_TRANSPONDERS)
            flush();
        int code = -1;
        const int at = SatAddTp(sat.get(), SAT_SYS_DVBS, frequency++, &code);
        EXPECT_GE(at, 0);
        const uint32_t i = uint32_t(at);
        bool ok = SatSetTpSystem(sat.get(), i, system) == SAT_ERR_OK &&
                  SatSetTpModulation(sat.get(), i, modulation) == SAT_ERR_OK &&
                  SatSetTpFec(sat.get(), i, fec) == SAT_ERR_OK &&
                  SatSetTpPolarization(sat.get(), i, pol) == SAT_ERR_OK &&
                  SatSetTpSymbolRate(sat.get(), i, symbolRate) == SAT_ERR_OK &&
                  SatSetTpIf(sat.get(), i, ifMhz) == SAT_ERR_OK;
        if (system == SAT_SYS_DVBS2)
            ok = ok && SatSetTpIsi(sat.get(), i, isi) == SAT_ERR_OK && SatSetTpPls(sat.get(), i, pls) == SAT_ERR_OK;
        EXPECT_TRUE(ok) << system << " " << modulation << " " << fec;
        ++rows;
    };
    const uint32_t rates[] = {SAT_SR_MIN, SAT_SR_MAX, (SAT_SR_MIN + SAT_SR_MAX) / 2};
    const int32_t ifs[] = {-1, SAT_IF_MIN, SAT_IF_MAX, (SAT_IF_MIN + SAT_IF_MAX) / 2};
    for (uint32_t system : {uint32_t(SAT_SYS_DVBS), uint32_t(SAT_SYS_DVBS2)}) {
        const uint32_t modulations = system == SAT_SYS_DVBS2 ? 4 : 1;
        for (uint32_t modulation = 0; modulation < modulations; ++modulation) {
            const int highest = SatFecHighest(int(system), int(modulation));
            for (int fec = 0; fec <= highest; ++fec) {
                for (uint32_t pol = SAT_POL_V; pol <= SAT_POL_R; ++pol)
                    add(system, modulation, uint32_t(fec), pol, rates[pol % 3], -1, -1, 0);
                for (int32_t ifMhz : ifs)
                    add(system, modulation, uint32_t(fec), SAT_POL_H, 27500, ifMhz, -1, 0);
                if (system != SAT_SYS_DVBS2)
                    continue;
                for (int32_t isi : {0, 255, 128})
                    add(system, modulation, uint32_t(fec), SAT_POL_V, 27500, -1, isi, 0);
                for (uint32_t pls : {1u, SAT_PLS_MAX, SAT_PLS_MAX / 2})
                    add(system, modulation, uint32_t(fec), SAT_POL_L, 27500, 1100, 7, pls);
            }
        }
    }
    // DSS rows come from lines (no setter makes one): every FEC, every polarisation, with an IF.
    const char pols[] = "vhlr";
    for (int fec = 0; fec <= SatFecHighest(SAT_SYS_DSS, 0); ++fec) {
        for (int pol = 0; pol < 4; ++pol) {
            if (sat->count == SAT_MAX_TRANSPONDERS)
                flush();
            tTransponder row;
            char line[64];
            const int codes[] = {0, 12, 23, 34, 56, 67, 78};
            std::snprintf(line, sizeof line, "%u,%c,20000,%d,dss,qpsk%s", frequency++, pols[pol], codes[fec],
                          pol == 2 ? ",if,1200" : "");
            ASSERT_EQ(SatTpParse(line, &row), SAT_ERR_OK);
            ASSERT_EQ(SatInsertTp(sat.get(), &row, nullptr) >= 0, true);
            ++rows;
        }
    }
    // Unknown-system rows: polarisation and symbol rate (all that their line carries).
    for (uint32_t pol = SAT_POL_V; pol <= SAT_POL_R; ++pol) {
        for (uint32_t rate : rates) {
            if (sat->count == SAT_MAX_TRANSPONDERS)
                flush();
            const int at = SatAddTp(sat.get(), SAT_SYS_UNKNOWN, frequency++, nullptr);
            ASSERT_GE(at, 0);
            sat->transponders[at].ifFreq = -1; // SatAddTp leaves an unknown row's IF 0
            ASSERT_EQ(SatSetTpPolarization(sat.get(), uint32_t(at), pol), SAT_ERR_OK);
            ASSERT_EQ(SatSetTpSymbolRate(sat.get(), uint32_t(at), rate), SAT_ERR_OK);
            ++rows;
        }
    }
    flush();
    EXPECT_GT(rows, 500);
    EXPECT_GT(tables, 1);
}

TEST_F(SatRoundTrip, WhatTheLineOfAnUnknownSystemDoesNotCarry)
{
    // The setters store an IF and any FEC index on an unknown row; its line ("...,unk") carries
    // neither, and they read back as none. Noted, not carried.
    SatPtr sat = newSat("Unknown");
    const int at = SatAddTp(sat.get(), SAT_SYS_UNKNOWN, 11000, nullptr);
    ASSERT_EQ(SatSetTpIf(sat.get(), uint32_t(at), 1200), SAT_ERR_OK);
    ASSERT_EQ(SatSetTpFec(sat.get(), uint32_t(at), 5), SAT_ERR_OK);
    uint32_t id = 0;
    ASSERT_EQ(SatSave(sat.get(), &drive, &id), SAT_ERR_OK);
    SatPtr back(SatLoad(&drive, id, nullptr));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->transponders[0].ifFreq, -1);
    EXPECT_EQ(back->transponders[0].fec, 0);
}

TEST_F(SatRoundTrip, TheFecAutoLineReadsBackAsTheRowItCameFrom)
{
    // The case: DVB-S with FEC "auto" writes 10800,h,22000,0.
    SatPtr sat = newSat("Auto");
    const int at = SatAddTp(sat.get(), SAT_SYS_DVBS, 10800, nullptr);
    SatSetTpPolarization(sat.get(), uint32_t(at), SAT_POL_H);
    SatSetTpSymbolRate(sat.get(), uint32_t(at), 22000);
    SatSetTpFec(sat.get(), uint32_t(at), 0);
    char line[64];
    SatTpFormat(&sat->transponders[at], line, sizeof line);
    EXPECT_STREQ(line, "10800,h,22000,0");
    SatPtr back = roundTrip(sat.get(), "fec auto");
    ASSERT_TRUE(back);
    EXPECT_EQ(SatGetTpSystem(back.get(), 0), SAT_SYS_DVBS);
    // The Part's examples still read as the Part says.
    tTransponder row;
    SatTpParse("11222,v,27500", &row);
    EXPECT_EQ(SatGetTpSystem(nullptr, 0), -1);
    EXPECT_EQ((row.flags >> 2) & 7, SAT_SYS_UNKNOWN);
    SatTpParse("11222,v,27500,34", &row);
    EXPECT_EQ((row.flags >> 2) & 7, SAT_SYS_DVBS);
    EXPECT_EQ(row.fec, 3);
}

TEST_F(SatRoundTrip, PositionsDatesAndNames)
{
    struct Position
    {
        uint32_t tenths;
        uint32_t west;
    } const positions[] = {{0, 0}, {1, 0}, {192, 0}, {1800, 0}, {1, 1}, {300, 1}, {1799, 1}};
    for (const Position &p : positions) {
        SatPtr sat = newSat("Position");
        ASSERT_EQ(SatSetOrbPosEw(sat.get(), p.tenths, p.west), SAT_ERR_OK);
        SatAddTp(sat.get(), SAT_SYS_DVBS2, 11000, nullptr);
        roundTrip(sat.get(), "position " + std::to_string(p.tenths) + (p.west ? "W" : "E"));
    }
    int dates = 0;
    for (const tDate date : {tDate{2026, 12, 14}, tDate{2000, 2, 29}, tDate{1970, 1, 1}, tDate{1980, 1, 1},
                             tDate{2037, 12, 31}, tDate{2099, 12, 31}}) {
        SatPtr sat = newSat("Date");
        if (SatSetUpdateDate(sat.get(), date) != SAT_ERR_OK)
            continue; // outside the dates the setter takes
        ++dates;
        roundTrip(sat.get(), "date " + std::to_string(date.year));
    }
    EXPECT_GE(dates, 3);
    // Every position of the setters, East and West: 0.0 West and 180.0 West are not carried (they
    // are written as 0 and 1800, which read as 0.0 and 180.0 East, the same places).
    std::vector<std::string> lost;
    for (uint32_t west = 0; west < 2; ++west) {
        for (uint32_t tenths = 0; tenths <= 1800; ++tenths) {
            SatPtr sat = newSat("Position");
            ASSERT_EQ(SatSetOrbPosEw(sat.get(), tenths, west), SAT_ERR_OK);
            IniDict *dict = nullptr;
            ASSERT_EQ(SatToDict(sat.get(), &dict), SAT_ERR_OK);
            SatPtr back(SatFromDict(dict, 0, 4, nullptr));
            IniDictFree(dict);
            if (!back || back->orbPos != sat->orbPos)
                lost.push_back(std::to_string(tenths) + (west ? "W" : "E"));
        }
    }
    EXPECT_EQ(lost, (std::vector<std::string>{"0W", "1800W"}));

    const auto name = [&](const std::string &text) {
        SatPtr sat = newSat(text.c_str());
        uint32_t file = 0;
        if (SatSave(sat.get(), &drive, &file) != SAT_ERR_OK)
            return std::string();
        SatPtr loaded(SatLoad(&drive, file, nullptr));
        SatDeleteFile(&drive, file);
        char out[SAT_NAME_SIZE + 1] = {};
        SatGetName(loaded.get(), out, sizeof out);
        return std::string(out);
    };
    EXPECT_EQ(lostCharacters(SAT_NAME_SIZE - 1, name), iniNotCarried());
    // A table without a name is refused at save, and the stored file stays.
    SatPtr named = newSat("Kept");
    uint32_t kept = 0;
    ASSERT_EQ(SatSave(named.get(), &drive, &kept), SAT_ERR_OK);
    const std::vector<uint8_t> old = fileBytes(&drive, kept);
    SatSetName(named.get(), "");
    EXPECT_EQ(SatSave(named.get(), &drive, &kept), SAT_ERR_FORMAT_ERROR);
    EXPECT_EQ(fileBytes(&drive, kept), old);
}

TEST_F(SatRoundTrip, SeededRandomTables)
{
    const uint32_t s = seed();
    SCOPED_TRACE("seed " + std::to_string(s) + " (OSTREL_ROUNDTRIP_SEED repeats it)");
    std::mt19937 random(s);
    for (int round = 0; round < 10; ++round) {
        SatPtr sat = newSat(("Sat " + std::to_string(random() % 1000)).c_str());
        SatSetOrbPos(sat.get(), random() % 3600);
        const int rows = int(random() % 300);
        for (int k = 0; k < rows; ++k) {
            const uint32_t system = random() % 3;
            const int at = SatAddTp(sat.get(), system, SAT_FREQ_MIN + random() % (SAT_FREQ_MAX - SAT_FREQ_MIN), nullptr);
            if (at < 0)
                continue;
            const uint32_t i = uint32_t(at);
            if (system == SAT_SYS_UNKNOWN)
                sat->transponders[i].ifFreq = -1;
            SatSetTpPolarization(sat.get(), i, random() % 4);
            SatSetTpSymbolRate(sat.get(), i, SAT_SR_MIN + random() % (SAT_SR_MAX - SAT_SR_MIN + 1));
            if (system == SAT_SYS_UNKNOWN)
                continue;
            SatSetTpModulation(sat.get(), i, system == SAT_SYS_DVBS2 ? random() % 4 : 0);
            SatSetTpFec(sat.get(), i, random() % uint32_t(SatFecHighest(int(system), SatGetTpModulation(sat.get(), i)) + 1));
            if (random() % 3 == 0)
                SatSetTpIf(sat.get(), i, SAT_IF_MIN + int32_t(random() % (SAT_IF_MAX - SAT_IF_MIN + 1)));
            if (system == SAT_SYS_DVBS2 && random() % 3 == 0)
                SatSetTpIsi(sat.get(), i, int32_t(random() % 256));
            if (system == SAT_SYS_DVBS2 && random() % 3 == 0)
                SatSetTpPls(sat.get(), i, random() % (SAT_PLS_MAX + 1));
        }
        // Rows of one frequency may change places in the reader's sort: keep frequencies distinct.
        for (uint32_t i = 1; i < sat->count; ++i) {
            if (sat->transponders[i].frequency <= sat->transponders[i - 1].frequency)
                sat->transponders[i].frequency = sat->transponders[i - 1].frequency + 1;
        }
        if (sat->count > 0 && sat->transponders[sat->count - 1].frequency > SAT_FREQ_MAX)
            continue;
        roundTrip(sat.get(), "round " + std::to_string(round));
    }
}
