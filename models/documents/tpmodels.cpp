/*
 * Two Qt table models over the transponders of one satellite. One shows the whole list, a row per
 * transponder, and adds or removes entries; the other shows a single transponder as a column of
 * parameters that can be edited. Neither keeps a copy of the live values: reads and writes go
 * through the shared SatelliteModel, so both see the same state. The parameter model does hold the
 * transponder's index, the values it began with, for undoing, and the list of rows now shown,
 * which must be brought up to date after each write because the standard decides which parameters
 * exist.
 */
#include "documents/tpmodels.h"

#include "constants.h"
#include "documents/satmodel.h"
#include "tree/treemodel.h"

#include "satellites/satellite.h"

namespace Ostrel {
namespace Models {

namespace {

constexpr uint kDefaultTpFrequency = 11222; // MHz, where SatAddDefaultTp puts its transponder
constexpr uint kPlsMax = 262142;

// True for a top-level cell of this model within its present row and column counts. The isValid()
// test comes first so that the ordinary empty index is turned down quietly; checkIndex() would log
// a warning for it.
bool inTable(const QAbstractItemModel *model, const QModelIndex &index)
{
    return index.isValid() &&
           model->checkIndex(index, QAbstractItemModel::CheckIndexOption::IndexIsValid |
                                        QAbstractItemModel::CheckIndexOption::ParentIsInvalid);
}

} // namespace

// --- TpListModel ---------------------------------------------------------------------------------

TpListModel::TpListModel(SatelliteModel *satelliteModel)
    : QAbstractTableModel(satelliteModel), m_satelliteModel(satelliteModel)
{
}

int TpListModel::rowCount(const QModelIndex &parent) const
{
    // A negative count reads as an empty table. A flat table must also report no rows under any of
    // its cells, hence the test of parent.
    return parent.isValid() ? 0 : qMax(0, m_satelliteModel->tpCount());
}

int TpListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Constants::transponderColumns.size();
}

QVariant TpListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Constants::transponderColumns.size())
        return Constants::transponderColumns.translated(section);
    return QVariant();
}

QVariant TpListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !inTable(this, index))
        return QVariant();
    // The row number is the transponder's index in the satellite, with no mapping between them.
    const int tp = index.row();
    switch (index.column()) {
    case 0:
        return m_satelliteModel->tpFrequencyText(tp);
    case 1:
        return m_satelliteModel->tpPolarizationText(tp);
    case 2:
        return m_satelliteModel->tpSymbolRateText(tp);
    case 3:
        return m_satelliteModel->tpFecText(tp);
    case 4:
        return m_satelliteModel->tpModulationText(tp);
    default:
        // inTable() has already held the column below columnCount(), so what arrives here is a
        // real column from 5 on.
        return m_satelliteModel->tpStandardText(tp);
    }
}

// Cells of the list are read-only; values are edited through TpModel.
bool TpListModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}

