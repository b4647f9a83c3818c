/*
 * Presents one channel of a channel plan as a table with a fixed row for each parameter. Values
 * are read through ChPlanModel by m_channelIdx and no parameter is cached here. An edit runs from
 * setData to a row setter, which passes over an equal value, writes to the plan and signals the
 * row; some setters go on to set dependent rows or apply kDefaults. A change of frequency or type
 * can give the channel another index, which has to be stored before anything else is read or
 * signalled.
 */
#include "documents/channelmodel.h"

#include "documents/chplanmodel.h"
#include "tree/treemodel.h"
#include "documents/tvsystem.h"
#include "units.h"

#include "channels/chplan.h"

namespace Ostrel {
namespace Models {

namespace {
// The bit numbers in kRowsOfType count in this same order: 8 is "Bandwidth" and 13 "Symbol rate".
// rowCaption translates with tr(), so the context in the marks has to stay the full name of the
// class.
const char *const kRowCaptions[ChannelModel::RowCount] = {
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Type"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Number"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Frequency"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Name"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Standart"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Color system"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Audio"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Audio-2 offset"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Bandwidth"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "SNR method"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Noise bandwidth"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Noise offset"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Constellation"),
    QT_TRANSLATE_NOOP("Ostrel::Models::ChannelModel", "Symbol rate")};

// Which rows each channel type shows (bit r for row r); the second audio offset also needs a
// mode other than mono.
constexpr unsigned bit(int row)
{
    // Row 9 gives 512. The row has to lie between 0 and 31 for the shift to be defined, so
    // isRowShown tests the range first.
    return 1u << row;
}
// Type, number, frequency and name, together 15. FM radio is the one type that does not build on
// this mask, as it shows no number.
constexpr unsigned kCommonRows = bit(0) | bit(1) | bit(2) | bit(3);
// Indexed by the channel type code. DVB-T holds 15 | 256 = 271; bit 9, which is 512, is not in it,
// so its SNR method stays hidden. A type left without an entry would have the mask 0 and show no
// rows at all.
const unsigned kRowsOfType[CH_TYPE_COUNT] = {
    kCommonRows | bit(4) | bit(5) | bit(6) | bit(7) | bit(9), // analog
    kCommonRows | bit(9) | bit(10) | bit(11),                 // pilot
    bit(0) | bit(2) | bit(3),                                 // FM radio
    kCommonRows | bit(8) | bit(9),                            // digital
    kCommonRows | bit(12) | bit(13),                          // DVB-C
    kCommonRows | bit(12) | bit(13),                          // J.83-B
    kCommonRows | bit(12) | bit(13),                          // J.83-C
    kCommonRows | bit(8),                                     // DVB-T
    kCommonRows | bit(8),                                     // DVB-T2
};
// Rows the add-channel dialog fills from its own range fields.
constexpr unsigned kRangeRows = bit(1) | bit(2) | bit(3);

// delegateType passes these out as plain ints, so the numbers are an agreement with the code that
// picks the editor and cannot be changed here alone.
enum DelegateKind
{
    TextEditor = 1,
    ChoiceList = 2,
    FrequencyEditor = 3,
    SymbolRateEditor = 4
};

// Hertz, as for the other offsets and bandwidths here: 5.85 MHz for NICAM and 5.742 MHz for the
// dual mode, set by setAudio.
const uint kNicamOffset = 5850000;
const uint kStereoOffset = 5742000;
const uint kPilotNoiseBandwidth = 6000000;
const uint kPilotNoiseOffset = 1000000;
const uint kTypeBandwidth = 8000000;
// The symbol rates count thousands of symbols a second, not single ones: 6875 is 6.875 million.
const uint kDvbcSymbolRate = 6875;
const uint kJ83bQam64SymbolRate = 5057;
const uint kJ83bQam256SymbolRate = 5361;
const uint kJ83cSymbolRate = 5274;
// Room for the values of one ChPlanList call; listed() also passes it on as the limit.
const int kListSize = 10;

// What a channel takes on when it moves into another channel of the TV system, or when its type
// changes: per type, the values set in order through the row setters. A value can come from the
// TV system's row of the channel; the bandwidth does so on a move only and is 8 MHz on a change
// of type.
enum Occasion
{
    ChannelMoved,
    TypeChanged
};
// Fixed takes the entry's value on both occasions and TvSystemValue asks the TV system on both,
// while TvSystemOnMove depends on the occasion.
enum Source
{
    Fixed,
    TvSystemValue,
    TvSystemOnMove
};
// One step of the defaults: a row setter and the place its argument comes from. A null read is
// allowed with Fixed alone, since applyDefaults calls it for the other sources without a test.
struct Default
{
    int type;
    bool (ChannelModel::*set)(const uint &);
    uint value; // the fixed value, also for TvSystemOnMove on a change of type
    Source source;
    uint (TvSystem::*read)(int) const;
};
// The order within a type counts: setConstellation sets a symbol rate of its own, so the explicit
// rate has to come after it. FM radio has no entries, so a channel of that type gets nothing from
// here.
const Default kDefaults[] = {
    {CH_TYPE_ANALOG, &ChannelModel::setStandard, 0, TvSystemValue, &TvSystem::standard},
    {CH_TYPE_ANALOG, &ChannelModel::setColorSystem, CH_COLOR_AUTO, Fixed, nullptr},
    {CH_TYPE_ANALOG, &ChannelModel::setAudio, CH_AUDIO_MONO, Fixed, nullptr},
    {CH_TYPE_ANALOG, &ChannelModel::setSnrMethod, CH_SNR_INBAND, Fixed, nullptr},
    {CH_TYPE_SINGLE, &ChannelModel::setSnrMethod, CH_SNR_OFF, Fixed, nullptr},
    {CH_TYPE_SINGLE, &ChannelModel::setNoiseBandwidth, kPilotNoiseBandwidth, Fixed, nullptr},
    {CH_TYPE_SINGLE, &ChannelModel::setNoiseOffset, kPilotNoiseOffset, Fixed, nullptr},
    {CH_TYPE_DIGITAL, &ChannelModel::setSnrMethod, CH_SNR_OFF, Fixed, nullptr},
    {CH_TYPE_DIGITAL, &ChannelModel::setBandwidth, kTypeBandwidth, TvSystemOnMove, &TvSystem::bandwidth},
    {CH_TYPE_J83A, &ChannelModel::setConstellation, CH_QAM256, Fixed, nullptr},
    {CH_TYPE_J83A, &ChannelModel::setSymbolRate, kDvbcSymbolRate, Fixed, nullptr},
    {CH_TYPE_J83B, &ChannelModel::setConstellation, CH_QAM256, Fixed, nullptr},
    {CH_TYPE_J83B, &ChannelModel::setSymbolRate, kJ83bQam256SymbolRate, Fixed, nullptr},
    {CH_TYPE_J83C, &ChannelModel::setConstellation, CH_QAM256, Fixed, nullptr},
    {CH_TYPE_J83C, &ChannelModel::setSymbolRate, kJ83cSymbolRate, Fixed, nullptr},
    {CH_TYPE_DVBT, &ChannelModel::setBandwidth, kTypeBandwidth, TvSystemOnMove, &TvSystem::bandwidth},
    {CH_TYPE_DVBT2, &ChannelModel::setBandwidth, kTypeBandwidth, TvSystemOnMove, &TvSystem::bandwidth},
};

// Sets the defaults of type on model; systemRow is the channel's row in the TV system.
void applyDefaults(ChannelModel *model, int type, int systemRow, Occasion occasion)
{
    const TvSystem tvSystem;
    for (const Default &entry : kDefaults) {
        if (entry.type != type)
            continue;
        // For DVB-T a move takes the bandwidth from systemRow, and a change of type takes 8000000.
        // The setter's answer is not looked at, so a refused value does not hold up the entries
        // after it.
        const bool fromTvSystem =
            entry.source == TvSystemValue || (entry.source == TvSystemOnMove && occasion == ChannelMoved);
        (model->*entry.set)(fromTvSystem ? (tvSystem.*entry.read)(systemRow) : entry.value);
    }
}

// Turns one of the library's list calls into a set; the function pointer lets all six lists share
// this code. Order and duplicates are lost, which does no harm to a plain test for membership.
QSet<int> listed(int (*list)(const tChPlan *, uint32_t, uint32_t *, uint32_t), const tChPlan *plan, uint i)
{
    uint32_t values[kListSize] = {0};
    const int count = list(plan, i, values, kListSize);
    QSet<int> set;
    // The returned count bounds the reading, so it must not exceed kListSize. A count of zero
    // leaves the set empty.
    for (int k = 0; k < count; ++k)
        set.insert(int(values[k]));
    return set;
}
} // namespace

// The channel as it stands now is copied into m_savedChannel, which this object owns; it is the
// state restoreChannel goes back to.
ChannelModel::ChannelModel(ChPlanModel *planModel, uint channelIdx)
    : ParameterModel(planModel), m_planModel(planModel), m_channelIdx(channelIdx),
      m_savedChannel(ChPlanGetChannel(planModel->plan(), channelIdx, nullptr))
{
    // The number of rows is fixed, so indexes made once stay good and rowChanged can use them
    // directly. If rows were ever inserted or removed, these would go stale.
    for (int row = 0; row < RowCount; ++row)
        m_rowIndex[row] = index(row, 0);
}

ChannelModel::~ChannelModel()
{
    // The copy came from the plan library and has to be released by it, not with delete.
    ChPlanFreeChannel(m_savedChannel);
}

// The count is the same for each channel type, so row numbers never shift; isRowShown tells which
// rows to leave out. Cells of a table have no children, hence 0 for a valid parent.
int ChannelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(RowCount);
}

