/*
 * Shared behaviour of cell editors: when they commit, when they close, how large they are and how
 * their lists are filled. A change signal passes through commitSenderData to commitData, unless a
 * Filling object is alive. Composite editors are registered by watchComposite, after which
 * eventFilter watches their inner widgets and ends the edit through commitAndClose. What the
 * delegate has to remember about one editor is kept in dynamic properties on the widget itself, so
 * it disappears with the editor.
 */
#include "editors/customdelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QStandardItemModel>

namespace Ostrel {
namespace Views {

namespace {
const char kCompositeEditor[] = "ostrelCompositeEditor";
const char kClosed[] = "ostrelEditorClosed";
const char kFilled[] = "ostrelEditorFilled";

// The composite editor that widget belongs to, or null.
QWidget *compositeOf(QObject *object)
{
    return object->property(kCompositeEditor).value<QWidget *>();
}

bool holdsFocus(const QWidget *editor)
{
    // Climbs from the focused widget through its parents, so focus on an inner widget counts as
    // focus in the editor.
    for (const QWidget *w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        if (w == editor)
            return true;
    }
    return false;
}
} // namespace

CustomDelegate::CustomDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

CustomDelegate::~CustomDelegate() = default;

void CustomDelegate::commitSenderData()
{
    auto *editor = qobject_cast<QWidget *>(sender());
    if (editor == nullptr || m_filling)
        return;
    emit commitData(editor);
}

CustomDelegate::Filling::Filling(const CustomDelegate *delegate)
    : m_delegate(delegate), m_was(delegate->m_filling)
{
    m_delegate->m_filling = true;
}

CustomDelegate::Filling::~Filling()
{
    m_delegate->m_filling = m_was;
}

bool CustomDelegate::showsAlready(QWidget *editor, bool same) const
{
    // The first call for an editor returns false even if the values match, so a new editor is
    // filled at least once.
    const bool filled = editor->property(kFilled).toBool();
    editor->setProperty(kFilled, true);
    return filled && same;
}

void CustomDelegate::watchComposite(QWidget *editor) const
{
    auto *self = const_cast<CustomDelegate *>(this);
    // Marks only the descendants that exist now; widgets added to the editor later are not
    // watched.
    for (QWidget *child : editor->findChildren<QWidget *>()) {
        child->setProperty(kCompositeEditor, QVariant::fromValue(editor));
        child->installEventFilter(self);
    }
}

void CustomDelegate::commitAndClose(QWidget *editor)
{
    if (editor == nullptr || editor->property(kClosed).toBool())
        return;
    // Set before the signals, because closing can take the focus away and lead back here; the
    // second call then returns above.
    editor->setProperty(kClosed, true);
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool CustomDelegate::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *editor = compositeOf(watched);
    if (editor == nullptr)
        return QStyledItemDelegate::eventFilter(watched, event);
    // A widget inside a composite editor: only the focus leaving the whole editor matters here;
    // its keys reach the editor itself, where the base handles them.
    if (event->type() == QEvent::FocusOut && (!editor->isActiveWindow() || !holdsFocus(editor)))
        commitAndClose(editor);
    return false;
}

void CustomDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    // The sheet's paddings and the font count only once the editor is polished.
    editor->ensurePolished();
    // Whichever of the two hints is larger in each direction counts.
    const QSize hint = editor->sizeHint().expandedTo(editor->minimumSizeHint());
    QRect area = editor->geometry();
    area.setWidth(qMax(area.width(), hint.width()));
    area.setHeight(qMax(area.height(), hint.height()));
    // Kept inside the view where it can be: a grown editor in the last row or column opens
    // towards the inside.
    if (QWidget *viewport = editor->parentWidget()) {
        // In a viewport 200 wide, an editor 80 wide at x 150 has its right edge at 229; it moves
        // to 199, so x becomes 120. One 300 wide gets right edge 299 and starts at x 0, keeping
        // its beginning visible.
        if (area.right() > viewport->width() - 1)
            area.moveRight(qMax(area.width() - 1, viewport->width() - 1));
        if (area.bottom() > viewport->height() - 1)
            area.moveBottom(qMax(area.height() - 1, viewport->height() - 1));
    }
    editor->setGeometry(area);
}

void CustomDelegate::writeIfChanged(QAbstractItemModel *model, const QModelIndex &index,
                                    const QVariant &value, const QVariant &current)
{
    if (value != current)
        model->setData(index, value, Qt::EditRole);
}

void CustomDelegate::selectData(QComboBox *combo, int value)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant data = combo->itemData(i, Qt::UserRole);
        // The validity check matters for value 0: an entry without data would convert to 0 and
        // match.
        if (data.isValid() && data.toInt() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    combo->setCurrentIndex(-1);
}

void CustomDelegate::disableEntriesOutside(QComboBox *combo, const QSet<int> &allowed)
{
    auto *items = qobject_cast<QStandardItemModel *>(combo->model());
    // Flags can be set only on a QStandardItemModel, which a combo box has by default; with
    // another model the entries stay as they are.
    if (allowed.isEmpty() || items == nullptr)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        QStandardItem *item = items->item(i);
        const bool enabled = allowed.contains(combo->itemData(i, Qt::UserRole).toInt());
        item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    }
}

} // namespace Views
} // namespace Ostrel