Qt::ItemFlags TpListModel::flags(const QModelIndex &index) const
{
    return inTable(this, index) ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// Returns the row of the new transponder, or -1 with nothing changed or signalled when the
// satellite takes no more.
int TpListModel::addTp()
{
    if (!m_satelliteModel->canAddTp())
        return -1;
    // The new row goes after the transponders at or below its frequency; it is announced before
    // the satellite grows.
    const int count = m_satelliteModel->tpCount();
    // Relies on the transponders standing in ascending order of frequency. With 10700, 11222 and
    // 12500 the loop passes the first two, since an equal frequency is passed too, and stops at
    // row 2.
    int row = 0;
    while (row < count && uint(m_satelliteModel->tpFrequency(row)) <= kDefaultTpFrequency)
        ++row;
    // Views are told the row before SatAddDefaultTp chooses it, so the search above and that
    // function must agree on the place; the assertion below checks this in debug builds.
    beginInsertRows(QModelIndex(), row, row);
    int code = SAT_ERR_OK;
    const int added = SatAddDefaultTp(m_satelliteModel->satellite(), &code);
    endInsertRows();
    Q_ASSERT(added == row);
    emit changed();
    return added;
}

// A row outside the list is ignored, with no signal. The range has to be checked before
// beginRemoveRows(), as views act on that announcement.
void TpListModel::removeTp(int row)
{
    if (row < 0 || row >= m_satelliteModel->tpCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    SatDeleteTp(m_satelliteModel->satellite(), uint32_t(row));
    endRemoveRows();
    emit changed();
}

// --- TpModel -------------------------------------------------------------------------------------

TpModel::TpModel(SatelliteModel *satelliteModel, int tpIdx)
    : ParameterModel(satelliteModel), m_satelliteModel(satelliteModel), m_tpIdx(tpIdx)
{
    // The values revert() goes back to, read once here and indexed by parameter, not by row. All
    // are kept as uint, so an intermediate frequency of -1 is held as 4294967295 and cast back to
    // int when restored.
    m_initial[TpFrequency] = uint(satelliteModel->tpFrequency(tpIdx));
    m_initial[TpPolarization] = uint(satelliteModel->tpPolarization(tpIdx));
    m_initial[TpSymbolRate] = uint(satelliteModel->tpSymbolRate(tpIdx));
    m_initial[TpStandard] = uint(satelliteModel->tpStandard(tpIdx));
    m_initial[TpModulation] = uint(satelliteModel->tpModulation(tpIdx));
    m_initial[TpFec] = uint(satelliteModel->tpFec(tpIdx));
    m_initial[TpPls] = satelliteModel->tpPls(tpIdx);
    m_initial[TpDlnbIf] = uint(satelliteModel->tpIf(tpIdx));
    m_rows = visibleRows();
}

// The parameters that apply now, in display order. DVB-S has no modulation or PLS row: without a
// dLNB it gives 5 rows, while another standard with a dLNB gives all 8. The order of any two
// parameters is the same in every variant, which updateRows() depends on.
QVector<int> TpModel::visibleRows() const
{
    const bool dvbs = m_satelliteModel->tpStandard(m_tpIdx) == SAT_SYS_DVBS;
    QVector<int> rows = {TpFrequency, TpPolarization, TpSymbolRate, TpStandard};
    if (!dvbs)
        rows.append(TpModulation);
    rows.append(TpFec);
    if (!dvbs)
        rows.append(TpPls);
    if (m_satelliteModel->isDlnb())
        rows.append(TpDlnbIf);
    return rows;
}

int TpModel::rowCount(const QModelIndex &parent) const
{
    // Counts m_rows and not visibleRows(): the count may change only between the begin and end
    // calls in updateRows(), or views would lose step with the model.
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant TpModel::rowCaption(int section) const
{
    if (section >= 0 && section < m_rows.size())
        return Constants::transponderRows.translated(m_rows[section]);
    return QVariant();
}

// Asks the satellite again instead of trusting m_rows, which is only as fresh as the last
// updateRows(). A row whose parameter has ceased to apply meanwhile can be neither selected nor
// edited.
Qt::ItemFlags TpModel::flags(const QModelIndex &index) const
{
    if (!isOwnCell(index))
        return Qt::NoItemFlags;
    const int parameter = m_rows[index.row()];
    const bool dvbs = m_satelliteModel->tpStandard(m_tpIdx) == SAT_SYS_DVBS;
    if ((parameter == TpDlnbIf && !m_satelliteModel->isDlnb()) ||
        ((parameter == TpModulation || parameter == TpPls) && dvbs))
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Passes one raw value to the satellite and returns its code; SAT_ERR_OK means it was taken.
int TpModel::write(int parameter, uint value)
{
    SatelliteModel *s = m_satelliteModel;
    switch (parameter) {
    case TpFrequency: {
        bool accepted = false;
        // The setter hands back the transponder's index, which may differ since the list is
        // ordered by frequency. It must be stored, or later reads and writes would go to a
        // neighbour.
        m_tpIdx = s->setTpFrequency(m_tpIdx, value, &accepted);
        return accepted ? SAT_ERR_OK : SAT_ERR_RF_OUT_OF_RANGE;
    }
    case TpPolarization:
        return s->setTpPolarization(m_tpIdx, value);
    case TpSymbolRate:
        return s->setTpSymbolRate(m_tpIdx, value);
    case TpStandard:
        return s->setTpStandard(m_tpIdx, value);
    case TpModulation:
        return s->setTpModulation(m_tpIdx, value);
    case TpFec:
        return s->setTpFec(m_tpIdx, value);
    case TpPls:
        return s->setTpPls(m_tpIdx, value);
    case TpDlnbIf:
        // 4294967295, the editor's "off", is -1.
        return s->setTpIf(m_tpIdx, int(value));
    default:
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    }
}

// A refused value returns false and signals nothing.
bool TpModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isOwnCell(index))
        return false;
    const int parameter = m_rows[index.row()];
    if (write(parameter, value.toUInt()) != SAT_ERR_OK)
        return false;
    // Rows are settled first so that the range signalled next fits them. The whole column is
    // signalled because one write can alter other values and limits: a new standard changes the
    // FEC choices, for example.
    updateRows();
    emit dataChanged(this->index(0, 0), this->index(m_rows.size() - 1, 0));
    emit changed();
    return true;
}

// Moves m_rows to the wanted set by single removals and insertions, not a model reset. From DVB-S
// to DVB-S2 without a dLNB, row 4 holds FEC where modulation is wanted, so modulation is inserted
// there; FEC then matches at row 5, and PLS is added at row 6.
void TpModel::updateRows()
{
    const QVector<int> wanted = visibleRows();
    // Rows that go, from the last up, then rows that come, in order; an open editor on any other
    // row stays where it is.
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        if (!wanted.contains(m_rows[row])) {
            beginRemoveRows(QModelIndex(), row, row);
            m_rows.remove(row);
            endRemoveRows();
        }
    }
    // After the removals m_rows holds only wanted parameters in the wanted order, so a mismatch
    // can only mean that one is missing here.
    for (int row = 0; row < wanted.size(); ++row) {
        if (row >= m_rows.size() || m_rows[row] != wanted[row]) {
            beginInsertRows(QModelIndex(), row, row);
            m_rows.insert(row, wanted[row]);
            endInsertRows();
        }
    }
}

// The names to choose from, where a name's position is the value it stands for. The list is empty
// for parameters that are entered as numbers.
QStringList TpModel::optionNames(int parameter) const
{
    const Constants::NameTable *table = nullptr;
    switch (parameter) {
    case TpPolarization:
        table = &Constants::polarizationNames;
        break;
    case TpStandard:
        table = &Constants::satStandardNames;
        break;
    case TpModulation:
        table = &Constants::modulationNames;
        break;
    case TpFec:
        if (m_satelliteModel->tpStandard(m_tpIdx) == SAT_SYS_DVBS) {
            table = &Constants::fecNamesDvbs;
        } else if (m_satelliteModel->tpStandard(m_tpIdx) == SAT_SYS_DVBS2) {
            // Indexed by the modulation value, so the order of these tables must follow it. A
            // modulation outside 0 to 3 leaves table null, and the list empty.
            const Constants::NameTable *tables[] = {&Constants::fecNamesQpsk, &Constants::fecNames8psk,
                                                    &Constants::fecNames16apsk, &Constants::fecNames32apsk};
            const int modulation = m_satelliteModel->tpModulation(m_tpIdx);
            if (modulation >= 0 && modulation < 4)
                table = tables[modulation];
        }
        break;
    default:
        break;
    }
    QStringList names;
    for (int i = 0; table && i < table->size(); ++i)
        names.append(table->text(i));
    return names;
}

void TpModel::revert()
{
    SatelliteModel *s = m_satelliteModel;
    // Frequency goes first because it may move the transponder, and the following calls need the
    // new index. The standard goes before modulation and FEC, whose ranges depend on it.
    m_tpIdx = s->setTpFrequency(m_tpIdx, m_initial[TpFrequency]);
    s->setTpPolarization(m_tpIdx, m_initial[TpPolarization]);
    s->setTpSymbolRate(m_tpIdx, m_initial[TpSymbolRate]);
    s->setTpStandard(m_tpIdx, m_initial[TpStandard]);
    s->setTpModulation(m_tpIdx, m_initial[TpModulation]);
    s->setTpFec(m_tpIdx, m_initial[TpFec]);
    s->setTpPls(m_tpIdx, m_initial[TpPls]);
    s->setTpIf(m_tpIdx, int(m_initial[TpDlnbIf]));
    updateRows();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, 0));
}