QVariant ChannelModel::rowCaption(int section) const
{
    if (section < 0 || section >= RowCount)
        return QVariant();
    return tr(kRowCaptions[section]);
}

QHash<int, QByteArray> ChannelModel::roleNames() const
{
    return parameterRoleNames();
}

// Asked of the plan at each call, so the rows shown, the steps and the editors follow a change of
// type with no copy to refresh.
int ChannelModel::channelType() const
{
    return m_planModel->channelType(m_channelIdx);
}

// Three filters apply in turn: the mask of the type, the range mode, and the audio mode for the
// second offset. For a DVB-C channel in range mode, type, constellation and symbol rate are left.
bool ChannelModel::isRowShown(int row) const
{
    if (row < 0 || row >= RowCount)
        return false;
    const int type = channelType();
    // The type is tested before it indexes kRowsOfType, so an unknown code hides the row instead
    // of reading outside the array.
    if (type < 0 || type >= CH_TYPE_COUNT || (kRowsOfType[type] & bit(row)) == 0)
        return false;
    if (m_rangeMode && (kRangeRows & bit(row)) != 0)
        return false;
    if (row == Audio2OffsetRow)
        return m_planModel->channelAudio(m_channelIdx) != CH_AUDIO_MONO;
    return true;
}

// Does not ask isRowShown, so a row hidden for this type still gets its text; leaving it out is up
// to the caller.
QVariant ChannelModel::displayText(int row) const
{
    const uint i = m_channelIdx;
    switch (row) {
    case TypeRow:
        return m_planModel->typeText(i);
    case NumberRow:
        return m_planModel->channelIdText(i);
    case FrequencyRow:
        return m_planModel->frequencyText(i);
    case NameRow:
        return m_planModel->nameText(i);
    case StandardRow:
        return m_planModel->standardText(i);
    case ColorSystemRow:
        return m_planModel->colorSystemText(i);
    case AudioRow:
        return m_planModel->audioText(i);
    case Audio2OffsetRow:
        return m_planModel->audio2OffsetText(i);
    case BandwidthRow:
        return m_planModel->bandwidthText(i);
    case SnrMethodRow:
        return m_planModel->snrMethodText(i);
    case NoiseBandwidthRow:
        return m_planModel->noiseBandwidthText(i);
    case NoiseOffsetRow:
        return m_planModel->noiseOffsetText(i);
    case ConstellationRow:
        return m_planModel->constellationText(i);
    case SymbolRateRow:
        return m_planModel->symbolRateText(i);
    default:
        return QVariant();
    }
}

