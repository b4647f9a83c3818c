// The tab of a screen snapshot: the picture at a zoom factor that every snapshot shares (kept in
// the settings, 25 % to 300 % in quarters) and the caption the analyser wrote into the picture.
// Read-only: no save or reload.
#pragma once

#include "documentviews/fileview.h"

#include <QPixmap>

namespace Ostrel {
namespace Models {
class SnapFile;
}

namespace Views {

namespace Ui {
class SnapView;
}

class SnapView : public FileView
{
    Q_OBJECT

public:
    explicit SnapView(QWidget *parent = nullptr);
    ~SnapView() override;

    void setFile(Models::File *file) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void updateView();
    Models::SnapFile *snapFile() const;
    double scale() const { return m_scale; }

    // A stored factor on the zoom grid: unreadable values give 1.0, others are held to the range
    // and put on the nearest quarter.
    static double snappedScale(const QVariant &stored);

public slots:
    void zoomIn();
    void zoomOut();

private:
    void showScale();
    // Paints the part of the zoomed picture that lies in exposed, a rectangle of the picture label.
    void paintPicture(const QRect &exposed);

    Ui::SnapView *ui;
    QAction *m_actionZoomIn;
    QAction *m_actionZoomOut;
    double m_scale = 1.0;
    QPixmap m_picture;
    QSize m_shownSize; // of the picture at the scale
    // Wheel turns below one notch, kept until they add up to one.
    int m_pendingWheel = 0;
};

} // namespace Views
} // namespace Ostrel
