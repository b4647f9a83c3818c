// The document of one channel-plan file (TVPLAN): loads the plan record through the store, owns it
// and its table model while open, is titled after the plan's name, reports whether the plan was
// changed since it was loaded or saved, and writes it back.
#pragma once

#include "documents/chplanmodel.h"
#include "documents/settingsfile.h"

struct tChPlan;

namespace Ostrel {
namespace Models {

class ChPlanFile : public SettingsFile
{
    Q_OBJECT
public:
    // File id 0 makes a new plan, open at once, with one analog channel on the TV system's first
    // channel; any other id reads the plan once for its title and closes it again.
    ChPlanFile(TreeItem *parent, quint32 fileId);
    ~ChPlanFile() override;

    // Stores the title as the plan's name; the item keeps its name until it is committed.
    void setName(const QString &title) override;
    QString readTitle() override;
    int maxTitleLength() override { return 16; }
    void refresh() override;
    bool isModified() override;
    void open() override;
    void close() override;
    bool save() override;

    tChPlan *plan() const { return m_plan; }
    ChPlanModel *model() const { return m_model; }

private:
    void createModel();

    tChPlan *m_plan = nullptr;
    ChPlanModel *m_model = nullptr;
};

} // namespace Models
} // namespace Ostrel
