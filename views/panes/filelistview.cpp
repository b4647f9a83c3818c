#include "panes/filelistview.h"

#include "panes/fileopening.h"
#include "widgets/messagebox.h"

#include "tree/section.h"
#include "tree/storage.h"
#include "tree/treemodel.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QStyledItemDelegate>

#include <map>
#include <tuple>

namespace Ostrel {
namespace Views {

namespace {
const Models::MimeItemList *itemData(const QMimeData *data)
{
    return qobject_cast<const Models::MimeItemList *>(data);
}

// The items' glyphs are one flat colour of the light set, whatever the sheet. Painted in the colour
// of their row's text instead, they stand out as the text does, on light sheets and in selected rows.
// Each glyph is tinted once per colour and size: rows are painted all day long, and a new picture for
// every row at every paint made memory grow with them.
class GlyphInTextColourDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->icon.isNull())
            return;
        const bool selected = option->state & QStyle::State_Selected;
        const QColor colour = option->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        option->icon = tinted(option->icon, colour, option->decorationSize);
    }

private:
    // The glyph, the colour, the size and the screen's pixel ratio. The tree models hand out one
    // shared icon per resource, so the icon's key names the glyph; an icon made anew for every call
    // would only miss.
    using Key = std::tuple<qint64, QRgb, int, int, qreal>;
    // A handful of glyphs in a row's two text colours; each change of sheet or palette brings new
    // colours, so the old ones go once there are more than that.
    static constexpr std::size_t maxTinted = 32;

    QIcon tinted(const QIcon &icon, const QColor &colour, const QSize &size) const
    {
        const Key key{icon.cacheKey(), colour.rgba(), size.width(), size.height(),
                      qGuiApp->devicePixelRatio()};
        const auto found = m_tinted.find(key);
        if (found != m_tinted.end())
            return found->second;
        QPixmap glyph = icon.pixmap(size);
        {
            QPainter painter(&glyph);
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(QRect(QPoint(0, 0), glyph.size()), colour);
        }
        // The same picture selected: the style would tint it with the highlight otherwise.
        QIcon painted;
        painted.addPixmap(glyph, QIcon::Normal);
        painted.addPixmap(glyph, QIcon::Selected);
        if (m_tinted.size() >= maxTinted)
            m_tinted.clear();
        m_tinted.emplace(key, painted);
        return painted;
    }

    mutable std::map<Key, QIcon> m_tinted;
};
} // namespace

FileListView::FileListView(QWidget *parent) : QTableView(parent)
{
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setGridStyle(Qt::SolidLine);
    setAlternatingRowColors(true);
    setItemDelegate(new GlyphInTextColourDelegate(this));
    // Tab and Shift+Tab go on to the window's other parts; the arrows move in the list.
    setTabKeyNavigation(false);
    connect(this, &QAbstractItemView::doubleClicked, this, &FileListView::onDoubleClicked);
    installEventFilter(this);
}

Models::TreeModel *FileListView::treeModel() const
{
    return qobject_cast<Models::TreeModel *>(model());
}