// Gives the raw value behind displayText, in the form setData takes back: codes for the choices,
// hertz for the frequency.
QVariant ChannelModel::editValue(int row) const
{
    const uint i = m_channelIdx;
    switch (row) {
    case TypeRow:
        return uint(m_planModel->channelType(i));
    case NumberRow:
        // A row of the TV system and not the channel number that displayText shows; -1 means that
        // the system has no row for this channel.
        return m_planModel->systemRowForChannel(i);
    case FrequencyRow:
        return m_planModel->channelFrequency(i);
    case NameRow:
        return m_planModel->channelName(i);
    case StandardRow:
        return uint(m_planModel->channelStandard(i));
    case ColorSystemRow:
        return uint(m_planModel->channelColorSystem(i));
    case AudioRow:
        return uint(m_planModel->channelAudio(i));
    case Audio2OffsetRow:
        return uint(m_planModel->channelAudio2Offset(i));
    case BandwidthRow:
        return uint(m_planModel->channelBandwidth(i));
    case SnrMethodRow:
        return uint(m_planModel->channelSnrMethod(i));
    case NoiseBandwidthRow:
        return uint(m_planModel->channelNoiseBandwidth(i));
    case NoiseOffsetRow:
        return uint(m_planModel->channelNoiseOffset(i));
    case ConstellationRow:
        return uint(m_planModel->channelConstellation(i));
    case SymbolRateRow:
        return uint(m_planModel->channelSymbolRate(i));
    default:
        return QVariant();
    }
}

