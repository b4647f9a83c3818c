/*
 * Answers a view's questions by turning the index into a parameter and the role into one virtual
 * hook of the derived model. data() maps the row through parameterAt() once, so its hooks get
 * parameters, not rows. headerData() passes the section on unmapped, so a model that leaves rows
 * out has to map it in its own rowCaption().
 */
#include "documents/parametermodel.h"

#include "constants.h"
#include "tree/treemodel.h"

namespace Ostrel {
namespace Models {

ParameterModel::ParameterModel(QObject *parent) : QAbstractTableModel(parent) {}

ParameterModel::~ParameterModel() = default;

int ParameterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant ParameterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section == 0 ? QVariant(Constants::valueColumn.text(0)) : QVariant();
    return rowCaption(section);
}

QVariant ParameterModel::data(const QModelIndex &index, int role) const
{
    // Tested before any hook runs, so hooks called from here can count on a record and a row in
    // range.
    if (!isOwnCell(index) || !hasRecord())
        return QVariant();
    const int parameter = parameterAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(parameter);
    case Qt::EditRole:
        return editValue(parameter);
    case DelegateRole:
        return delegateType(parameter);
    case MinValueRole:
        return minValue(parameter);
    case MaxValueRole:
        return maxValue(parameter);
    case StepValueRole:
        return stepValue(parameter);
    case DecimalsValueRole:
        return decimals(parameter);
    case IdRole:
        return parameter;
    default:
        return QVariant();
    }
}

bool ParameterModel::isOwnCell(const QModelIndex &index) const
{
    // A valid index has no negative row or column, so only upper bounds are tested. rowCount() is
    // the derived model's: once it returns 5, an index kept from row 5 is refused.
    return index.isValid() && index.model() == this && !index.parent().isValid() &&
           index.row() < rowCount() && index.column() < columnCount();
}

int ParameterModel::parameterAt(int row) const
{
    return row;
}

bool ParameterModel::hasRecord() const
{
    return true;
}

QVariant ParameterModel::minValue(int) const
{
    return QVariant();
}

QVariant ParameterModel::maxValue(int) const
{
    return QVariant();
}

QVariant ParameterModel::stepValue(int) const
{
    return QVariant();
}

QVariant ParameterModel::delegateType(int) const
{
    return QVariant();
}

QVariant ParameterModel::decimals(int) const
{
    return QVariant();
}

} // namespace Models
} // namespace Ostrel
