// The RF and IPTV statistics kinds as their tests use them: one traits struct per kind with its
// functions, codes, file names, sample page and fixture text, and the helpers that make, write and
// read pages through them. test_stat_pages.cpp runs the cases both kinds share over the two
// structs; test_rfstat.cpp and test_ipstat.cpp use them for the cases of their own kind.
#pragma once

#include "base/levelunit.h"
#include "pages/ipstat.h"
#include "pages/rfstat.h"
#include "stat_page_fixture.h"
#include "store/drive.h"
#include "store/kinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace StatPageTest {

struct IpStatKind
{
    using tPage = tIpStatPage;
    using tHeader = tIpStatHeader;
    using tRecord = tIpStatRecord;
    using PagePtr = OwnedPage<tIpStatPage, IpStatFree>;

    static constexpr int OK = IPSTAT_OK;
    static constexpr int ERR_ARGUMENT = IPSTAT_ERR_ARGUMENT;
    static constexpr int ERR_DELETE = IPSTAT_ERR_DELETE;
    static constexpr int ERR_FORMAT = IPSTAT_ERR_FORMAT;
    static constexpr int ERR_NOT_FOUND = IPSTAT_ERR_NOT_FOUND;
    static constexpr int ERR_SETTING = IPSTAT_ERR_SETTING;
    static constexpr int ERR_VERSION = IPSTAT_ERR_VERSION;

    static constexpr uint32_t kFileKind = FM_KIND_IPSTAT;
    // The folder and the start of the file names in it.
    static constexpr const char *kName = "IPSTAT";
    // A file of another kind that the listing leaves out.
    static constexpr const char *kOtherKindFile = "QX410MEM/MPEGAN/MPEGAN01.BIN";
    static constexpr const char *kNewPageName = "new iptv log";

    static constexpr auto create = IpStatCreate;
    static constexpr auto setHeader = IpStatSetHeader;
    static constexpr auto addRecord = IpStatAddRecord;
    static constexpr auto recordCount = IpStatRecordCount;
    static constexpr auto getRecord = IpStatGetRecord;
    static constexpr auto release = IpStatFree;
    static constexpr auto read = IpStatRead;
    static constexpr auto load = IpStatLoad;
    static constexpr auto loadHeader = IpStatLoadHeader;
    static constexpr auto deleteResult = IpStatDeleteResult;
    static constexpr auto listFiles = IpStatListFiles;
    static constexpr auto freeList = IpStatFreeList;

    static int write(const tPage *page, const tPageSink *sink) { return IpStatWrite(page, sink); }
    static int save(const tPage *page, tFmDrive *drive, uint32_t *id) { return IpStatSave(page, drive, id); }

    static tHeader sampleHeader()
    {
        tHeader h{};
        std::strcpy(h.name, "Head end");
        std::strcpy(h.device, "QX-410");
        std::strcpy(h.deviceInfo, "SN 99");
        h.time = 1600000000;
        h.interval = 10;
        h.duration = 3725;
        const uint8_t address[4] = {239, 1, 2, 3};
        std::memcpy(h.address, address, 4);
        h.port = 1234;
        h.protocol = IPSTAT_RTP;
        h.ipBitrate = 4500000;
        h.mpegBitrate = 3250000;
        h.es = 4;
        h.ses = 1;
        h.mlt = 123456789012ull;
        h.df[0] = 12;
        h.df[1] = 35;
        h.df[2] = 77;
        h.iat[0] = 1;
        h.iat[1] = 20;
        h.iat[2] = 300;
        return h;
    }

    static tRecord sampleRecord(uint32_t i)
    {
        tRecord r{};
        r.time = 1600000000 + 10 * i;
        r.es = i;
        r.ses = i == 1 ? IPSTAT_NONE32 : 0;
        r.mlr = i == 2 ? IPSTAT_NONE64 : 17;
        r.df[0] = 10;
        r.df[1] = i == 1 ? IPSTAT_NONE32 : 15;
        r.df[2] = 19;
        r.iat[0] = 3;
        r.iat[1] = 4;
        r.iat[2] = 5;
        return r;
    }

