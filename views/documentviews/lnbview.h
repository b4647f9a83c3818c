// The tab of an LNB profile: the profile's name and one page per LNB (LNB1 to LNB4), added and
// removed at the end only. Each page (LnbCfgView) shows the LNB's parameters, its satellite with
// name, position and transponders, and one page per local oscillator; the page's buttons act
// through the profile's view on the page of the current tab. A page makes its widgets when it is
// first shown or reached: the pages behind the current one hold some hundred widgets each, which
// every change of style and every move into the tab area would polish for nothing.
#pragma once

#include "documentviews/fileview.h"

#include <QModelIndex>
#include <QPointer>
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
    // The page of tab index, its widgets made; null outside the tabs.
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
    // The page of tab index as it is, made or not; null outside the tabs.
    LnbCfgView *page(int index) const;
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

    // Binds the page to its LNB; a page whose widgets are not made yet is bound when they are.
    void setModel(Models::LnbCfgModel *model);
    // Makes the page's form, tool bars and tables and binds them to the model, once.
    void build();
    bool eventFilter(QObject *watched, QEvent *event) override;
    Models::LnbCfgModel *model() const;
    // Shown for the first time, the page makes its widgets before it shows them.
    void setVisible(bool visible) override;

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
    void bindModel();

    // Null until the page is built.
    Ui::LnbCfgView *ui = nullptr;
    int m_lnbIndex;
    // A reload or a closing file frees the models before the pages go.
    QPointer<Models::LnbCfgModel> m_model;
    LnbView *m_lnbView;
    Models::RemoveInvisibleProxy *m_proxy;
    QToolBar *m_lnbToolBar = nullptr;
    QToolBar *m_satelliteToolBar = nullptr;
    QAction *m_actionChangeLnbType = nullptr;
    QAction *m_actionInfo = nullptr;
    QAction *m_actionAddTp = nullptr;
    QAction *m_actionRemoveTp = nullptr;
    QAction *m_actionEdit = nullptr;
    QAction *m_actionChangeSatellite = nullptr;
    QList<QTableView *> m_loTables;
};

} // namespace Views
} // namespace Ostrel
