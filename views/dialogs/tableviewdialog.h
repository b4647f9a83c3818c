// A dialog that shows a read-only table: built from a flat list of name and value texts, cell by
// cell, or from a model that the caller sets on tableView(). The dialog owns the table it builds.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariant>

#include <memory>

class QDialogButtonBox;
class QStandardItemModel;
class QTableView;

namespace Ostrel {
namespace Views {

namespace Ui {
class TableViewDialog;
}

class TableViewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TableViewDialog(QWidget *parent = nullptr);
    ~TableViewDialog() override;

    // The title strip only.
    void setTitle(const QString &title);
    QTableView *tableView() const;
    QDialogButtonBox *buttonBox() const;
    // The table the dialog built, null before the first setSize.
    QStandardItemModel *model() const { return m_model.get(); }

    // A new empty table in place of the previous one, which is deleted.
    void setSize(int rows, int columns);
    // The cell calls and header calls do nothing while there is no table.
    void setCell(int row, int column, const QVariant &value);
    void setVerticalHeaderLabels(const QStringList &labels);
    void setHorizontalHeaderLabels(const QStringList &labels);
    // Name and value pairs, one row each, with both headers hidden; a text without its pair is
    // left out. Refused for a column count below 1.
    void setData(const QStringList &texts, int columns);

private:
    void setHeaderLabels(Qt::Orientation orientation, const QStringList &labels);
    void stretchColumns();

    Ui::TableViewDialog *ui;
    std::unique_ptr<QStandardItemModel> m_model;
};

} // namespace Views
} // namespace Ostrel
