/*
 * Checks the satellite table functions, the text lines of single transponder rows, the INI text of
 * a whole table and the PLS code conversion. Tests on a table build their own through makeSat or
 * readSat, so none depends on what another left behind. For the text form, dumpSat goes from table
 * to dictionary to text and readSat goes the opposite way; chaining the two gives a round trip in
 * memory without a drive. Expected values are mostly kept in case tables, with the input streamed
 * into the failure message so that a failing row can be found.
 */
#include "satellites/satellite.h"

#include "ini_text_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Satellites come from C-style calls and must go back through SatFree, not delete. unique_ptr
// skips the deleter for a null pointer, so a refused creation or read can be held in a SatPtr too.
struct SatDeleter
{
    void operator()(tSatellite *sat) const { SatFree(sat); }
};
using SatPtr = std::unique_ptr<tSatellite, SatDeleter>;

using IniText::TextInput;
using DictPtr = IniText::Dict;

// The check is EXPECT rather than ASSERT because gtest's ASSERT macros return without a value and
// do not compile in a function that returns one. After a failed creation the caller therefore
// still runs, with whatever pointer came back.
SatPtr makeSat(uint32_t capacity)
{
    int code = -1;
    SatPtr sat(SatCreate(capacity, &code));
    EXPECT_EQ(code, SAT_ERR_OK);
    return sat;
}

// SatToDict hands over a dictionary that the caller must free, so it goes straight into a DictPtr.
// The raw pointer starts as null so that the wrapper never takes hold of an indeterminate value.
std::string dumpSat(const tSatellite *sat)
{
    IniDict *raw = nullptr;
    EXPECT_EQ(SatToDict(sat, &raw), SAT_ERR_OK);
    DictPtr dict(raw);
    return IniText::dump(dict.get());
}

// A header-only read asks for capacity 0, a full read for SAT_MAX_TRANSPONDERS. The dictionary is
// passed on unchecked, so a text that fails to parse has to show up in the result and code of
// SatFromDict, which ReadErrorsOfTheSatText relies on. Input and dictionary are gone once this
// returns, so the satellite may not refer to either.
SatPtr readSat(const std::string &text, int headerOnly, int *code)
{
    TextInput input{text};
    DictPtr dict(SatLoadDict(IniText::readTextLine, &input, IniText::restartText, headerOnly));
    return SatPtr(SatFromDict(dict.get(), headerOnly, headerOnly ? 0 : SAT_MAX_TRANSPONDERS, code));
}

std::string formatRow(const tTransponder &row)
{
    char text[256];
    return SatTpFormat(&row, text, sizeof text) > 0 ? std::string(text) : std::string("<none>");
}

// The system sits in bits 2 to 4 of the flags. A parsed row stands alone, while SatGetTpSystem
// needs a table and an index, so the bits are taken out here by hand.
int systemOf(const tTransponder &row)
{
    return (row.flags >> 2) & 7;
}

// The modulation is the five bits above the system, bits 5 to 9: flags of 0x60 give 3. This is the
// raw field, also for a row of unknown system, where SatGetTpModulation would answer -1.
int modulationOf(const tTransponder &row)
{
    return (row.flags >> 5) & 0x1F;
}

} // namespace

TEST(Satellite, ErrorNamesCoverTheTableAndAnswerUnknownOutsideIt)
{
    EXPECT_STREQ(SatErrorName(SAT_ERR_OK), "SAT_ERR_OK");
    EXPECT_STREQ(SatErrorName(SAT_ERR_BAD_INPUT_ISI), "SAT_ERR_BAD_INPUT_ISI");
    EXPECT_STREQ(SatErrorName(SAT_ERR_NOT_EQUAL), "SAT_ERR_NOT_EQUAL");
    for (int code : {-1, 19, 20, 1000}) {
        EXPECT_STREQ(SatErrorName(code), "UNKNOWN_ERROR") << code;
    }
}

