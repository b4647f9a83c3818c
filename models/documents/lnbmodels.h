// The models of an LNB profile: the profile as one row per LNB (name and satellite), one LNB as a
// column of 17 parameter rows with the satellite model of its input and one model per local
// oscillator, and one oscillator as five parameter rows. Child models are kept for the life of
// their owner and pointed at the records again when the profile changes, so a model that a view
// holds is never deleted under it; every such change is announced as a reset before views read.
#pragma once

#include "documents/parametermodel.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QVector>

struct tLnbCfg;
struct tLnbLo;
struct tLnbProfile;
struct tSatellite;
class QStandardItemModel;

namespace Ostrel {
namespace Models {

class LnbCfgModel;
class LnbCfgLoModel;
class LnbFile;
class SatelliteModel;

class SatLnbCfgModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SatLnbCfgModel(LnbFile *file);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Points the LNB models at the profile's records again.
    void rebuild();
    int lnbCount() const;
    LnbCfgModel *lnbCfg(int i) const;
    tLnbProfile *profile() const;
    LnbFile *file() const { return m_file; }
    void addLnb();
    void removeLastLnb();
    bool checkBands() const;
    // The first LNB whose oscillator bands do not fit the IF range; -1 when all do.
    int firstLnbOutsideIfRange() const;
    QStandardItemModel *lnbTypeChoices() const;
    QStandardItemModel *satelliteChoices() const;

signals:
    void changed();

private:
    LnbCfgModel *modelFor(int i);

    LnbFile *m_file;
    // One model per slot used so far; those at or past the LNB count point at no record.
    QVector<LnbCfgModel *> m_lnbs;
};

class LnbCfgModel : public ParameterModel
{
    Q_OBJECT
public:
    LnbCfgModel(tLnbCfg *lnb, tSatellite *satellite, SatLnbCfgModel *owner);
    ~LnbCfgModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // False for the present value and for a value the library refused.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QString name() const;
    void setName(const QString &name);
    static int maxNameLength() { return 31; }
    int lnbType() const;
    int heterodyneSelecting() const;
    int polarizationSelecting() const;
    bool bandsValid() const;

    tLnbCfg *lnb() const { return m_lnb; }
    SatelliteModel *satelliteModel() const { return m_satelliteModel; }
    SatLnbCfgModel *profileModel() const { return m_owner; }
    int loModelCount() const;
    LnbCfgLoModel *loModel(uint i) const;
    void rebuildLoModels();
    // Points the model at another record (or none) and announces it.
    void setLnb(tLnbCfg *lnb, tSatellite *satellite);

public slots:
    void lnbTypeChanged(QModelIndex index);
    void satelliteChanged(QModelIndex index);

signals:
    void losChanged();
    void changed();

private:
    bool editable(int row) const;
    QVariant rowCaption(int section) const override;
    bool hasRecord() const override { return m_lnb != nullptr; }
    QVariant editValue(int row) const override;
    QVariant displayText(int row) const override;
    QVariant delegateType(int row) const override;
    QVariant minValue(int row) const override;
    QVariant maxValue(int row) const override;
    int write(int row, const QVariant &value);
    // Around a change of the oscillator rows: the LO models announce a reset before it.
    void beginLoChange();
    void endLoChange();

    tLnbCfg *m_lnb;
    QVector<LnbCfgLoModel *> m_loModels; // kept; those past the LNB's oscillator count show nothing
    SatelliteModel *m_satelliteModel;
    SatLnbCfgModel *m_owner;
};

class LnbCfgLoModel : public ParameterModel
{
    Q_OBJECT
public:
    LnbCfgLoModel(LnbCfgModel *owner, int row);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    tLnbLo *lo() const;
    QSet<int> allowedValues(const QModelIndex &index) const;
    QSet<int> allowedValues(int parameter) const;
    QString polarizationName(int code) const;
    QString loSelectingName(int code) const;
    void refresh();

signals:
    void changed();

private:
    friend class LnbCfgModel;
    bool editable(int row) const;
    QVariant rowCaption(int section) const override;
    bool hasRecord() const override { return lo() != nullptr; }
    QVariant editValue(int row) const override;
    QVariant displayText(int row) const override;
    QVariant delegateType(int row) const override;
    QVariant minValue(int row) const override;
    QVariant maxValue(int row) const override;

    LnbCfgModel *m_owner;
    int m_row; // the oscillator row of the LNB record
};

} // namespace Models
} // namespace Ostrel
