/*
 * Table models over the profile record that an LnbFile holds: the list of LNBs, a parameter table
 * for an LNB and one for an oscillator, with a satellite model beside them. They keep no parameter
 * values themselves but read and write the record, and pass changed upwards from oscillator or
 * satellite to LNB to profile. Models are reused when records come and go, so one that a view
 * still shows may point at no record. Steps that swap or rewrite an LNB's oscillators run between
 * beginLoChange and endLoChange, which reset the oscillator models around them.
 */
#include "documents/lnbmodels.h"

#include "constants.h"
#include "devicetext.h"
#include "units.h"
#include "documents/lnbfile.h"
#include "documents/satmodel.h"
#include "tree/storage.h"
#include "tree/treemodel.h"

#include "satellites/lnb.h"
#include "satellites/satellite.h"

#include <QCoreApplication>
#include <QIcon>
#include <QStandardItemModel>

#include <memory>

namespace Ostrel {
namespace Models {

namespace {

// checkIndex also refuses an index of another model or one outside the current rows and columns.
// The isValid test comes first so that an empty index gets a plain false, without the warning that
// checkIndex can log.
bool inTable(const QAbstractItemModel *model, const QModelIndex &index)
{
    return index.isValid() &&
           model->checkIndex(index, QAbstractItemModel::CheckIndexOption::IndexIsValid |
                                        QAbstractItemModel::CheckIndexOption::ParentIsInvalid);
}

// Whole MHz, without group separators ("1210 MHz", never "1,210 MHz").
QString frequencyText(uint mhz)
{
    return UnitsToStringPrec(Units::Frequency(double(mhz), 1e6), 0, true);
}

QIcon ownLnbIcon()
{
    return QIcon(QStringLiteral(":/icons/light/Save.png"));
}

QString satelliteTitle(const SatelliteModel *model, const QString &separator)
{
    return model->positionText() + separator + model->name();
}

// Rows of an LNB.
enum LnbRow
{
    NameRow = 0,
    TypeRow = 1,
    LoControlRow = 2,
    PolControlRow = 3,
    SwitchOrderRow = 4,
    Diseqc10Row = 5,
    Diseqc11Row = 6,
    ToneBurstRow = 7,
    SlotCountRow = 8,
    // Slot n of the user bands lies in row 9 + n, so slot 3 is row 12 and the last of the eight
    // slots is row 16.
    FirstSlotRow = 9,
    LnbRowCount = 17
};

// Rows of an oscillator.
enum LoRow
{
    LoFrequencyRow = 0,
    BandMinRow = 1,
    // The order counts: delegateType and maxValue of the oscillator table treat the rows up to
    // this one as frequencies and the rows after it as codes.
    BandMaxRow = 2,
    LoPolarizationRow = 3,
    LoSelectRow = 4,
    LoRowCount = 5
};

// User bands that come into view when the slot count grows: those of the single-cable preset,
// then the four the analyser adds for eight userBands.
const uint32_t kDefaultSlots[LNB_MAX_SCR] = {1210, 1420, 1680, 2040, 1484, 1586, 1688, 1790};

// Answers the name table of a row whose value is a code. The name, slot count and user band rows
// get null, and displayText formats those itself.
const Constants::NameTable *codeTable(int row)
{
    switch (row) {
    case TypeRow:
        return &Constants::lnbTypeNames;
    case LoControlRow:
        return &Constants::heterodyneSelectingNames;
    case PolControlRow:
        return &Constants::polarizationSelectingNames;
    case SwitchOrderRow:
        return &Constants::switchOrderNames;
    case Diseqc10Row:
        return &Constants::diseqc10InputNames;
    case Diseqc11Row:
        return &Constants::diseqc11InputNames;
    case ToneBurstRow:
        return &Constants::toneBurstInputNames;
    default:
        return nullptr;
    }
}

// Indexed by row, from NameRow to SlotCountRow, so a row added in between needs its entry here at
// the same place. The 31 of the name row matches what name() can read into its 32-byte buffer
// beside the closing zero.
const int kLnbMaxValues[SlotCountRow + 1] = {31, 5, 2, 2, 2, 4, 16, 2, 8};

// The same satellite in every part that a copy carries.
bool sameSatellite(const tSatellite *a, const tSatellite *b)
{
    // Both start at 0, so the comparison has defined values even if a getter writes nothing.
    uint32_t positionA = 0;
    uint32_t positionB = 0;
    SatGetOrbPos(a, &positionA);
    SatGetOrbPos(b, &positionB);
    return positionA == positionB && SatCompare(a, b, 3) == SAT_ERR_EQUAL;
}

} // namespace

// --- SatLnbCfgModel ------------------------------------------------------------------------------

SatLnbCfgModel::SatLnbCfgModel(LnbFile *file) : QAbstractTableModel(file), m_file(file)
{
    rebuild();
}

tLnbProfile *SatLnbCfgModel::profile() const
{
    return m_file ? m_file->profile() : nullptr;
}

int SatLnbCfgModel::lnbCount() const
{
    // A negative answer counts as no LNBs, which keeps rowCount and the loops over the LNBs from
    // seeing a negative number.
    return qMax(0, LnbProfileLnbCount(profile()));
}

LnbCfgModel *SatLnbCfgModel::lnbCfg(int i) const
{
    // Checked against both counts, since m_lnbs can be longer than the profile. After the third of
    // three LNBs is removed, m_lnbs still has three entries but lnbCount() is 2, so index 2 gives
    // null instead of an emptied model.
    return i >= 0 && i < lnbCount() && i < m_lnbs.size() ? m_lnbs[i] : nullptr;
}

// Points the model at position i to the profile's current record, or creates it. A new model is
// appended, so callers must go upwards without gaps: i may be at most m_lnbs.size(). The signal is
// connected only on creation, so a reused model does not report twice.
LnbCfgModel *SatLnbCfgModel::modelFor(int i)
{
    tLnbCfg *record = LnbProfileLnb(profile(), uint32_t(i));
    tSatellite *satellite = LnbCfgGetSatellite(record);
    if (i < m_lnbs.size()) {
        m_lnbs[i]->setLnb(record, satellite);
        return m_lnbs[i];
    }
    auto *model = new LnbCfgModel(record, satellite, this);
    connect(model, &LnbCfgModel::changed, this, &SatLnbCfgModel::changed);
    m_lnbs.append(model);
    return model;
}

void SatLnbCfgModel::rebuild()
{
    beginResetModel();
    const int count = lnbCount();
    for (int i = 0; i < count; ++i)
        modelFor(i);
    // Models beyond the profile's count are kept for views that may still show them, but are
    // detached from their records.
    for (int i = count; i < m_lnbs.size(); ++i)
        m_lnbs[i]->setLnb(nullptr, nullptr);
    endResetModel();
    emit changed();
}

int SatLnbCfgModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : lnbCount();
}

int SatLnbCfgModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Constants::lnbProfileColumns.size();
}