    // English, ';', '.', date order 2, 24 hours.
    static constexpr const char *kFixtureFlags = "00004401";
    // The rows of the fixture page that ReadsAFixturePage reads, a row the fixture's table takes
    // (repeated to fill a page) and a row whose time does not parse.
    static constexpr const char *kFixtureRows = "12:00:10 01.02.2020;3;;x;1,26;;abc;0.05;1;2\n";
    static constexpr const char *kFullRow = "12:00:10 01.02.2020;1;2;3;;;;;;\n";
    static constexpr const char *kBadTimeRow = "bad;1;2;3;4;5;6;7;8;9\n";

    static std::string fixture(const std::string &metadata = kFixtureFlags, const std::string &rows = "")
    {
        return "IPTV Statistics page:     Fixture\n"
               "Device:     QX-410 (SN 7)\n"
               "Measured:     12:00:00 01.02.2020\n"
               "Duration/Interval:     00:00:20 / 10 sec\n"
               "Stream Source/Type:     239.1.2.3:1234 / RTP\n"
               "IP/MPEG Bitrate:     0.290 / 3.250 Mbit/s\n"
               "ES/SES:     1 / 2\n"
               "MLT:     99\n"
               "DF min/avr/max:     1.0 / 2.5 / 3.0 ms\n"
               "IAT min/avr/max:     0.5 / 1.0 / 1.5 ms\n"
               "Metadata:     " +
               metadata +
               "\n\n"
               "Time;ES;SES;MLR;DF min.;DF avr.;DF max.;IAT min.;IAT avr.;IAT max.\n"
               ";;;;ms;ms;ms;ms;ms;ms\n" +
               rows;
    }
};

struct RfStatKind
{
    using tPage = tRfStatPage;
    using tHeader = tRfStatHeader;
    using tRecord = tRfStatRecord;
    using PagePtr = OwnedPage<tRfStatPage, RfStatFree>;

    static constexpr int OK = RFSTAT_OK;
    static constexpr int ERR_ARGUMENT = RFSTAT_ERR_ARGUMENT;
    static constexpr int ERR_DELETE = RFSTAT_ERR_DELETE;
    static constexpr int ERR_FORMAT = RFSTAT_ERR_FORMAT;
    static constexpr int ERR_NOT_FOUND = RFSTAT_ERR_NOT_FOUND;
    static constexpr int ERR_SETTING = RFSTAT_ERR_SETTING;
    static constexpr int ERR_VERSION = RFSTAT_ERR_VERSION;

    static constexpr uint32_t kFileKind = FM_KIND_RFSTAT;
    static constexpr const char *kName = "RFSTAT";
    static constexpr const char *kOtherKindFile = "QX410MEM/IPSTAT/IPSTAT01.CSV";
    static constexpr const char *kNewPageName = "new log";

    static constexpr auto create = RfStatCreate;
    static constexpr auto setHeader = RfStatSetHeader;
    static constexpr auto addRecord = RfStatAddRecord;
    static constexpr auto recordCount = RfStatRecordCount;
    static constexpr auto getRecord = RfStatGetRecord;
    static constexpr auto release = RfStatFree;
    static constexpr auto read = RfStatRead;
    static constexpr auto load = RfStatLoad;
    static constexpr auto loadHeader = RfStatLoadHeader;
    static constexpr auto deleteResult = RfStatDeleteResult;
    static constexpr auto listFiles = RfStatListFiles;
    static constexpr auto freeList = RfStatFreeList;

    // The cases both kinds share write levels in dBuV.
    static int write(const tPage *page, const tPageSink *sink)
    {
        return RfStatWrite(page, LEVEL_UNIT_DBUV, sink);
    }
    static int save(const tPage *page, tFmDrive *drive, uint32_t *id)
    {
        return RfStatSave(page, drive, LEVEL_UNIT_DBUV, id);
    }

    static tHeader sampleHeader()
    {
        tHeader h{};
        std::strcpy(h.name, "Roof feed");
        std::strcpy(h.device, "QX-410");
        std::strcpy(h.deviceInfo, "SN 1234");
        std::strcpy(h.channelName, "CH 21");
        h.time = 1600000000;
        h.interval = 10;
        h.duration = 3725;
        h.channelType = RFSTAT_DVBT2;
        h.streamId = 3;
        h.option = 1;
        h.source = 1;
        h.power = 3;
        h.referenceLevel = 10;
        h.attenuation = 35;
        h.bits[0] = 12000;
        h.bits[1] = 120;
        h.bits[2] = 0;
        h.errored[0] = 1;
        h.errored[1] = 2;
        h.errored[2] = 3;
        h.snr[0] = 300;
        h.snr[1] = 315;
        h.snr[2] = 330;
        h.level[0] = 613;
        h.level[1] = 620;
        h.level[2] = 631;
        return h;
    }

