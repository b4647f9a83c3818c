#include "documentviews/snapview.h"

#include "ui_snapview.h"

#include "settingskeys.h"
#include "documents/resultfiles.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>
#include <QSettings>
#include <QToolBar>
#include <QWheelEvent>

#include <cmath>

namespace Ostrel {
namespace Views {

namespace {
constexpr double minimumScale = 0.25;
constexpr double maximumScale = 3.0;
constexpr double scaleStep = 0.25;
// One notch of a mouse wheel, in eighths of a degree.
constexpr int wheelNotch = 120;
} // namespace

SnapView::SnapView(QWidget *parent) : FileView(parent), ui(new Ui::SnapView)
{
    ui->setupUi(this);
    m_scale = snappedScale(QSettings().value(Settings::snapshotScaleKey));

    toolBar()->removeAction(reloadAction());
    toolBar()->removeAction(saveAction());
    m_actionZoomIn = addToolButton(QStringLiteral("actionZoomIn"), tr("Zoom In [Ctrl+WheelUp]"));
    m_actionZoomOut = addToolButton(QStringLiteral("actionZoomOut"), tr("Zoom Out [Ctrl+WheelDown]"));
    connect(m_actionZoomIn, &QAction::triggered, this, &SnapView::zoomIn);
    connect(m_actionZoomOut, &QAction::triggered, this, &SnapView::zoomOut);
    ui->verticalLayout->insertWidget(0, toolBar());

    // The viewport gets the wheel first when the pointer is over the picture.
    ui->scrollArea->installEventFilter(this);
    ui->scrollArea->viewport()->installEventFilter(this);
    ui->picture->installEventFilter(this);
    showScale();
}

SnapView::~SnapView()
{
    delete ui;
}

double SnapView::snappedScale(const QVariant &stored)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!stored.isValid() || !ok || !std::isfinite(value))
        return 1.0;
    const double bounded = qBound(minimumScale, value, maximumScale);
    return std::round(bounded / scaleStep) * scaleStep;
}

Models::SnapFile *SnapView::snapFile() const
{
    return qobject_cast<Models::SnapFile *>(file());
}

void SnapView::setFile(Models::File *file)
{
    FileView::setFile(file);
    updateView();
}

void SnapView::showScale()
{
    ui->scale->setText(QStringLiteral("%1 %").arg(int(m_scale * 100.0)));
}

void SnapView::updateView()
{
    QSettings().setValue(Settings::snapshotScaleKey, m_scale);
    showScale();
    Models::SnapFile *snap = snapFile();
    m_picture = snap ? snap->pixmap() : QPixmap();
    ui->picture->clear();
    if (m_picture.isNull()) {
        m_shownSize = QSize();
        ui->picture->setMinimumSize(0, 0);
        ui->picture->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // The label takes the zoomed size and paints the part in view itself (paintPicture): a
        // pixmap of the zoomed size would take nine times the picture's memory at 300 %, and more
        // than a picture may hold for the largest ones.
        m_shownSize = m_picture.size().scaled(int(m_picture.width() * m_scale),
                                              int(m_picture.height() * m_scale), Qt::KeepAspectRatio);
        ui->picture->setFixedSize(m_shownSize);
    }
    ui->picture->update();
    ui->sourceLabel->setText(snap ? snap->source() : QString());
}

void SnapView::zoomIn()
{
    if (m_scale >= maximumScale)
        return;
    m_scale = qMin(maximumScale, m_scale + scaleStep);
    updateView();
}

void SnapView::zoomOut()
{
    if (m_scale <= minimumScale)
        return;
    m_scale = qMax(minimumScale, m_scale - scaleStep);
    updateView();
}

void SnapView::paintPicture(const QRect &exposed)
{
    const QRect shown = exposed & QRect(QPoint(0, 0), m_shownSize);
    if (m_picture.isNull() || shown.isEmpty())
        return;
    const qreal across = qreal(m_picture.width()) / m_shownSize.width();
    const qreal down = qreal(m_picture.height()) / m_shownSize.height();
    QPainter painter(ui->picture);
    // Without smoothing, as the picture was always zoomed: each pixel a square of the zoom's size.
    painter.drawPixmap(
        QRectF(shown), m_picture,
        QRectF(shown.x() * across, shown.y() * down, shown.width() * across, shown.height() * down));
}

bool SnapView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->picture && event->type() == QEvent::Paint && !m_picture.isNull()) {
        paintPicture(static_cast<QPaintEvent *>(event)->rect());
        return true;
    }
    if (event->type() != QEvent::Wheel)
        return FileView::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (wheel->modifiers() != Qt::ControlModifier)
        return FileView::eventFilter(watched, event);
    wheel->accept();
    const int delta = wheel->angleDelta().y();
    if (delta == 0)
        return true;
    // A turn the other way starts counting afresh.
    if ((delta > 0) != (m_pendingWheel > 0))
        m_pendingWheel = 0;
    m_pendingWheel += delta;
    while (m_pendingWheel >= wheelNotch) {
        m_pendingWheel -= wheelNotch;
        zoomIn();
    }
    while (m_pendingWheel <= -wheelNotch) {
        m_pendingWheel += wheelNotch;
        zoomOut();
    }
    return true;
}

} // namespace Views
} // namespace Ostrel