QVariant SatLnbCfgModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Constants::lnbProfileColumns.size())
        return Constants::lnbProfileColumns.text(section);
    return QVariant();
}

QVariant SatLnbCfgModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !inTable(this, index))
        return QVariant();
    const LnbCfgModel *lnb = lnbCfg(index.row());
    if (!lnb)
        return QVariant();
    if (index.column() == 0)
        return lnb->name();
    return satelliteTitle(lnb->satelliteModel(), QStringLiteral(" "));
}

void SatLnbCfgModel::addLnb()
{
    tLnbProfile *p = profile();
    const int count = lnbCount();
    // All limits are tested before beginInsertRows, because an announced row must really be there
    // when endInsertRows is called.
    if (!p || count >= int(LNB_MAX_INPUTS) || uint32_t(count) >= p->capacity)
        return;
    beginInsertRows(QModelIndex(), count, count);
    tLnbCfg *record = LnbProfileAddLnb(p, nullptr);
    // Type and name are set before modelFor, so that the new model finds a finished record when it
    // first reads the type.
    LnbCfgSetType(record, LNB_TYPE_1LO);
    LnbCfgSetName(record, Constants::lnbPresetNames.at(0));
    modelFor(count);
    endInsertRows();
    emit changed();
}

void SatLnbCfgModel::removeLastLnb()
{
    const int count = lnbCount();
    // The last remaining LNB is never removed here.
    if (count <= 1)
        return;
    const int last = count - 1;
    beginRemoveRows(QModelIndex(), last, last);
    // The model stays for a view that still shows it; it points at no record any more.
    LnbCfgModel *model = m_lnbs[last];
    // Taken before setLnb clears the model's pointer. The record is removed only after the model
    // has let go of it, so no view can read it through the model afterwards.
    tLnbCfg *record = model->lnb();
    model->setLnb(nullptr, nullptr);
    LnbProfileRemoveLnb(record);
    endRemoveRows();
    emit changed();
}

