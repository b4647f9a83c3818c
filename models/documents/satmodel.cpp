/*
 * Shows one satellite record as a small table and gives the transponder models their access to it.
 * Reads go to the data library on each call, with no values cached here, so a change made to the
 * record elsewhere shows once refresh has reset the views. Setters pass values to the library and
 * announce them through changed, which also relays the signals of the list and transponder models.
 * For dialogs, workingCopy hands out a second model over a copy of the record, applyWorkingCopy
 * brings the edits back, and dropWorkingCopy frees both.
 */
#include "documents/satmodel.h"

#include "constants.h"
#include "devicetext.h"
#include "documents/tpmodels.h"
#include "tree/treemodel.h"

#include "base/hostcallbacks.h"
#include "satellites/satellite.h"

#include <cstring>

namespace Ostrel {
namespace Models {

namespace {

// The numbers also index Constants::satelliteRows, and setData takes edits only up to PositionRow,
// so a new editable row has to come before the read-only ones.
enum SatelliteRow
{
    NameRow = 0,
    PositionRow = 1,
    RangeRow = 2,
    CountRow = 3,
    DateRow = 4
};

constexpr int kBandCount = 5;

// A number with one decimal and the program's decimal point, whatever the process locale says.
QString oneDecimal(double value)
{
    // QString::number writes a point in any locale, so that is the one character to replace: with
    // a comma as decimal point, 19.2 becomes 19,2. A code of 0 or one beyond Latin-1 leaves the
    // point as it is.
    QString text = QString::number(value, 'f', 1);
    const int point = FmHostCallbacks()->decimalPoint();
    if (point > 0 && point < 0x100 && point != '.')
        text.replace(QLatin1Char('.'), QChar(point));
    return text;
}

} // namespace

SatelliteModel::SatelliteModel(tSatellite *satellite) : m_tpList(nullptr), m_satellite(satellite)
{
    m_tpList = new TpListModel(this);
    connect(m_tpList, &TpListModel::changed, this, &SatelliteModel::changed);
}

SatelliteModel::~SatelliteModel()
{
    dropWorkingCopy();
}

int SatelliteModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Constants::satelliteRows.size();
}

int SatelliteModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Constants::parameterValueColumns.size();
}

QVariant SatelliteModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < Constants::parameterValueColumns.size())
        return Constants::parameterValueColumns.text(section);
    return QVariant();
}

QVariant SatelliteModel::rowCaption(int section) const
{
    return Constants::satelliteRows.translated(section);
}

QVariant SatelliteModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && index.column() == 0 && isOwnCell(index))
        return rowCaption(index.row());
    return ParameterModel::data(index, role);
}

