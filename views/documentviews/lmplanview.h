// The tab of a channel limit plan: the plan's name and a tool box of eight pages, one per signal
// class, each a two-column table (minimum, maximum) edited in place, whose Tab walks only the
// editable cells. Open cell editors are closed before the save and reload questions.
#pragma once

#include "documentviews/fileview.h"

#include <QList>

class QTableView;

namespace Ostrel {
namespace Models {
class LmPlanFile;
}

namespace Views {

namespace Ui {
class LmPlanView;
}

class LmPlanView : public FileView
{
    Q_OBJECT

public:
    explicit LmPlanView(QWidget *parent = nullptr);
    ~LmPlanView() override;

    void setFile(Models::File *file) override;
    Models::LmPlanFile *lmPlanFile() const;

public slots:
    void closeAllEditors();
    void defaultFocus() override;
    void on_leName_textChanged(QString arg1);
    void on_toolBox_currentChanged(int index);

private:
    Ui::LmPlanView *ui;
    QList<QTableView *> m_tables;
};

} // namespace Views
} // namespace Ostrel