    static tRecord sampleRecord(uint32_t i)
    {
        tRecord r{};
        r.time = 1600000000 + 10 * i;
        r.corrected = 5000;
        r.uncorrected = i == 1 ? RFSTAT_NONE64 : 0;
        r.errored[0] = i;
        r.snr[0] = 301;
        r.snr[1] = i == 1 ? RFSTAT_NONE32 : 315;
        r.snr[2] = 329;
        r.level[0] = 612;
        r.level[1] = 618;
        r.level[2] = i == 2 ? RFSTAT_NONE32 : 625;
        return r;
    }

    // A page as the analyser writes it: English, ';', '.', date order 2, 24 hours, dBuV, DVB-T2.
    static constexpr const char *kFixtureFlags = "04004401";
    static constexpr const char *kFixtureRows = "12:00:10 01.02.2020;1.20e+04;;;7;x;61.3;;abc;30.26;31,5;\n"
                                                ";;;;;;;;;;;\n";
    static constexpr const char *kFullRow = "12:00:10 01.02.2020;;;1;2;3;;;;;;\n";
    static constexpr const char *kBadTimeRow = "not a time;1;2;3;4;5;6;7;8;9;10;11\n";

    static std::string fixture(const std::string &metadata = kFixtureFlags, const std::string &rows = "",
                               const std::string &attenuation = "0.7 dB")
    {
        return "RF Statistics page:     Fixture\n"
               "Device:     QX-410 (SN 7)\n"
               "Measured:     12:00:00 01.02.2020\n"
               "Duration/Interval:     00:00:20 / 10 sec\n"
               "Channel Name/Type:     CH 5 / DVB-T2 (PLP = 3)\n"
               "Source, Power, Reference level:     RF, off, Auto\n"
               "Test point attenuation:     " +
               attenuation +
               "\n"
               "Bit Total/Corrected/Uncorrected:     1.20e+04 / 1.00e+00 / 0.00e+00\n"
               "ES/SES/UAT:     1 / 2 / 3\n"
               "MER min/avr/max:     30.0 / 31.5 / 33.0 dB\n"
               "POW min/avr/max:     61.3 / 62.0 / 63.1 dBuV\n"
               "Metadata:     " +
               metadata +
               "\n\n"
               "Time;Corrected;Uncorrected;ES;SES;UAT;POW min;POW avr;POW max;MER min;MER avr;MER max\n"
               ";bit;bit;;;;dBuV;dBuV;dBuV;dB;dB;dB\n" +
               rows;
    }
};

// A page of the kind with the header and the first records sample records.
template <typename Kind>
typename Kind::PagePtr samplePage(const typename Kind::tHeader &header = Kind::sampleHeader(),
                                  uint32_t records = 3)
{
    typename Kind::PagePtr page(Kind::create(10, nullptr));
    EXPECT_EQ(Kind::setHeader(page.page, &header), Kind::OK);
    for (uint32_t i = 0; i < records; ++i) {
        const typename Kind::tRecord record = Kind::sampleRecord(i);
        Kind::addRecord(page.page, &record);
    }
    return page;
}

// The page as the kind writes it; the result to *code, or expected to be OK without one.
template <typename Kind>
std::string writeText(const typename Kind::tPage *page, int *code = nullptr)
{
    std::string text;
    const tPageSink sink = PageStringSink(&text);
    const int result = Kind::write(page, &sink);
    if (code)
        *code = result;
    else
        EXPECT_EQ(result, Kind::OK);
    return text;
}

template <typename Kind>
typename Kind::tPage *readText(const std::string &text, int *code)
{
    tPageTextReader reader;
    const tPageSource source = PageTextSource(&reader, text.data(), text.size());
    return Kind::read(&source, code);
}

// "QX410MEM/RFSTAT/RFSTAT01.CSV" of the kind and number.
template <typename Kind>
std::string pageFileName(int number)
{
    return std::string("QX410MEM/") + Kind::kName + "/" + Kind::kName + (number < 10 ? "0" : "") +
           std::to_string(number) + ".CSV";
}

// The store's id of that file.
template <typename Kind>
uint32_t pageFileId(int number)
{
    return FmMakeFileId(Kind::kFileKind, ("./" + pageFileName<Kind>(number)).c_str());
}

} // namespace StatPageTest