// The limits come from the plan for this very channel. The two offsets are returned as int, so a
// limit below zero keeps its sign. An invalid QVariant marks a row without a range.
QVariant ChannelModel::minValue(int row) const
{
    const tChPlan *plan = m_planModel->plan();
    const uint i = m_channelIdx;
    switch (row) {
    case FrequencyRow:
        return uint(ChPlanGetFreqMin(plan, i));
    case NameRow:
        return 0;
    case Audio2OffsetRow:
        return int(ChPlanGetAudio2OffsetMin(plan, i));
    case BandwidthRow:
        return uint(ChPlanGetBandwidthMin(plan, i));
    case NoiseBandwidthRow:
        return uint(ChPlanGetNoiseBwMin(plan, i));
    case NoiseOffsetRow:
        return int(ChPlanGetNoiseOffsetMin(plan, i));
    case SymbolRateRow:
        return uint(ChPlanGetSymbolRateMin(plan, i));
    default:
        return QVariant();
    }
}

QVariant ChannelModel::maxValue(int row) const
{
    const tChPlan *plan = m_planModel->plan();
    const uint i = m_channelIdx;
    switch (row) {
    case FrequencyRow:
        return uint(ChPlanGetFreqMax(plan, i));
    case NameRow:
        // For the name the range is a length, and one place of the field is kept for the closing
        // NUL.
        return CH_NAME_SIZE - 1;
    case Audio2OffsetRow:
        return int(ChPlanGetAudio2OffsetMax(plan, i));
    case BandwidthRow:
        return uint(ChPlanGetBandwidthMax(plan, i));
    case NoiseBandwidthRow:
        return uint(ChPlanGetNoiseBwMax(plan, i));
    case NoiseOffsetRow:
        return int(ChPlanGetNoiseOffsetMax(plan, i));
    case SymbolRateRow:
        return uint(ChPlanGetSymbolRateMax(plan, i));
    default:
        return QVariant();
    }
}

