// Document views over real documents: files written by the format library into a temporary store,
// listed by their section, opened and shown in a tab the way the main window does it.
#pragma once

#include "../../models/document_fixtures.h"

#include "dialogs/transponderdialogs.h"
#include "documentviews/fileview.h"

#include "channels/chplan.h"
#include "channels/lmplan.h"
#include "satellites/satellite.h"
#include "documents/tpmodels.h"
#include "tree/section.h"
#include "tree/treemodel.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTest>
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

// The first dialog of that class the parent shows; null when none.
template <class Dialog>
Dialog *shownDialog(const QObject *parent)
{
    for (auto *dialog : parent->findChildren<Dialog *>())
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// OK or Cancel as the user clicks them; the dialog has gone afterwards.
inline void finishDialog(QDialog *dialog, QDialogButtonBox::StandardButton button)
{
    QPointer<QDialog> guard(dialog);
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(button), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

// The dialog's copy of the transponder gets the frequency, as its cell editor would write it.
inline void setDialogFrequency(Ostrel::Views::TransponderDialogBase *dialog, int mhz)
{
    Ostrel::Models::TpModel *tp = dialog->transponderModel();
    for (int row = 0; row < tp->rowCount(); ++row)
        if (tp->index(row, 0).data(Ostrel::Models::IdRole).toInt() == Ostrel::Models::TpFrequency) {
            EXPECT_TRUE(tp->setData(tp->index(row, 0), uint(mhz)));
        }
}

// A cell editor that writes only when the view asks it to (as a name editor does when it closes):
// a line edit over the shown value, written back as a number where it reads as one.
class CommitOnCloseDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return new QLineEdit(parent);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(index.data().toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = static_cast<QLineEdit *>(editor)->text();
        bool number = false;
        const int value = text.toInt(&number);
        model->setData(index, number ? QVariant(value) : QVariant(text), Qt::EditRole);
    }
};

struct Desk
{
    DocumentFixtures::TvSystemSetting tvSystem{0};
    DocumentFixtures::TempStore store;
    QTabWidget tabs;

    Desk() { tabs.resize(900, 600); }
    // Views go before their shown tab area, as tabs that the main window closes do.
    ~Desk()
    {
        while (tabs.count() > 0)
            delete tabs.widget(0);
    }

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

    // A satellite with transponders from 10700 MHz up, 2 MHz apart; its id.
    uint32_t saveSatellite(const char *name, uint32_t tenthsEast, int transponders) const
    {
        tSatellite *sat = SatCreate(SAT_MAX_TRANSPONDERS, nullptr);
        SatSetName(sat, name);
        SatSetOrbPos(sat, tenthsEast);
        for (int i = 0; i < transponders; ++i)
            EXPECT_GE(SatAddTp(sat, 0, 10700u + uint32_t(i) * 2u, nullptr), 0) << i;
        uint32_t id = 0;
        EXPECT_EQ(SatSave(sat, store.storage()->drive(), &id), SAT_ERR_OK);
        SatFree(sat);
        return id;
    }

    // An LNB profile of lnbs LNBs made as a new document and stored; its id.
    uint32_t saveLnbProfile(const QString &name, int lnbs) const;

    // A limit plan with the library's default limits; its id.
    uint32_t saveLimitPlan(const char *name) const
    {
        tLmPlan *plan = LmPlanNewDefault(nullptr);
        LmPlanSetName(plan, name);
        uint32_t id = 0;
        EXPECT_EQ(LmPlanSave(plan, store.storage()->drive(), &id), LMPLAN_OK);
        LmPlanFree(plan);
        return id;
    }
};

} // namespace ViewFixtures
