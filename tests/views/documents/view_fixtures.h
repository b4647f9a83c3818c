// Document views over real documents: files written by the format library into a temporary store,
// listed by their section, opened and shown in a tab the way the main window does it.
#pragma once

#include "../../models/document_fixtures.h"

#include "panes/fileview.h"

#include "channels/chplan.h"
#include "store/filestore.h"
#include "tree/section.h"

#include <QTabWidget>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>

namespace ViewFixtures {

struct PlanChannel
{
    uint32_t type;
    uint32_t hz;
    const char *name;
};

// The command of the tool button of that name on any tool bar of the view; null when none.
inline QAction *toolAction(QWidget *view, const QString &name)
{
    for (QToolBar *bar : view->findChildren<QToolBar *>())
        for (QAction *action : bar->actions())
            if (auto *widgetAction = qobject_cast<QWidgetAction *>(action))
                if (widgetAction->defaultWidget() && widgetAction->defaultWidget()->objectName() == name)
                    return action;
    return nullptr;
}

// The tool buttons of the view's own tool bar, in their order.
inline QStringList toolButtonNames(Ostrel::Views::FileView *view)
{
    QStringList names;
    for (QAction *action : view->toolBar()->actions())
        if (auto *widgetAction = qobject_cast<QWidgetAction *>(action))
            if (QWidget *button = widgetAction->defaultWidget())
                names.append(button->objectName());
    return names;
}

struct Desk
{
    DocumentFixtures::TvSystemSetting tvSystem{0};
    DocumentFixtures::TempStore store;
    QTabWidget tabs;

    Desk() { tabs.resize(900, 600); }

    // The file of the id in its section, listed afresh.
    Ostrel::Models::File *listed(int type, uint32_t id) const
    {
        Ostrel::Models::Section *section = store.section(type);
        for (int i = 0; i < section->childCount(); ++i)
            if (section->file(i)->fileIdx() == id)
                return section->file(i);
        return nullptr;
    }

    // Opens the file and shows it in a new tab of a new view, connected as the main window does.
    template <class View>
    View *open(Ostrel::Models::File *file)
    {
        if (!file)
            return nullptr;
        file->open();
        auto *view = new View(&tabs);
        tabs.addTab(view, file->readTitle());
        tabs.setCurrentWidget(view);
        view->setFile(file);
        QObject::connect(file, &Ostrel::Models::File::modificationStateChanged, view,
                         &Ostrel::Views::FileView::updateState);
        return view;
    }

    QString tabText(QWidget *view) const { return tabs.tabText(tabs.indexOf(view)); }

    // A channel plan written by the library; its id.
    uint32_t savePlan(const char *name, const std::vector<PlanChannel> &channels) const
    {
        tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
        ChPlanSetName(plan, name);
        for (const PlanChannel &channel : channels) {
            const int32_t index = ChPlanAddNew(plan, channel.type, channel.hz, nullptr);
            EXPECT_GE(index, 0) << channel.name;
            if (index >= 0)
                ChPlanSetChName(plan, uint32_t(index), channel.name);
        }
        uint32_t id = 0;
        EXPECT_EQ(ChPlanSave(plan, store.storage()->drive(), &id), CHPLAN_OK);
        ChPlanFree(plan);
        return id;
    }
};

} // namespace ViewFixtures
