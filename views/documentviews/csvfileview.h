// The tab of a CSV result page shown as the analyser wrote it: the text decoded from CP1251, and
// a button that hands the file to the application the system has for it. Read-only.
#pragma once

#include "documentviews/fileview.h"

namespace Ostrel {
namespace Models {
class CsvFile;
}

namespace Views {

namespace Ui {
class CsvFileView;
}

class CsvFileView : public FileView
{
    Q_OBJECT

public:
    explicit CsvFileView(QWidget *parent = nullptr);
    ~CsvFileView() override;

    void setFile(Models::File *file) override;
    Models::CsvFile *csvFile() const;

public slots:
    void openFileWithApp();

private:
    Ui::CsvFileView *ui;
    QAction *m_actionOpen;
};

} // namespace Views
} // namespace Ostrel
