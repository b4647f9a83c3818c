// The tab area of open file views. It also takes file items dragged from the storage panes and
// hands each of them on (fileSended), for the main window to open.
#pragma once

#include <QTabWidget>

namespace Ostrel {
namespace Models {
class TreeItem;
}

namespace Views {

class FileView;

class TabDropWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit TabDropWidget(QWidget *parent = nullptr);
    ~TabDropWidget() override;

    // The current page, or null when there is none.
    FileView *currentFileView() const;

signals:
    void fileSended(Ostrel::Models::TreeItem *file);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

} // namespace Views
} // namespace Ostrel