TEST(Satellite, TransponderLinesParseByTheirSystem)
{
    struct Case
    {
        const char *line;
        uint32_t frequency;
        int system;
        int modulation;
        // An index into the FEC list of the row's system and modulation, not the code in the line:
        // 34 is index 3 in DVB-S but 7 in DVB-S2 qpsk, and 91 is 5 in 32apsk. 0 stands for auto
        // and for a code that the list lacks.
        int fec;
        // -1 means no IF, and likewise no ISI in the field below; a PLS of 0 is the default and is
        // not written.
        int32_t ifFreq;
        int32_t isi;
        uint32_t pls;
        // What SatTpFormat makes of the parsed row. It differs from the input where the parser
        // accepts several spellings or replaces a value, so it shows the normal form of the line.
        const char *written;
    };
    // Commas, spaces and semicolons all separate fields, and 3/4 equals 34. Only "s2" selects
    // DVB-S2 here: "dvb-s2" gives a plain DVB-S row without the modulation. Values outside their
    // range are replaced one at a time while the rest of the row stays: frequency 500 becomes
    // 11222, symbol rate 100 becomes 27500, IF 3000 becomes none and PLS 262143 becomes 0.
    const Case cases[] = {
        {"11222,v,27500,34", 11222, SAT_SYS_DVBS, 0, 3, -1, -1, 0, "11222,v,27500,34"},
        {"11222 V 27500 3/4", 11222, SAT_SYS_DVBS, 0, 3, -1, -1, 0, "11222,v,27500,34"},
        {"11222;v;27500;auto", 11222, SAT_SYS_DVBS, 0, 0, -1, -1, 0, "11222,v,27500,0"},
        {"11222,v,27500", 11222, SAT_SYS_UNKNOWN, 0, 0, -1, -1, 0, "11222,v,27500,0,unk"},
        {"11229,h,22000,23,s2,8psk,isi,5,pls,262141", 11229, SAT_SYS_DVBS2, SAT_MOD_8PSK, 2, -1, 5, 262141,
         "11229,h,22000,23,s2,8psk,isi,5,pls,262141"},
        {"10714,h,22000,56,if,1200", 10714, SAT_SYS_DVBS, 0, 4, 1200, -1, 0, "10714,h,22000,56,if,1200"},
        {"12000,h,27500,91,s2,32apsk", 12000, SAT_SYS_DVBS2, SAT_MOD_32APSK, 5, -1, -1, 0,
         "12000,h,27500,91,s2,32apsk"},
        {"12000,h,27500,9/10,s2,32apsk", 12000, SAT_SYS_DVBS2, SAT_MOD_32APSK, 5, -1, -1, 0,
         "12000,h,27500,91,s2,32apsk"},
        {"12380,r,27500,67,dss,qpsk,if,1500", 12380, SAT_SYS_DSS, 0, 5, 1500, -1, 0,
         "12380,r,27500,67,dss,qpsk,if,1500"},
        {"11000,l,27500,34,dvb-s2,8psk", 11000, SAT_SYS_DVBS, 0, 3, -1, -1, 0, "11000,l,27500,34"},
        // A code not in the system's list keeps the system with FEC 0.
        {"11000,v,27500,78,s2,16apsk", 11000, SAT_SYS_DVBS2, SAT_MOD_16APSK, 0, -1, -1, 0,
         "11000,v,27500,0,s2,16apsk"},
        // Systems that the parser does not know, or a failing step: unknown.
        {"11000,v,27500,34,dcii", 11000, SAT_SYS_UNKNOWN, 0, 0, -1, -1, 0, "11000,v,27500,0,unk"},
        {"11000,v,27500,34,isdb", 11000, SAT_SYS_UNKNOWN, 0, 0, -1, -1, 0, "11000,v,27500,0,unk"},
        {"11000,v,27500,34,s2x,8psk", 11000, SAT_SYS_UNKNOWN, 0, 0, -1, -1, 0, "11000,v,27500,0,unk"},
        {"11000,v,27500,34,s2,64apsk", 11000, SAT_SYS_UNKNOWN, 0, 0, -1, -1, 0, "11000,v,27500,0,unk"},
        {"11000,v,27500,34,dss,8psk", 11000, SAT_SYS_UNKNOWN, 0, 0, -1, -1, 0, "11000,v,27500,0,unk"},
        {"11000,v,27500,34,xyz", 11000, SAT_SYS_UNKNOWN, 0, 0, -1, -1, 0, "11000,v,27500,0,unk"},
        {"11000,x,27500,34", 11000, SAT_SYS_UNKNOWN, 0, 0, -1, -1, 0, "11000,v,27500,0,unk"},
        {"11000,v,27500,34,s2,qpsk,isi,300", 11000, SAT_SYS_UNKNOWN, SAT_MOD_QPSK, 0, -1, -1, 0,
         "11000,v,27500,0,unk"},
        {"11000,v,27500,34,if,4294967294", 11000, SAT_SYS_UNKNOWN, 0, 0, -1, -1, 0, "11000,v,27500,0,unk"},
        // Normalisation of values outside their ranges.
        {"500,v,27500,34", 11222, SAT_SYS_DVBS, 0, 3, -1, -1, 0, "11222,v,27500,34"},
        {"11000,v,100,34,if,3000", 11000, SAT_SYS_DVBS, 0, 3, -1, -1, 0, "11000,v,27500,34"},
        {"11000,v,27500,34,s2,qpsk,pls,262143", 11000, SAT_SYS_DVBS2, SAT_MOD_QPSK, 7, -1, -1, 0,
         "11000,v,27500,34,s2,qpsk"},
    };
    for (const Case &c : cases) {
        tTransponder row;
        // Even a line that cannot be understood answers SAT_ERR_OK; the failure shows only as an
        // unknown system in the row. Callers who need to know whether a line was understood must
        // look at the system, not at the code.
        ASSERT_EQ(SatTpParse(c.line, &row), SAT_ERR_OK) << c.line;
        EXPECT_EQ(row.frequency, c.frequency) << c.line;
        EXPECT_EQ(systemOf(row), c.system) << c.line;
        EXPECT_EQ(modulationOf(row), c.modulation) << c.line;
        EXPECT_EQ(row.fec, c.fec) << c.line;
        // The IF field of an unknown row is left unchecked, as its line does not carry one; the
        // written form below still proves that none is put out.
        if (c.system != SAT_SYS_UNKNOWN) {
            EXPECT_EQ(row.ifFreq, c.ifFreq) << c.line;
        }
        EXPECT_EQ(row.isi, c.isi) << c.line;
        EXPECT_EQ(row.pls, c.pls) << c.line;
        EXPECT_EQ(formatRow(row), c.written) << c.line;
    }
}

