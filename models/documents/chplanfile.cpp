#include "documents/chplanfile.h"

#include "devicetext.h"
#include "documents/tvsystem.h"

#include "channels/chplan.h"

#include "tree/storage.h"

#include <memory>
#include <vector>

namespace Ostrel {
namespace Models {

ChPlanFile::ChPlanFile(TreeItem *parent, quint32 fileId) : File(parent, ChannelPlanType, fileId, true)
{
    setAllowsDuplicates(false);
    if (!isNew()) {
        open();
        if (isOpened())
            m_name = readTitle();
        else
            setCorrupted(true);
        close();
        return;
    }

    m_plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
    m_name = tr("Channel Plan 1");
    setName(m_name);
    TvSystem tvSystem;
    const uint hz = tvSystem.channelFrequency(0, CH_TYPE_ANALOG);
    const int index = ChPlanAddNew(m_plan, CH_TYPE_ANALOG, hz, nullptr);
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
    ChPlanSetName(m_plan, toDeviceText(title).constData());
    emit modificationStateChanged();
}

QString ChPlanFile::readTitle()
{
    std::vector<char> buffer(size_t(titleBufferSize()), '\0');
    ChPlanGetName(m_plan, buffer.data(), buffer.size());
    return fromDeviceText(buffer.data());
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
    if (isOpened() || isNew())
        return;
    int code = CHPLAN_OK;
    tChPlan *plan = loadOnDrive<tChPlan>(
        [](tFmDrive *drive, uint32_t id, int *answer) {
            return ChPlanLoad(drive, id, CHPLAN_SELECT_ALL, CHPLAN_MAX_CHANNELS, answer);
        },
        ChPlanFree, &code);
    if (notAnswered())
        return; // closed, and readable once the device answers
    setResult(code);
    if (plan == nullptr || code != CHPLAN_OK) {
        ChPlanFree(plan);
        setCorrupted(true);
        return;
    }
    m_plan = plan;
    createModel();
    refresh();
    File::open();
}

void ChPlanFile::close()
{
    delete m_model;
    m_model = nullptr;
    if (m_plan)
        ChPlanFree(m_plan);
    m_plan = nullptr;
    File::close();
}

bool ChPlanFile::save()
{
    // A copy is written: the editor's plan is never in the hands of a slow device.
    int code = CHPLAN_ERR_ARGUMENT;
    const std::shared_ptr<tChPlan> copy(m_plan ? ChPlanCopy(m_plan, 0, &code) : nullptr, ChPlanFree);
    const bool answered =
        !copy || writeOnDrive([copy](tFmDrive *drive, uint32_t *id) { return ChPlanSave(copy.get(), drive, id); },
                              &code);
    if (answered)
        setResult(code);
    if (answered && code == CHPLAN_OK)
        m_plan->crc = copy->crc; // saved as the copy was
    emit modificationStateChanged();
    return answered && code == CHPLAN_OK;
}

} // namespace Models
} // namespace Ostrel
