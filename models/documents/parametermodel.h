// The base of the parameter tables that are edited one value at a time (a channel, a transponder,
// a satellite's header, an LNB, a local oscillator): one row per parameter, its value in the
// column "Value" and its caption down the side (the satellite's header puts the captions in a
// column of their own), and the roles the parameter delegates read, each answered by a hook of
// the model for the row's parameter. It is not a document model and holds no record: which rows
// show, what a row holds, its flags and how a value is written stay with each model.
#pragma once

#include <QAbstractTableModel>

namespace Ostrel {
namespace Models {

class ParameterModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ParameterModel(QObject *parent = nullptr);
    ~ParameterModel() override;

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Qt::DisplayRole only: "Value" (untranslated) over column 0, the row captions down the side.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The display and edit values, DelegateRole, the range and step roles and DecimalsValueRole
    // from the hooks; IdRole is the row's parameter. Invalid for any other role or cell.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    // A valid index of this model inside its rows and columns (no warning for others).
    bool isOwnCell(const QModelIndex &index) const;
    // The caption of the row at section; invalid outside the rows.
    virtual QVariant rowCaption(int section) const = 0;
    // The parameter a row shows: the row itself unless the model leaves rows out.
    virtual int parameterAt(int row) const;
    // False while the model points at no record: then no cell has data.
    virtual bool hasRecord() const;

    // The hooks, by parameter; those not given answer an invalid value.
    virtual QVariant displayText(int parameter) const = 0;
    virtual QVariant editValue(int parameter) const = 0;
    virtual QVariant minValue(int parameter) const;
    virtual QVariant maxValue(int parameter) const;
    virtual QVariant stepValue(int parameter) const;
    virtual QVariant delegateType(int parameter) const;
    virtual QVariant decimals(int parameter) const;
};

} // namespace Models
} // namespace Ostrel