TEST(Satellite, ParserRefusesNullArgumentsAndLeavesANormalisedRow)
{
    // Nothing is set here, so the values checked next can only come from SatTpParse, which fills
    // the row with defaults even when it refuses a null line.
    tTransponder row;
    EXPECT_EQ(SatTpParse(nullptr, &row), SAT_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(row.frequency, 11222u);
    EXPECT_EQ(row.isi, -1);
    EXPECT_EQ(SatTpParse("11000,v,27500,34", nullptr), SAT_ERR_BAD_INPUT_PARAMETERS);
}

TEST(Satellite, RowWhoseFirstFieldsOutgrowTheLineHasNoWrittenForm)
{
    tTransponder row;
    // The reader gives such a line's row the default symbol rate (no line could carry its own) ...
    ASSERT_EQ(SatTpParse("40000,v,4000000000,34,unk", &row), SAT_ERR_OK);
    EXPECT_EQ(row.symbolRate, 27500u);
    // ... but a row can still be made so.
    row.symbolRate = 4000000000u;
    // The buffer has ample room, so the 0 comes from the formatter's own limit on the row and not
    // from the size passed in.
    char text[256];
    EXPECT_EQ(SatTpFormat(&row, text, sizeof text), 0u);

    // A save of a table with such a row fails instead of leaving the line out.
    SatPtr sat = makeSat(4);
    // A good row goes in first, so the failure below is due to the second one. SatInsertTp takes
    // the row with its oversized symbol rate, which means the problem surfaces only when the table
    // is written.
    SatAddTp(sat.get(), SAT_SYS_DVBS, 11000, nullptr);
    ASSERT_GE(SatInsertTp(sat.get(), &row, nullptr), 0);
    // A non-null dummy makes the later check meaningful: SatToDict has to clear the output pointer
    // itself when it fails. The value must never be dereferenced or freed.
    IniDict *dict = reinterpret_cast<IniDict *>(1);
    EXPECT_EQ(SatToDict(sat.get(), &dict), SAT_ERR_FAILED_TO_WRITE);
    EXPECT_EQ(dict, nullptr);
}

TEST(Satellite, AddedTranspondersStayInFrequencyOrder)
{
    SatPtr sat = makeSat(4);
    int code = -1;
    EXPECT_EQ(SatAddTp(sat.get(), SAT_SYS_DVBS, 12000, &code), 0);
    // The return value is the index where the row landed. 11000 goes before 12000 and takes 0, the
    // second 12000 lands behind the first at 2, and the default row with 11222 slips in at 1. That
    // fills the four places, so 13000 is refused. Indexes a caller kept from before an insertion
    // may no longer fit.
    EXPECT_EQ(SatAddTp(sat.get(), SAT_SYS_DVBS2, 11000, &code), 0);
    EXPECT_EQ(SatAddTpText(sat.get(), "12000,h,22000,56", &code), 2); // after the equal frequency
    EXPECT_EQ(code, SAT_ERR_OK);
    EXPECT_EQ(SatAddDefaultTp(sat.get(), &code), 1);
    EXPECT_EQ(SatAddTp(sat.get(), SAT_SYS_DVBS, 13000, &code), -1);
    EXPECT_EQ(code, SAT_ERR_NO_FREE_ENTRIES);
    // Only the row added as text has 22000, so finding it last confirms that rows of equal
    // frequency keep their order of arrival.
    EXPECT_EQ(SatGetTpSymbolRate(sat.get(), 3), 22000);

    // The default transponder: DVB-S2 8psk, FEC 3, 27500, "v", no IF, ISI or PLS.
    EXPECT_EQ(SatGetTpFreq(sat.get(), 1), 11222);
    EXPECT_EQ(SatGetTpSystem(sat.get(), 1), SAT_SYS_DVBS2);
    EXPECT_EQ(SatGetTpModulation(sat.get(), 1), SAT_MOD_8PSK);
    EXPECT_EQ(SatGetTpFec(sat.get(), 1), 3);
    EXPECT_EQ(SatGetTpSymbolRate(sat.get(), 1), 27500);
    EXPECT_EQ(SatGetTpPolarization(sat.get(), 1), SAT_POL_V);
    EXPECT_EQ(SatGetTpIf(sat.get(), 1), -1);
    EXPECT_EQ(SatGetTpIsi(sat.get(), 1), -1);
    EXPECT_EQ(SatGetTpPls(sat.get(), 1), 0u);

    // One step below and one above the range 950 to 40000, then a system number that SatAddTp does
    // not take. Each gets a fresh table because sat is full by now and could refuse for lack of
    // room instead.
    for (auto bad : {std::make_pair(0u, 949u), std::make_pair(0u, 40001u), std::make_pair(3u, 11000u)}) {
        SatPtr other = makeSat(2);
        EXPECT_EQ(SatAddTp(other.get(), bad.first, bad.second, &code), -1);
        EXPECT_EQ(code, SAT_ERR_BAD_INPUT_PARAMETERS);
    }

    EXPECT_EQ(SatDeleteTp(sat.get(), 0), SAT_ERR_OK);
    EXPECT_EQ(SatTpCount(sat.get()), 3);
    EXPECT_EQ(SatGetTpFreq(sat.get(), 0), 11222);
    // Three rows are left, so the valid indexes are 0 to 2 and 3 is the first one beyond.
    EXPECT_EQ(SatDeleteTp(sat.get(), 3), SAT_ERR_BAD_INPUT_PARAMETERS);
}

TEST(Satellite, FrequencyChangeMovesTheRowToItsPlace)
{
    SatPtr sat = makeSat(3);
    SatAddTp(sat.get(), SAT_SYS_DVBS, 10000, nullptr);
    SatAddTp(sat.get(), SAT_SYS_DVBS, 11000, nullptr);
    SatAddTp(sat.get(), SAT_SYS_DVBS, 12000, nullptr);
    // The polarisation tags the row so that it can be recognised after the move. Going from 10000
    // to 11500 puts it between 11000 and 12000, so its index changes from 0 to 1, and the caller
    // has to carry on with the index handed back.
    SatSetTpPolarization(sat.get(), 0, SAT_POL_R);
    uint32_t index = 99;
    EXPECT_EQ(SatSetTpFreq(sat.get(), 0, 11500, &index), SAT_ERR_OK);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(SatGetTpPolarization(sat.get(), 1), SAT_POL_R);
    EXPECT_EQ(SatGetTpFreq(sat.get(), 1), 11500);
    EXPECT_EQ(SatSetTpFreq(sat.get(), 0, 949, &index), SAT_ERR_RF_OUT_OF_RANGE);
    // The frequency is valid here; it is the missing place for the new index that gets refused.
    EXPECT_EQ(SatSetTpFreq(sat.get(), 0, 11000, nullptr), SAT_ERR_BAD_INPUT_PARAMETERS);
    // The rows are now 11000, 11500 and 12000, at distances 400, 100 and 600 from 11400, so row 1
    // wins. A request for 100 answers -1 rather than the lowest row.
    EXPECT_EQ(SatNearestTp(sat.get(), 11400), 1);
    EXPECT_EQ(SatNearestTp(sat.get(), 100), -1);
}

TEST(Satellite, TransponderSettersCheckTheSystemsRules)
{
    SatPtr sat = makeSat(2);
    SatAddTp(sat.get(), SAT_SYS_DVBS, 11000, nullptr);
    SatAddTp(sat.get(), SAT_SYS_DVBS2, 12000, nullptr);
    struct Case
    {
        const char *what;
        int result;
        int expected;
    };
    // The setters run while this array is being built, from top to bottom as a braced list
    // guarantees, and they change the two rows as they go. Order matters: "qpsk" must precede "FEC
    // 11 on qpsk", and "PLS max" leaves the value that the later switch to DVB-S has to hide. Row
    // 0 is DVB-S and row 1 DVB-S2. The loop below only compares the stored results.
    const Case cases[] = {
        {"IF 2151", SatSetTpIf(sat.get(), 0, 2151), SAT_ERR_IF_OUT_OF_RANGE},
        {"IF 949", SatSetTpIf(sat.get(), 0, 949), SAT_ERR_IF_OUT_OF_RANGE},
        {"IF 1200", SatSetTpIf(sat.get(), 0, 1200), SAT_ERR_OK},
        {"IF none", SatSetTpIf(sat.get(), 1, -1), SAT_ERR_OK},
        {"ISI on DVB-S", SatSetTpIsi(sat.get(), 0, 5), SAT_ERR_BAD_INPUT_ISI},
        {"ISI 256", SatSetTpIsi(sat.get(), 1, 256), SAT_ERR_BAD_INPUT_ISI},
        {"ISI 255", SatSetTpIsi(sat.get(), 1, 255), SAT_ERR_OK},
        {"PLS on DVB-S", SatSetTpPls(sat.get(), 0, 7), SAT_ERR_BAD_INPUT_PLS},
        {"PLS above", SatSetTpPls(sat.get(), 1, 0x3FFFF), SAT_ERR_BAD_INPUT_PLS},
        {"PLS max", SatSetTpPls(sat.get(), 1, 0x3FFFE), SAT_ERR_OK},
        {"rate 999", SatSetTpSymbolRate(sat.get(), 0, 999), SAT_ERR_SR_OUT_OF_RANGE},
        {"rate 45001", SatSetTpSymbolRate(sat.get(), 1, 45001), SAT_ERR_SR_OUT_OF_RANGE},
        {"rate 1000", SatSetTpSymbolRate(sat.get(), 0, 1000), SAT_ERR_OK},
        {"modulation on DVB-S", SatSetTpModulation(sat.get(), 0, 1), SAT_ERR_BAD_INPUT_PARAMETERS},
        {"modulation 4", SatSetTpModulation(sat.get(), 1, 4), SAT_ERR_BAD_INPUT_PARAMETERS},
        {"qpsk", SatSetTpModulation(sat.get(), 1, SAT_MOD_QPSK), SAT_ERR_OK},
        {"FEC 11 on qpsk", SatSetTpFec(sat.get(), 1, 11), SAT_ERR_OK},
        {"FEC 6 on DVB-S", SatSetTpFec(sat.get(), 0, 6), SAT_ERR_BAD_INPUT_PARAMETERS},
        {"polarisation 4", SatSetTpPolarization(sat.get(), 0, 4), SAT_ERR_BAD_INPUT_PARAMETERS},
        {"system DSS", SatSetTpSystem(sat.get(), 0, SAT_SYS_DSS), SAT_ERR_BAD_INPUT_PARAMETERS},
        {"row 2", SatSetTpIf(sat.get(), 2, -1), SAT_ERR_BAD_INPUT_PARAMETERS},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
    // The count leaves out index 0, auto, so it equals the highest index allowed: 11 for qpsk. For
    // 32apsk it is 5, which is why FEC 11 cannot survive the change of modulation below.
    EXPECT_EQ(SatFecCount(sat.get(), 1), 11);
    // Leaving qpsk for 32apsk takes the FEC beyond that list back to 3.
    EXPECT_EQ(SatSetTpModulation(sat.get(), 1, SAT_MOD_32APSK), SAT_ERR_OK);
    EXPECT_EQ(SatGetTpFec(sat.get(), 1), 3);
    EXPECT_EQ(SatFecCount(sat.get(), 1), 5);
    // DVB-S2 to DVB-S: the modulation goes to 0, the PLS reads as 0.
    EXPECT_EQ(SatSetTpSystem(sat.get(), 1, SAT_SYS_DVBS), SAT_ERR_OK);
    EXPECT_EQ(SatGetTpModulation(sat.get(), 1), 0);
    EXPECT_EQ(SatGetTpPls(sat.get(), 1), 0u);
    // An unknown system stores any FEC and has no FEC list.
    EXPECT_EQ(SatSetTpSystem(sat.get(), 0, SAT_SYS_UNKNOWN), SAT_ERR_OK);
    EXPECT_EQ(SatSetTpFec(sat.get(), 0, 200), SAT_ERR_OK);
    // The setter accepted 200, yet the getter answers -1, since an index means nothing without a
    // FEC list.
    EXPECT_EQ(SatGetTpFec(sat.get(), 0), -1);
    EXPECT_EQ(SatFecCount(sat.get(), 0), -1);
    EXPECT_EQ(SatGetTpModulation(sat.get(), 0), -1);
}

TEST(Satellite, GettersAnswerTheirInvalidValuesForABadIndex)
{
    SatPtr sat = makeSat(1);
    EXPECT_EQ(SatGetTpFreq(sat.get(), 0), -1);
    EXPECT_EQ(SatGetTpFreqMin(sat.get(), 0), -1);
    // -1 is also the answer for a row without an IF, so this getter alone cannot tell a bad index
    // from a missing IF. The limits of the IF and the ISI getter use -2 instead, and the PLS
    // getter uses 0x3FFFF, one above the largest valid code, because 0 is a valid PLS.
    EXPECT_EQ(SatGetTpIf(sat.get(), 0), -1);
    EXPECT_EQ(SatGetTpIfMin(sat.get(), 0), -2);
    EXPECT_EQ(SatGetTpIfMax(nullptr, 0), -2);
    EXPECT_EQ(SatGetTpPolarization(sat.get(), 0), -1);
    EXPECT_EQ(SatGetTpSystem(sat.get(), 0), -1);
    EXPECT_EQ(SatGetTpIsi(sat.get(), 0), -2);
    EXPECT_EQ(SatGetTpPls(sat.get(), 0), 0x3FFFFu);
    EXPECT_EQ(SatGetTpSymbolRateMin(sat.get(), 0), -1);
    EXPECT_EQ(SatTpInBand(sat.get(), 0, SAT_BAND_ANY), 0);
    EXPECT_EQ(SatTpCount(nullptr), -1);
    SatAddTp(sat.get(), SAT_SYS_DVBS, 1000, nullptr);
    EXPECT_EQ(SatGetTpFreqMin(sat.get(), 0), 950);
    EXPECT_EQ(SatGetTpFreqMax(sat.get(), 0), 40000);
    EXPECT_EQ(SatGetTpIfMax(sat.get(), 0), 2150);
    EXPECT_EQ(SatGetTpSymbolRateMax(sat.get(), 0), 45000);
}

TEST(Satellite, OrbitalPositionsInTenthsEastAndWest)
{
    SatPtr sat = makeSat(0);
    uint32_t east = 0;
    uint16_t tenths = 0;
    uint16_t west = 0;
    // Positions count tenths of a degree eastward, and those above 1800 read as West with 3600
    // minus the value: 3450 becomes 150, or 15.0 West. The edges go two ways: 3600 reads as 0 yet
    // keeps the West mark, while 1800 counts as East.
    EXPECT_EQ(SatSetOrbPos(sat.get(), 3450), SAT_ERR_OK);
    SatGetOrbPos(sat.get(), &east);
    SatGetOrbPosEw(sat.get(), &tenths, &west);
    EXPECT_EQ(east, 3450u);
    EXPECT_EQ(tenths, 150);
    EXPECT_EQ(west, 1);

    EXPECT_EQ(SatSetOrbPos(sat.get(), 3600), SAT_ERR_OK); // 0.0 West
    SatGetOrbPos(sat.get(), &east);
    SatGetOrbPosEw(sat.get(), &tenths, &west);
    EXPECT_EQ(east, 0u);
    EXPECT_EQ(west, 1);

    EXPECT_EQ(SatSetOrbPos(sat.get(), 1800), SAT_ERR_OK);
    SatGetOrbPosEw(sat.get(), &tenths, &west);
    EXPECT_EQ(tenths, 1800);
    EXPECT_EQ(west, 0);

    EXPECT_EQ(SatSetOrbPos(sat.get(), 3601), SAT_ERR_BAD_INPUT_ORB_POS);
    EXPECT_EQ(SatSetOrbPosEw(sat.get(), 1801, 0), SAT_ERR_BAD_INPUT_ORB_POS);
    EXPECT_EQ(SatSetOrbPosEw(sat.get(), 10, 2), SAT_ERR_BAD_INPUT_ORB_POS);
    EXPECT_EQ(SatSetOrbPos(nullptr, 10), SAT_ERR_BAD_INPUT_PARAMETERS);
    // A preset other than 0 shows that the getter clears its output even when it refuses the call.
    east = 7;
    EXPECT_EQ(SatGetOrbPos(nullptr, &east), SAT_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(east, 0u);

    SatSetOrbPosEw(sat.get(), 192, 0);
    SatSetName(sat.get(), "Astro");
    char text[32];
    // The position text takes seven characters and the terminator, so 8 is the smallest size that
    // works and 7 is refused. The name, in contrast, may be cut: size 11 leaves room for "As"
    // after the blank, and size 4 with the name alone gives "Ast".
    EXPECT_EQ(SatOrbPosText(sat.get(), 1, text, 8), SAT_ERR_OK);
    // The literal is split because E is a hexadecimal digit: written in one piece, \x10E would be
    // read as a single escape instead of the byte 0x10 followed by the letter.
    EXPECT_STREQ(text, " 19.2\x10"
                       "E");
    EXPECT_EQ(SatOrbPosText(sat.get(), 2, text, 11), SAT_ERR_OK);
    EXPECT_STREQ(text, " 19.2\x10"
                       "E As");
    EXPECT_EQ(SatOrbPosText(sat.get(), 1, text, 7), SAT_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(SatOrbPosText(sat.get(), 0, text, 4), SAT_ERR_OK);
    EXPECT_STREQ(text, "Ast");
}

TEST(Satellite, BandMaskHasOneBitPerBandInUse)
{
    SatPtr sat = makeSat(8);
    EXPECT_EQ(SatGetBandMask(sat.get()), 0);
    SatAddTp(sat.get(), SAT_SYS_DVBS, 2500, nullptr);
    EXPECT_EQ(SatGetBandMask(sat.get()), 1 << SAT_BAND_S);
    SatAddTp(sat.get(), SAT_SYS_DVBS, 2150, nullptr);
    SatAddTp(sat.get(), SAT_SYS_DVBS, 10700, nullptr);
    EXPECT_EQ(SatGetBandMask(sat.get()), (1 << SAT_BAND_S) | (1 << SAT_BAND_L) | (1 << SAT_BAND_KU));
    SatAddTp(sat.get(), SAT_SYS_DVBS, 40000, nullptr);
    SatAddTp(sat.get(), SAT_SYS_DVBS, 3400, nullptr);
    EXPECT_EQ(SatGetBandMask(sat.get()), 0x1F);
    // Rows are sorted by frequency, so index 0 is 2150, the only L row. Its bit has to disappear,
    // which shows that the mask follows the rows still present.
    SatDeleteTp(sat.get(), 0);
    EXPECT_EQ(SatGetBandMask(sat.get()), 0x1F & ~(1 << SAT_BAND_L));
    EXPECT_EQ(SatInBand(SAT_BAND_NONE, 11000), 0);
    EXPECT_EQ(SatInBand(SAT_BAND_ANY, 1), 1);
    // 10699 is the last C frequency; 10700 already belongs to Ku, as the mask check above shows.
    EXPECT_EQ(SatInBand(SAT_BAND_C, 10699), 1);
    EXPECT_EQ(SatInBand(SAT_BAND_C, 10700), 0);
}

TEST(Satellite, HashMarksTheSavedStateAndACopyReadsAsModified)
{
    SatPtr sat = makeSat(3);
    EXPECT_EQ(SatModified(sat.get()), 0);
    char name[32];
    SatGetName(sat.get(), name, sizeof name);
    EXPECT_STREQ(name, "empty satellite");
    SatAddTp(sat.get(), SAT_SYS_DVBS2, 11000, nullptr);
    EXPECT_EQ(SatModified(sat.get()), 1);
    SatMarkSaved(sat.get());
    EXPECT_EQ(SatModified(sat.get()), 0);
    EXPECT_EQ(SatSetName(sat.get(), "a name longer than thirty-one characters"), SAT_ERR_OK);
    SatGetName(sat.get(), name, sizeof name);
    EXPECT_EQ(std::strlen(name), 31u);

    SatPtr copy = makeSat(3);
    EXPECT_EQ(SatCopy(copy.get(), sat.get()), SAT_ERR_OK);
    // The copy equals its source, which was itself changed after SatMarkSaved, but counts as
    // modified in its own right until it is saved.
    EXPECT_EQ(SatModified(copy.get()), 1);
    EXPECT_EQ(SatCompare(copy.get(), sat.get(), 3), SAT_ERR_EQUAL);
    // The changed ISI separates the compare modes: mode 1 does not look at it, mode 2 does, and
    // mode 4 compares the single row whose index stands in the bits from 16 upward. So 4 | (1u <<
    // 16) asks for row 1, which does not exist here.
    SatSetTpIsi(copy.get(), 0, 7);
    EXPECT_EQ(SatCompare(copy.get(), sat.get(), 1), SAT_ERR_EQUAL);
    EXPECT_EQ(SatCompare(copy.get(), sat.get(), 2), SAT_ERR_NOT_EQUAL);
    EXPECT_EQ(SatCompare(copy.get(), sat.get(), 4 | (0u << 16)), SAT_ERR_NOT_EQUAL);
    // A row that neither table holds is not compared.
    EXPECT_EQ(SatCompare(copy.get(), sat.get(), 4 | (1u << 16)), SAT_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(SatCompare(copy.get(), sat.get(), 8), SAT_ERR_BAD_INPUT_PARAMETERS);

    SatPtr small = makeSat(0);
    EXPECT_EQ(SatCopy(small.get(), sat.get()), SAT_ERR_NO_FREE_ENTRIES);
    // A null source is not an error: it resets the target to the empty state, including the
    // default name.
    EXPECT_EQ(SatCopy(copy.get(), nullptr), SAT_ERR_OK);
    EXPECT_EQ(SatTpCount(copy.get()), 0);
    SatGetName(copy.get(), name, sizeof name);
    EXPECT_STREQ(name, "empty satellite");
    EXPECT_EQ(SatCopy(nullptr, sat.get()), SAT_ERR_BAD_INPUT_PARAMETERS);

    int code = -1;
    EXPECT_EQ(SatCreate(301, &code), nullptr);
    EXPECT_EQ(code, SAT_ERR_BAD_INPUT_PARAMETERS);
}

TEST(Satellite, UpdateDatesParseInBothOrders)
{
    struct Case
    {
        const char *text;
        int result;
        tDate date;
    };
    const Case cases[] = {
        {"dec 14,2026", SAT_ERR_OK, {2026, 12, 14}},
        {"14 DEC 2026", SAT_ERR_OK, {2026, 12, 14}},
        {"Mar; 1; 2001", SAT_ERR_OK, {2001, 3, 1}},
        {"feb 30,2020", SAT_ERR_BAD_INPUT_PARAMETERS, {1970, 1, 1}},
        {"foo 14,2026", SAT_ERR_BAD_INPUT_PARAMETERS, {1970, 1, 1}},
        {"jan 1,99", SAT_ERR_BAD_INPUT_PARAMETERS, {1970, 1, 1}}, // shorter than ten characters
        {"jan 1,2040", SAT_ERR_BAD_INPUT_PARAMETERS, {1970, 1, 1}},
    };
    for (const Case &c : cases) {
        // The odd preset proves that a refused text overwrites the date with 1 January 1970
        // instead of leaving it alone.
        tDate date = {1, 2, 3};
        EXPECT_EQ(SatDateParse(c.text, &date), c.result) << c.text;
        EXPECT_EQ(date.year, c.date.year) << c.text;
        EXPECT_EQ(date.month, c.date.month) << c.text;
        EXPECT_EQ(date.day, c.date.day) << c.text;
    }
    char text[32];
    const tDate date = {2026, 12, 14};
    EXPECT_EQ(SatDateText(&date, text, sizeof text), 11u);
    EXPECT_STREQ(text, "dec 14,2026");
    // The all-zero date means "no date" and has an empty text, which is how a table without a date
    // is written.
    const tDate none = {0, 0, 0};
    EXPECT_EQ(SatDateText(&none, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
    const tDate month13 = {2026, 13, 1};
    EXPECT_EQ(SatDateText(&month13, text, sizeof text), 0u);

    SatPtr sat = makeSat(0);
    EXPECT_EQ(SatSetUpdateDate(sat.get(), month13), SAT_ERR_BAD_INPUT_PARAMETERS);
    EXPECT_EQ(SatSetUpdateDateText(sat.get(), "jun 5,2010"), SAT_ERR_OK);
    uint32_t word = 0;
    SatGetUpdateDate(sat.get(), &word);
    tDate stored;
    // The getter packs the date into one 32-bit word. memcpy reads it back without breaking the
    // aliasing rules, but tDate may not outgrow the four bytes of the word.
    std::memcpy(&stored, &word, sizeof stored);
    EXPECT_EQ(stored.year, 2010);
    EXPECT_EQ(stored.month, 6);
    EXPECT_EQ(stored.day, 5);
}

TEST(Satellite, SatTextIsWrittenSectionBySection)
{
    SatPtr sat = makeSat(3);
    SatSetName(sat.get(), "Hot Bird");
    SatSetOrbPosEw(sat.get(), 130, 0);
    SatSetUpdateDate(sat.get(), tDate{2026, 12, 14});
    SatAddTpText(sat.get(), "11229,h,22000,23,s2,8psk,isi,5,pls,262141", nullptr);
    SatAddTpText(sat.get(), "10714,h,22000,56,if,1200", nullptr);
    EXPECT_EQ(dumpSat(sat.get()), "\n[sattype]\n1 = 130\n2 = Hot Bird\n\n"
                                  "\n[update]\n0 = dec 14,2026\n\n"
                                  "\n[dvb]\n0 = 2\n1 = 10714,h,22000,56,if,1200\n"
                                  "2 = 11229,h,22000,23,s2,8psk,isi,5,pls,262141\n\n\n");
}

TEST(Satellite, SatTextRoundTripsThroughTheDictionary)
{
    SatPtr sat = makeSat(8);
    SatSetName(sat.get(), "Thor");
    SatSetOrbPos(sat.get(), 3592); // 0.8 West
    SatSetUpdateDate(sat.get(), tDate{2024, 2, 29});
    for (const char *line : {"12380,r,27500,67,dss,qpsk", "11000,v,27500,0,unk", "10714,h,22000,56,if,1200",
                             "11229,h,22000,23,s2,8psk,isi,5,pls,262141", "11230,v,30000,91,s2,qpsk"}) {
        SatAddTpText(sat.get(), line, nullptr);
    }
    int code = -1;
    SatPtr back = readSat(dumpSat(sat.get()), 0, &code);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(code, SAT_ERR_OK);
    EXPECT_EQ(SatModified(back.get()), 0);
    EXPECT_EQ(back->capacity, SAT_MAX_TRANSPONDERS);
    // SatCompare leaves out the position, so that is checked separately below; comparing both
    // dumps then covers the update date as well.
    EXPECT_EQ(SatCompare(back.get(), sat.get(), 3), SAT_ERR_EQUAL);
    uint32_t east = 0;
    SatGetOrbPos(back.get(), &east);
    EXPECT_EQ(east, 3592u);
    EXPECT_EQ(dumpSat(back.get()), dumpSat(sat.get()));
}

TEST(Satellite, ReadingSortsRowsAndHonoursTheCount)
{
    std::string text = "[sattype]\n1 = 192\n2 = Astro\n[update]\n0 = jan 2,2020\n[dvb]\n0 = 3\n"
                       "1 = 12000,v,27500,34\n2 = \n3 = 11000,h,27500,34\n4 = 10000,h,27500,34\n";
    int code = -1;
    SatPtr sat = readSat(text, 0, &code);
    ASSERT_NE(sat, nullptr);
    // Line 2 is empty and line 4 lies beyond the count.
    ASSERT_EQ(SatTpCount(sat.get()), 2);
    EXPECT_EQ(SatGetTpFreq(sat.get(), 0), 11000);
    EXPECT_EQ(SatGetTpFreq(sat.get(), 1), 12000);

    std::string many = "[sattype]\n1 = 10\n2 = Many\n[dvb]\n0 = 400\n";
    for (int k = 1; k <= 400; ++k) {
        many += std::to_string(k) + " = " + std::to_string(10000 + k) + ",v,27500,34\n";
    }
    // The count of 400 is cut to the 300 rows a table can hold. The first 300 lines are the ones
    // kept, so the last row is 10300.
    sat = readSat(many, 0, &code);
    ASSERT_NE(sat, nullptr);
    EXPECT_EQ(SatTpCount(sat.get()), 300);
    EXPECT_EQ(SatGetTpFreq(sat.get(), 299), 10300);
    // No date in the file: the all-zero date, which a save leaves out again.
    uint32_t date = 1;
    SatGetUpdateDate(sat.get(), &date);
    EXPECT_EQ(date, 0u);
    SatDeleteTp(sat.get(), 0);
    const std::string written = dumpSat(sat.get());
    EXPECT_NE(written.find("\n[update]\n\n"), std::string::npos);
    SatPtr again = readSat(written, 1, &code);
    ASSERT_NE(again, nullptr);
    SatGetUpdateDate(again.get(), &date);
    EXPECT_EQ(date, 0u);

    sat = readSat("[sattype]\n1 = 10\n2 = Empty\n", 0, &code);
    ASSERT_NE(sat, nullptr);
    EXPECT_EQ(SatTpCount(sat.get()), 0);
}

TEST(Satellite, HeaderOnlyReadKeepsNoRoomWithoutRows)
{
    int code = -1;
    SatPtr sat = readSat("[sattype]\n1 = 3450\n2 = West\n[update]\n0 = 3 may 2011\n[dvb]\n0 = 2\n"
                         "1 = 12000,v,27500,34\n2 = 11000,h,27500,34\n",
                         1, &code);
    ASSERT_NE(sat, nullptr);
    EXPECT_EQ(code, SAT_ERR_OK);
    EXPECT_EQ(sat->capacity, 0u);
    EXPECT_EQ(sat->transponders, nullptr);
    EXPECT_EQ(SatTpCount(sat.get()), 0);
    int added = SAT_ERR_OK;
    // A header-only satellite has neither capacity nor a row array, so even the default row is
    // refused. To edit transponders, the table has to be read in full.
    EXPECT_EQ(SatAddDefaultTp(sat.get(), &added), -1);
    EXPECT_EQ(added, SAT_ERR_NO_FREE_ENTRIES);
    char name[32];
    SatGetName(sat.get(), name, sizeof name);
    EXPECT_STREQ(name, "West");
    uint32_t east = 0;
    SatGetOrbPos(sat.get(), &east);
    EXPECT_EQ(east, 3450u);
    EXPECT_EQ(sat->date.month, 5);
}

TEST(Satellite, PositionsFromTheFileAreRangeChecked)
{
    struct Case
    {
        const char *sattype;
        uint32_t east;
        uint16_t west;
    };
    // Key 1 holds tenths eastward, key 3 a text with an optional e or w: 019.2w is 192 West, or
    // 3600 - 192 = 3408.
    const Case cases[] = {
        {"1 = 192\n", 192, 0},    {"1 = 2000\n", 2000, 1},     {"1 = 3601\n", 0, 0},
        {"1 = -5\n", 0, 0},       {"1 = 99999999999\n", 0, 0}, {"3 = 019.2w\n", 3408, 1},
        {"3 = 019.2e\n", 192, 0}, {"3 = 200.5w\n", 3595, 1},   {"3 = 019.x\n", 0, 0},
        {"3 = 013.12\n", 130, 0},
    };
    for (const Case &c : cases) {
        int code = -1;
        SatPtr sat = readSat(std::string("[sattype]\n2 = S\n") + c.sattype, 1, &code);
        ASSERT_NE(sat, nullptr) << c.sattype;
        // An unusable position falls back to 0 and the read still succeeds, whereas a text with no
        // position key at all is a format error in a full read.
        EXPECT_EQ(code, SAT_ERR_OK) << c.sattype;
        uint32_t east = 99;
        uint16_t tenths = 0;
        uint16_t west = 9;
        SatGetOrbPos(sat.get(), &east);
        SatGetOrbPosEw(sat.get(), &tenths, &west);
        EXPECT_EQ(east, c.east) << c.sattype;
        EXPECT_EQ(west, c.west) << c.sattype;
    }
}

TEST(Satellite, ReadErrorsOfTheSatText)
{
    int code = -1;
    // No name: a full read answers nothing, a header read the record with the code.
    EXPECT_EQ(readSat("[sattype]\n1 = 10\n", 0, &code), nullptr);
    EXPECT_EQ(code, SAT_ERR_FORMAT_ERROR);
    // Here a record comes back together with an error code, so after a header read a non-null
    // pointer alone does not mean success.
    SatPtr header = readSat("[sattype]\n1 = 10\n2 = \n", 1, &code);
    EXPECT_NE(header, nullptr);
    EXPECT_EQ(code, SAT_ERR_FORMAT_ERROR);
    // No position at all.
    EXPECT_EQ(readSat("[sattype]\n2 = S\n", 0, &code), nullptr);
    EXPECT_EQ(code, SAT_ERR_FORMAT_ERROR);
    // Text that does not parse in either comment mode.
    EXPECT_EQ(readSat("[sattype]\nno equals sign\n", 0, &code), nullptr);
    EXPECT_EQ(code, SAT_ERR_FAILED_TO_READ);
    // ":name" outside every section wins over the section's name.
    SatPtr named = readSat("name = Outer\n[sattype]\n1 = 10\n2 = Inner\n", 0, &code);
    ASSERT_NE(named, nullptr);
    char name[32];
    SatGetName(named.get(), name, sizeof name);
    EXPECT_STREQ(name, "Outer");
}

TEST(Satellite, TextWithSemicolonCommentsIsReadOnTheSecondPass)
{
    TextInput input{"; made by hand\n[sattype]\n1 = 10\n2 = Semi\n"};
    DictPtr dict(SatLoadDict(IniText::readTextLine, &input, IniText::restartText, 0));
    ASSERT_NE(dict, nullptr);
    // The reader restarts the input before each pass, the first included. A semicolon comment
    // fails the first pass and needs a second, hence 2; the hash comment below passes at once,
    // hence 1.
    EXPECT_EQ(input.restarts, 2);
    EXPECT_STREQ(IniGetString(dict.get(), "sattype:2", nullptr), "Semi");

    TextInput hashed{"# made by hand\n[sattype]\n1 = 10\n2 = Hash\n"};
    dict.reset(SatLoadDict(IniText::readTextLine, &hashed, IniText::restartText, 1));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(hashed.restarts, 1);
}

TEST(Pls, RootToGoldInvertsGoldToRoot)
{
    EXPECT_EQ(PlsGoldToRoot(0), 1u);
    // One step from state 1: the shift leaves 0, and the feedback bit, bit 7 xor bit 0, is 1 and
    // enters at bit 17, giving 0x20000.
    EXPECT_EQ(PlsGoldToRoot(1), 0x20000u);
    EXPECT_EQ(PlsRootToGold(1), 0);
    EXPECT_EQ(PlsRootToGold(0x20000), 1);
    EXPECT_EQ(PlsRootToGold(0), -1); // the all-zero state never occurs

    // The whole sequence once; the inverse is checked on a spread of codes including both ends.
    std::vector<uint32_t> roots(0x3FFFF);
    uint32_t state = 1;
    for (uint32_t n = 0; n < roots.size(); ++n) {
        roots[n] = state;
        state = (state >> 1) | ((((state >> 7) ^ state) & 1u) << 17);
    }
    EXPECT_EQ(state, 1u); // the register's period is 0x3FFFF
    std::vector<uint32_t> sample = {0, 1, 2, 3, 0x3FFFD, 0x3FFFE};
    // Adds 27 codes spread over the range to the six fixed ones near its ends.
    for (uint32_t n = 7; n < 0x3FFFE; n += 9973) {
        sample.push_back(n);
    }
    for (uint32_t n : sample) {
        EXPECT_EQ(PlsGoldToRoot(n), roots[n]) << n;
        EXPECT_EQ(PlsRootToGold(roots[n]), int(n)) << n;
    }
}
