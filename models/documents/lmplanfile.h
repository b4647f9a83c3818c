// The document of one limit-plan file (TVLIM): the plan record loaded through the store, a scratch
// copy of it on which the models learn each limit's range, and one table model per limit class.
#pragma once

#include "documents/settingsfile.h"

#include <QList>

struct tLmPlan;

namespace Ostrel {
namespace Models {

class LmPlanModel;

// The limit classes: one model and one page of the view each; classes 1-7 are the library's signal
// kinds 0-6.
enum LimitClass
{
    GeneralLimits = 0,
    AnalogLimits = 1,
    PilotLimits = 2,
    FmLimits = 3,
    DigitalLimits = 4,
    DvbcLimits = 5,
    DvbtLimits = 6,
    Dvbt2Limits = 7,
    LimitClassCount = 8
};

class LmPlanFile : public SettingsFile
{
    Q_OBJECT
public:
    // File id 0 makes a new plan, open at once; any other id reads the plan once for its title.
    LmPlanFile(TreeItem *parent, quint32 fileIdx);
    ~LmPlanFile() override;

    // Stores the name in the plan; the item keeps its name until it is committed.
    void setName(const QString &name) override;
    QString readTitle() override;
    int maxTitleLength() override { return 16; }
    void refresh() override;
    bool isModified() override;
    void open() override;
    void close() override;
    bool save() override;

    LmPlanModel *model(int limitClass) const;
    tLmPlan *plan() const { return m_plan; }
    tLmPlan *boundsPlan() const { return m_boundsPlan; }

private:
    void createModels();

    tLmPlan *m_plan = nullptr;
    tLmPlan *m_boundsPlan = nullptr;
    QList<LmPlanModel *> m_models;
};

} // namespace Models
} // namespace Ostrel
