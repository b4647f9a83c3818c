// The header table of one satellite (name, orbital position, range, transponder count, update
// date) and the access the transponder models use: per-transponder getters, setters and display
// texts over the satellite record, the transponder list model, and a working copy of the whole
// satellite that the transponder dialogs edit and that is written back only when it differs.
// The satellite record belongs to the document (or the LNB profile); the model never frees it.
#pragma once

#include "documents/parametermodel.h"

#include <QDate>
#include <QString>

struct tSatellite;

namespace Ostrel {
namespace Models {

class TpListModel;
class TpModel;

// Two columns: the row captions ("Parameter"), then the values ("Value").
class SatelliteModel : public ParameterModel
{
    Q_OBJECT
public:
    explicit SatelliteModel(tSatellite *satellite);
    ~SatelliteModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Header.
    QString name() const;
    void setName(const QString &name);
    static int maxNameLength() { return 31; }
    uint orbitalPosition() const;
    // False when the library refused the position (above 3600); changed is emitted in every case.
    bool setOrbitalPosition(const uint &position);
    QString positionText() const;
    int bandMask() const;
    QString rangeText() const;
    int tpCount() const;
    QDate modificationDate() const;
    QVariant displayText(int row) const override;
    QVariant editValue(int row) const override;
    QVariant minValue(int row) const override;
    QVariant maxValue(int row) const override;
    QVariant stepValue(int row) const override;
    QVariant delegateType(int row) const override;

    tSatellite *satellite() const { return m_satellite; }
    void setSatellite(tSatellite *const &satellite) { m_satellite = satellite; }
    bool isDlnb() const { return m_dlnb; }
    void setDlnb(bool dlnb) { m_dlnb = dlnb; }
    // Announces that the satellite changed under the model: views re-read everything.
    void refresh();
    // The same in two halves, around a change made to the satellite by others.
    void beginRefresh();
    void endRefresh();

    // Transponder list.
    TpListModel *tpListModel() const { return m_tpList; }
    TpModel *createTpModel(int tpIdx);
    int addTp();
    void removeTp(int row);
    bool canAddTp() const;

    // Transponders. Getters answer the library's values; setters answer the library's code and
    // emit changed, also when the library refused the value.
    int tpFrequency(int tpIdx) const;
    int tpFrequencyMin(int tpIdx) const;
    int tpFrequencyMax(int tpIdx) const;
    // The transponder's new index; its old one, without a signal, when the library refused (then
    // *accepted, when given, is false).
    int setTpFrequency(int tpIdx, uint mhz, bool *accepted = nullptr);
    QString tpFrequencyText(int tpIdx) const;
    int tpPolarization(int tpIdx) const;
    int setTpPolarization(int tpIdx, uint polarization);
    QString tpPolarizationText(int tpIdx) const;
    int tpSymbolRate(int tpIdx) const;
    int tpSymbolRateMin(int tpIdx) const;
    int tpSymbolRateMax(int tpIdx) const;
    int setTpSymbolRate(int tpIdx, uint symbolRate);
    QString tpSymbolRateText(int tpIdx) const;
    int tpFec(int tpIdx) const;
    int tpFecCount(int tpIdx) const;
    int setTpFec(int tpIdx, uint fec);
    QString tpFecText(int tpIdx) const;
    int tpModulation(int tpIdx) const;
    int setTpModulation(int tpIdx, uint modulation);
    QString tpModulationText(int tpIdx) const;
    int tpStandard(int tpIdx) const;
    int setTpStandard(int tpIdx, uint standard);
    QString tpStandardText(int tpIdx) const;
    uint tpPls(int tpIdx) const;
    int setTpPls(int tpIdx, uint pls);
    QString tpPlsText(int tpIdx) const;
    int tpIf(int tpIdx) const;
    int tpIfMin(int tpIdx) const;
    int tpIfMax(int tpIdx) const;
    int setTpIf(int tpIdx, int mhz);
    QString tpIfText(int tpIdx) const;

    // Working copy.
    SatelliteModel *workingCopy();
    void refreshWorkingCopy();
    // 17 when the copy equals the satellite (nothing copied), 0 when it was copied in, else the
    // library's code.
    int applyWorkingCopy();
    void dropWorkingCopy();

signals:
    void changed();

private:
    QVariant rowCaption(int section) const override;
    void createWorkingCopy();

    TpListModel *m_tpList;
    tSatellite *m_satellite;
    SatelliteModel *m_workingCopy = nullptr;
    bool m_dlnb = false;
};

} // namespace Models
} // namespace Ostrel
