/*
 * Makes tables easier to edit and read: next and previous moves go between editable cells, typed
 * letters do not search, and widths leave room for editors and header texts. The cell walk is a
 * free function that the first view's moveCursor calls. Header texts are looked after by a helper
 * object, a child of the header, which filters the header's events, listens to its current model
 * and recomputes one minimum section width on each change.
 */
#include "panes/tableviews.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>

#include <memory>

namespace Ostrel {
namespace Views {

// Walks the cells in row-major order, wrapping at either end, until one has ItemIsEditable. Gives
// an invalid index when there is no model, no cell, or no other editable cell.
QModelIndex editableCellAfter(const QAbstractItemModel *model, const QModelIndex &root,
                              const QModelIndex &from, bool forward)
{
    if (!model)
        return QModelIndex();
    const int rows = model->rowCount(root);
    const int columns = model->columnCount(root);
    const int cells = rows * columns;
    if (cells <= 0)
        return QModelIndex();
    const bool fromCell = from.isValid() && from.row() < rows && from.column() < columns;
    // Position of the walk's start in row-major order; an invalid start sits just outside the table.
    const int start = fromCell ? from.row() * columns + from.column() : (forward ? -1 : cells);
    // From a real cell the walk stops one short of a full round, so that cell is never its own
    // answer.
    const int steps = fromCell ? cells - 1 : cells;
    for (int step = 1; step <= steps; ++step) {
        // A negative remainder stays negative in C++, hence the added cells: backward from cell 0
        // of 6, -1 becomes 5, which in 3 columns is row 1, column 2.
        const int cell = ((start + (forward ? step : -step)) % cells + cells) % cells;
        const QModelIndex index = model->index(cell / columns, cell % columns, root);
        if (model->flags(index) & Qt::ItemIsEditable)
            return index;
    }
    return QModelIndex();
}

CorectOrderTableView::CorectOrderTableView(QWidget *parent) : QTableView(parent) {}

void CorectOrderTableView::keyboardSearch(const QString &) {}

QModelIndex CorectOrderTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Only these two moves take the editable-cell order; arrows, Home, End and paging keep Qt's
    // own.
    if (cursorAction == MoveNext || cursorAction == MovePrevious)
        return editableCellAfter(model(), rootIndex(), currentIndex(), cursorAction == MoveNext);
    return QTableView::moveCursor(cursorAction, modifiers);
}

TableViewNoSearch::TableViewNoSearch(QWidget *parent) : QTableView(parent) {}

// Left empty so that typed letters do not move the current cell to a matching item.
void TableViewNoSearch::keyboardSearch(const QString &) {}

void keepRoomForEditors(QTableView *table, int column)
{
    const QAbstractItemModel *model = table->model();
    QAbstractItemDelegate *delegate = table->itemDelegateForColumn(column);
    if (model == nullptr || delegate == nullptr)
        return;
    // Starting from the present width means the column can grow here but not shrink.
    int widest = table->columnWidth(column);
    const QStyleOptionViewItem option;
    for (int row = 0; row < model->rowCount(); ++row) {
        // A throwaway editor is built for each row, since the delegate may give rows different
        // ones; it is destroyed before the next row.
        const std::unique_ptr<QWidget> editor(
            delegate->createEditor(table->viewport(), option, model->index(row, column)));
        if (!editor)
            continue;
        // Polished, so that the sheet's paddings and the font count.
        editor->ensurePolished();
        widest = qMax(widest, editor->sizeHint().width());
    }
    table->setColumnWidth(column, widest);
    // Counts this one column only: a 30 pixel row header, a 120 pixel editor, a frame of 1 and a
    // 16 pixel scroll bar give 168.
    table->setMinimumWidth(table->verticalHeader()->sizeHint().width() + widest + 2 * table->frameWidth() +
                           table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table));
}

namespace {
class HeaderTextKeeper : public QObject
{
public:
    explicit HeaderTextKeeper(QHeaderView *header)
        : QObject(header), m_header(header), m_least(header->minimumSectionSize())
    {
        // The name is the mark by which keepHeaderTextsWhole finds a keeper already in place.
        setObjectName(QStringLiteral("headerTextKeeper"));
        header->installEventFilter(this);
        connect(header, &QHeaderView::sectionCountChanged, this, &HeaderTextKeeper::update);
        update();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::LanguageChange:
            update();
            break;
        default:
            break;
        }
        // The header must still handle these events itself.
        return false;
    }

private:
    // The width the header's own sizing asks for the section's text: the style's, with the bold font
    // of a highlighted section.
    int textWidth(int logicalIndex) const
    {
        QAbstractItemModel *model = m_header->model();
        const QVariant size = model->headerData(logicalIndex, Qt::Horizontal, Qt::SizeHintRole);
        if (size.isValid())
            return size.toSize().width();
        QStyleOptionHeader option;
        option.initFrom(m_header);
        option.orientation = Qt::Horizontal;
        option.section = logicalIndex;
        const QVariant fontRole = model->headerData(logicalIndex, Qt::Horizontal, Qt::FontRole);
        QFont font = fontRole.canConvert<QFont>() ? qvariant_cast<QFont>(fontRole) : m_header->font();
        font.setBold(true);
        option.fontMetrics = QFontMetrics(font);
        option.text = model->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
        // Reserves the arrow's room in every section, as any of them may become the sorted one.
        if (m_header->isSortIndicatorShown())
            option.sortIndicator = QStyleOptionHeader::SortDown;
        return m_header->style()
            ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), m_header)
            .width();
    }

    void watchModel()
    {
        // A changed model is noticed here, at the next update, and the old one's connections are
        // dropped so that it no longer triggers updates.
        if (m_model == m_header->model())
            return;
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = m_header->model();
        if (!m_model)
            return;
        connect(m_model, &QAbstractItemModel::headerDataChanged, this, &HeaderTextKeeper::update);
        connect(m_model, &QAbstractItemModel::modelReset, this, &HeaderTextKeeper::update);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, &HeaderTextKeeper::update);
    }

    // QHeaderView has one minimum for all sections, so the widest visible text sets it. The count
    // starts from m_least, not the current minimum, so it can fall again: with 30 as least, texts
    // of 50 and 90 give 90, and 50 once the wider is gone.
    void update()
    {
        watchModel();
        int widest = m_least;
        if (m_model) {
            for (int i = 0; i < m_header->count(); ++i)
                if (!m_header->isSectionHidden(i))
                    widest = qMax(widest, textWidth(i));
        }
        if (widest != m_header->minimumSectionSize())
            m_header->setMinimumSectionSize(widest);
    }

    QHeaderView *m_header;
    QPointer<QAbstractItemModel> m_model;
    // The minimum the header had before the keeper first raised it.
    int m_least;
};
} // namespace

// Does nothing for a null or vertical header, or one that already has a keeper; the header owns
// the new one.
void keepHeaderTextsWhole(QHeaderView *header)
{
    if (header && header->orientation() == Qt::Horizontal &&
        !header->findChild<QObject *>(QStringLiteral("headerTextKeeper"), Qt::FindDirectChildrenOnly))
        new HeaderTextKeeper(header);
}

} // namespace Views
} // namespace Ostrel
