// The configured TV channel system ("common/TvSystem") as a flat read-only table: one row per
// channel of the built-in system, twelve columns of frequencies, bandwidths, standard and texts.
// Instances are short-lived: each reads the setting when it is made, so a selection stored by one
// reaches only instances made after it.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>

struct tTvSystem;

namespace Ostrel {
namespace Models {

class TvSystem : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column
    {
        VisionCarrierColumn = 0,
        CentreColumn = 1,
        LowerEdgeColumn = 2,
        UpperEdgeColumn = 3,
        SoundOffsetColumn = 4,
        SoundCarrierColumn = 5,
        BandwidthColumn = 6,
        VideoBandwidthColumn = 7,
        StandardColumn = 8,
        ColorSystemColumn = 9,
        NumberColumn = 10,
        NameColumn = 11,
        ColumnCount = 12
    };

    explicit TvSystem(QObject *parent = nullptr);
    ~TvSystem() override;

    bool isLoaded() const { return m_loaded; }
    int currentIndex() const { return m_loaded ? m_index : -1; }
    void select(uint index);
    void storeSelection() const;
    void setLoaded(bool loaded) { m_loaded = loaded; }
    static QStringList systemNames();
    QString name() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Row helpers: a row outside the table (and -1) gives 0 or an empty text.
    int channelCount() const { return rowCount(); }
    // The centre for FM radio and the digital types, the vision carrier for analog and pilot.
    uint channelFrequency(int row, uint channelType) const;
    uint lowerEdge(int row) const;
    uint upperEdge(int row) const;
    uint bandwidth(int row) const;
    uint standard(int row) const;
    uint colorSystem(int row) const;
    QString channelId(int row) const;
    QStringList channelIds() const;
    // The first row with lower edge <= hz < upper edge; -1 when none holds it.
    int rowForFrequency(uint hz) const;
    QString channelIdForFrequency(uint hz) const;
    // "%1 ch" with the channel number; empty for FM radio or row -1.
    QString channelLabel(int row, int channelType) const;

private:
    QVariant cell(int row, int column) const;

    bool m_loaded = false;
    tTvSystem *m_handle = nullptr;
    int m_index = -1;
};

} // namespace Models
} // namespace Ostrel