QVariant ChannelModel::stepValue(int row) const
{
    const int type = channelType();
    switch (row) {
    case FrequencyRow:
        // FM moves by 50 kHz and the other types by 125 kHz. decimals() has to fit these steps:
        // 0.05 MHz needs two places and 0.125 MHz three.
        return uint(type == CH_TYPE_FM ? 50000 : 125000);
    case NameRow:
        return 1;
    case Audio2OffsetRow:
        return uint(1000);
    case BandwidthRow:
        return uint(type == CH_TYPE_DIGITAL ? 250000 : 1000000);
    case NoiseBandwidthRow:
        return uint(250000);
    case NoiseOffsetRow:
        return uint(125000);
    case SymbolRateRow:
        return uint(1);
    default:
        return QVariant();
    }
}

QVariant ChannelModel::delegateType(int row) const
{
    switch (row) {
    case FrequencyRow:
    case Audio2OffsetRow:
    case NoiseBandwidthRow:
    case NoiseOffsetRow:
        return int(FrequencyEditor);
    case NameRow:
        return int(TextEditor);
    case BandwidthRow: {
        const int type = channelType();
        // The two DVB-T types pick their bandwidth from the values allowedValues lists; elsewhere
        // it is typed in like a frequency.
        return int(type == CH_TYPE_DVBT || type == CH_TYPE_DVBT2 ? ChoiceList : FrequencyEditor);
    }
    case SymbolRateRow:
        return int(SymbolRateEditor);
    // Covers type, number, standard, color system, audio, SNR method and constellation.
    default:
        return int(ChoiceList);
    }
}

QVariant ChannelModel::decimals(int row) const
{
    if (row == FrequencyRow)
        return channelType() == CH_TYPE_FM ? 2 : 3;
    return QVariant();
}

Qt::ItemFlags ChannelModel::flags(const QModelIndex &index) const
{
    if (!isOwnCell(index))
        return Qt::NoItemFlags;
    // A row without flags can be neither selected nor edited, even in a view that still shows it.
    if (!isRowShown(index.row()))
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool ChannelModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !isOwnCell(index) || index.column() != 0)
        return false;
    // The setters answer true for a value that is already set, so false stands for a refused
    // write, a wrong role or cell, or an unknown row.
    switch (index.row()) {
    case TypeRow:
        return setType(value.toUInt());
    case NumberRow:
        return setSystemRow(value.toInt());
    case FrequencyRow:
        return setFrequency(value.toUInt());
    case NameRow:
        return setName(value.toString());
    case StandardRow:
        return setStandard(value.toUInt());
    case ColorSystemRow:
        return setColorSystem(value.toUInt());
    case AudioRow:
        return setAudio(value.toUInt());
    case Audio2OffsetRow:
        return setAudio2Offset(value.toUInt());
    case BandwidthRow:
        return setBandwidth(value.toUInt());
    case SnrMethodRow:
        return setSnrMethod(value.toUInt());
    case NoiseBandwidthRow:
        return setNoiseBandwidth(value.toUInt());
    case NoiseOffsetRow:
        return setNoiseOffset(value.toUInt());
    case ConstellationRow:
        return setConstellation(value.toUInt());
    case SymbolRateRow:
        return setSymbolRate(value.toUInt());
    default:
        return false;
    }
}

