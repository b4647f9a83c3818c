/*
 * Confirming stores the list's current index and row before emitting them and closing, so signal
 * handlers and later getter calls see the same choice.
 */
#include "dialogs/listviewdialog.h"

#include "ui_listviewdialog.h"

namespace Ostrel {
namespace Views {

ListViewDialog::ListViewDialog(QWidget *parent) : QDialog(parent), ui(new Ui::ListViewDialog)
{
    ui->setupUi(this);
}

ListViewDialog::~ListViewDialog()
{
    delete ui;
}

void ListViewDialog::setTitle(const QString &title)
{
    ui->dialogTitle->setText(title);
    setWindowTitle(title);
}

QListView *ListViewDialog::listView() const
{
    return ui->listView;
}

void ListViewDialog::accept()
{
    m_selectedIndex = ui->listView->currentIndex();
    // An invalid index has row -1, so confirming with no current row still emits both signals,
    // with -1 and the invalid index.
    m_selectedRow = m_selectedIndex.row();
    emit itemSelected(m_selectedRow);
    emit indexSelected(m_selectedIndex);
    QDialog::accept();
}

void ListViewDialog::on_listView_doubleClicked(QModelIndex)
{
    // The double click made its row current; accepting reports that row.
    accept();
}

} // namespace Views
} // namespace Ostrel
