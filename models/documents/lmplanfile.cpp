/*
 * Holds one limit plan in two records, the edited plan and a scratch copy, which are made together
 * and freed together. A new document builds both in the constructor, while an existing one gets
 * them in open(). The models reach both records through this object, so they are created after the
 * records and deleted before them.
 */
#include "documents/lmplanfile.h"

#include "documents/lmplanmodel.h"

#include "channels/lmplan.h"

#include <memory>

namespace Ostrel {
namespace Models {

LmPlanFile::LmPlanFile(TreeItem *parent, quint32 fileIdx) : SettingsFile(parent, LimitPlanType, fileIdx, true)
{
    setAllowsDuplicates(false);
    if (!isNew()) {
        readTitleOnce([this]() { open(); });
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
    // Inside a destructor the call stays in this class, and the base destructor could no longer
    // reach these records.
    close();
}

void LmPlanFile::createModels()
{
    // Models are appended in class order, because model() uses the limit class as the list index.
    for (int limitClass = 0; limitClass < LimitClassCount; ++limitClass) {
        auto *model = new LmPlanModel(this, limitClass);
        connect(model, &LmPlanModel::changed, this, &File::modificationStateChanged);
        m_models.append(model);
    }
}

void LmPlanFile::open()
{
    // A plan that cannot be read is marked and left closed: no models over a missing plan.
    tLmPlan *plan = loadRecord<tLmPlan>(LmPlanLoad, LmPlanFree, LMPLAN_OK);
    if (!plan)
        return;
    m_plan = plan;
    int code = LMPLAN_OK;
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
    // Null pointers let close() run again, as it does when the destructor follows an earlier
    // close.
    m_plan = nullptr;
    m_boundsPlan = nullptr;
    File::close();
}

void LmPlanFile::setName(const QString &name)
{
    setRecordName(LmPlanSetName, m_plan, name);
}

QString LmPlanFile::readTitle()
{
    return recordName(LmPlanGetName, m_plan);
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
    // Starts as an error, so a missing plan does not begin as success.
    int code = LMPLAN_ERR_ARGUMENT;
    const std::shared_ptr<tLmPlan> copy(m_plan ? LmPlanCopy(m_plan, &code) : nullptr, LmPlanFree);
    const bool saved = writeCopy(copy, LmPlanSave, &code) && code == LMPLAN_OK;
    if (saved)
        m_plan->crc = copy->crc; // saved as the copy was
    emit modificationStateChanged();
    return saved;
}

LmPlanModel *LmPlanFile::model(int limitClass) const
{
    // While the document is closed the list is empty and the answer is null.
    return limitClass >= 0 && limitClass < m_models.size() ? m_models.at(limitClass) : nullptr;
}

} // namespace Models
} // namespace Ostrel
