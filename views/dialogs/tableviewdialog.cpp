/*
 * Wraps a table view in a frameless dialog and fills it from a model that the dialog builds and
 * owns. setSize has to come first, since it creates the model the cell and header calls write to;
 * setData calls it itself and then writes the pairs. Each new table starts without labels, so
 * labels belong after the call that sizes it.
 */
#include "dialogs/tableviewdialog.h"

#include "ui_tableviewdialog.h"

#include "widgets/tableviews.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace Ostrel {
namespace Views {

TableViewDialog::TableViewDialog(QWidget *parent) : QDialog(parent), ui(new Ui::TableViewDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stretchColumns();
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->buttonBox->setCenterButtons(true);
    ui->buttonBox->setStandardButtons(QDialogButtonBox::Ok);
}

TableViewDialog::~TableViewDialog()
{
    // The view lets go of the table before the table goes.
    ui->tableView->setModel(nullptr);
    delete ui;
}

void TableViewDialog::setTitle(const QString &title)
{
    ui->dialogTitle->setText(title);
}

QTableView *TableViewDialog::tableView() const
{
    return ui->tableView;
}

QDialogButtonBox *TableViewDialog::buttonBox() const
{
    return ui->buttonBox;
}

void TableViewDialog::stretchColumns()
{
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    keepHeaderTextsWhole(ui->tableView->horizontalHeader());
}

void TableViewDialog::setSize(int rows, int columns)
{
    auto table = std::make_unique<QStandardItemModel>();
    table->insertColumns(0, qMax(0, columns));
    table->insertRows(0, qMax(0, rows));
    // The view moves to the new table before the assignment below deletes the old one, so it never
    // points at a deleted model.
    ui->tableView->setModel(table.get());
    m_model = std::move(table);
    stretchColumns();
}

void TableViewDialog::setCell(int row, int column, const QVariant &value)
{
    if (!m_model)
        return;
    const QModelIndex cell = m_model->index(row, column);
    if (cell.isValid())
        m_model->setData(cell, value, Qt::EditRole);
}

void TableViewDialog::setHeaderLabels(Qt::Orientation orientation, const QStringList &labels)
{
    if (!m_model)
        return;
    QHeaderView *header =
        orientation == Qt::Horizontal ? ui->tableView->horizontalHeader() : ui->tableView->verticalHeader();
    // An empty list hides the header, which setData uses; labels given later show it again.
    header->setVisible(!labels.isEmpty());
    for (int i = 0; i < labels.size(); ++i)
        m_model->setHeaderData(i, orientation, labels.at(i), Qt::EditRole);
}

void TableViewDialog::setVerticalHeaderLabels(const QStringList &labels)
{
    setHeaderLabels(Qt::Vertical, labels);
}

void TableViewDialog::setHorizontalHeaderLabels(const QStringList &labels)
{
    setHeaderLabels(Qt::Horizontal, labels);
}

void TableViewDialog::setData(const QStringList &texts, int columns)
{
    if (columns < 1)
        return;
    // Integer division drops a text without its pair: five texts in two columns give 5 / 2 = 2
    // rows.
    const int rows = texts.size() / columns;
    setSize(rows, columns);
    for (int r = 0; r < rows; ++r) {
        // With one column there are more rows than pairs: three texts give three rows, but row 1
        // would need the text at index 3, so the loop ends after row 0.
        if (2 * r + 1 >= texts.size())
            break;
        setCell(r, 0, texts.at(2 * r));
        setCell(r, 1, texts.at(2 * r + 1));
    }
    setVerticalHeaderLabels({});
    setHorizontalHeaderLabels({});
    stretchColumns();
}

} // namespace Views
} // namespace Ostrel
