#include "documents/lmplanfile.h"

#include "devicetext.h"
#include "documents/lmplanmodel.h"

#include "channels/lmplan.h"

#include "tree/storage.h"

#include <memory>
#include <vector>

namespace Ostrel {
namespace Models {

LmPlanFile::LmPlanFile(TreeItem *parent, quint32 fileIdx) : File(parent, LimitPlanType, fileIdx, true)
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

    m_plan = LmPlanNew(LMPLAN_NEW_ALL_OFF, nullptr);
    m_name = tr("Limit Plan 1");
    setName(m_name);
    m_boundsPlan = LmPlanCopy(m_plan, nullptr);
    if (m_plan == nullptr || m_boundsPlan == nullptr) {
        // Without memory for the records there is no document to edit.
        setCorrupted(true);
        close();
        return;
    }
    createModels();
    File::open();
}

LmPlanFile::~LmPlanFile()
{
    close();
}

void LmPlanFile::createModels()
{
    for (int limitClass = 0; limitClass < LimitClassCount; ++limitClass) {
        auto *model = new LmPlanModel(this, limitClass);
        connect(model, &LmPlanModel::changed, this, &File::modificationStateChanged);
        m_models.append(model);
    }
}

void LmPlanFile::open()
{
    if (isOpened() || isNew())
        return;
    int code = LMPLAN_OK;
    m_plan = loadOnDrive<tLmPlan>(LmPlanLoad, LmPlanFree, &code);
    if (notAnswered())
        return; // closed, and readable once the device answers
    setResult(code);
    if (m_plan == nullptr || code != LMPLAN_OK) {
        // A plan that cannot be read is marked and left closed: no models over a missing plan.
        setCorrupted(true);
        close();
        return;
    }
    m_boundsPlan = LmPlanCopy(m_plan, &code);
    setResult(code);
    if (m_boundsPlan == nullptr || code != LMPLAN_OK) {
        setCorrupted(true);
        close();
        return;
    }
    createModels();
    refresh();
    File::open();
}

void LmPlanFile::close()
{
    qDeleteAll(m_models);
    m_models.clear();
    if (m_plan)
        LmPlanFree(m_plan);
    if (m_boundsPlan)
        LmPlanFree(m_boundsPlan);
    m_plan = nullptr;
    m_boundsPlan = nullptr;
    File::close();
}

void LmPlanFile::setName(const QString &name)
{
    LmPlanSetName(m_plan, toDeviceText(name).constData());
    emit modificationStateChanged();
}

QString LmPlanFile::readTitle()
{
    std::vector<char> buffer(size_t(titleBufferSize()), '\0');
    LmPlanGetName(m_plan, buffer.data(), int(buffer.size()));
    return fromDeviceText(buffer.data());
}

void LmPlanFile::refresh()
{
    for (LmPlanModel *model : qAsConst(m_models))
        model->refresh();
    emit modificationStateChanged();
}

bool LmPlanFile::isModified()
{
    return LmPlanModified(m_plan) != 0;
}

bool LmPlanFile::save()
{
    // A copy is written: the editor's plan is never in the hands of a slow device.
    int code = LMPLAN_ERR_ARGUMENT;
    const std::shared_ptr<tLmPlan> copy(m_plan ? LmPlanCopy(m_plan, &code) : nullptr, LmPlanFree);
    const bool answered =
        !copy || writeOnDrive([copy](tFmDrive *drive, uint32_t *id) { return LmPlanSave(copy.get(), drive, id); },
                              &code);
    if (answered)
        setResult(code);
    if (answered && code == LMPLAN_OK)
        m_plan->crc = copy->crc; // saved as the copy was
    emit modificationStateChanged();
    return answered && code == LMPLAN_OK;
}

LmPlanModel *LmPlanFile::model(int limitClass) const
{
    return limitClass >= 0 && limitClass < m_models.size() ? m_models.at(limitClass) : nullptr;
}

} // namespace Models
} // namespace Ostrel
