/*
 * Limits the cursor to editable cells, makes a column wide enough for its editors and keeps header
 * texts from being cut off. The first two are computed at the moment of the call. The third lives
 * on in a keeper object, owned by the header, which reacts to the header's events and section
 * signals and to its model's changes. Before sizing, the keeper picks up a model replaced in the
 * meantime. It then divides the whole width if the header was set to stretch, or else widens the
 * sections that are too narrow.
 */
#include "widgets/tableviews.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <memory>
#include <vector>

namespace Ostrel {
namespace Views {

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
    // From a real cell, cells - 1 steps end the walk just before it returns there; from outside
    // the table, each cell gets one step.
    const int steps = fromCell ? cells - 1 : cells;
    for (int step = 1; step <= steps; ++step) {
        // In C++ the remainder of a negative number is negative, hence the added cells and second
        // modulo. With 3 rows and 2 columns, one step back from cell 0 gives -1 % 6 = -1, then (-1
        // + 6) % 6 = 5: row 2, column 1.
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
    // Qt asks for Tab and Backtab through these two actions. An invalid answer leaves the current
    // cell where it is.
    if (cursorAction == MoveNext || cursorAction == MovePrevious)
        return editableCellAfter(model(), rootIndex(), currentIndex(), cursorAction == MoveNext);
    return QTableView::moveCursor(cursorAction, modifiers);
}

TableViewNoSearch::TableViewNoSearch(QWidget *parent) : QTableView(parent) {}

void TableViewNoSearch::keyboardSearch(const QString &) {}

void keepRoomForEditors(QTableView *table, int column)
{
    const QAbstractItemModel *model = table->model();
    QAbstractItemDelegate *delegate = table->itemDelegateForColumn(column);
    if (model == nullptr || delegate == nullptr)
        return;
    // Starting from the present width lets the column grow but not shrink.
    int widest = table->columnWidth(column);
    const QStyleOptionViewItem option;
    for (int row = 0; row < model->rowCount(); ++row) {
        // A child of the viewport, so that the table's style sheet applies to it; it is deleted
        // before the next row's editor is made. No cell data is loaded into it here.
        const std::unique_ptr<QWidget> editor(
            delegate->createEditor(table->viewport(), option, model->index(row, column)));
        if (!editor)
            continue;
        // Polished, so that the sheet's paddings and the font count.
        editor->ensurePolished();
        widest = qMax(widest, editor->sizeHint().width());
    }
    table->setColumnWidth(column, widest);
    // For example, row names of 40, an editor of 120, a frame of 1 and a scroll bar of 16 give 40
    // + 120 + 2 + 16 = 178.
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
        // keepHeaderTextsWhole finds an existing keeper by this name, so a header does not get a
        // second one.
        setObjectName(QStringLiteral("headerTextKeeper"));
        header->installEventFilter(this);
        connect(header, &QHeaderView::sectionCountChanged, this, &HeaderTextKeeper::update);
        // A section the user or the table makes narrower than its text grows back.
        connect(header, &QHeaderView::sectionResized, this, [this](int logicalIndex) {
            // The model may have changed without update() having run. In a stretched header the
            // correction stays off, as it would work against the widths computed there. The resize
            // made by widen() comes back here, finds the section wide enough and ends.
            watchModel();
            if (!m_stretching && m_model && !m_stretch)
                widen(logicalIndex);
        });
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
        case QEvent::Resize:
            // The header already has its new width when this event arrives. Without stretching,
            // the width does not affect the sections.
            if (m_stretch)
                stretch();
            break;
        default:
            break;
        }
        return false;
    }

    void update()
    {
        watchModel();
        takeOverStretching();
        if (m_stretch) {
            stretch();
            return;
        }
        for (int i = 0; m_model && i < m_header->count(); ++i)
            widen(i);
    }

private:
    // The width the header's own sizing asks for the section's text: the style's, with the bold font
    // of a highlighted section.
    int textWidth(int logicalIndex) const
    {
        // Callers make sure that there is a model. A size hint from the model takes precedence
        // over measuring the text.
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
        // Room for the arrow is reserved in each measured section, so sorting by another column
        // does not cut its text.
        if (m_header->isSortIndicatorShown())
            option.sortIndicator = QStyleOptionHeader::SortDown;
        return m_header->style()
            ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), m_header)
            .width();
    }

    void watchModel()
    {
        // QHeaderView has no signal for a new model, so each sizing path compares here. The old
        // model is disconnected, or its changes would still trigger updates.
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

    int need(int logicalIndex) const { return qMax(m_least, textWidth(logicalIndex)); }

    void widen(int logicalIndex)
    {
        // A hidden section reports size 0 and would otherwise count as too narrow.
        if (m_header->isSectionHidden(logicalIndex))
            return;
        const int least = need(logicalIndex);
        if (m_header->sectionSize(logicalIndex) < least)
            m_header->resizeSection(logicalIndex, least);
    }

    // Qt's stretching gives every section the same width, however short its text: fixed sections
    // sized here instead.
    void takeOverStretching()
    {
        for (int i = 0; i < m_header->count(); ++i) {
            if (m_header->sectionResizeMode(i) == QHeaderView::Stretch) {
                // One stretched section is enough for stretch() to size all visible ones. The flag
                // stays set, since the mode that showed it is overwritten next.
                m_stretch = true;
                m_header->setSectionResizeMode(i, QHeaderView::Fixed);
            }
        }
    }

    // Sections as even as the header's width allows, none narrower than its text: those that need
    // more than an even share take what they need, the others share the rest. When the texts need
    // more than the width, every section takes its own and the table scrolls.
    void stretch()
    {
        watchModel();
        if (!m_model || m_stretching)
            return;
        // resizeSection emits sectionResized, whose handler must not start another sizing
        // meanwhile.
        m_stretching = true;
        std::vector<std::pair<int, int>> needs; // need, logical index
        for (int i = 0; i < m_header->count(); ++i)
            if (!m_header->isSectionHidden(i))
                needs.emplace_back(need(i), i);
        std::sort(needs.begin(), needs.end());
        int rest = m_header->width();
        int even = int(needs.size());
        // Takes out the largest need while an even share would be too small for it. With width 401
        // and needs 50, 60 and 200, 200 * 3 exceeds 401, leaving 201 for two; 60 * 2 fits, so the
        // loop stops.
        while (even > 0 && needs[size_t(even - 1)].first * even > rest) {
            rest -= needs[size_t(even - 1)].first;
            --even;
        }
        for (int k = 0; k < int(needs.size()); ++k) {
            // The pixels left over by the division go one each to the first sections in sorted
            // order: 201 for two gives 101 and 100. No division happens when even is 0.
            const int size = k < even ? rest / even + (k < rest % even ? 1 : 0) : needs[size_t(k)].first;
            if (m_header->sectionSize(needs[size_t(k)].second) != size)
                m_header->resizeSection(needs[size_t(k)].second, size);
        }
        m_stretching = false;
    }

    QHeaderView *m_header;
    QPointer<QAbstractItemModel> m_model;
    int m_least;
    bool m_stretch = false;
    bool m_stretching = false;
};
} // namespace

void keepHeaderTextsWhole(QHeaderView *header)
{
    if (!header || header->orientation() != Qt::Horizontal)
        return;
    if (auto *keeper = header->findChild<HeaderTextKeeper *>(QStringLiteral("headerTextKeeper"),
                                                             Qt::FindDirectChildrenOnly))
        keeper->update();
    else
        new HeaderTextKeeper(header);
}

} // namespace Views
} // namespace Ostrel
