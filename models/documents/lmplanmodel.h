// One limit class of a limit plan as a two-column table (minimum, maximum): each row a parameter,
// each cell a limit of the record or absent. Levels are shown in the level unit of the settings,
// bit error ratios as "1E-07" texts; each limit's range comes from the plan's scratch copy, never
// from the edited plan.
#pragma once

#include <QAbstractTableModel>

struct tLmPlan;

namespace Ostrel {
namespace Models {

class LmPlanFile;
struct LimitCell;

class LmPlanModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    LmPlanModel(LmPlanFile *file, int limitClass);

    int limitClass() const { return m_limitClass; }
    int levelUnits() const { return m_levelUnits; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Answers false for another role, an absent cell or a value the plan did not take.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Tells the views that the plan's values may have changed.
    void refresh();

    int toDbuv(int value) const;
    int fromDbuv(int value) const;
    int toDbuvOrOff(int value) const;
    int fromDbuvOrOff(int value) const;

    QModelIndex firstEditableIndex() const;
    QModelIndex lastEditableIndex() const;
    QModelIndex nextEditableIndex(const QModelIndex &from) const;
    QModelIndex previousEditableIndex(const QModelIndex &from) const;

signals:
    void changed();

public slots:
    void setLevelUnits(int newUnits);

private:
    // A valid index of this model inside its rows and columns (no warning for others).
    bool isOwnCell(const QModelIndex &index) const;
    const LimitCell *cell(const QModelIndex &index) const;
    int signalKind() const { return m_limitClass - 1; }
    bool isEditable(int cellNumber) const;
    QModelIndex cellIndex(int cellNumber) const;
    int cellCount() const { return rowCount() * columnCount(); }

    LmPlanFile *m_file;
    int m_limitClass;
    int m_levelUnits = 0;
};

} // namespace Models
} // namespace Ostrel
