/*
 * Fills a text widget with the decoded content of a CSV file and offers one button that opens the
 * file outside the program. Nothing is edited here, so the Save and Reload buttons inherited from
 * FileView leave the tool bar.
 */
#include "documentviews/csvfileview.h"

#include "ui_csvfileview.h"

#include "panes/fileopening.h"

#include "devicetext.h"
#include "documents/resultfiles.h"

#include <QAction>
#include <QToolBar>

namespace Ostrel {
namespace Views {

CsvFileView::CsvFileView(QWidget *parent) : FileView(parent), ui(new Ui::CsvFileView)
{
    ui->setupUi(this);
    // Both actions stay alive off the bar: updateState() in the base still switches them.
    toolBar()->removeAction(reloadAction());
    toolBar()->removeAction(saveAction());
    m_actionOpen = addToolButton(QStringLiteral("csvExportAction"), tr("Open with default app"));
    connect(m_actionOpen, &QAction::triggered, this, &CsvFileView::openFileWithApp);
    ui->verticalLayout->insertWidget(0, toolBar());
}

CsvFileView::~CsvFileView()
{
    delete ui;
}

Models::CsvFile *CsvFileView::csvFile() const
{
    return qobject_cast<Models::CsvFile *>(file());
}

void CsvFileView::setFile(Models::File *file)
{
    FileView::setFile(file);
    Models::CsvFile *csv = csvFile();
    // A null file, or one of another type, fails the cast and empties the text.
    ui->text->setPlainText(csv ? Models::fromDeviceText(csv->content()) : QString());
}

void CsvFileView::openFileWithApp()
{
    openWithDefaultApplication(this, file(), [this](const QString &notice) { emit notify(notice); });
}

} // namespace Views
} // namespace Ostrel
