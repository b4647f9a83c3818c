/*
 * Presents the channels of a plan as a four-column table and passes edits on to the plan library.
 * Rows are the library's own channel indexes, and a new type or frequency can move a channel, so
 * callers must go on with the index those setters return. Changes to the set of channels run
 * inside a model reset or a row removal, while edits of single values announce the rows they
 * touch. Dialogs can edit a working copy, a second model over a copied plan, whose content is
 * assigned back in one step.
 */
#include "documents/chplanmodel.h"

#include "constants.h"
#include "devicetext.h"
#include "units.h"
#include "documents/channelmodel.h"
#include "documents/tvsystem.h"

#include "channels/chplan.h"

#include <algorithm>

namespace Ostrel {
namespace Models {

namespace {
// Only marked for extraction here; headerData translates them at each call. The context string has
// to match the class name, or tr() would not find the translations. The order is that of the
// column values.
const char *const kColumnCaptions[] = {QT_TRANSLATE_NOOP("Ostrel::Models::ChPlanModel", "Channel"),
                                       QT_TRANSLATE_NOOP("Ostrel::Models::ChPlanModel", "Name"),
                                       QT_TRANSLATE_NOOP("Ostrel::Models::ChPlanModel", "Frequency"),
                                       QT_TRANSLATE_NOOP("Ostrel::Models::ChPlanModel", "Type")};

// The copy gets room for a full plan instead of just the channels it starts with, so that channels
// can be added to it.
const uint kWorkingCopyCapacity = CHPLAN_MAX_CHANNELS;
const uint kFmStepAfter = 400000; // Hz between an FM channel and the copy added after it

// The value is handed over in MHz together with its scale: 48250000 Hz goes in as 48.25 with 1e6.
QString megahertz(double hz, int decimals, bool withUnit)
{
    return Units::UnitsToStringPrec(Units::Frequency(hz / 1e6, 1e6), decimals, withUnit);
}

// A table entry for a code, or an empty text for a code outside the table.
QVariant tableText(const Constants::NameTable &table, int code)
{
    return table.translated(code);
}
} // namespace

ChPlanModel::ChPlanModel(tChPlan *plan) : QAbstractTableModel(nullptr), m_plan(plan)
{
    // Holds the row count the views were last told about; refresh compares it with the plan to
    // notice channels added or removed behind the model's back.
    m_announcedRows = rowCount();
}

// Frees the working copy only. The plan stays with whoever passed it in, so that owner must
// outlive the model or delete it first.
ChPlanModel::~ChPlanModel()
{
    dropWorkingCopy();
}

int ChPlanModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // The library answers a negative count on failure, which must not reach the views as a row
    // count.
    return std::max(0, int(ChPlanCount(m_plan)));
}

int ChPlanModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant ChPlanModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    return tr(kColumnCaptions[section]);
}

QVariant ChPlanModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !isOwnCell(index))
        return QVariant();
    const uint row = uint(index.row());
    switch (index.column()) {
    case ChannelColumn:
        return channelIdText(row);
    case NameColumn:
        return nameText(row);
    case FrequencyColumn:
        return frequencyText(row);
    case TypeColumn:
        return typeText(row);
    default:
        return QVariant();
    }
}

