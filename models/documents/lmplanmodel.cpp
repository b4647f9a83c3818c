/*
 * Shows and edits the limits of one class as a table of minimum and maximum cells. A constant
 * table maps class, row and column to a getter and setter pair, and data(), setData() and flags()
 * all find their cell through cell(). Values are read from and written to the file's plan, while
 * range questions run on its scratch plan. Levels are stored in dBuV and converted to the chosen
 * unit on the way out and back on the way in. The navigation methods walk the same cells by a
 * running number, using flags() to skip absent ones.
 */
#include "documents/lmplanmodel.h"

#include "constants.h"
#include "documents/lmplanfile.h"
#include "settingskeys.h"
#include "tree/treemodel.h"

#include "base/levelunit.h"
#include "channels/lmplan.h"

#include <QSettings>

#include <cmath>

namespace Ostrel {
namespace Models {

// Decides how a stored number is presented: plain values go out unchanged, levels pass through the
// unit conversion, and BER values are exponents shown as text.
enum CellKind
{
    PlainCell,
    LevelCell,
    BerCell
};

// The setter answers the value the plan holds afterwards, which data() uses to learn bounds and
// setData() to detect a refusal.
struct LimitCell
{
    CellKind kind;
    tLmGetter get; // null: the cell is absent
    tLmSetter set;
};

// The cells of every class: up to seven rows of (minimum, maximum).
namespace {
// Classes with fewer rows leave the rest zero-initialised, so their getters are null and cell()
// treats them as absent. The row order has to match the captions in
// Constants::limitParameterNames, since both are indexed by the same row.
const int kMaxRows = 7;
#define NONE                                                                                                 \
    {                                                                                                        \
        PlainCell, nullptr, nullptr                                                                          \
    }
// The name is pasted onto both prefixes: PLAIN(CnMin) yields LmGetCnMin and LmSetCnMin.
#define PLAIN(name)                                                                                          \
    {                                                                                                        \
        PlainCell, LmGet##name, LmSet##name                                                                  \
    }
#define LEVEL_MIN                                                                                            \
    {                                                                                                        \
        LevelCell, LmGetLevelMin, LmSetLevelMin                                                              \
    }
#define LEVEL_MAX                                                                                            \
    {                                                                                                        \
        LevelCell, LmGetLevelMax, LmSetLevelMax                                                              \
    }
#define BER(name)                                                                                            \
    {                                                                                                        \
        BerCell, LmGet##name, LmSet##name                                                                    \
    }
// clang-format off
const LimitCell kCells[LimitClassCount][kMaxRows][2] = {
    { // general
        {NONE, {PlainCell, LmKindGetAllDeltaMax, LmKindSetAllDeltaMax}},
        {{PlainCell, LmKindGetAndgDeltaMin, LmKindSetAndgDeltaMin}, {PlainCell, LmKindGetAndgDeltaMax, LmKindSetAndgDeltaMax}},
        {NONE, {PlainCell, LmKindGetAdjDeltaMax, LmKindSetAdjDeltaMax}},
    },
    { // analog
        {LEVEL_MIN, LEVEL_MAX},
        {PLAIN(Va1stMin), PLAIN(Va1stMax)},
        {PLAIN(Va2ndMin), PLAIN(Va2ndMax)},
        {PLAIN(VaNicamMin), PLAIN(VaNicamMax)},
        {PLAIN(CnMin), NONE},
    },
    { // pilot
        {LEVEL_MIN, LEVEL_MAX},
        {PLAIN(CnMin), NONE},
    },
    { // FM radio
        {LEVEL_MIN, LEVEL_MAX},
    },
    { // digital
        {LEVEL_MIN, LEVEL_MAX},
        {PLAIN(CnMin), NONE},
    },
    { // DVB-C with the J.83 types
        {LEVEL_MIN, LEVEL_MAX},
        {PLAIN(MerQam64Min), NONE},
        {PLAIN(MerQam128Min), NONE},
        {PLAIN(MerQam256Min), NONE},
        {NONE, BER(PostBerMax)},
    },
    { // DVB-T
        {LEVEL_MIN, LEVEL_MAX},
        {PLAIN(MerQpskMin), NONE},
        {PLAIN(MerQam16Min), NONE},
        {PLAIN(MerQam64Min), NONE},
        {NONE, BER(PreBerMax)},
        {NONE, BER(PostBerMax)},
    },
    { // DVB-T2
        {LEVEL_MIN, LEVEL_MAX},
        {PLAIN(MerQpskMin), NONE},
        {PLAIN(MerQam16Min), NONE},
        {PLAIN(MerQam64Min), NONE},
        {PLAIN(MerQam256Min), NONE},
        {NONE, BER(PreBerMax)},
        {NONE, BER(PostBerMax)},
    },
};
// clang-format on
#undef NONE
#undef PLAIN
#undef LEVEL_MIN
#undef LEVEL_MAX
#undef BER

// A command asks for a move or a default, not for a number, so the value that results cannot be
// compared with the request.
bool isCommand(int value)
{
    return value == LM_CMD_DEFAULT || value == LM_CMD_UP || value == LM_CMD_DOWN || value == LM_CMD_MIN ||
           value == LM_CMD_MAX;
}
} // namespace

LmPlanModel::LmPlanModel(LmPlanFile *file, int limitClass)
    : QAbstractTableModel(file), m_file(file), m_limitClass(limitClass)
{
    const int units = QSettings().value(Settings::levelUnitsKey, LEVEL_UNIT_DBUV).toInt();
    // A unit outside the three is shown as dBuV.
    m_levelUnits = units >= LEVEL_UNIT_DBUV && units <= LEVEL_UNIT_DBM ? units : LEVEL_UNIT_DBUV;
}

int LmPlanModel::rowCount(const QModelIndex &parent) const
{
    // The class is checked before it indexes the caption list. Cells have no children, so a valid
    // parent has no rows.
    if (parent.isValid() || m_limitClass < 0 || m_limitClass >= LimitClassCount)
        return 0;
    return Constants::limitParameterNames.at(m_limitClass)->size();
}

int LmPlanModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Constants::limitColumns.size();
}

QVariant LmPlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section >= Constants::limitColumns.size())
            return QVariant();
        return Constants::limitColumns.translated(section);
    }
    if (section >= rowCount())
        return QVariant();
    QString caption = Constants::limitParameterNames.at(m_limitClass)->translated(section);
    // Captions of level rows carry a placeholder for the unit; calling arg() on a caption without
    // one would make Qt log a warning.
    if (caption.contains(QLatin1String("%1")))
        caption = caption.arg(Constants::levelUnitNames.translated(m_levelUnits));
    return caption;
}