bool SatLnbCfgModel::checkBands() const
{
    return firstLnbOutsideIfRange() < 0;
}

// Answers the index of the first LNB whose bands fail the check, or -1 when none does, which
// includes an empty profile. The loop relies on a model for each record, which rebuild and addLnb
// provide.
int SatLnbCfgModel::firstLnbOutsideIfRange() const
{
    for (int i = 0; i < lnbCount(); ++i)
        if (!lnbCfg(i)->bandsValid())
            return i;
    return -1;
}

// The user data tells both kinds of entry apart: the profile's own LNBs are negative, presets
// count from 0. LNB 0 is stored as -1 and LNB 2 as -3; the extra one keeps LNB 0 from colliding
// with preset 0. The returned model has no parent, so the caller owns it.
QStandardItemModel *SatLnbCfgModel::lnbTypeChoices() const
{
    auto *choices = new QStandardItemModel(0, 1);
    for (int i = 0; i < lnbCount(); ++i) {
        auto *item = new QStandardItem(ownLnbIcon(), lnbCfg(i)->name());
        item->setData(-(i + 1), Qt::UserRole);
        choices->appendRow(item);
    }
    for (int p = 0; p < Constants::lnbPresetNames.size(); ++p) {
        auto *item = new QStandardItem(Constants::lnbPresetNames.text(p));
        item->setData(p, Qt::UserRole);
        choices->appendRow(item);
    }
    return choices;
}

// Own satellites use the same negative numbers as in lnbTypeChoices. satelliteChanged takes a
// number from 0 upwards as the id of a satellite to load. Without a storage the list holds the
// profile's own satellites only. The caller owns the model.
QStandardItemModel *SatLnbCfgModel::satelliteChoices() const
{
    auto *choices = new QStandardItemModel(0, 1);
    for (int i = 0; i < lnbCount(); ++i) {
        auto *item = new QStandardItem(ownLnbIcon(),
                                       satelliteTitle(lnbCfg(i)->satelliteModel(), QStringLiteral(" - ")));
        item->setData(-(i + 1), Qt::UserRole);
        choices->appendRow(item);
    }
    if (Storage *storage = m_file ? m_file->storage() : nullptr)
        storage->fillSatelliteList(choices);
    return choices;
}

// --- LnbCfgModel ---------------------------------------------------------------------------------

LnbCfgModel::LnbCfgModel(tLnbCfg *lnb, tSatellite *satellite, SatLnbCfgModel *owner)
    : ParameterModel(owner), m_lnb(lnb), m_satelliteModel(new SatelliteModel(satellite)), m_owner(owner)
{
    m_satelliteModel->setDlnb(lnbType() == LNB_TYPE_DLNB);
    connect(m_satelliteModel, &SatelliteModel::changed, this, &LnbCfgModel::changed);
    // Called without beginLoChange on purpose: there are no oscillator models yet, so nothing is
    // reset and only the creating loop has work to do.
    endLoChange();
}

LnbCfgModel::~LnbCfgModel()
{
    // The oscillator models and the satellite model are created without a parent object, so they
    // have to be deleted by hand.
    qDeleteAll(m_loModels);
    delete m_satelliteModel;
}

void LnbCfgModel::setLnb(tLnbCfg *lnb, tSatellite *satellite)
{
    // The resets are opened before m_lnb changes and closed after everything points at the new
    // record, so no view reads a mixture of both. The dual flag passed to setDlnb depends on the
    // new record's type and therefore follows the assignment.
    beginResetModel();
    beginLoChange();
    m_satelliteModel->beginRefresh();
    m_lnb = lnb;
    m_satelliteModel->setSatellite(satellite);
    m_satelliteModel->setDlnb(lnbType() == LNB_TYPE_DLNB);
    m_satelliteModel->endRefresh();
    endLoChange();
    endResetModel();
}

int LnbCfgModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : LnbRowCount;
}

QVariant LnbCfgModel::rowCaption(int section) const
{
    return section >= 0 && section < LnbRowCount ? QVariant(Constants::lnbRows.translated(section))
                                                 : QVariant();
}

QString LnbCfgModel::name() const
{
    // Zeroed first, so the text is empty when no name is written into it.
    char buffer[32] = {0};
    LnbCfgGetName(m_lnb, buffer, sizeof buffer);
    return fromDeviceText(buffer);
}

void LnbCfgModel::setName(const QString &name)
{
    LnbCfgSetName(m_lnb, toDeviceText(name).constData());
    emit changed();
}

int LnbCfgModel::lnbType() const
{
    return LnbCfgGetType(m_lnb);
}

int LnbCfgModel::heterodyneSelecting() const
{
    return LnbCfgGetLoControl(m_lnb);
}

int LnbCfgModel::polarizationSelecting() const
{
    // Read without the getter's side effect on a "1lo" row: looking never changes the record.
    return lnbType() < 0 ? -1 : int(m_lnb->polControl);
}

// An LNB model without a record counts as not valid.
bool LnbCfgModel::bandsValid() const
{
    return m_lnb && LnbCfgCheckBands(m_lnb) == CFG_ERR_OK;
}

// The list of oscillator models grows but does not shrink before destruction. If a record goes
// from four oscillators to one, four models remain and this answers 1.
int LnbCfgModel::loModelCount() const
{
    return qMin(m_loModels.size(), LnbCfgLoCount(m_lnb));
}

LnbCfgLoModel *LnbCfgModel::loModel(uint i) const
{
    return int(i) < loModelCount() ? m_loModels[int(i)] : nullptr;
}

// Must be paired with endLoChange, with the change to the record in between. The list of models
// may not change before that call, or resets would be closed that were never opened.
void LnbCfgModel::beginLoChange()
{
    for (LnbCfgLoModel *model : qAsConst(m_loModels))
        model->beginResetModel();
}

void LnbCfgModel::endLoChange()
{
    for (LnbCfgLoModel *model : qAsConst(m_loModels))
        model->endResetModel();
    // New models are added only after the loop above, since they have no open reset to end. A
    // smaller oscillator count removes nothing; loModelCount hides the surplus.
    for (int i = m_loModels.size(); i < LnbCfgLoCount(m_lnb); ++i) {
        auto *model = new LnbCfgLoModel(this, i);
        connect(model, &LnbCfgLoModel::changed, this, &LnbCfgModel::changed);
        m_loModels.append(model);
    }
}

void LnbCfgModel::rebuildLoModels()
{
    // Nothing happens between the two calls: the pair alone makes the views read all oscillators
    // again and adds models that are still lacking.
    beginLoChange();
    endLoChange();
    emit changed();
    emit losChanged();
}

bool LnbCfgModel::editable(int row) const
{
    const int type = lnbType();
    if (type < 0)
        return false;
    // Relies on the numeric order of the type codes: those up to LNB_TYPE_4LO have switch
    // settings, the single-cable type and the dual type do not.
    const bool switched = type <= LNB_TYPE_4LO;
    uint32_t userBands[LNB_MAX_SCR] = {};
    switch (row) {
    case NameRow:
    case TypeRow:
        return true;
    case LoControlRow:
        return type == LNB_TYPE_2LO;
    case PolControlRow:
        return type == LNB_TYPE_1LO || type == LNB_TYPE_2LO;
    case SwitchOrderRow:
        return switched;
    case Diseqc10Row:
    case Diseqc11Row:
    case ToneBurstRow:
        return switched && LnbCfgGetSwitchOrder(m_lnb) != 0;
    case SlotCountRow:
        return type == LNB_TYPE_SCR;
    default: {
        const int count = LnbCfgGetScrSlots(m_lnb, userBands);
        // With a slot count of 4, rows 9 to 12 can be edited and rows 13 to 16 are locked; with 8,
        // all of them can be edited.
        if (row < FirstSlotRow + 4)
            return type == LNB_TYPE_SCR && count != 0;
        return type == LNB_TYPE_SCR && count == int(LNB_MAX_SCR);
    }
    }
}