QSet<int> ChannelModel::allowedValues(int row) const
{
    const tChPlan *plan = m_planModel->plan();
    switch (row) {
    case TypeRow: {
        // The edited channel leaves its own family's count, so it can always keep its type.
        const bool isFm = channelType() == CH_TYPE_FM;
        // In a plan with 5 TV and 2 FM channels, an edited TV channel gives 4 and 2, an edited FM
        // channel 5 and 1. The new type then has to find a free place in its own family.
        const int otherTv = m_planModel->channelCount(ChPlanModel::TvChannels) - (isFm ? 0 : 1);
        const int otherFm = m_planModel->channelCount(ChPlanModel::FmChannels) - (isFm ? 1 : 0);
        QSet<int> types;
        for (int type = 0; type < CH_TYPE_COUNT; ++type) {
            // FM has a limit of its own, and m_fmExcluded takes it out of the choice whatever the
            // count.
            if (type == CH_TYPE_FM) {
                if (otherFm < CHPLAN_MAX_FM && !m_fmExcluded)
                    types.insert(type);
            } else if (otherTv < CHPLAN_MAX_TV) {
                // The other types share one limit, so either all of them are offered or none.
                types.insert(type);
            }
        }
        return types;
    }
    case StandardRow:
        return listed(ChPlanListStandards, plan, m_channelIdx);
    case ColorSystemRow:
        return listed(ChPlanListSystems, plan, m_channelIdx);
    case AudioRow:
        return listed(ChPlanListAudio, plan, m_channelIdx);
    case BandwidthRow:
        return listed(ChPlanListBandwidths, plan, m_channelIdx);
    case SnrMethodRow:
        return listed(ChPlanListSnr, plan, m_channelIdx);
    case ConstellationRow:
        return listed(ChPlanListQam, plan, m_channelIdx);
    // An empty set says that no list is kept here, not that each value is refused. The number row
    // ends up here although its editor is a choice list.
    default:
        return QSet<int>();
    }
}

// The setters call this after a refused write too, so that a view drops the typed value and reads
// the plan's again.
void ChannelModel::rowChanged(int row)
{
    emit dataChanged(m_rowIndex[row], m_rowIndex[row]);
}

// --- Row setters -------------------------------------------------------------------------------

#define OSTREL_SIMPLE_SETTER(Name, Row, getter, setter)                                                      \
    bool ChannelModel::Name(const uint &value)                                                               \
    {                                                                                                        \
        if (uint(m_planModel->getter(m_channelIdx)) == value)                                                \
            return true;                                                                                     \
        const int result = m_planModel->setter(int(value), m_channelIdx);                                    \
        rowChanged(Row);                                                                                     \
        return result == CHPLAN_OK;                                                                          \
    }
// Each of these passes over an equal value without a signal, then writes, signals and reports. The
// value is compared as uint and written as int, so an offset of -1000000 would travel as
// 4293967296 and arrive as -1000000 again.
OSTREL_SIMPLE_SETTER(setStandard, StandardRow, channelStandard, setChannelStandard)
OSTREL_SIMPLE_SETTER(setColorSystem, ColorSystemRow, channelColorSystem, setChannelColorSystem)
OSTREL_SIMPLE_SETTER(setAudio2Offset, Audio2OffsetRow, channelAudio2Offset, setChannelAudio2Offset)
OSTREL_SIMPLE_SETTER(setBandwidth, BandwidthRow, channelBandwidth, setChannelBandwidth)
OSTREL_SIMPLE_SETTER(setSnrMethod, SnrMethodRow, channelSnrMethod, setChannelSnrMethod)
OSTREL_SIMPLE_SETTER(setNoiseBandwidth, NoiseBandwidthRow, channelNoiseBandwidth, setChannelNoiseBandwidth)
OSTREL_SIMPLE_SETTER(setNoiseOffset, NoiseOffsetRow, channelNoiseOffset, setChannelNoiseOffset)
OSTREL_SIMPLE_SETTER(setSymbolRate, SymbolRateRow, channelSymbolRate, setChannelSymbolRate)
#undef OSTREL_SIMPLE_SETTER