const LimitCell *LmPlanModel::cell(const QModelIndex &index) const
{
    if (!isOwnCell(index))
        return nullptr;
    // The row count comes from the caption list, so the row is checked against the size of the
    // cell table as well.
    if (m_limitClass < 0 || m_limitClass >= LimitClassCount || index.row() >= kMaxRows)
        return nullptr;
    const LimitCell *c = &kCells[m_limitClass][index.row()][index.column()];
    return c->get ? c : nullptr;
}

QVariant LmPlanModel::data(const QModelIndex &index, int role) const
{
    const LimitCell *c = cell(index);
    if (c == nullptr || m_file->plan() == nullptr)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const int value = c->get(m_file->plan(), signalKind());
        if (c->kind == LevelCell)
            return fromDbuvOrOff(value);
        if (c->kind == BerCell) {
            if (value == LM_OFF)
                return tr("Off");
            // Padded to two digits: a stored 4 reads "1E-04".
            return QStringLiteral("1E-%1").arg(value, 2, 10, QLatin1Char('0'));
        }
        return value;
    }
    case MinValueRole:
    case MaxValueRole: {
        // The commands go to the scratch copy: asking a range never changes the edited plan.
        const int command = role == MinValueRole ? LM_CMD_MIN : LM_CMD_MAX;
        // The setter answers the bound it reached, in dBuV for a level, so it is converted like
        // the displayed value.
        const int bound = c->set(m_file->boundsPlan(), signalKind(), command);
        return c->kind == LevelCell ? fromDbuvOrOff(bound) : bound;
    }
    // Gives the bare exponent, or LM_OFF, where the display role gives text; other kinds of cell
    // answer nothing.
    case BerValueRole:
        if (c->kind == BerCell)
            return c->get(m_file->plan(), signalKind());
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags LmPlanModel::flags(const QModelIndex &index) const
{
    // An absent cell or a closed plan has no display value and so gets no flags, which also makes
    // the navigation below pass over it.
    if (!data(index, Qt::DisplayRole).isValid())
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
}

