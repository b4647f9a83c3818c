#include "widgets/tabdropwidget.h"

#include "tree/treemodel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>

namespace Ostrel {
namespace Views {

namespace {
// Whether the drag carries storage-tree items whose first one is a file.
bool carriesFiles(const QMimeData *data)
{
    const auto *items = qobject_cast<const Models::MimeItemList *>(data);
    return items && items->kind() == Models::FileItem;
}

// The dragged items, in list order.
QList<Models::TreeItem *> draggedItems(const QMimeData *data)
{
    const auto *items = qobject_cast<const Models::MimeItemList *>(data);
    return items ? items->items() : QList<Models::TreeItem *>();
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
