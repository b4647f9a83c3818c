#include "tabdropwidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>

namespace Ostrel {
namespace Views {

const QString TabDropWidget::itemMimeType = QStringLiteral("application/TreeModel.Item");

namespace {
// Whether the drag carries storage-tree items whose first one is a file.
// TODO(storage tree): also require the first item of the tree's item list to be a file.
bool carriesFiles(const QMimeData *data)
{
    return data && data->hasFormat(TabDropWidget::itemMimeType);
}

// The dragged items, in list order.
// TODO(storage tree): read them from the tree's item list once it exists; until then no item
// reaches the main window.
QList<Models::TreeItem *> draggedItems(const QMimeData *)
{
    return {};
}
} // namespace

TabDropWidget::TabDropWidget(QWidget *parent) : QTabWidget(parent)
{
    setAcceptDrops(true);
}

TabDropWidget::~TabDropWidget() = default;

void TabDropWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (carriesFiles(event->mimeData()))
        event->acceptProposedAction();
}

void TabDropWidget::dropEvent(QDropEvent *event)
{
    if (!carriesFiles(event->mimeData()))
        return;
    // Only the first item is tested; the receiver opens files and skips anything else.
    for (Models::TreeItem *item : draggedItems(event->mimeData()))
        emit fileSended(item);
    event->acceptProposedAction();
}

} // namespace Views
} // namespace Ostrel