void ChPlanModel::refresh()
{
    // A different count means the plan gained or lost channels without notice, so the views have
    // to start over. With an equal count the layout signals are enough to make them read every
    // cell again, and selections survive, which a reset would drop.
    if (rowCount() != m_announcedRows) {
        beginPlanReset();
        endPlanReset();
        return;
    }
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void ChPlanModel::beginPlanReset()
{
    beginResetModel();
}

void ChPlanModel::endPlanReset()
{
    // Updated before the reset ends, so a slot that calls refresh in response finds matching
    // counts and does not start another reset.
    m_announcedRows = rowCount();
    endResetModel();
}

// A channel that changes place shifts all the rows between its old and new position, so the whole
// span is announced. A move from 5 to 2 is swapped and reported as rows 2 to 5. A negative target
// stands for a refused change and repaints just the original row; a span beyond the table is
// dropped.
void ChPlanModel::announceMove(uint from, int to)
{
    const int count = rowCount();
    int first = int(from);
    int last = to < 0 ? first : to;
    if (first > last)
        std::swap(first, last);
    if (first < 0 || last >= count)
        return;
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

// --- Counting and the channel list -------------------------------------------------------------

int ChPlanModel::channelCount(int which) const
{
    switch (which) {
    case AllChannels:
        return ChPlanCount(m_plan);
    case TvChannels:
        return ChPlanTvCount(m_plan);
    case FmChannels:
        return ChPlanFmCount(m_plan);
    default:
        return 0;
    }
}

bool ChPlanModel::canAddTvChannel() const
{
    const int tv = ChPlanTvCount(m_plan);
    // A count of -1 is the library's failure answer and must not pass for a plan with room left.
    return tv != CHPLAN_MAX_TV && tv != -1;
}

uint ChPlanModel::countOfType(int type) const
{
    uint count = 0;
    const int channels = rowCount();
    for (int i = 0; i < channels; ++i) {
        if (ChPlanGetType(m_plan, uint(i)) == type)
            ++count;
    }
    return count;
}

// The list is flat, with a type's name followed by its count, so readers must take the entries in
// pairs. Types without channels are left out: three channels of a single type give two entries.
QStringList ChPlanModel::typeStatistics() const
{
    QStringList statistics;
    for (int type = 0; type < CH_TYPE_COUNT; ++type) {
        const uint count = countOfType(type);
        if (count == 0)
            continue;
        statistics << Constants::channelTypeNames.translated(type) << QString::number(count);
    }
    return statistics;
}

ChannelModel *ChPlanModel::createChannelModel(uint channelIdx)
{
    return new ChannelModel(this, channelIdx);
}

int ChPlanModel::removeChannel(uint channelIdx)
{
    const int count = ChPlanCount(m_plan);
    if (count < 0)
        return CHPLAN_ERR_ARGUMENT;
    // The last channel is never removed: a plan with one channel answers 1 and stays as it is.
    // These checks come before beginRemoveRows, which may only announce rows that exist.
    if (count < 2)
        return count;
    if (channelIdx >= uint(count))
        return CHPLAN_ERR_ARGUMENT;
    beginRemoveRows(QModelIndex(), int(channelIdx), int(channelIdx));
    const int result = ChPlanDelete(m_plan, channelIdx);
    m_announcedRows = rowCount();
    endRemoveRows();
    return result;
}

// The record belongs to the caller and has to go back through freeChannel, as addChannelAfter
// does.
tChannel *ChPlanModel::copyChannel(uint channelIdx) const
{
    return ChPlanGetChannel(m_plan, channelIdx, nullptr);
}

void ChPlanModel::freeChannel(tChannel *channel)
{
    ChPlanFreeChannel(channel);
}

QString ChPlanModel::newChannelName(uint type, uint hz, uint systemRow) const
{
    if (type == CH_TYPE_FM)
        return QStringLiteral("%1 %2").arg(megahertz(hz, 2, false), tr("FM"));
    TvSystem tvSystem;
    return QStringLiteral("%1 %2").arg(tvSystem.channelId(int(systemRow)), tr("ch"));
}

// Expects the caller to have begun a plan reset. A full plan is reported apart from other
// failures, because addChannelAfter has a fallback for that case alone. The name is set before the
// frequency, since retuning can move the channel and make the inserted index stale; the index to
// use afterwards is the returned one.
int ChPlanModel::insertOnRow(const tChannel *channel, uint systemRow, bool *full)
{
    *full = false;
    int code = CHPLAN_OK;
    const int inserted = ChPlanInsert(channel, m_plan, &code);
    if (inserted == -1) {
        *full = code == CHPLAN_ERR_FULL;
        return -1;
    }
    TvSystem tvSystem;
    const uint type = uint(ChPlanGetType(m_plan, uint(inserted)));
    const uint hz = tvSystem.channelFrequency(int(systemRow), type);
    ChPlanSetChName(m_plan, uint(inserted),
                    toDeviceText(newChannelName(type, hz, systemRow)).constData());
    const int moved = ChPlanSetFreq(m_plan, uint(inserted), int32_t(hz));
    if (moved == -1) {
        // The frequency was refused: the copy does not stay behind.
        ChPlanDelete(m_plan, uint(inserted));
        return -1;
    }
    return moved;
}

int ChPlanModel::insertChannel(const tChannel *channel, uint systemRow)
{
    // A reset is used instead of a row insertion because the channel can move once more when it is
    // tuned, so its final row is not known beforehand.
    beginPlanReset();
    bool full = false;
    const int index = insertOnRow(channel, systemRow, &full);
    endPlanReset();
    if (index != -1)
        emit changed();
    return index;
}

int ChPlanModel::addChannelAfter(uint channelIdx)
{
    tChannel *record = copyChannel(channelIdx);
    if (record == nullptr)
        return -1;
    TvSystem tvSystem;
    const uint sourceHz = ChPlanGetFreq(m_plan, channelIdx);
    uint type = uint(ChPlanGetType(m_plan, channelIdx));
    const int row = tvSystem.rowForFrequency(sourceHz);
    // The last system row has no successor and is used again. A frequency that matches no row
    // gives -1, so the new channel starts at row 0.
    const int next = row == tvSystem.channelCount() - 1 ? row : row + 1;

    beginPlanReset();
    bool full = false;
    // Row 0 is only a temporary place for the copy; its final name and frequency are set further
    // down.
    int index = insertOnRow(record, 0, &full);
    freeChannel(record);
    if (index == -1 && full) {
        // The channel's family is full: the other family takes the new channel.
        type = type == CH_TYPE_FM ? CH_TYPE_ANALOG : CH_TYPE_FM;
        // The copied record carries the type of the full family, so the fallback starts from a
        // fresh channel at the source frequency instead.
        index = ChPlanAddNew(m_plan, type, sourceHz, nullptr);
    }
    if (index != -1) {
        // An FM copy lands 400 kHz higher, for example 98.9 MHz after 98.5 MHz. Other types take
        // the frequency of the next system row.
        const uint hz = type == CH_TYPE_FM ? sourceHz + kFmStepAfter : tvSystem.channelFrequency(next, type);
        ChPlanSetChName(m_plan, uint(index),
                        toDeviceText(newChannelName(type, hz, uint(next))).constData());
        // A refused frequency removes the new channel again, and the -1 then becomes the answer,
        // so changed() is not emitted.
        const int moved = ChPlanSetFreq(m_plan, uint(index), int32_t(hz));
        if (moved == -1)
            ChPlanDelete(m_plan, uint(index));
        index = moved;
    }
    endPlanReset();
    if (index != -1)
        emit changed();
    return index;
}

bool ChPlanModel::canAddChannel(uint channelIdx) const
{
    // The trial runs on a copy of its own, so the working copy a dialog edits stays as it is.
    tChPlan *trial = ChPlanCopy(m_plan, kWorkingCopyCapacity, nullptr);
    if (trial == nullptr)
        return false;
    bool possible = false;
    {
        // Running the real insertion keeps this answer in step with addChannelAfter, fallback
        // included. The inner block ends the scratch model before the plan it points at is freed.
        ChPlanModel scratch(trial);
        possible = scratch.addChannelAfter(channelIdx) != -1;
    }
    ChPlanFree(trial);
    return possible;
}

int ChPlanModel::addChannel(uint systemRow, uint type)
{
    TvSystem tvSystem;
    const uint hz = tvSystem.channelFrequency(int(systemRow), type);
    beginPlanReset();
    const int index = ChPlanAddNew(m_plan, type, hz, nullptr);
    if (index != -1)
        ChPlanSetChName(m_plan, uint(index),
                        toDeviceText(newChannelName(type, hz, systemRow)).constData());
    endPlanReset();
    return index;
}

int ChPlanModel::replaceChannel(uint channelIdx, const tChannel *record)
{
    if (record == nullptr || channelIdx >= uint(rowCount()))
        return -1;
    beginPlanReset();
    // Deleting first frees a slot, which the record needs when the plan is full. The plan chooses
    // where the record goes, so the returned index can differ from the one replaced.
    ChPlanDelete(m_plan, channelIdx);
    const int index = ChPlanInsert(record, m_plan, nullptr);
    endPlanReset();
    emit changed();
    return index;
}

void ChPlanModel::clear()
{
    beginPlanReset();
    // Counting down keeps the remaining indexes valid: with three channels it deletes 2, then 1.
    // Channel 0 stays and is turned into the same default channel that a new plan file starts
    // with.
    for (int i = ChPlanCount(m_plan) - 1; i >= 1; --i)
        ChPlanDelete(m_plan, uint(i));
    if (ChPlanCount(m_plan) == 1) {
        TvSystem tvSystem;
        const uint hz = tvSystem.channelFrequency(0, CH_TYPE_ANALOG);
        ChPlanSetType(m_plan, 0, CH_TYPE_ANALOG);
        ChPlanSetFreq(m_plan, 0, int32_t(hz));
        const QString name = tvSystem.channelLabel(tvSystem.rowForFrequency(hz), CH_TYPE_ANALOG);
        ChPlanSetChName(m_plan, 0, toDeviceText(name).constData());
        ChPlanSetStandard(m_plan, 0, int32_t(tvSystem.standard(0)));
        ChPlanSetSnr(m_plan, 0, CH_SNR_INBAND);
    }
    endPlanReset();
}

// Answers -1 when the frequency belongs to no system row; systemRowOfChannel picks the nearest row
// instead.
int ChPlanModel::systemRowForChannel(uint channelIdx) const
{
    return TvSystem().rowForFrequency(ChPlanGetFreq(m_plan, channelIdx));
}

uint ChPlanModel::systemRowOfChannel(uint channelIdx) const
{
    TvSystem tvSystem;
    const uint hz = ChPlanGetFreq(m_plan, channelIdx);
    auto distance = [&](int row, bool *inside) {
        const uint low = tvSystem.lowerEdge(row);
        const uint high = tvSystem.upperEdge(row);
        *inside = low <= hz && hz <= high;
        // Inside the row this subtraction wraps around, as the values are unsigned, so the
        // distance counts only when inside is false.
        return low > hz ? low - hz : hz - high;
    };
    bool inside = false;
    uint best = 0;
    // Both edges belong to a row and the first match wins, so a frequency on an edge shared by two
    // rows gets the lower-numbered one. Otherwise the nearest edge decides: 60 MHz is 6 away from
    // a row of 47 to 54 and 2 away from one of 62 to 69, so the second is taken. Equal distances
    // keep the earlier row.
    uint bestDistance = distance(0, &inside);
    if (inside)
        return 0;
    const int count = tvSystem.channelCount();
    for (int row = 1; row < count; ++row) {
        const uint d = distance(row, &inside);
        if (inside)
            return uint(row);
        if (d < bestDistance) {
            best = uint(row);
            bestDistance = d;
        }
    }
    return best;
}

// --- Working copy ------------------------------------------------------------------------------

void ChPlanModel::createWorkingCopy()
{
    // When the copy fails, no working copy is set and workingCopy answers null.
    tChPlan *copy = ChPlanCopy(m_plan, kWorkingCopyCapacity, nullptr);
    if (copy == nullptr)
        return;
    // The copy carries the checksum of what it was copied from, so applying it unchanged leaves
    // the plan unmodified.
    if (m_plan != nullptr)
        copy->crc = m_plan->crc;
    m_workingCopy = new ChPlanModel(copy);
}

void ChPlanModel::dropWorkingCopy()
{
    if (m_workingCopy == nullptr)
        return;
    // The plan pointer is fetched while the model still exists, because the model does not free
    // its plan and nothing else here holds the pointer.
    tChPlan *copy = m_workingCopy->plan();
    delete m_workingCopy;
    m_workingCopy = nullptr;
    ChPlanFree(copy);
}

// Each call brings the copy back to the plan's current state, so edits not yet applied are lost;
// fetch it once per editing session. The model object itself is kept, so views attached to it stay
// connected.
ChPlanModel *ChPlanModel::workingCopy()
{
    if (m_workingCopy == nullptr)
        createWorkingCopy();
    else
        refreshWorkingCopy();
    return m_workingCopy;
}

void ChPlanModel::refreshWorkingCopy()
{
    if (m_workingCopy == nullptr)
        return;
    m_workingCopy->beginPlanReset();
    // The destination comes first. The reset is announced on the copy's model, whose rows are the
    // ones being replaced.
    ChPlanAssign(m_workingCopy->m_plan, m_plan);
    m_workingCopy->endPlanReset();
}

void ChPlanModel::applyWorkingCopy()
{
    if (m_workingCopy == nullptr)
        return;
    beginPlanReset();
    // The content is assigned into the existing plan instead of swapping pointers, so the pointer
    // held by the plan's owner stays valid.
    ChPlanAssign(m_plan, m_workingCopy->m_plan);
    endPlanReset();
}

// --- Per-channel getters -----------------------------------------------------------------------

int ChPlanModel::channelType(uint channelIdx) const
{
    return ChPlanGetType(m_plan, channelIdx);
}

uint ChPlanModel::channelFrequency(uint channelIdx) const
{
    return ChPlanGetFreq(m_plan, channelIdx);
}

QString ChPlanModel::channelName(uint channelIdx) const
{
    // Zeroed so that a read that writes nothing yields an empty name.
    char buffer[CH_NAME_SIZE] = {0};
    ChPlanGetChName(m_plan, channelIdx, buffer, sizeof buffer);
    return fromDeviceText(buffer);
}

int ChPlanModel::channelStandard(uint channelIdx) const
{
    return ChPlanGetStandard(m_plan, channelIdx);
}

int ChPlanModel::channelColorSystem(uint channelIdx) const
{
    return ChPlanGetSystem(m_plan, channelIdx);
}

int ChPlanModel::channelAudio(uint channelIdx) const
{
    return ChPlanGetAudio(m_plan, channelIdx);
}

int ChPlanModel::channelAudio2Offset(uint channelIdx) const
{
    return ChPlanGetAudio2Offset(m_plan, channelIdx);
}

int ChPlanModel::channelSnrMethod(uint channelIdx) const
{
    return ChPlanGetSnr(m_plan, channelIdx);
}

int ChPlanModel::channelNoiseBandwidth(uint channelIdx) const
{
    return ChPlanGetNoiseBw(m_plan, channelIdx);
}

int ChPlanModel::channelNoiseOffset(uint channelIdx) const
{
    return ChPlanGetNoiseOffset(m_plan, channelIdx);
}

int ChPlanModel::channelConstellation(uint channelIdx) const
{
    return ChPlanGetQam(m_plan, channelIdx);
}

int ChPlanModel::channelSymbolRate(uint channelIdx) const
{
    return ChPlanGetSymbolRate(m_plan, channelIdx);
}

int ChPlanModel::channelBandwidth(uint channelIdx) const
{
    return ChPlanGetBandwidth(m_plan, channelIdx);
}

// --- Per-channel setters -----------------------------------------------------------------------

int ChPlanModel::setChannelType(const int &type, uint channelIdx)
{
    // The answer is the channel's index after the change, negative when refused. changed() follows
    // in either case, so it does not prove that the plan accepted the value.
    const int index = ChPlanSetType(m_plan, channelIdx, type);
    announceMove(channelIdx, index);
    emit changed();
    return index;
}

int ChPlanModel::setChannelFrequency(const uint &hz, uint channelIdx)
{
    const int index = ChPlanSetFreq(m_plan, channelIdx, int32_t(hz));
    announceMove(channelIdx, index);
    emit changed();
    return index;
}

// Shared body for the values that leave a channel in its place: just its own row is announced and
// the library's result is passed through. Type and frequency are written out separately because
// they can move the channel, and the name because it needs converting to device text.
#define OSTREL_CHANNEL_SETTER(Name, call)                                                                    \
    int ChPlanModel::Name(const int &value, uint channelIdx)                                                 \
    {                                                                                                        \
        const int result = call(m_plan, channelIdx, value);                                                  \
        announceMove(channelIdx, int(channelIdx));                                                           \
        emit changed();                                                                                      \
        return result;                                                                                       \
    }
OSTREL_CHANNEL_SETTER(setChannelStandard, ChPlanSetStandard)
OSTREL_CHANNEL_SETTER(setChannelColorSystem, ChPlanSetSystem)
OSTREL_CHANNEL_SETTER(setChannelAudio, ChPlanSetAudio)
OSTREL_CHANNEL_SETTER(setChannelAudio2Offset, ChPlanSetAudio2Offset)
OSTREL_CHANNEL_SETTER(setChannelSnrMethod, ChPlanSetSnr)
OSTREL_CHANNEL_SETTER(setChannelNoiseBandwidth, ChPlanSetNoiseBw)
OSTREL_CHANNEL_SETTER(setChannelNoiseOffset, ChPlanSetNoiseOffset)
OSTREL_CHANNEL_SETTER(setChannelConstellation, ChPlanSetQam)
OSTREL_CHANNEL_SETTER(setChannelSymbolRate, ChPlanSetSymbolRate)
OSTREL_CHANNEL_SETTER(setChannelBandwidth, ChPlanSetBandwidth)
#undef OSTREL_CHANNEL_SETTER

int ChPlanModel::setChannelName(const QString &name, uint channelIdx)
{
    // The converted text is a temporary that lives until the end of this statement, so its pointer
    // must not be kept for later use.
    const int result = ChPlanSetChName(m_plan, channelIdx, toDeviceText(name).constData());
    announceMove(channelIdx, int(channelIdx));
    emit changed();
    return result;
}

// --- Display texts -----------------------------------------------------------------------------

QVariant ChPlanModel::typeText(uint channelIdx) const
{
    const int type = channelType(channelIdx);
    // A type outside the name table gives an invalid value, not an empty text.
    if (!Constants::channelTypeNames.at(type))
        return QVariant();
    return Constants::channelTypeNames.translated(type);
}

QVariant ChPlanModel::channelIdText(uint channelIdx) const
{
    const int row = systemRowForChannel(channelIdx);
    return row == -1 ? QString() : TvSystem().channelId(row);
}

QVariant ChPlanModel::frequencyText(uint channelIdx) const
{
    const int decimals = channelType(channelIdx) == CH_TYPE_FM ? 2 : 3;
    return megahertz(channelFrequency(channelIdx), decimals, true);
}

QVariant ChPlanModel::nameText(uint channelIdx) const
{
    return channelName(channelIdx);
}

QVariant ChPlanModel::standardText(uint channelIdx) const
{
    return tableText(Constants::standardNames, channelStandard(channelIdx));
}

QVariant ChPlanModel::colorSystemText(uint channelIdx) const
{
    return tableText(Constants::colorSystemNames, channelColorSystem(channelIdx));
}

QVariant ChPlanModel::audioText(uint channelIdx) const
{
    return tableText(Constants::audioNames, channelAudio(channelIdx));
}

QVariant ChPlanModel::audio2OffsetText(uint channelIdx) const
{
    return megahertz(channelAudio2Offset(channelIdx), 3, true);
}

QVariant ChPlanModel::snrMethodText(uint channelIdx) const
{
    return tableText(Constants::snrMethodNames, channelSnrMethod(channelIdx));
}

QVariant ChPlanModel::noiseBandwidthText(uint channelIdx) const
{
    return megahertz(channelNoiseBandwidth(channelIdx), 3, true);
}

QVariant ChPlanModel::noiseOffsetText(uint channelIdx) const
{
    return megahertz(channelNoiseOffset(channelIdx), 3, true);
}

QVariant ChPlanModel::constellationText(uint channelIdx) const
{
    return tableText(Constants::qamNames, channelConstellation(channelIdx));
}

QVariant ChPlanModel::symbolRateText(uint channelIdx) const
{
    const double ksps = channelSymbolRate(channelIdx);
    // The rate arrives in thousands of symbols per second and is shown in millions: 6900 becomes
    // 6.900.
    return Units::UnitsToStringPrec(Units::SymbolRate(ksps * 1e3 / 1e6, 1e6), 3, true);
}

QVariant ChPlanModel::bandwidthText(uint channelIdx) const
{
    // Digital channels need the fractions, as in 6.900 for 6900000 Hz; other types show whole
    // megahertz, such as 8 for 8000000 Hz.
    const int decimals = channelType(channelIdx) == CH_TYPE_DIGITAL ? 3 : 0;
    return megahertz(channelBandwidth(channelIdx), decimals, true);
}

// Refuses indexes of other models, such as a proxy's, whose row numbers can mean different
// channels. The row is checked against the current count, so an outdated index does not reach the
// plan library.
bool ChPlanModel::isOwnCell(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && !index.parent().isValid() &&
           index.row() < rowCount() && index.column() < columnCount();
}

} // namespace Models
} // namespace Ostrel
