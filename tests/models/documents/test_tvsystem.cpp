/*
 * Checks TvSystem, a read-only channel table chosen by the "common/TvSystem" setting. Each test
 * plants the setting before it constructs the object, which then either holds one system's
 * channels or stays empty. Lookups run from row to frequency and from frequency back to row.
 * select() exchanges the table in memory, and the setting follows only when storeSelection() is
 * called.
 */
#include "documents/tvsystem.h"
#include "document_fixtures.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSettings>

using namespace Ostrel::Models;
using DocumentFixtures::TvSystemSetting;

// There are four systems, 0 to 3, so 4 is the first index past the end. The text "-1" does convert
// to a number and is out of range, unlike the text in the next test.
TEST(TvSystem, AbsentOrOutOfRangeSettingMeansNoSystem)
{
    for (const QVariant &value : {QVariant(), QVariant(4), QVariant(9), QVariant(QStringLiteral("-1"))}) {
        TvSystemSetting setting(value);
        TvSystem system;
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_FALSE(system.isLoaded());
        EXPECT_EQ(system.currentIndex(), -1);
        EXPECT_EQ(system.rowCount(), 0);
        EXPECT_EQ(system.columnCount(), 0);
        EXPECT_FALSE(system.index(0, 0).isValid());
        EXPECT_EQ(system.channelFrequency(0, 0), 0u);
        // This frequency lies inside the first channel of system 0, so the -1 comes from the
        // missing table and not from a gap between channels.
        EXPECT_EQ(system.rowForFrequency(52500000), -1);
        EXPECT_TRUE(system.channelIds().isEmpty());

        // Without a loaded system nothing is written: an absent setting stays absent and a 9 stays
        // 9, instead of being replaced by -1.
        system.storeSelection();
        const QVariant stored = QSettings().value(QStringLiteral("common/TvSystem"));
        EXPECT_EQ(stored, value.isValid() ? value : QVariant());
    }
}

// Converting such text to an integer gives 0 in Qt, which is a valid index, so the result differs
// from that of an absent setting.
TEST(TvSystem, ValueThatIsNoNumberReadsAsTheFirstSystem)
{
    TvSystemSetting setting(QStringLiteral("abc"));
    TvSystem system;
    EXPECT_TRUE(system.isLoaded());
    EXPECT_EQ(system.currentIndex(), 0);
    EXPECT_EQ(system.name(), QStringLiteral("OIRT"));
}

TEST(TvSystem, ShowsTheChannelTableOfTheConfiguredSystem)
{
    TvSystemSetting setting(0);
    TvSystem system;
    QAbstractItemModelTester tester(&system, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(system.isLoaded());
    EXPECT_EQ(system.columnCount(), 12);
    EXPECT_GT(system.rowCount(), 0);
    EXPECT_EQ(system.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Video frequency"));
    EXPECT_EQ(system.headerData(11, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_FALSE(system.headerData(12, Qt::Horizontal).isValid());
    EXPECT_FALSE(system.headerData(0, Qt::Vertical).isValid());

    // Channel 1 of the system: D/K with PAL, 8 MHz wide from 48.5 MHz.
    const QList<QVariant> row0 = {49750000u, 52500000u, 48500000u, 56500000u, 6500000,      56250000u,
                                  8000000u,  6000000u,  3u,        1u,        QString("1"), QString()};
    // The row is consistent in itself: 48.5 MHz plus the 8 MHz width gives the upper edge 56.5
    // with 52.5 as centre, and the vision carrier 49.75 plus 6.5 gives the sound carrier 56.25.
    for (int column = 0; column < 12; ++column) {
        const QVariant value = system.data(system.index(0, column));
        EXPECT_EQ(value, row0.at(column)) << column;
        // Compared separately because QVariant treats equal numbers of different types as equal,
        // while column 4 must be a signed int and its neighbours unsigned.
        EXPECT_EQ(value.userType(), row0.at(column).userType()) << column;
    }
    EXPECT_FALSE(system.data(system.index(0, 0), Qt::EditRole).isValid());
    EXPECT_EQ(system.flags(system.index(0, 0)), Qt::ItemIsEnabled);
    EXPECT_FALSE(system.index(system.rowCount(), 0).isValid());
    EXPECT_FALSE(system.index(0, 12).isValid());

    EXPECT_EQ(system.channelFrequency(0, 0), 49750000u); // analog: vision carrier
    EXPECT_EQ(system.channelFrequency(0, 1), 49750000u); // pilot
    EXPECT_EQ(system.channelFrequency(0, 2), 52500000u); // FM radio and digital types: centre
    EXPECT_EQ(system.channelFrequency(0, 7), 52500000u);
    EXPECT_EQ(system.channelFrequency(-1, 0), 0u);
    EXPECT_EQ(system.channelId(system.rowCount()), QString());
    EXPECT_EQ(system.channelIds().size(), system.rowCount());
    // Only analog channels are labelled here; type 2 gets an empty text although the row exists.
    EXPECT_EQ(system.channelLabel(0, 0), QStringLiteral("1 ch"));
    EXPECT_EQ(system.channelLabel(0, 2), QString());
    EXPECT_EQ(system.channelLabel(-1, 0), QString());
}

// A channel covers its lower edge but not its upper one. With 47 to 54 MHz followed directly by
// the next channel, 54000000 therefore belongs to row 1 alone.
TEST(TvSystem, FrequencyLookupExcludesTheUpperEdge)
{
    TvSystemSetting setting(1);
    TvSystem system;
    ASSERT_EQ(system.name(), QStringLiteral("CCIR"));
    const struct
    {
        uint hz;
        int row;
    } cases[] = {
        {46999999, -1},                   // below every channel
        {47000000, 0},                    // lower edge inside
        {53999999, 0},     {54000000, 1}, // upper edge of the first channel is the lower edge of the second
        {4000000000u, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(system.rowForFrequency(c.hz), c.row) << c.hz;
        EXPECT_EQ(system.channelIdForFrequency(c.hz), c.row == -1 ? QString() : system.channelId(c.row))
            << c.hz;
    }
}

TEST(TvSystem, SelectReplacesTheTableAndStoresOnlyWhenLoaded)
{
    TvSystemSetting setting(0);
    TvSystem system;
    const int oirtRows = system.rowCount();
    // An index past the last system is ignored, and the current table stays as it was.
    system.select(7);
    EXPECT_EQ(system.currentIndex(), 0);
    EXPECT_EQ(system.rowCount(), oirtRows);

    system.select(1);
    EXPECT_EQ(system.currentIndex(), 1);
    EXPECT_EQ(system.name(), QStringLiteral("CCIR"));
    // A different row count shows that the channels were exchanged and not just the index and
    // name.
    EXPECT_NE(system.rowCount(), oirtRows);
    system.storeSelection();
    EXPECT_EQ(QSettings().value(QStringLiteral("common/TvSystem")).toInt(), 1);
    // A fresh object picks up the stored choice, which closes the circle from select() through the
    // setting.
    EXPECT_EQ(TvSystem().currentIndex(), 1);

    EXPECT_EQ(TvSystem::systemNames(), (QStringList{"OIRT", "CCIR", "Australian", "Australian SBAND"}));
}
