// The tab area of open file views. It also takes file items dragged from the storage panes and
// hands each of them on (fileSended), for the main window to open. A plain widget: it knows the
// document views by name only and never includes them, since they sit above it.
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

    // The current page, or null when there is none. A template so that the cast is made where the
    // caller knows FileView (the document views, or the window above them), not here.
    template <typename View = FileView>
    View *currentFileView() const
    {
        return qobject_cast<View *>(currentWidget());
    }

signals:
    void fileSended(Ostrel::Models::TreeItem *file);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

} // namespace Views
} // namespace Ostrel