bool ChannelModel::setName(const QString &name)
{
    if (m_planModel->channelName(m_channelIdx) == name)
        return true;
    // The row is signalled before the result is judged, so the cell shows the name the plan really
    // holds.
    const int result = m_planModel->setChannelName(name, m_channelIdx);
    rowChanged(NameRow);
    return result == CHPLAN_OK;
}

bool ChannelModel::setAudio(const uint &value)
{
    if (uint(m_planModel->channelAudio(m_channelIdx)) == value)
        return true;
    const int result = m_planModel->setChannelAudio(int(value), m_channelIdx);
    rowChanged(AudioRow);
    // The audio mode decides whether this row is shown, so it has to be refreshed even when its
    // value stays the same.
    rowChanged(Audio2OffsetRow);
    if (result != CHPLAN_OK)
        return false;
    // The second audio carrier follows the new mode.
    const int audio = m_planModel->channelAudio(m_channelIdx);
    // Mono gets no offset, as its row is hidden. The mode is stored by now, so the answer is true
    // even if the plan refuses the offset.
    if (audio == CH_AUDIO_NICAM)
        setAudio2Offset(kNicamOffset);
    else if (audio == CH_AUDIO_DUAL)
        setAudio2Offset(kStereoOffset);
    return true;
}

bool ChannelModel::setConstellation(const uint &value)
{
    if (uint(m_planModel->channelConstellation(m_channelIdx)) == value)
        return true;
    const int result = m_planModel->setChannelConstellation(int(value), m_channelIdx);
    rowChanged(ConstellationRow);
    if (result != CHPLAN_OK)
        return false;
    // The symbol rate follows the constellation.
    const int qam = m_planModel->channelConstellation(m_channelIdx);
    // For J.83-B, QAM64 brings 5057 and QAM256 brings 5361, and any other constellation leaves the
    // rate alone. DVB-C and J.83-C have one rate whatever the constellation.
    switch (channelType()) {
    case CH_TYPE_J83A:
        setSymbolRate(kDvbcSymbolRate);
        break;
    case CH_TYPE_J83B:
        if (qam == CH_QAM64)
            setSymbolRate(kJ83bQam64SymbolRate);
        else if (qam == CH_QAM256)
            setSymbolRate(kJ83bQam256SymbolRate);
        break;
    case CH_TYPE_J83C:
        setSymbolRate(kJ83cSymbolRate);
        break;
    default:
        break;
    }
    return true;
}

void ChannelModel::applySystemDefaults()
{
    const int row = m_planModel->systemRowForChannel(m_channelIdx);
    // Without a row there is no TV system channel to take values from, so the channel keeps its
    // own.
    if (row == -1)
        return;
    applyDefaults(this, channelType(), row, ChannelMoved);
}

// On this occasion only the analog standard is read from the TV system; the other defaults are the
// fixed values of the table.
void ChannelModel::applyTypeDefaults(uint type)
{
    applyDefaults(this, int(type), m_planModel->systemRowForChannel(m_channelIdx), TypeChanged);
}

// Moves the channel and, when it reaches another channel of the TV system, gives it that channel's
// defaults and name. A refused frequency leaves the index, the defaults and the name alone.
bool ChannelModel::setFrequency(const uint &hz)
{
    if (m_planModel->channelFrequency(m_channelIdx) == hz)
        return true;
    const int type = channelType();
    // Has to be read before the write, since afterwards the old position can no longer be told.
    const int oldRow = m_planModel->systemRowForChannel(m_channelIdx);
    const int index = m_planModel->setChannelFrequency(hz, m_channelIdx);
    // The new index is stored before the signals, because a view answers them by reading through
    // m_channelIdx and would otherwise show whatever channel now stands at the old place.
    if (index != -1)
        m_channelIdx = uint(index);
    // The number is derived from the frequency, so both rows are signalled, also after a refusal.
    rowChanged(NumberRow);
    rowChanged(FrequencyRow);
    if (index == -1)
        return false;

    const int newRow = m_planModel->systemRowForChannel(m_channelIdx);
    // A frequency that matches no row of the system gives -1: the channel then keeps its
    // parameters and, unless it is FM, its name.
    const bool movedToOtherChannel = newRow != oldRow && newRow != -1;
    if (movedToOtherChannel)
        applySystemDefaults();
    if (type == CH_TYPE_FM) {
        // An FM channel is named after its frequency.
        const double mhz = m_planModel->channelFrequency(m_channelIdx) / 1e6;
        // This runs on each accepted change, not just on a move to another row. 98500000 Hz goes
        // in as 98.5 with the scale 1e6.
        setName(Units::UnitsToStringPrec(Units::Frequency(mhz, 1e6), 2, false) + tr(" FM"));
    } else if (movedToOtherChannel) {
        setName(TvSystem().channelLabel(newRow, type));
    }
    return true;
}

