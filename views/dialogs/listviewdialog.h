// A dialog that lets the user pick one row of a list (an LNB type, a satellite). The caller sets the
// model of choices on listView(), connects a signal and shows it; OK or a double click reports the
// current row, Cancel closes without a signal.
#pragma once

#include <QDialog>
#include <QModelIndex>

class QListView;

namespace Ostrel {
namespace Views {

namespace Ui {
class ListViewDialog;
}

class ListViewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ListViewDialog(QWidget *parent = nullptr);
    ~ListViewDialog() override;

    // The title strip and the window title.
    void setTitle(const QString &title);
    QListView *listView() const;
    // The row chosen, -1 and an invalid index until a choice is made.
    int selectedRow() const { return m_selectedRow; }
    QModelIndex selectedIndex() const { return m_selectedIndex; }

public slots:
    void accept() override;
    void on_listView_doubleClicked(QModelIndex index);

signals:
    void itemSelected(int index);
    void indexSelected(QModelIndex index);

private:
    Ui::ListViewDialog *ui;
    int m_selectedRow = -1;
    QModelIndex m_selectedIndex;
};

} // namespace Views
} // namespace Ostrel
