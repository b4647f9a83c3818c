// The table model of one channel plan: one row per channel (number, name, frequency, type), the
// per-channel getters, setters and display texts the channel model and the views use, the
// channel-list operations of the view and the dialogs, and the working copy the dialogs edit.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

struct tChPlan;
struct tChannel;

namespace Ostrel {
namespace Models {

class ChannelModel;

class ChPlanModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        ChannelColumn = 0,
        NameColumn = 1,
        FrequencyColumn = 2,
        TypeColumn = 3,
        ColumnCount = 4
    };
    enum CountKind
    {
        AllChannels = 0,
        TvChannels = 1,
        FmChannels = 2
    };

    explicit ChPlanModel(tChPlan *plan);
    ~ChPlanModel() override;

    tChPlan *plan() const { return m_plan; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Tells the views that the plan's content may have changed; a changed channel count resets.
    void refresh();

    int channelCount(int which) const;
    bool canAddTvChannel() const;
    uint countOfType(int type) const;
    QStringList typeStatistics() const;
    ChannelModel *createChannelModel(uint channelIdx);
    int removeChannel(uint channelIdx);
    tChannel *copyChannel(uint channelIdx) const;
    static void freeChannel(tChannel *channel);
    int insertChannel(const tChannel *channel, uint systemRow);
    int addChannelAfter(uint channelIdx);
    bool canAddChannel(uint channelIdx) const;
    int addChannel(uint systemRow, uint type);
    // Puts record in place of channel channelIdx, at its place in frequency order; its new index.
    int replaceChannel(uint channelIdx, const tChannel *record);
    void clear();
    int systemRowForChannel(uint channelIdx) const;
    uint systemRowOfChannel(uint channelIdx) const;

    ChPlanModel *workingCopy();
    void refreshWorkingCopy();
    void applyWorkingCopy();

    int channelType(uint channelIdx) const;
    uint channelFrequency(uint channelIdx) const;
    QString channelName(uint channelIdx) const;
    int channelStandard(uint channelIdx) const;
    int channelColorSystem(uint channelIdx) const;
    int channelAudio(uint channelIdx) const;
    int channelAudio2Offset(uint channelIdx) const;
    int channelSnrMethod(uint channelIdx) const;
    int channelNoiseBandwidth(uint channelIdx) const;
    int channelNoiseOffset(uint channelIdx) const;
    int channelConstellation(uint channelIdx) const;
    int channelSymbolRate(uint channelIdx) const;
    int channelBandwidth(uint channelIdx) const;

    // Type and frequency answer the channel's index after re-sorting, -1 when refused; the others
    // the library's code (0 done).
    int setChannelType(const int &type, uint channelIdx);
    int setChannelFrequency(const uint &hz, uint channelIdx);
    int setChannelName(const QString &name, uint channelIdx);
    int setChannelStandard(const int &value, uint channelIdx);
    int setChannelColorSystem(const int &value, uint channelIdx);
    int setChannelAudio(const int &value, uint channelIdx);
    int setChannelAudio2Offset(const int &hz, uint channelIdx);
    int setChannelSnrMethod(const int &value, uint channelIdx);
    int setChannelNoiseBandwidth(const int &hz, uint channelIdx);
    int setChannelNoiseOffset(const int &hz, uint channelIdx);
    int setChannelConstellation(const int &value, uint channelIdx);
    int setChannelSymbolRate(const int &ksps, uint channelIdx);
    int setChannelBandwidth(const int &hz, uint channelIdx);

    QVariant typeText(uint channelIdx) const;
    QVariant channelIdText(uint channelIdx) const;
    QVariant frequencyText(uint channelIdx) const;
    QVariant nameText(uint channelIdx) const;
    QVariant standardText(uint channelIdx) const;
    QVariant colorSystemText(uint channelIdx) const;
    QVariant audioText(uint channelIdx) const;
    QVariant audio2OffsetText(uint channelIdx) const;
    QVariant snrMethodText(uint channelIdx) const;
    QVariant noiseBandwidthText(uint channelIdx) const;
    QVariant noiseOffsetText(uint channelIdx) const;
    QVariant constellationText(uint channelIdx) const;
    QVariant symbolRateText(uint channelIdx) const;
    QVariant bandwidthText(uint channelIdx) const;

signals:
    void changed();

private:
    // A valid index of this model inside its rows and columns (no warning for others).
    bool isOwnCell(const QModelIndex &index) const;
    // Inserts a copy of channel and moves it onto systemRow's frequency. Answers the index or -1;
    // *full tells whether the plan had no room (otherwise the frequency was refused, and the
    // inserted copy is taken out again).
    int insertOnRow(const tChannel *channel, uint systemRow, bool *full);
    // "88.00 FM" or "21 ch" for a channel of type on frequency hz and TV-system row.
    QString newChannelName(uint type, uint hz, uint systemRow) const;
    void createWorkingCopy();
    void dropWorkingCopy();
    // dataChanged over the rows between two positions of a channel that may have moved.
    void announceMove(uint from, int to);
    void beginPlanReset();
    void endPlanReset();

    tChPlan *m_plan;
    ChPlanModel *m_workingCopy = nullptr;
    int m_announcedRows = 0;
};

} // namespace Models
} // namespace Ostrel