QVariant LnbCfgModel::editValue(int row) const
{
    if (lnbType() < 0)
        return QVariant();
    switch (row) {
    case NameRow:
        return name();
    case TypeRow:
        return lnbType();
    case LoControlRow:
        return heterodyneSelecting();
    case PolControlRow:
        return polarizationSelecting();
    case SwitchOrderRow:
        return LnbCfgGetSwitchOrder(m_lnb);
    case Diseqc10Row:
        return LnbCfgGetDiseqc10Input(m_lnb);
    case Diseqc11Row:
        return LnbCfgGetDiseqc11Input(m_lnb);
    case ToneBurstRow:
        return LnbCfgGetToneBurstInput(m_lnb);
    default: {
        uint32_t userBands[LNB_MAX_SCR] = {};
        const int count = LnbCfgGetScrSlots(m_lnb, userBands);
        if (row == SlotCountRow)
            return count;
        const int slot = row - FirstSlotRow;
        // A slot beyond the count has no value, and displayText turns that into an empty text.
        // With a count of 4, row 12 shows slot 3 and row 13 stays blank.
        return slot < count ? QVariant(uint(userBands[slot])) : QVariant();
    }
    }
}

QVariant LnbCfgModel::displayText(int row) const
{
    const QVariant value = editValue(row);
    if (!value.isValid())
        return QString();
    if (row == NameRow)
        return value;
    if (const Constants::NameTable *table = codeTable(row))
        return table->translated(value.toInt());
    if (row == SlotCountRow)
        return QString::number(value.toInt());
    return frequencyText(value.toUInt());
}

QVariant LnbCfgModel::delegateType(int row) const
{
    // The numbers agree with those of the oscillator table: 2 for a code, here also the slot
    // count, and 3 for a frequency.
    return row == NameRow ? 1 : row <= SlotCountRow ? 2 : 3;
}

QVariant LnbCfgModel::minValue(int row) const
{
    return row <= SlotCountRow ? 0 : LNB_IF_MIN;
}

QVariant LnbCfgModel::maxValue(int row) const
{
    return row <= SlotCountRow ? kLnbMaxValues[row] : LNB_IF_MAX;
}