Qt::ItemFlags SatelliteModel::flags(const QModelIndex &index) const
{
    if (!isOwnCell(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool SatelliteModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isOwnCell(index) || index.column() != 0 || index.row() > PositionRow)
        return false;
    // Storing the present value again ends here, so it emits neither changed nor dataChanged.
    if (value == editValue(index.row()))
        return false;
    if (index.row() == NameRow) {
        setName(value.toString());
    } else if (!setOrbitalPosition(value.toUInt())) {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

QString SatelliteModel::name() const
{
    // Room for the 31 characters of maxNameLength and the closing NUL.
    char buffer[32] = {0};
    SatGetName(m_satellite, buffer, sizeof buffer);
    return fromDeviceText(buffer);
}

void SatelliteModel::setName(const QString &name)
{
    SatSetName(m_satellite, toDeviceText(name).constData());
    emit changed();
}

uint SatelliteModel::orbitalPosition() const
{
    uint32_t position = 0;
    SatGetOrbPos(m_satellite, &position);
    return position;
}

bool SatelliteModel::setOrbitalPosition(const uint &position)
{
    // Stays ok when the position is the present one: the library is not asked then, and the answer
    // is true.
    int code = SAT_ERR_OK;
    if (position != orbitalPosition())
        code = SatSetOrbPos(m_satellite, position);
    emit changed();
    return code == SAT_ERR_OK;
}

QString SatelliteModel::positionText() const
{
    // The position comes as tenths of a degree and a side: 192 with west 0 reads 19.2°E, 50 with
    // west set reads 5.0°W.
    uint16_t tenths = 0;
    uint16_t west = 0;
    SatGetOrbPosEw(m_satellite, &tenths, &west);
    const float degrees = float(tenths) / 10.0f;
    return QStringLiteral("%1%2%3").arg(oneDecimal(double(degrees)), QChar(0x00B0), west ? tr("W") : tr("E"));
}

int SatelliteModel::bandMask() const
{
    return SatGetBandMask(m_satellite);
}

QString SatelliteModel::rangeText() const
{
    const int mask = bandMask();
    QString text;
    // A mask of 0 or a negative answer skips the loop and ends as unknown. Mask 5 has bits 0 and 2
    // set, so the first and third names are added, each behind a slash; the leading slash is cut
    // off at the end.
    for (int band = 0; mask > 0 && band < kBandCount; ++band) {
        if (mask & (1 << band))
            text += QLatin1Char('/') + Constants::bandNames.translated(band);
    }
    if (text.isEmpty())
        return tr("<Unknown>");
    return text.mid(1);
}

int SatelliteModel::tpCount() const
{
    return SatTpCount(m_satellite);
}

QDate SatelliteModel::modificationDate() const
{
    uint32_t word = 0;
    SatGetUpdateDate(m_satellite, &word);
    tDate date;
    // The word holds the bytes of a tDate as they lie in memory, so they are copied over, not
    // shifted out; a month or day of 0 gives an invalid QDate.
    std::memcpy(&date, &word, sizeof date);
    return QDate(date.year, date.month, date.day);
}

QVariant SatelliteModel::displayText(int row) const
{
    switch (row) {
    case NameRow:
        return name();
    case PositionRow:
        return positionText();
    case RangeRow:
        return rangeText();
    case CountRow:
        return uint(qMax(0, tpCount()));
    case DateRow:
        return modificationDate();
    default:
        return QVariant();
    }
}

// Unlike displayText, this gives the position as the plain number that setOrbitalPosition takes.
// Rows that cannot be edited answer an invalid QVariant, as they do for the limits and the
// delegate type below.
QVariant SatelliteModel::editValue(int row) const
{
    if (row == NameRow)
        return name();
    if (row == PositionRow)
        return orbitalPosition();
    return QVariant();
}

QVariant SatelliteModel::minValue(int row) const
{
    return row == PositionRow ? QVariant(uint(0)) : QVariant();
}

QVariant SatelliteModel::maxValue(int row) const
{
    if (row == NameRow)
        return maxNameLength();
    if (row == PositionRow)
        return uint(3600);
    return QVariant();
}

QVariant SatelliteModel::stepValue(int row) const
{
    return row == PositionRow ? QVariant(10) : QVariant();
}

QVariant SatelliteModel::delegateType(int row) const
{
    if (row == NameRow)
        return 1;
    if (row == PositionRow)
        return 5;
    return QVariant();
}

void SatelliteModel::refresh()
{
    beginRefresh();
    endRefresh();
}

// Both resets stay open until endRefresh, so each call needs its partner; the list's reset
// encloses this table's.
void SatelliteModel::beginRefresh()
{
    m_tpList->beginResetModel();
    beginResetModel();
}

void SatelliteModel::endRefresh()
{
    endResetModel();
    m_tpList->endResetModel();
    // Both models are readable again by now, so listeners of changed find the new values.
    emit changed();
}

TpModel *SatelliteModel::createTpModel(int tpIdx)
{
    auto *model = new TpModel(this, tpIdx);
    connect(model, &TpModel::changed, this, &SatelliteModel::changed);
    return model;
}

int SatelliteModel::addTp()
{
    return m_tpList->addTp();
}

void SatelliteModel::removeTp(int row)
{
    m_tpList->removeTp(row);
}

bool SatelliteModel::canAddTp() const
{
    // The record's own room, never more than the library's 300.
    const int count = tpCount();
    // With room for 300, a count of 299 still allows one more and 300 does not; a negative count
    // is turned down before the casts make it unsigned.
    return count >= 0 && uint32_t(count) < m_satellite->capacity && uint32_t(count) < SAT_MAX_TRANSPONDERS;
}

int SatelliteModel::tpFrequency(int tpIdx) const
{
    return SatGetTpFreq(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::tpFrequencyMin(int tpIdx) const
{
    return SatGetTpFreqMin(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::tpFrequencyMax(int tpIdx) const
{
    return SatGetTpFreqMax(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::setTpFrequency(int tpIdx, uint mhz, bool *accepted)
{
    // Preset to the old index, since the library may move the transponder: if number 4 ends up at
    // 7, then 7 is returned, and the caller must go on with that index.
    uint32_t newIndex = uint32_t(tpIdx);
    const bool done = tpIdx >= 0 && SatSetTpFreq(m_satellite, uint32_t(tpIdx), mhz, &newIndex) == SAT_ERR_OK;
    // The index alone cannot tell a refusal from a change that left the transponder in its place,
    // hence the flag.
    if (accepted)
        *accepted = done;
    if (!done)
        return tpIdx;
    emit changed();
    return int(newIndex);
}

QString SatelliteModel::tpFrequencyText(int tpIdx) const
{
    return tr("%1 MHz").arg(tpFrequency(tpIdx));
}

int SatelliteModel::tpPolarization(int tpIdx) const
{
    return SatGetTpPolarization(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::setTpPolarization(int tpIdx, uint polarization)
{
    const int code = SatSetTpPolarization(m_satellite, uint32_t(tpIdx), polarization);
    emit changed();
    return code;
}

QString SatelliteModel::tpPolarizationText(int tpIdx) const
{
    return Constants::polarizationNames.translated(tpPolarization(tpIdx));
}

int SatelliteModel::tpSymbolRate(int tpIdx) const
{
    return SatGetTpSymbolRate(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::tpSymbolRateMin(int tpIdx) const
{
    return SatGetTpSymbolRateMin(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::tpSymbolRateMax(int tpIdx) const
{
    return SatGetTpSymbolRateMax(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::setTpSymbolRate(int tpIdx, uint symbolRate)
{
    const int code = SatSetTpSymbolRate(m_satellite, uint32_t(tpIdx), symbolRate);
    emit changed();
    return code;
}

QString SatelliteModel::tpSymbolRateText(int tpIdx) const
{
    return tr("%1 kSps").arg(tpSymbolRate(tpIdx));
}

int SatelliteModel::tpFec(int tpIdx) const
{
    return SatGetTpFec(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::tpFecCount(int tpIdx) const
{
    return SatFecCount(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::setTpFec(int tpIdx, uint fec)
{
    const int code = SatSetTpFec(m_satellite, uint32_t(tpIdx), fec);
    emit changed();
    return code;
}

QString SatelliteModel::tpFecText(int tpIdx) const
{
    const int fec = tpFec(tpIdx);
    // The text for 0 does not depend on the standard, so it is taken before standard and
    // modulation are asked.
    if (fec == 0)
        return Constants::fecNamesDvbs.translated(0);
    switch (tpStandard(tpIdx)) {
    case SAT_SYS_DVBS:
        return Constants::fecNamesDvbs.translated(fec);
    case SAT_SYS_DVBS2: {
        // The order follows the modulation numbers, so modulation 1 with FEC 3 reads entry 3 of
        // fecNames8psk. Reordering the tables would put wrong names on DVB-S2 transponders.
        const Constants::NameTable *tables[] = {&Constants::fecNamesQpsk, &Constants::fecNames8psk,
                                                &Constants::fecNames16apsk, &Constants::fecNames32apsk};
        const int modulation = tpModulation(tpIdx);
        // Keeps the -1 of an unknown modulation from indexing before the array.
        return modulation >= 0 && modulation < 4 ? tables[modulation]->translated(fec) : QString();
    }
    default:
        return QString();
    }
}

int SatelliteModel::tpModulation(int tpIdx) const
{
    return SatGetTpModulation(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::setTpModulation(int tpIdx, uint modulation)
{
    const int code = SatSetTpModulation(m_satellite, uint32_t(tpIdx), modulation);
    emit changed();
    return code;
}

QString SatelliteModel::tpModulationText(int tpIdx) const
{
    const int modulation = tpModulation(tpIdx);
    if (modulation == -1)
        return tr("<Unknown>");
    return Constants::modulationNames.translated(modulation);
}

int SatelliteModel::tpStandard(int tpIdx) const
{
    return SatGetTpSystem(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::setTpStandard(int tpIdx, uint standard)
{
    const int code = SatSetTpSystem(m_satellite, uint32_t(tpIdx), standard);
    emit changed();
    return code;
}

QString SatelliteModel::tpStandardText(int tpIdx) const
{
    return Constants::satStandardNames.translated(tpStandard(tpIdx));
}

uint SatelliteModel::tpPls(int tpIdx) const
{
    return SatGetTpPls(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::setTpPls(int tpIdx, uint pls)
{
    const int code = SatSetTpPls(m_satellite, uint32_t(tpIdx), pls);
    emit changed();
    return code;
}

QString SatelliteModel::tpPlsText(int tpIdx) const
{
    const uint pls = tpPls(tpIdx);
    return pls == 0 ? tr("Off") : QString::number(pls);
}

int SatelliteModel::tpIf(int tpIdx) const
{
    return SatGetTpIf(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::tpIfMin(int tpIdx) const
{
    return SatGetTpIfMin(m_satellite, uint32_t(tpIdx));
}

int SatelliteModel::tpIfMax(int tpIdx) const
{
    return SatGetTpIfMax(m_satellite, uint32_t(tpIdx));
}

// mhz is signed, unlike the values of the other setters, as tpIf uses -1 for off.
int SatelliteModel::setTpIf(int tpIdx, int mhz)
{
    const int code = SatSetTpIf(m_satellite, uint32_t(tpIdx), mhz);
    emit changed();
    return code;
}

QString SatelliteModel::tpIfText(int tpIdx) const
{
    const int mhz = tpIf(tpIdx);
    return mhz == -1 ? tr("Off") : QString::number(mhz);
}

// One copy is kept and handed out again, refilled on each call, so edits not yet applied are lost.
// Null when no record could be made for it.
SatelliteModel *SatelliteModel::workingCopy()
{
    if (!m_workingCopy)
        createWorkingCopy();
    else
        refreshWorkingCopy();
    return m_workingCopy;
}

void SatelliteModel::createWorkingCopy()
{
    // Made at the library's full size, not at the source's capacity, so SatCopy has room for the
    // transponders of a smaller or equal record.
    tSatellite *copy = SatCreate(SAT_MAX_TRANSPONDERS, nullptr);
    if (!copy)
        return;
    m_workingCopy = new SatelliteModel(copy);
    refreshWorkingCopy();
}

void SatelliteModel::refreshWorkingCopy()
{
    if (!m_workingCopy)
        return;
    m_workingCopy->beginRefresh();
    m_workingCopy->setDlnb(m_dlnb);
    SatCopy(m_workingCopy->satellite(), m_satellite);
    m_workingCopy->endRefresh();
}

int SatelliteModel::applyWorkingCopy()
{
    if (!m_workingCopy)
        return SAT_ERR_BAD_INPUT_PARAMETERS;
    // The flag lives in the model, not in the record, so it is taken over before the comparison
    // and arrives even when the records are equal.
    m_dlnb = m_workingCopy->isDlnb();
    const int compared = SatCompare(m_satellite, m_workingCopy->satellite(), 3);
    if (compared != SAT_ERR_NOT_EQUAL)
        return compared;
    // Views over this satellite hear of the new rows before they read them.
    m_tpList->beginResetModel();
    beginResetModel();
    // The code is kept until both resets are closed, so a failed copy does not leave the views in
    // the middle of a reset.
    const int code = SatCopy(m_satellite, m_workingCopy->satellite());
    endResetModel();
    m_tpList->endResetModel();
    return code;
}

void SatelliteModel::dropWorkingCopy()
{
    if (!m_workingCopy)
        return;
    // The model does not free its record, so the pointer is fetched before the model goes and the
    // record is freed after it.
    tSatellite *copy = m_workingCopy->satellite();
    delete m_workingCopy;
    m_workingCopy = nullptr;
    SatFree(copy);
}

} // namespace Models
} // namespace Ostrel