void FileListView::setModel(QAbstractItemModel *model)
{
    if (model == this->model())
        return;
    for (const QMetaObject::Connection &connection : qAsConst(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    QTableView::setModel(model);
    if (!model)
        return;
    // The shown level's own changes (a section listed in full or not) come as changes of the root.
    m_modelConnections
        << connect(model, &QAbstractItemModel::dataChanged, this,
                   [this](const QModelIndex &from, const QModelIndex &) {
                       if (from == rootIndex()) {
                           viewport()->update();
                           // The level learnt of files another program put there, or that it may
                           // hold some: they are listed, from the event loop.
                           QMetaObject::invokeMethod(this, &FileListView::fetchShown, Qt::QueuedConnection);
                       } else if (from.parent() == rootIndex()) {
                           fitStorageRows();
                       }
                   })
        << connect(model, &QAbstractItemModel::rowsInserted, this,
                   [this](const QModelIndex &parent) {
                       if (parent != rootIndex())
                           return;
                       fitStorageRows();
                       // The rows of a level entered before its device answered.
                       if (m_firstRowPending) {
                           m_firstRowPending = false;
                           selectOnly(this->model()->index(0, 0, parent));
                       }
                   })
        << connect(model, &QAbstractItemModel::layoutChanged, this, &FileListView::fitStorageRows);
    fitStorageRows();
}

void FileListView::setRootIndex(const QModelIndex &index)
{
    m_firstRowPending = false;
    QTableView::setRootIndex(index);
    fitStorageRows();
}

void FileListView::fitStorageRows()
{
    Models::TreeModel *tree = treeModel();
    if (!tree)
        return;
    const int rows = tree->rowCount(rootIndex());
    if (!tree->itemFromIndex(rootIndex())->isDeviceList()) {
        // The header keeps a height per row number: the rows of another level would take those
        // the storages' rows were given.
        const int height = verticalHeader()->defaultSectionSize();
        for (int row = 0; row < qMin(rows, m_fittedRows); ++row)
            setRowHeight(row, height);
        m_fittedRows = 0;
        return;
    }
    for (int row = 0; row < rows; ++row)
        resizeRowToContents(row);
    m_fittedRows = rows;
}

void FileListView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitStorageRows();
}

QString FileListView::note() const
{
    Models::TreeModel *tree = treeModel();
    Models::TreeItem *shown = tree ? tree->itemFromIndex(rootIndex()) : nullptr;
    if (!shown || !shown->isSection())
        return QString();
    const auto *section = static_cast<Models::Section *>(shown);
    if (section->listingUnanswered())
        return tr("The device does not answer.", "pane text");
    if (section->listingNotWhole())
        return tr("The section could not be read whole.", "pane text");
    return QString();
}

void FileListView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const QString text = note();
    if (text.isEmpty())
        return;
    // Below the last row, as wide as the pane, wrapped where it needs to be.
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int top = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    const int margin = fontMetrics().height() / 2;
    QPainter painter(viewport());
    painter.setPen(viewport()->palette().color(QPalette::Text));
    painter.drawText(viewport()->rect().adjusted(margin, top + margin, -margin, -margin),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

void FileListView::syncModel()
{
    if (QAbstractItemModel *m = model())
        emit m->layoutChanged();
}

void FileListView::onDeviceDisonnected(Models::Storage *storage)
{
    if (!storage || storage != m_currentStorage)
        return;
    m_currentStorage = nullptr;
    emit storageEntered(nullptr);
    setRootIndex(QModelIndex());
    emit currentRootChanged(QModelIndex());
}

void FileListView::goUp()
{
    const QModelIndex oldRoot = rootIndex();
    const QModelIndex newRoot = oldRoot.isValid() ? oldRoot.parent() : QModelIndex();
    setRootIndex(newRoot);
    emit currentRootChanged(newRoot);
    if (oldRoot.isValid()) {
        selectOnly(oldRoot);
        scrollTo(oldRoot, QAbstractItemView::EnsureVisible);
    } else {
        clearSelection();
    }
}

void FileListView::onDoubleClicked(QModelIndex clicked)
{
    Models::TreeModel *tree = treeModel();
    if (!tree)
        return;
    // The questions and the initialisation below serve events, in which rows may come and go.
    const QPersistentModelIndex index(clicked);
    Models::TreeItem *item = tree->itemFromIndex(index);
    if (!item)
        return;
    if (item->isFile()) {
        emit openFileRequest(item);
        return;
    }
    if (item->isStorage()) {
        auto *storage = static_cast<Models::Storage *>(item);
        if (!storage->isConnected() && storage->attachUnanswered()) {
            // A volume that did not answer its attach is not taken for one to initialise.
            tellDeviceDoesNotAnswer(this);
            return;
        }
        if (!storage->isConnected()) {
            if (MessageBox::question(this, tr("Uninitialized device"), tr("Try to initialize?"),
                                     QDialogButtonBox::Yes | QDialogButtonBox::No) != QMessageBox::Yes)
                return;
            if (!storage->probe()) {
                MessageBox::critical(this, tr("Uninitialized device"), tr("Can't initialize device"),
                                     QDialogButtonBox::Ok);
                return;
            }
        }
        if (!index.isValid())
            return;
        m_currentStorage = storage;
        emit storageEntered(storage);
    }
    enter(index);
}

void FileListView::enter(const QModelIndex &entered)
{
    QAbstractItemModel *m = model();
    const QPersistentModelIndex index(entered);
    // A device's section lists on its workers, and its rows may come after this; the wait window of
    // a local listing serves events, in which rows may come and go.
    if (m->canFetchMore(index))
        m->fetchMore(index);
    if (entered.isValid() && !index.isValid())
        return;
    setRootIndex(index);
    selectOnly(m->index(0, 0, index));
    m_firstRowPending = m->rowCount(index) == 0;
    emit currentRootChanged(index);
}

void FileListView::fetchShown()
{
    QAbstractItemModel *m = model();
    if (m && m->canFetchMore(rootIndex()))
        m->fetchMore(rootIndex());
}

void FileListView::selectOnly(const QModelIndex &index)
{
    // Not setCurrentIndex and selectRow: those read the keyboard's modifiers, and a Ctrl still
    // held from the key or click that entered the level would toggle the row off again.
    if (selectionModel())
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool FileListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this || event->type() != QEvent::KeyPress)
        return QTableView::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    Models::TreeModel *tree = treeModel();
    switch (key->key()) {
    case Qt::Key_N:
        if (key->modifiers() == Qt::ControlModifier && tree &&
            tree->itemFromIndex(rootIndex())->isSection()) {
            emit createFileRequest(this);
            return true;
        }
        break;
    case Qt::Key_Backspace:
        goUp();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onDoubleClicked(currentIndex());
        break;
    case Qt::Key_Home:
        selectRow(0);
        break;
    case Qt::Key_End:
        if (model())
            selectRow(model()->rowCount(rootIndex()) - 1);
        break;
    case Qt::Key_Delete: {
        const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
        if (tree && !rows.isEmpty()) {
            Models::TreeItem *first = tree->itemFromIndex(rows.first());
            if (first->isFile() || first->isSection())
                emit deleteItemRequest(rows, tree);
        }
        break;
    }
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

bool FileListView::canDrop(const Models::MimeItemList *data, const QModelIndex &target) const
{
    Models::TreeModel *tree = treeModel();
    if (!data || !tree || data->isEmpty())
        return false;
    Models::TreeItem *to = tree->itemFromIndex(target);
    Models::TreeItem *first = data->at(0);
    if (!to || !first || to == first || to->hasSameRoot(first))
        return false;
    if (to->isDeviceList())
        return false;
    if (to->isSection()) {
        if (data->count() == 1 && first->isSection() && first->fileType() == to->fileType())
            return true;
        if (first->isFile() && first->fileType() == to->fileType())
            return true;
    }
    if (to->isFile() && first->isFile() && first->fileType() == to->fileType())
        return true;
    if (to->isStorage())
        return static_cast<Models::Storage *>(to)->isConnected();
    return false;
}

QModelIndex FileListView::dropTarget(const QPoint &position) const
{
    const QModelIndex under = indexAt(position);
    return under.isValid() ? under : rootIndex();
}

void FileListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (itemData(event->mimeData()))
        event->acceptProposedAction();
    else
        QTableView::dragEnterEvent(event);
}

void FileListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!canDrop(itemData(event->mimeData()), dropTarget(event->pos()))) {
        event->ignore();
        return;
    }
    QTableView::dragMoveEvent(event);
}

void FileListView::dropEvent(QDropEvent *event)
{
    const Models::MimeItemList *items = itemData(event->mimeData());
    if (!items || !canDrop(items, dropTarget(event->pos()))) {
        event->ignore();
        return;
    }
    QTableView::dropEvent(event);
}

} // namespace Views
} // namespace Ostrel
