// One channel of a channel plan as a one-column table of fourteen parameter rows, for the channel
// dialogs. Rows that do not apply to the channel's type answer empty flags (the visibility proxy
// hides them); each row reports its editor, range and step under the parameter roles. Edits reach
// the plan at once and keep the dependent parameters consistent (name, TV-system defaults, type
// defaults, companion values).
#pragma once

#include "documents/parametermodel.h"

#include <QSet>

struct tChPlan;
struct tChannel;

namespace Ostrel {
namespace Models {

class ChPlanModel;

class ChannelModel : public ParameterModel
{
    Q_OBJECT
public:
    enum Row
    {
        TypeRow = 0,
        NumberRow = 1,
        FrequencyRow = 2,
        NameRow = 3,
        StandardRow = 4,
        ColorSystemRow = 5,
        AudioRow = 6,
        Audio2OffsetRow = 7,
        BandwidthRow = 8,
        SnrMethodRow = 9,
        NoiseBandwidthRow = 10,
        NoiseOffsetRow = 11,
        ConstellationRow = 12,
        SymbolRateRow = 13,
        RowCount = 14
    };

    ChannelModel(ChPlanModel *planModel, uint channelIdx);
    ~ChannelModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Answers false when the role, cell or value is refused.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    int channelType() const;
    uint channelIndex() const { return m_channelIdx; }
    QSet<int> allowedValues(int row) const;
    bool isRowShown(int row) const;
    void setRangeMode(bool on) { m_rangeMode = on; }
    void setFmExcluded(bool on) { m_fmExcluded = on; }

    // Row setters; each answers false when the plan refused the value.
    bool setType(const uint &type);
    bool setSystemRow(const int &row);
    bool setFrequency(const uint &hz);
    bool setName(const QString &name);
    bool setStandard(const uint &value);
    bool setColorSystem(const uint &value);
    bool setAudio(const uint &value);
    bool setAudio2Offset(const uint &hz);
    bool setBandwidth(const uint &hz);
    bool setSnrMethod(const uint &value);
    bool setNoiseBandwidth(const uint &hz);
    bool setNoiseOffset(const uint &hz);
    bool setConstellation(const uint &value);
    bool setSymbolRate(const uint &ksps);

    void restoreChannel();

signals:
    void typeChanged(uint typeIdx);

private:
    QVariant rowCaption(int section) const override;
    QVariant displayText(int row) const override;
    QVariant editValue(int row) const override;
    QVariant minValue(int row) const override;
    QVariant maxValue(int row) const override;
    QVariant stepValue(int row) const override;
    QVariant delegateType(int row) const override;
    QVariant decimals(int row) const override;
    void rowChanged(int row);
    void applySystemDefaults();
    void applyTypeDefaults(uint type);

    ChPlanModel *m_planModel;
    uint m_channelIdx;
    tChannel *m_savedChannel;
    QModelIndex m_rowIndex[RowCount];
    bool m_rangeMode = false;
    bool m_fmExcluded = false;
};

} // namespace Models
} // namespace Ostrel