QVariant TpModel::displayText(int parameter) const
{
    SatelliteModel *s = m_satelliteModel;
    switch (parameter) {
    case TpFrequency:
        return s->tpFrequencyText(m_tpIdx);
    case TpPolarization:
        return s->tpPolarizationText(m_tpIdx);
    case TpSymbolRate:
        return s->tpSymbolRateText(m_tpIdx);
    case TpStandard:
        return s->tpStandardText(m_tpIdx);
    case TpModulation:
        return s->tpModulationText(m_tpIdx);
    case TpFec:
        return s->tpFecText(m_tpIdx);
    case TpPls:
        return s->tpPlsText(m_tpIdx);
    case TpDlnbIf:
        return s->tpIfText(m_tpIdx);
    default:
        return QVariant();
    }
}

// The raw number behind displayText(), in the form write() takes back.
QVariant TpModel::editValue(int parameter) const
{
    SatelliteModel *s = m_satelliteModel;
    switch (parameter) {
    case TpFrequency:
        return uint(s->tpFrequency(m_tpIdx));
    case TpPolarization:
        return uint(s->tpPolarization(m_tpIdx));
    case TpSymbolRate:
        return uint(s->tpSymbolRate(m_tpIdx));
    case TpStandard:
        return uint(s->tpStandard(m_tpIdx));
    case TpModulation:
        return uint(s->tpModulation(m_tpIdx));
    case TpFec:
        return uint(s->tpFec(m_tpIdx));
    case TpPls:
        return s->tpPls(m_tpIdx);
    case TpDlnbIf:
        return uint(s->tpIf(m_tpIdx));
    default:
        return QVariant();
    }
}