Qt::ItemFlags LnbCfgModel::flags(const QModelIndex &index) const
{
    // A locked cell gets no flags at all, so it is neither enabled nor selectable.
    if (!isOwnCell(index) || !editable(index.row()))
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Writes one row to the record and answers the result code. Apart from losChanged and the
// oscillator resets, signals are left to setData, which sends them only on success. A value that
// is no number reads as 0.
int LnbCfgModel::write(int row, const QVariant &value)
{
    const uint v = value.toUInt();
    switch (row) {
    case NameRow:
        return LnbCfgSetName(m_lnb, toDeviceText(value.toString()).constData());
    case TypeRow: {
        if (v > LNB_TYPE_DLNB)
            return CFG_ERR_BAD_INPUT_PARAMETERS;
        // A new type can change the number of oscillators, so their models are reset around it and
        // missing ones are created afterwards.
        beginLoChange();
        const int code = LnbCfgSetType(m_lnb, v);
        endLoChange();
        // Read back from the record instead of taken from v, so it is also right when the type was
        // refused.
        m_satelliteModel->setDlnb(lnbType() == LNB_TYPE_DLNB);
        emit losChanged();
        return code;
    }
    case LoControlRow:
    case PolControlRow: {
        // Both controls rewrite the oscillators' select and polarisation codes.
        beginLoChange();
        const int code = row == LoControlRow ? LnbCfgSetLoControl(m_lnb, v) : LnbCfgSetPolControl(m_lnb, v);
        endLoChange();
        return code;
    }
    case SwitchOrderRow:
        return LnbCfgSetSwitchOrder(m_lnb, v);
    case Diseqc10Row:
        return LnbCfgSetDiseqc10Input(m_lnb, v);
    case Diseqc11Row:
        return LnbCfgSetDiseqc11Input(m_lnb, v);
    case ToneBurstRow:
        return LnbCfgSetToneBurstInput(m_lnb, v);
    case SlotCountRow: {
        // The file knows no other counts: anything else would not read back.
        if (v != 0 && v != 4 && v != LNB_MAX_SCR)
            return CFG_ERR_BAD_INPUT_PARAMETERS;
        uint32_t userBands[LNB_MAX_SCR] = {};
        // A negative count is taken as 0; converted to uint it would be huge, the loop below would
        // not run and zeros would be passed on as bands.
        const int count = qMax(0, LnbCfgGetScrSlots(m_lnb, userBands));
        // Only slots that come into view are filled. Going from 0 to 4 gives 1210, 1420, 1680 and
        // 2040; going from 4 to 8 keeps the four set bands and adds 1484, 1586, 1688 and 1790.
        // Going from 8 to 4 fills nothing and passes on the first four.
        for (uint i = uint(count); i < v; ++i)
            userBands[i] = kDefaultSlots[i];
        return LnbCfgSetScrSlots(m_lnb, userBands, v);
    }
    default: {
        uint32_t userBands[LNB_MAX_SCR] = {};
        const int count = LnbCfgGetScrSlots(m_lnb, userBands);
        const int slot = row - FirstSlotRow;
        if (slot >= count)
            return CFG_ERR_BAD_INPUT_PARAMETERS;
        // The record takes the bands only as a whole list, so the current one is read, one entry
        // is replaced and all are written back with the same count.
        userBands[slot] = v;
        return LnbCfgSetScrSlots(m_lnb, userBands, uint32_t(count));
    }
    }
}

bool LnbCfgModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // False also means that the value was the same already. Leaving here keeps an editor that
    // closes without a change from sending changed.
    if (role != Qt::EditRole || !isOwnCell(index) || !m_lnb || value == editValue(index.row()))
        return false;
    if (index.row() == NameRow && value.toString() == name())
        return false;
    if (write(index.row(), value) != CFG_ERR_OK)
        return false;
    emit changed();
    // The rows depend on one another: the type and the switch order decide which others can be
    // edited, and the slot count which bands have a value. So the whole column is announced, not
    // just the edited cell.
    emit dataChanged(this->index(0, 0), this->index(LnbRowCount - 1, 0));
    return true;
}

// Takes an entry of lnbTypeChoices. Its contents are copied into the existing record, so m_lnb and
// the models over it stay attached.
void LnbCfgModel::lnbTypeChanged(QModelIndex index)
{
    if (!m_lnb)
        return;
    const int v = index.data(Qt::UserRole).toInt();
    beginLoChange();
    if (v < 0) {
        // Undoes the numbering of the list: -3 becomes 2, the third LNB. Choosing the LNB itself
        // copies nothing.
        const tLnbCfg *source = LnbProfileLnb(m_owner->profile(), uint32_t(-(v + 1)));
        if (source && source != m_lnb)
            LnbCfgCopy(m_lnb, source);
    } else if (tLnbCfg *preset = LnbCfgPreset(uint32_t(v), nullptr)) {
        LnbCfgCopy(m_lnb, preset);
        // The preset is a temporary record that belongs to this method and is freed once copied.
        LnbCfgFree(preset);
    }
    endLoChange();
    m_satelliteModel->setDlnb(lnbType() == LNB_TYPE_DLNB);
    emit dataChanged(this->index(0, 0), this->index(LnbRowCount - 1, 0));
    emit changed();
    emit losChanged();
}

