// The base of every editor shown in a tab of the main window. It holds the open file item and the
// link to its storage, a small tool bar with the Save and Reload buttons, the tab's text with the
// "!" (storage gone, or not answering) and "*" (modified) marks, and the questions asked before saving, discarding
// and closing. Views never touch the drive themselves: saving and reloading go through the file.
#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class QAction;
class QTabWidget;
class QToolBar;

namespace Ostrel {
namespace Models {
class File;
class Storage;
} // namespace Models

namespace Views {

class FileView : public QWidget
{
    Q_OBJECT

public:
    // The parent is the tab area in which the view becomes a page.
    explicit FileView(QWidget *parent = nullptr);
    ~FileView() override;

    virtual void setFile(Models::File *file);
    virtual bool isModified();
    virtual bool save();
    virtual bool reload();

    Models::File *file() const;
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *saveAction() const { return m_actionSave; }
    QAction *reloadAction() const { return m_actionReload; }
    bool isConnected() const { return m_connected; }
    QString storageRootPath() const { return m_rootPath; }
    // The storage the view was last attached to, also after it went away.
    Models::Storage *storage() const;
    // The tab area the view shows its tab text in.
    QTabWidget *tabWidget() const;
    void attachStorage(Models::Storage *storage);

    // A text-less tool button (its picture comes from the style sheet by object name) on the given
    // tool bar, or on the view's own when none is given; answers the command it triggers.
    QAction *addToolButton(const QString &objectName, const QString &toolTip, QToolBar *toolBar = nullptr);
    // The same on the view's own tool bar, with a shortcut; %1 in the tooltip becomes its text.
    QAction *addShortcutButton(const QString &objectName, const QString &toolTipPattern,
                               const QKeySequence &shortcut);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void beforeSave();
    void afterSave();
    void beforeDiscard();
    void notify(QString message);
    void newFileUuid(Ostrel::Views::FileView *fileView, QUuid uuid);

public slots:
    void updateState();
    void politeDiscardChanges();
    bool politeSaveChanges();
    bool politeClose();
    void onStorageDisconnected();
    void onStorageAnsweringChanged(bool answering);
    virtual void defaultFocus();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Tells the user that the last save found the device not answering; false when it did not.
    bool reportedNotAnswering();
    // Whether the file's device went: disconnected, or its volume is no longer the one attached.
    bool deviceWent() const;
    // "Can't save": the file's device was disconnected (the closing question's box is the critical one).
    void tellDisconnected(bool closing);
    // Saves once the user said Yes, unless the device went meanwhile; tells how a failed save failed.
    bool saveAsked(bool closing);

    // Questions and waits for the drive serve events: what the view holds is looked at again
    // after each.
    QPointer<Models::File> m_file;
    QToolBar *m_toolBar;
    QAction *m_actionSave;
    QAction *m_actionReload;
    QPointer<QTabWidget> m_tabWidget;
    QPointer<Models::Storage> m_storage;
    bool m_connected = false;
    bool m_answering = true;
    QString m_rootPath;
    // The last save was not made: the file had changed on its drive and the user kept it.
    bool m_saveDeclined = false;
};

} // namespace Views
} // namespace Ostrel
