// The tab of a satellite table: the satellite's name and orbital position, edited in place, and a
// read-only list of its transponders, added and edited through the transponder dialogs or removed
// at once. Nothing reaches the drive before Save.
#pragma once

#include "documentviews/fileview.h"

#include <QModelIndex>

namespace Ostrel {
namespace Models {
class SatFile;
class SatelliteModel;
} // namespace Models

namespace Views {

namespace Ui {
class SatView;
}

class SatView : public FileView
{
    Q_OBJECT

public:
    explicit SatView(QWidget *parent = nullptr);
    ~SatView() override;

    void setFile(Models::File *file) override;
    bool isModified() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    Models::SatFile *satFile() const;

public slots:
    void defaultFocus() override;
    void on_tpView_doubleClicked(QModelIndex index);
    void on_tpView_clicked(QModelIndex index);
    void addTp();
    void editCurrentTp();
    void removeTp();
    void mainSettings();
    void on_name_textChanged(QString arg1);
    void on_orbPos_valueChanged();
    void on_tpView_customContextMenuRequested(QPoint pos);

private:
    // The satellite model of the view's file, taken anew each time; null when the file has none.
    Models::SatelliteModel *satelliteModel() const;

    Ui::SatView *ui;
    QAction *m_actionInfo;
    QAction *m_actionAddTp;
    QAction *m_actionRemoveTp;
    QAction *m_actionEdit;
};

} // namespace Views
} // namespace Ostrel