void LnbCfgModel::satelliteChanged(QModelIndex index)
{
    // Remembered so that, after the wait for a device, the method can tell whether this model
    // still shows the same record and satellite.
    tLnbCfg *lnb = m_lnb;
    tSatellite *own = m_satelliteModel->satellite();
    if (!lnb || !own)
        return;
    const int v = index.data(Qt::UserRole).toInt();
    const tSatellite *source = nullptr;
    // Keeps a satellite read from the device alive to the end of the method, because source is
    // only a bare pointer to it.
    std::shared_ptr<tSatellite> loaded;
    if (v < 0) {
        source = LnbCfgGetSatellite(LnbProfileLnb(m_owner->profile(), uint32_t(-(v + 1))));
    } else if (LnbFile *file = m_owner->file()) {
        // Read on a device's workers; nothing changes when it does not answer, and a satellite
        // that comes back later is freed there.
        tFmDrive *drive = file->drive();
        const uint32_t id = uint32_t(v);
        // Captures the drive and the id by value and not this, since the reading may still run
        // after the wait has ended.
        const std::function<std::shared_ptr<tSatellite>()> read = [drive, id]() {
            return std::shared_ptr<tSatellite>(SatLoad(drive, id, nullptr), SatFree);
        };
        if (Storage *storage = file->storage())
            storage->runOnOwnDrive<std::shared_ptr<tSatellite>>(probeBoundMs, read, &loaded);
        else
            loaded = read();
        source = loaded.get();
        // The wait served events: another LNB of the profile may be shown now.
        if (m_lnb != lnb || m_satelliteModel->satellite() != own)
            return;
    }
    // The same satellite again changes nothing, so the profile does not turn modified.
    if (!source || source == own || sameSatellite(own, source))
        return;
    m_satelliteModel->beginRefresh();
    LnbCfgSetSatellite(m_lnb, source);
    m_satelliteModel->endRefresh();
}

// --- LnbCfgLoModel -------------------------------------------------------------------------------

LnbCfgLoModel::LnbCfgLoModel(LnbCfgModel *owner, int row) : m_owner(owner), m_row(row) {}

// Looked up on each call instead of being stored, because the owner can be pointed at another
// record or lose oscillators. editable, editValue and setData check the answer for null.
tLnbLo *LnbCfgLoModel::lo() const
{
    return LnbCfgLo(m_owner->lnb(), uint32_t(m_row));
}

int LnbCfgLoModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : LoRowCount;
}

QVariant LnbCfgLoModel::rowCaption(int section) const
{
    return section >= 0 && section < LoRowCount ? QVariant(Constants::loRows.translated(section))
                                                : QVariant();
}

bool LnbCfgLoModel::editable(int row) const
{
    const int type = m_owner->lnbType();
    if (!lo() || type < 0)
        return false;
    switch (row) {
    case LoPolarizationRow:
        // Locked for a single-cable LNB, and for one with a single oscillator unless its
        // polarisation control is 0.
        return type != LNB_TYPE_SCR && !(type == LNB_TYPE_1LO && m_owner->polarizationSelecting() != 0);
    case LoSelectRow:
        // With two oscillators the selection is open only while the oscillator control is 0; the
        // types with three or four and the dual type have no such condition.
        return (type == LNB_TYPE_2LO && m_owner->heterodyneSelecting() == 0) || type == LNB_TYPE_3LO ||
               type == LNB_TYPE_4LO || type == LNB_TYPE_DLNB;
    default:
        return true;
    }
}

QVariant LnbCfgLoModel::editValue(int row) const
{
    const tLnbLo *row_ = lo();
    if (!row_)
        return QVariant();
    switch (row) {
    case LoFrequencyRow:
        return uint(LnbLoGetFreq(row_));
    case BandMinRow:
        return uint(LnbLoGetBandMin(row_));
    case BandMaxRow:
        return uint(LnbLoGetBandMax(row_));
    case LoPolarizationRow:
        return uint(LnbLoGetPolarization(row_));
    case LoSelectRow:
        return uint(LnbLoGetSelect(row_));
    default:
        return QVariant();
    }
}

QVariant LnbCfgLoModel::displayText(int row) const
{
    const uint value = editValue(row).toUInt();
    if (row == LoPolarizationRow)
        return polarizationName(int(value));
    if (row == LoSelectRow)
        return loSelectingName(int(value));
    return frequencyText(value);
}

QVariant LnbCfgLoModel::delegateType(int row) const
{
    return row <= BandMaxRow ? 3 : 2;
}

QVariant LnbCfgLoModel::minValue(int) const
{
    return 0;
}

QVariant LnbCfgLoModel::maxValue(int row) const
{
    // The code limits match the name lists below: polarisation runs from 0 to 4, selection from 0
    // to 1.
    return row <= BandMaxRow ? int(LNB_FREQ_MAX) : row == LoPolarizationRow ? 4 : 1;
}