bool LmPlanModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole)
        return false;
    const LimitCell *c = cell(index);
    if (c == nullptr || m_file->plan() == nullptr)
        return false;
    int requested = value.toInt();
    // Editors work in the displayed unit, the plan in dBuV.
    if (c->kind == LevelCell)
        requested = toDbuvOrOff(requested);
    const int stored = c->set(m_file->plan(), signalKind(), requested);
    // Sent even when the value was refused, so that views fall back to what the plan really holds.
    // The range spans the whole table, not just the edited cell.
    emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, columnCount() - 1));
    emit changed();
    if (stored == LM_INVALID)
        return false;
    // A clamped or kept value means the plan did not take the one asked for.
    return isCommand(requested) || stored == requested;
}

// The number of rows depends on the class and not on the plan's content, so a layout change is
// enough to make views read the cells again.
void LmPlanModel::refresh()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void LmPlanModel::setLevelUnits(int newUnits)
{
    m_levelUnits = newUnits >= LEVEL_UNIT_DBUV && newUnits <= LEVEL_UNIT_DBM ? newUnits : LEVEL_UNIT_DBUV;
    // Level captions contain the unit, so the row headers must be redrawn along with the values.
    // The stored limits do not change.
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    refresh();
}

int LmPlanModel::toDbuv(int value) const
{
    // Rounds to the nearest whole number, where a bare cast would cut towards zero: -48.75 becomes
    // -49, not -48.
    return int(std::lround(LevelToDbuv(float(value), m_levelUnits)));
}

int LmPlanModel::fromDbuv(int value) const
{
    return int(std::lround(LevelFromDbuv(float(value), m_levelUnits)));
}

int LmPlanModel::toDbuvOrOff(int value) const
{
    // LM_OFF is a marker and not a level; converting it would turn a switched-off limit into an
    // ordinary number.
    return value == LM_OFF ? value : toDbuv(value);
}

int LmPlanModel::fromDbuvOrOff(int value) const
{
    return value == LM_OFF ? value : fromDbuv(value);
}

// --- Navigation over editable cells, row by row --------------------------------------------------

QModelIndex LmPlanModel::cellIndex(int cellNumber) const
{
    // Cells are numbered from left to right, then down: with two columns, cell 5 is row 2, column
    // 1.
    return index(cellNumber / columnCount(), cellNumber % columnCount());
}

bool LmPlanModel::isEditable(int cellNumber) const
{
    return flags(cellIndex(cellNumber)).testFlag(Qt::ItemIsEditable);
}

QModelIndex LmPlanModel::firstEditableIndex() const
{
    // In the general class the first row has no minimum, so the search passes cell 0 and stops at
    // cell 1.
    for (int i = 0; i < cellCount(); ++i) {
        if (isEditable(i))
            return cellIndex(i);
    }
    return QModelIndex();
}

QModelIndex LmPlanModel::lastEditableIndex() const
{
    for (int i = cellCount() - 1; i >= 0; --i) {
        if (isEditable(i))
            return cellIndex(i);
    }
    return QModelIndex();
}

QModelIndex LmPlanModel::nextEditableIndex(const QModelIndex &from) const
{
    if (!from.isValid() || from.model() != this)
        return firstEditableIndex();
    const int count = cellCount();
    const int start = from.row() * columnCount() + from.column();
    // Wraps past the end and stops before returning to the start, so a lone editable cell gets an
    // invalid index. With the pilot class's two rows, going on from cell 2 skips the absent cell 3
    // and arrives at cell 0.
    for (int step = 1; step < count; ++step) {
        const int i = (start + step) % count;
        if (isEditable(i))
            return cellIndex(i);
    }
    return QModelIndex();
}

QModelIndex LmPlanModel::previousEditableIndex(const QModelIndex &from) const
{
    if (!from.isValid() || from.model() != this)
        return lastEditableIndex();
    const int count = cellCount();
    const int start = from.row() * columnCount() + from.column();
    for (int step = 1; step < count; ++step) {
        // Adding count keeps the left side of the remainder positive: from cell 0 of 4, step 1
        // gives 3 where a plain -1 % 4 would give -1.
        const int i = (start - step + count) % count;
        if (isEditable(i))
            return cellIndex(i);
    }
    return QModelIndex();
}

bool LmPlanModel::isOwnCell(const QModelIndex &index) const
{
    // Also rejects indexes of other models, whose rows and columns would otherwise be used on this
    // table.
    return index.isValid() && index.model() == this && !index.parent().isValid() &&
           index.row() < rowCount() && index.column() < columnCount();
}

} // namespace Models
} // namespace Ostrel