// Turns a row of the TV system into its frequency and leaves the move to setFrequency, so the
// index, the signals and the name are handled in one place.
bool ChannelModel::setSystemRow(const int &row)
{
    if (row == m_planModel->systemRowForChannel(m_channelIdx))
        return true;
    // Comes after the test for equality: -1 is accepted for a channel that has no row already and
    // refused for one that has.
    if (row == -1)
        return false;
    const uint hz = TvSystem().channelFrequency(row, uint(channelType()));
    const bool accepted = setFrequency(hz);
    // setFrequency returns early on an equal frequency and then applies no defaults, so they are
    // applied here as well. After a real move the repeat is cheap, as a setter passes over a value
    // already held.
    if (accepted)
        applySystemDefaults();
    // Signalled after a refusal too, so the choice goes back to the row the channel still has.
    rowChanged(NumberRow);
    return accepted;
}

// Works in a fixed order: new type, new index, the signal, a frequency that suits the type, the
// old name again, and the defaults last. A refused type ends it before anything else changes.
bool ChannelModel::setType(const uint &type)
{
    if (uint(channelType()) == type)
        return true;
    const int index = m_planModel->setChannelType(int(type), m_channelIdx);
    rowChanged(TypeRow);
    if (index == -1)
        return false;
    // The next line reads the type through this index, so it has to be the new one.
    m_channelIdx = uint(index);
    const uint newType = uint(channelType());
    // Goes out before the frequency and the defaults are set, so a listener finds the new type
    // with the remaining values still to change.
    emit typeChanged(newType);

    const int row = m_planModel->systemRowForChannel(m_channelIdx);
    // Kept aside because setFrequency may rename the channel, to an FM name or to the label of a
    // system channel.
    const QString name = m_planModel->channelName(m_channelIdx);
    // A channel without a row under the new type is put on row 0, the first of the TV system.
    setFrequency(TvSystem().channelFrequency(row == -1 ? 0 : row, newType));
    // A change of type keeps the channel's name.
    setName(name);
    // Has to follow setFrequency, which may apply the defaults of a move: a DVB-T channel could
    // get the TV system's bandwidth there, and here it ends with 8 MHz.
    applyTypeDefaults(newType);
    return true;
}

void ChannelModel::restoreChannel()
{
    // Without a saved copy, or with nothing changed since, the plan is not touched and no signal
    // goes out.
    if (m_savedChannel == nullptr || ChPlanChannelEquals(m_savedChannel, m_planModel->plan(), m_channelIdx))
        return;
    // The restored channel may land at another index, as after a change of frequency; -1 means
    // that the plan refused it, and the index stays.
    const int index = m_planModel->replaceChannel(m_channelIdx, m_savedChannel);
    if (index != -1)
        m_channelIdx = uint(index);
    // One signal spans all the rows, since any parameter may differ from the saved one. It also
    // goes out after a refusal, when the views just read the same values again.
    emit dataChanged(m_rowIndex[0], m_rowIndex[RowCount - 1]);
}

} // namespace Models
} // namespace Ostrel