Qt::ItemFlags LnbCfgLoModel::flags(const QModelIndex &index) const
{
    if (!isOwnCell(index) || !editable(index.row()))
        return Qt::NoItemFlags;
    // Unlike the cells of the LNB table, these are not marked selectable.
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool LnbCfgLoModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Compared as numbers further down, so the text "10600" counts as unchanged when the record
    // holds 10600. As in the LNB table, false may mean either no change or a refused value.
    tLnbLo *row_ = lo();
    if (role != Qt::EditRole || !isOwnCell(index) || !row_ ||
        value.toUInt() == editValue(index.row()).toUInt())
        return false;
    const uint v = value.toUInt();
    int code = CFG_ERR_BAD_INPUT_PARAMETERS;
    switch (index.row()) {
    case LoFrequencyRow:
        code = LnbLoSetFreq(row_, v);
        break;
    case BandMinRow:
        code = LnbLoSetBandMin(row_, v);
        break;
    case BandMaxRow:
        code = LnbLoSetBandMax(row_, v);
        break;
    case LoPolarizationRow:
        code = LnbLoSetPolarization(row_, v);
        break;
    default:
        code = LnbLoSetSelect(row_, v);
        break;
    }
    if (code != CFG_ERR_OK)
        return false;
    emit changed();
    emit dataChanged(this->index(0, 0), this->index(LoRowCount - 1, 0));
    return true;
}

QSet<int> LnbCfgLoModel::allowedValues(const QModelIndex &index) const
{
    return index.isValid() ? allowedValues(index.row()) : QSet<int>();
}

QSet<int> LnbCfgLoModel::allowedValues(int parameter) const
{
    // With polarisation control 0 the four definite polarisations are offered, without code 4,
    // "V/H or R/L". In all other cases the set is empty.
    if (parameter == LoPolarizationRow && m_owner->polarizationSelecting() == 0)
        return {0, 1, 2, 3};
    return {};
}

// The text depends on the LNB type: code 1 reads "H (18 V)" with three or four oscillators and
// plain "H" otherwise. The tables hold untranslated keys, and translation takes place on each
// call, so a change of language shows at the next read. Codes outside 0 to 4 give an empty text.
QString LnbCfgLoModel::polarizationName(int code) const
{
    static const char *const kPlain[] = {
        QT_TRANSLATE_NOOP("Ostrel::Constants", "V"), QT_TRANSLATE_NOOP("Ostrel::Constants", "H"),
        QT_TRANSLATE_NOOP("Ostrel::Constants", "L"), QT_TRANSLATE_NOOP("Ostrel::Constants", "R"),
        QT_TRANSLATE_NOOP("Ostrel::Constants", "V/H or R/L")};
    static const char *const kWithVoltage[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "V (13 V)"),
                                               QT_TRANSLATE_NOOP("Ostrel::Constants", "H (18 V)"),
                                               QT_TRANSLATE_NOOP("Ostrel::Constants", "L (18 V)"),
                                               QT_TRANSLATE_NOOP("Ostrel::Constants", "R (13 V)"),
                                               QT_TRANSLATE_NOOP("Ostrel::Constants", "V/H or R/L")};
    if (code < 0 || code > 4)
        return QString();
    const int type = m_owner->lnbType();
    const bool voltage = type == LNB_TYPE_3LO || type == LNB_TYPE_4LO;
    return QCoreApplication::translate("Ostrel::Constants", voltage ? kWithVoltage[code] : kPlain[code]);
}

QString LnbCfgLoModel::loSelectingName(int code) const
{
    static const char *const kDiseqc[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Low (DiSEqC)"),
                                          QT_TRANSLATE_NOOP("Ostrel::Constants", "High (DiSEqC)")};
    static const char *const kTone[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Low (0 kHz)"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "High (22 kHz)")};
    if (code < 0 || code > 1)
        return QString();
    // Oscillator control 2 selects the DiSEqC wording, so code 1 reads "High (DiSEqC)"; with other
    // controls it reads "High (22 kHz)".
    const bool diseqc = m_owner->heterodyneSelecting() == 2;
    return QCoreApplication::translate("Ostrel::Constants", diseqc ? kDiseqc[code] : kTone[code]);
}

// Makes the views read the oscillator again without changing the record. The changed signal still
// travels through the LNB model to the profile model.
void LnbCfgLoModel::refresh()
{
    beginResetModel();
    endResetModel();
    emit changed();
}

} // namespace Models
} // namespace Ostrel
