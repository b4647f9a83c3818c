// The transponders of a satellite: the list of all of them in six read-only columns, and one
// transponder as a column of parameter rows for the transponder dialogs. Which parameter rows are
// shown follows the transponder's standard and the satellite's DLNB flag. Both go through the
// satellite model's per-transponder operations, so every change ends in its changed signal.
#pragma once

#include "documents/parametermodel.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

namespace Ostrel {
namespace Models {

class SatelliteModel;

class TpListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TpListModel(SatelliteModel *satelliteModel);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Adds the library's default transponder at its place; its row, or -1 (and no row announced)
    // when the satellite has no room.
    int addTp();
    void removeTp(int row);

signals:
    void changed();

private:
    friend class SatelliteModel;
    SatelliteModel *m_satelliteModel;
};

// Parameters of a transponder, the rows' IdRole.
enum TpParameter
{
    TpFrequency = 0,
    TpPolarization = 1,
    TpSymbolRate = 2,
    TpStandard = 3,
    TpModulation = 4,
    TpFec = 5,
    TpPls = 6,
    TpDlnbIf = 7,
    TpParameterCount = 8
};

class TpModel : public ParameterModel
{
    Q_OBJECT
public:
    TpModel(SatelliteModel *satelliteModel, int tpIdx);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // False when the library refused the value; the transponder is then unchanged.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    int tpIndex() const { return m_tpIdx; }
    SatelliteModel *satelliteModel() const { return m_satelliteModel; }
    QStringList optionNames(int parameter) const;
    void revert() override;

    QVariant displayText(int parameter) const override;
    QVariant editValue(int parameter) const override;
    QVariant minValue(int parameter) const override;
    QVariant maxValue(int parameter) const override;
    QVariant stepValue(int parameter) const override;
    QVariant delegateType(int parameter) const override;

signals:
    void changed();

private:
    QVariant rowCaption(int section) const override;
    int parameterAt(int row) const override { return m_rows[row]; }
    QVector<int> visibleRows() const;
    // Brings the shown rows to the transponder's present set, announcing each row that goes or comes.
    void updateRows();
    // Writes one parameter; the library's code.
    int write(int parameter, uint value);

    SatelliteModel *m_satelliteModel;
    int m_tpIdx;
    uint m_initial[TpParameterCount];
    QVector<int> m_rows;
};

} // namespace Models
} // namespace Ostrel
