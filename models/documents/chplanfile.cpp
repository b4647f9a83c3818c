/*
 * Ties one plan record to its tree item. A new file builds its plan in memory, while an existing
 * one is loaded for its title and again whenever it is opened. The plan belongs to this class and
 * the table model only points at it, so the two are created and dropped together. Edits made
 * through the model surface as the file's modification signal.
 */
#include "documents/chplanfile.h"

#include "devicetext.h"
#include "documents/tvsystem.h"

#include "channels/chplan.h"

#include <memory>

namespace Ostrel {
namespace Models {

ChPlanFile::ChPlanFile(TreeItem *parent, quint32 fileId) : SettingsFile(parent, ChannelPlanType, fileId, true)
{
    setAllowsDuplicates(false);
    if (!isNew()) {
        readTitleOnce([this]() { open(); });
        return;
    }

    m_plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
    m_name = tr("Channel Plan 1");
    setName(m_name);
    TvSystem tvSystem;
    const uint hz = tvSystem.channelFrequency(0, CH_TYPE_ANALOG);
    const int index = ChPlanAddNew(m_plan, CH_TYPE_ANALOG, hz, nullptr);
    // An index of -1 means no channel was added, so there is nothing to name or configure.
    if (index != -1) {
        const QString label = tvSystem.channelLabel(tvSystem.rowForFrequency(hz), CH_TYPE_ANALOG);
        ChPlanSetChName(m_plan, uint(index), toDeviceText(label).constData());
        ChPlanSetStandard(m_plan, uint(index), int32_t(tvSystem.standard(0)));
        ChPlanSetSnr(m_plan, uint(index), CH_SNR_INBAND);
    }
    createModel();
    File::open();
}

ChPlanFile::~ChPlanFile()
{
    close();
}

void ChPlanFile::createModel()
{
    m_model = new ChPlanModel(m_plan);
    connect(m_model, &ChPlanModel::changed, this, &File::modificationStateChanged);
}

void ChPlanFile::setName(const QString &title)
{
    setRecordName(ChPlanSetName, m_plan, title);
}

QString ChPlanFile::readTitle()
{
    return recordName(ChPlanGetName, m_plan);
}

void ChPlanFile::refresh()
{
    emit modificationStateChanged();
    if (m_model)
        m_model->refresh();
}

bool ChPlanFile::isModified()
{
    return ChPlanModified(m_plan) != 0;
}

void ChPlanFile::open()
{
    tChPlan *plan = loadRecord<tChPlan>(
        [](tFmDrive *drive, uint32_t id, int *answer) {
            return ChPlanLoad(drive, id, CHPLAN_SELECT_ALL, CHPLAN_MAX_CHANNELS, answer);
        },
        ChPlanFree, CHPLAN_OK);
    // A failed load leaves the plan and the model as they were, and the file is not reported as
    // open.
    if (!plan)
        return;
    m_plan = plan;
    createModel();
    refresh();
    File::open();
}

void ChPlanFile::close()
{
    // The model goes first because it reads the plan through a plain pointer. Clearing both
    // pointers lets the destructor run this again after an earlier close without freeing anything
    // twice.
    delete m_model;
    m_model = nullptr;
    if (m_plan)
        ChPlanFree(m_plan);
    m_plan = nullptr;
    File::close();
}

bool ChPlanFile::save()
{
    int code = CHPLAN_ERR_ARGUMENT;
    const std::shared_ptr<tChPlan> copy(m_plan ? ChPlanCopy(m_plan, 0, &code) : nullptr, ChPlanFree);
    const bool saved = writeCopy(copy, ChPlanSave, &code) && code == CHPLAN_OK;
    if (saved)
        m_plan->crc = copy->crc; // saved as the copy was
    emit modificationStateChanged();
    return saved;
}

} // namespace Models
} // namespace Ostrel
