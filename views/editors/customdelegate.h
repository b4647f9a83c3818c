// The base of the parameter delegates. Editors whose changes reach the model at once connect
// their change signal to commitSenderData; editors made of several widgets are committed and
// closed when the focus leaves them as a whole (their own widgets hold the focus, so the view's
// focus handling never sees them lose it). Writes happen only for values that differ.
#pragma once

#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

class QComboBox;

namespace Ostrel {
namespace Views {

class CustomDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CustomDelegate(QObject *parent = nullptr);
    ~CustomDelegate() override;

    bool eventFilter(QObject *watched, QEvent *event) override;
    // The cell's rectangle, grown to the editor's size hint where the cell is smaller, so that a
    // larger font shows the editor's texts whole; the editor then lies over its neighbours.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

public slots:
    // Commits the editor that sent the signal; nothing for a sender that is no widget, or while
    // the delegate fills an editor.
    void commitSenderData();

protected:
    // Marks the time setEditorData fills an editor: its change signals commit nothing.
    class Filling
    {
    public:
        explicit Filling(const CustomDelegate *delegate);
        ~Filling();

    private:
        const CustomDelegate *m_delegate;
        bool m_was;
    };

    // For setEditorData: the view fills an open editor again whenever its cell changes, also with
    // the echo of the editor's own commit. True when editor was filled before and shows the stored
    // value already (same), so that what the user is typing stays as it is.
    bool showsAlready(QWidget *editor, bool same) const;
    // Commits and closes editor when the focus leaves all of its widgets.
    void watchComposite(QWidget *editor) const;
    // Commits editor and closes it, once.
    void commitAndClose(QWidget *editor);
    // Writes value into the cell only when it differs from current (variant equality).
    static void writeIfChanged(QAbstractItemModel *model, const QModelIndex &index, const QVariant &value,
                               const QVariant &current);
    // Selects the entry whose item data (Qt::UserRole) is value as an int; none when none is.
    static void selectData(QComboBox *combo, int value);
    // Disables the entries whose data is not in allowed; an empty set disables nothing.
    static void disableEntriesOutside(QComboBox *combo, const QSet<int> &allowed);

private:
    mutable bool m_filling = false;
};

} // namespace Views
} // namespace Ostrel