// Lower limit for an editor, inclusive; an empty QVariant means there is none. It depends on the
// transponder's present state, so it should be asked anew after a write.
QVariant TpModel::minValue(int parameter) const
{
    SatelliteModel *s = m_satelliteModel;
    switch (parameter) {
    case TpFrequency:
        return uint(s->tpFrequencyMin(m_tpIdx));
    case TpSymbolRate:
        return uint(s->tpSymbolRateMin(m_tpIdx));
    case TpStandard:
    case TpPls:
        return uint(1);
    case TpPolarization:
    case TpModulation:
    case TpFec:
        return uint(0);
    case TpDlnbIf:
        return uint(s->tpIfMin(m_tpIdx));
    default:
        return QVariant();
    }
}

QVariant TpModel::maxValue(int parameter) const
{
    SatelliteModel *s = m_satelliteModel;
    switch (parameter) {
    case TpFrequency:
        return uint(s->tpFrequencyMax(m_tpIdx));
    case TpPolarization:
        return uint(3);
    case TpSymbolRate:
        return uint(s->tpSymbolRateMax(m_tpIdx));
    case TpStandard:
        return uint(2);
    // DVB-S leaves the single value 0, DVB-S2 allows 0 to 3, matching the four FEC tables in
    // optionNames(); any other standard has no limit to give.
    case TpModulation: {
        const int standard = s->tpStandard(m_tpIdx);
        if (standard == SAT_SYS_DVBS)
            return uint(0);
        return standard == SAT_SYS_DVBS2 ? QVariant(uint(3)) : QVariant();
    }
    case TpFec: {
        // The count itself is the highest value, not one less: a count of 11 allows 0 to 11. A
        // negative count gives no limit.
        const int count = s->tpFecCount(m_tpIdx);
        return count >= 0 ? QVariant(uint(count)) : QVariant();
    }
    case TpPls:
        return kPlsMax;
    case TpDlnbIf:
        return uint(s->tpIfMax(m_tpIdx));
    default:
        return QVariant();
    }
}

// Only parameters entered as numbers have a step; those picked from a list return an empty
// QVariant.
QVariant TpModel::stepValue(int parameter) const
{
    switch (parameter) {
    case TpFrequency:
    case TpPls:
    case TpDlnbIf:
        return uint(1);
    case TpSymbolRate:
        return uint(100);
    default:
        return QVariant();
    }
}

// The number tells the view's delegate which editor to use. The four parameters sharing 2 are
// those for which optionNames() has tables, so a new list parameter needs an entry in both.
QVariant TpModel::delegateType(int parameter) const
{
    switch (parameter) {
    case TpFrequency:
        return uint(3);
    case TpSymbolRate:
        return uint(4);
    case TpPls:
        return uint(6);
    case TpDlnbIf:
        return uint(7);
    case TpPolarization:
    case TpStandard:
    case TpModulation:
    case TpFec:
        return uint(2);
    default:
        return QVariant();
    }
}

} // namespace Models
} // namespace Ostrel
