/*
 * Presents one channel system of the TvSys library as a flat table and answers per-channel
 * questions from it. The constructor picks the system from the stored setting through select(),
 * which holds the library handle; cells are fetched through that handle on demand and not cached.
 * The row helpers read through index() and data(), so a row outside the table becomes an invalid
 * index, then an empty QVariant, then 0 or an empty text. A new selection reaches the settings
 * only through storeSelection().
 */
#include "documents/tvsystem.h"

#include "constants.h"
#include "devicetext.h"
#include "settingskeys.h"

#include "channels/tvstd.h"

#include <QSettings>

namespace Ostrel {
namespace Models {

namespace {
const int kNameBufferSize = 17;

QString decodeName(const char *buffer)
{
    return fromDeviceText(buffer);
}
} // namespace

TvSystem::TvSystem(QObject *parent) : QAbstractItemModel(parent)
{
    const QVariant stored = QSettings().value(Settings::tvSystemKey);
    // With no setting stored nothing is selected: the table has no rows or columns and
    // currentIndex() is -1.
    if (!stored.isValid())
        return;
    // A value that is no number reads as 0; a negative one is out of range like 4 and above.
    bool isNumber = false;
    // Read as 64 bits so that the range check sees the whole number: 4294967296 is refused here,
    // while cut to 32 bits it would pass as 0.
    const qlonglong value = stored.toLongLong(&isNumber);
    if (!isNumber)
        select(0);
    else if (value >= 0 && value < TVSYS_COUNT)
        select(uint(value));
}

TvSystem::~TvSystem()
{
    TvSysClose(m_handle);
}

// Opens the new system before closing the old one, so an index out of range or a failed open
// leaves the previous selection in place.
void TvSystem::select(uint index)
{
    if (index >= TVSYS_COUNT)
        return;
    int result = TVSYS_OK;
    tTvSystem *handle = TvSysOpen(index, &result);
    if (handle == nullptr || result != TVSYS_OK)
        return;
    TvSysClose(m_handle);
    m_handle = handle;
    m_index = int(index);
    m_loaded = true;
}

void TvSystem::storeSelection() const
{
    // Without a loaded system the stored setting stays as it was, rather than being overwritten
    // with -1.
    if (m_loaded)
        QSettings().setValue(Settings::tvSystemKey, m_index);
}

// A name's position in the list is the index that select() takes.
QStringList TvSystem::systemNames()
{
    QStringList names;
    for (uint i = 0; i < TVSYS_COUNT; ++i) {
        char buffer[kNameBufferSize] = {0};
        TvSysNameOf(i, buffer, sizeof buffer);
        names.append(decodeName(buffer));
    }
    return names;
}

QString TvSystem::name() const
{
    char buffer[kNameBufferSize] = {0};
    // setLoaded(false) keeps the handle, so the flag decides here whether it is used.
    TvSysName(m_loaded ? m_handle : nullptr, buffer, sizeof buffer);
    return decodeName(buffer);
}

int TvSystem::rowCount(const QModelIndex &parent) const
{
    return m_loaded && !parent.isValid() ? int(TvSysCount(m_handle)) : 0;
}

int TvSystem::columnCount(const QModelIndex &parent) const
{
    return m_loaded && !parent.isValid() ? int(ColumnCount) : 0;
}

QModelIndex TvSystem::index(int row, int column, const QModelIndex &parent) const
{
    // This is the bounds check that cell() relies on.
    if (parent.isValid() || !m_loaded || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex TvSystem::parent(const QModelIndex &) const
{
    return QModelIndex();
}

// Does no check of its own: a row of -1 would turn into a huge unsigned index, so calls must come
// through data().
QVariant TvSystem::cell(int row, int column) const
{
    const uint i = uint(row);
    switch (column) {
    case VisionCarrierColumn:
        return uint(TvSysVisionCarrier(m_handle, i));
    case CentreColumn:
        return uint(TvSysCentre(m_handle, i));
    case LowerEdgeColumn:
        return uint(TvSysLowerEdge(m_handle, i));
    case UpperEdgeColumn:
        return uint(TvSysUpperEdge(m_handle, i));
    case SoundOffsetColumn:
        // Signed, unlike the other numeric columns.
        return int(TvSysSoundOffset(m_handle, i));
    case SoundCarrierColumn:
        return uint(TvSysSoundCarrier(m_handle, i));
    case BandwidthColumn:
        return uint(TvSysChannelBandwidth(m_handle, i));
    case VideoBandwidthColumn:
        return uint(TvSysVideoBandwidth(m_handle, i));
    case StandardColumn:
        return uint(TvSysStandard(m_handle, i));
    case ColorSystemColumn:
        return uint(TvSysColorSystem(m_handle, i));
    case NumberColumn:
        return QString::fromUtf8(TvSysNumber(m_handle, i));
    case NameColumn:
        return QString::fromUtf8(TvSysChannelName(m_handle, i));
    default:
        return QVariant();
    }
}

QVariant TvSystem::data(const QModelIndex &index, int role) const
{
    // An index of another model is refused, as its row was not checked against this table.
    if (!index.isValid() || index.model() != this || role != Qt::DisplayRole)
        return QVariant();
    return cell(index.row(), index.column());
}

QVariant TvSystem::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !Constants::tvSystemColumns.at(section))
        return QVariant();
    return Constants::tvSystemColumns.text(section);
}

Qt::ItemFlags TvSystem::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

uint TvSystem::channelFrequency(int row, uint channelType) const
{
    // Types 0 and 1 read the vision carrier, 2 and above the centre.
    const int column = channelType > 1 ? CentreColumn : VisionCarrierColumn;
    return data(index(row, column)).toUInt();
}

uint TvSystem::lowerEdge(int row) const
{
    return data(index(row, LowerEdgeColumn)).toUInt();
}

uint TvSystem::upperEdge(int row) const
{
    return data(index(row, UpperEdgeColumn)).toUInt();
}

uint TvSystem::bandwidth(int row) const
{
    return data(index(row, BandwidthColumn)).toUInt();
}

uint TvSystem::standard(int row) const
{
    return data(index(row, StandardColumn)).toUInt();
}

uint TvSystem::colorSystem(int row) const
{
    return data(index(row, ColorSystemColumn)).toUInt();
}

QString TvSystem::channelId(int row) const
{
    return data(index(row, NumberColumn)).toString();
}

QStringList TvSystem::channelIds() const
{
    QStringList ids;
    const int count = channelCount();
    ids.reserve(count);
    for (int row = 0; row < count; ++row)
        ids.append(channelId(row));
    return ids;
}

int TvSystem::rowForFrequency(uint hz) const
{
    const int count = channelCount();
    for (int row = 0; row < count; ++row) {
        // The upper edge is excluded, so a frequency on a shared edge belongs to the higher
        // channel: with 174 to 181 MHz and 181 to 188 MHz, 181 MHz gives the second.
        if (lowerEdge(row) <= hz && hz < upperEdge(row))
            return row;
    }
    return -1;
}

QString TvSystem::channelIdForFrequency(uint hz) const
{
    const int row = rowForFrequency(hz);
    return row == -1 ? QString() : channelId(row);
}

QString TvSystem::channelLabel(int row, int channelType) const
{
    // Row -1 can come straight from rowForFrequency(); without this test its label would be " ch".
    if (channelType == 2 || row == -1)
        return QString();
    return QStringLiteral("%1 ch").arg(channelId(row));
}

} // namespace Models
} // namespace Ostrel
