// The inputs that the fuzz targets of fuzz/datalib found, kept as fixtures in this folder (one
// sub-folder a target, named as the target), each run through the target's own round-trip check:
// a loader that takes the file gives a record that saves, reloads unchanged and saves to the same
// bytes again. scripts/fuzz_target.sh also starts each target from these files.
#include "roundtrip_checks.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

using Check = std::string (*)(const uint8_t *, size_t);

struct Target
{
    const char *folder;
    Check check;
};

const Target kTargets[] = {
    {"fuzz_ini", RoundTrip::checkIni},       {"fuzz_tvplan", RoundTrip::checkTvPlan},
    {"fuzz_tvlim", RoundTrip::checkTvLim},   {"fuzz_sat", RoundTrip::checkSat},
    {"fuzz_satlnb", RoundTrip::checkSatLnb}, {"fuzz_chlog", RoundTrip::checkChLog},
    {"fuzz_rfstat", RoundTrip::checkRfStat}, {"fuzz_ipstat", RoundTrip::checkIpStat},
    {"fuzz_mpegan", RoundTrip::checkMpegAn},
};

int runFolder(const Target &target)
{
    const QDir folder(QStringLiteral(OSTREL_FUZZ_FIXTURES "/") + QLatin1String(target.folder));
    int count = 0;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        const std::string difference =
            target.check(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        EXPECT_EQ(difference, "") << target.folder << "/" << name.toStdString();
        ++count;
    }
    return count;
}

} // namespace

TEST(FuzzFound, EveryFixtureRoundTrips)
{
    int count = 0;
    for (const Target &target : kTargets)
        count += runFolder(target);
    EXPECT_GT(count, 0);
}

// The files that the seed writers make (the library's own output) round-trip too.
TEST(FuzzFound, EverySeedTheLibraryWritesRoundTrips)
{
    using Seeds = void (*)(const char *);
    const struct
    {
        Seeds seeds;
        Check check;
    } kinds[] = {{RoundTrip::seedsIni, RoundTrip::checkIni},       {RoundTrip::seedsTvPlan, RoundTrip::checkTvPlan},
                 {RoundTrip::seedsTvLim, RoundTrip::checkTvLim},   {RoundTrip::seedsSat, RoundTrip::checkSat},
                 {RoundTrip::seedsSatLnb, RoundTrip::checkSatLnb}, {RoundTrip::seedsChLog, RoundTrip::checkChLog},
                 {RoundTrip::seedsRfStat, RoundTrip::checkRfStat}, {RoundTrip::seedsIpStat, RoundTrip::checkIpStat},
                 {RoundTrip::seedsMpegAn, RoundTrip::checkMpegAn}};
    int n = 0;
    for (const auto &kind : kinds) {
        const QString folder = QDir::tempPath() + QStringLiteral("/ostrel-seeds-%1").arg(++n);
        QDir(folder).removeRecursively();
        kind.seeds(QFile::encodeName(folder).constData());
        const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(files.isEmpty()) << n;
        for (const QString &name : files) {
            QFile file(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_EQ(kind.check(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), "")
                << n << " " << name.toStdString();
        }
        QDir(folder).removeRecursively();
    }
}
