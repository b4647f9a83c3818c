// The tab of an LNB profile: the profile's name and one page per LNB (LNB1 to LNB4), added and
// removed at the end only. Each page (LnbCfgView) shows the LNB's parameters, its satellite with
// name, position and transponders, and one page per local oscillator; the page's buttons act
// through the profile's view on the page of the current tab.
#pragma once

#include "documentviews/fileview.h"

#include <QModelIndex>
#include <QWidget>

class QToolBar;
class QTableView;

namespace Ostrel {
namespace Models {
class LnbCfgModel;
class LnbFile;
class RemoveInvisibleProxy;
} // namespace Models

namespace Views {

namespace Ui {
class LnbView;
class LnbCfgView;
} // namespace Ui

class LnbCfgView;

class LnbView : public FileView
{
    Q_OBJECT

public:
    explicit LnbView(QWidget *parent = nullptr);
    ~LnbView() override;

    void setFile(Models::File *file) override;
    // The page of tab index; null outside the tabs.
    LnbCfgView *cfgView(int index) const;
    Models::LnbFile *lnbFile() const;

public slots:
    void closeAllEditors();
    void defaultFocus() override;
    void changeLnbType();
    void changeSatellite();
    void showSatelliteSettings();
    void addTp();
    void editTp();
    void removeTp();
    void lnbAdd();
    void lnbRemove();
    void on_leName_textChanged(QString arg1);

private:
    LnbCfgView *currentPage() const;
    void appendPage(int lnbIndex);

    Ui::LnbView *ui;
    QAction *m_actionAddLnb;
    QAction *m_actionRemoveLnb;
};

class LnbCfgView : public QWidget
{
    Q_OBJECT

public:
    LnbCfgView(int lnbIndex, LnbView *lnbView);
    ~LnbCfgView() override;

    void setModel(Models::LnbCfgModel *model);
    bool eventFilter(QObject *watched, QEvent *event) override;
    Models::LnbCfgModel *model() const { return m_model; }

public slots:
    void updateLos();
    void updateSatellite();
    void lnbChangeType();
    void satelliteChange();
    void tpAdd();
    void tpRemove();
    void tpEdit();
    void satSettings();
    void on_tpListView_doubleClicked(QModelIndex index);
    void closeAllEditors();
    void on_heterodynsView_currentChanged(int index);
    void on_satName_textChanged(QString arg1);
    void on_satOrbPos_valueChanged();
    void on_tpListView_customContextMenuRequested(QPoint pos);

private:
    Ui::LnbCfgView *ui;
    int m_lnbIndex;
    Models::LnbCfgModel *m_model = nullptr;
    LnbView *m_lnbView;
    Models::RemoveInvisibleProxy *m_proxy;
    QToolBar *m_lnbToolBar;
    QToolBar *m_satelliteToolBar;
    QAction *m_actionChangeLnbType;
    QAction *m_actionInfo;
    QAction *m_actionAddTp;
    QAction *m_actionRemoveTp;
    QAction *m_actionEdit;
    QAction *m_actionChangeSatellite;
    QList<QTableView *> m_loTables;
};

} // namespace Views
} // namespace Ostrel
