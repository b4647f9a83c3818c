/*
 * Keeps a tab in step with the file it shows and with the storage that file lives on. setFile()
 * takes the file and attaches its storage, whose signals then change two flags, and updateState()
 * turns flags and file state into the tab text and the enabled buttons. The polite methods ask the
 * user first and pass through saveAsked() to save(), or to reload(). Boxes and drive access can
 * serve events, so a QPointer to the view and the file pointer are tested after them before
 * members are used again.
 */
#include "documentviews/fileview.h"

#include "widgets/messagebox.h"
#include "widgets/richtext.h"
#include "widgets/tableviews.h"

#include "tree/file.h"
#include "tree/section.h"
#include "tree/storage.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace Ostrel {
namespace Views {

namespace {
// A tab text shows '&' as a mnemonic unless it is doubled.
QString plainTabText(const QString &text)
{
    // A title such as "A&B" becomes "A&&B" and is drawn as "A&B".
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

// The cast leaves m_tabWidget null when the parent is not itself a tab area; tabWidget() then
// looks further up.
FileView::FileView(QWidget *parent)
    : QWidget(parent), m_toolBar(new QToolBar(this)), m_tabWidget(qobject_cast<QTabWidget *>(parent))
{
    m_toolBar->setObjectName(QStringLiteral("FileViewToolBar"));
    m_actionSave = addShortcutButton(QStringLiteral("actionSave"), tr("Save file [%1]", "button tooltip"),
                                     QKeySequence(Qt::CTRL + Qt::Key_S));
    connect(m_actionSave, &QAction::triggered, this, &FileView::politeSaveChanges);
    // Both buttons start disabled, as there is no file yet; updateState() enables them once there
    // is a change.
    m_actionSave->setEnabled(false);
    m_actionReload =
        addShortcutButton(QStringLiteral("actionReload"), tr("Reload file [%1]", "button tooltip"),
                          QKeySequence(Qt::CTRL + Qt::Key_Z));
    connect(m_actionReload, &QAction::triggered, this, &FileView::politeDiscardChanges);
    m_actionReload->setEnabled(false);
}

FileView::~FileView()
{
    // A closed tab drops whatever was not saved. Editors that write as they lose the focus while
    // the children go must not reach this half-destroyed view through the file's signals.
    if (m_file) {
        disconnect(m_file, nullptr, this, nullptr);
        m_file->close();
    }
}

Models::File *FileView::file() const
{
    return m_file;
}

Models::Storage *FileView::storage() const
{
    return m_storage;
}

QTabWidget *FileView::tabWidget() const
{
    // QTabWidget moves its pages into an inner stack, so a page's direct parent is not the tab
    // area and the ancestors have to be walked. The indexOf() test passes over an outer tab area
    // in which this view is not itself a page.
    if (m_tabWidget)
        return m_tabWidget;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            if (tabs->indexOf(const_cast<FileView *>(this)) >= 0)
                return tabs;
    return nullptr;
}

QAction *FileView::addToolButton(const QString &objectName, const QString &toolTip, QToolBar *toolBar)
{
    QToolBar *bar = toolBar ? toolBar : m_toolBar;
    auto *button = new QToolButton(bar);
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    QAction *action = bar->addWidget(button);
    // The action that addWidget() returns does not fire when the button inside it is clicked, so
    // the click is passed on. Callers connect to the action alone, and a shortcut set on it takes
    // the same way.
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    return action;
}

QAction *FileView::addShortcutButton(const QString &objectName, const QString &toolTipPattern,
                                     const QKeySequence &shortcut)
{
    QAction *action =
        addToolButton(objectName, toolTipPattern.arg(shortcut.toString(QKeySequence::PortableText)));
    action->setShortcut(shortcut);
    return action;
}

void FileView::setFile(Models::File *file)
{
    m_file = file;
    // What the drive holds now is what the document was read from: a later save compares with it.
    const QPointer<FileView> self(this);
    if (file)
        file->rememberDriveContent();
    // A null file ends here too, leaving the storage link and the tab text as they were.
    if (!self || !m_file)
        return;
    // A file without a section or storage is only shown: m_connected keeps its value, which is
    // false for a view that was never attached, so its tab carries the "!" mark.
    Models::Section *section = m_file->section();
    if (Models::Storage *storage = section ? section->storage() : nullptr)
        attachStorage(storage);
    else
        updateState();
}

void FileView::attachStorage(Models::Storage *storage)
{
    if (!storage)
        return;
    // The view must stop listening to the former storage, or that one going away would mark a file
    // now reached through another. If it was already destroyed, the QPointer is null and Qt has
    // dropped the connections.
    if (m_storage && m_storage != storage) {
        disconnect(m_storage, &Models::Storage::disconnected, this, &FileView::onStorageDisconnected);
        disconnect(m_storage, &Models::Storage::answeringChanged, this, &FileView::onStorageAnsweringChanged);
    }
    m_storage = storage;
    // The file is reached through the storage the view is attached to: one that came back at the
    // root path of the storage that went carries it on.
    if (m_file)
        m_file->resumeOn(storage);
    m_connected = true;
    m_answering = storage->isAnswering();
    // Copied, so that the path can still be told after the storage object is gone.
    m_rootPath = storage->deviceRootPath();
    // Each reload comes through here again with the same storage; the unique connection keeps the
    // slots from running twice for one signal.
    connect(storage, &Models::Storage::disconnected, this, &FileView::onStorageDisconnected,
            Qt::UniqueConnection);
    connect(storage, &Models::Storage::answeringChanged, this, &FileView::onStorageAnsweringChanged,
            Qt::UniqueConnection);
    updateState();
}

bool FileView::isModified()
{
    return m_file && m_file->isModified();
}

// Returns true only when the file was committed. A false result has several causes, which
// saveAsked() tells apart afterwards through m_saveDeclined, the file and the device.
bool FileView::save()
{
    // Cleared first, so that a refusal in an earlier save does not silence the message for a
    // failure in this one.
    m_saveDeclined = false;
    if (!m_file)
        return false;
    const QPointer<FileView> self(this);
    // Bytes on the drive that are not the ones read or saved here are written over only when the
    // user says so; after a save that gave up while naming its file, they may be that save's.
    const int state = m_file->driveState();
    // The look at the drive and the question serve events: the view and its file are looked at
    // again, and the storage may have gone meanwhile.
    if (!self || !m_file)
        return false;
    const QString changed =
        state == Models::File::ChangedOnDrive
            ? tr("File \"%1\" was changed on its drive after it was opened here.<br>Overwrite it with "
                 "this version?",
                 "dialog message")
        : state == Models::File::UnsettledOnDrive
            ? tr("The last save of \"%1\" did not end in time: the file on its drive may hold that "
                 "save or not.<br>Overwrite it with this version?",
                 "dialog message")
            : QString();
    // The text stays empty for other states, and the save then goes on without a question.
    if (!changed.isEmpty()) {
        const int answer = MessageBox::askOverwrite(this, tr("File was changed", "dialog title"),
                                                    changed.arg(escapeRichText(m_file->displayName())));
        if (!self || !m_file)
            return false;
        if (answer != QMessageBox::Yes) {
            m_saveDeclined = true;
            updateState();
            return false;
        }
    }
    // Looked at last before the write, since the device may have gone while the question was open.
    if (deviceWent()) {
        updateState();
        return false;
    }
    const bool saved = m_file->commit();
    if (!self || !m_file)
        return false;
    // Runs after a failed commit too, because the attempt may have changed what the file reports.
    // The signals below are sent only after success.
    updateState();
    if (!saved)
        return false;
    emit afterSave();
    emit newFileUuid(this, m_file->uuid(QUuid()));
    return true;
}

// Reopening throws the edits away, then the virtual setFile() lets the derived view refill its
// widgets. The result says whether the file could be read, not whether the view was rebuilt.
bool FileView::reload()
{
    if (!m_file)
        return false;
    const QPointer<FileView> self(this);
    m_file->reopen();
    if (!self || !m_file)
        return false;
    // The view rebuilds also when the file can no longer be read, so that it lets go of the models
    // that closing the file freed.
    setFile(m_file);
    return self && m_file && m_file->isOpened();
}

void FileView::defaultFocus() {}

// Builds the tab text from marks, a space and the title: a modified file "Plan" on a device that
// went reads "!* Plan". With no marks the space still leads.
void FileView::updateState()
{
    if (!m_file)
        return;
    const bool modified = m_file->isModified();
    QString text;
    // A device that does not answer is marked as one that went.
    if (!m_connected || !m_answering)
        text += QLatin1Char('!');
    if (modified)
        text += QLatin1Char('*');
    text += QLatin1Char(' ') + m_file->readTitle();
    if (m_file->isGone())
        text += QLatin1Char(' ') + tr("(deleted)", "tab text");
    if (QTabWidget *tabs = tabWidget()) {
        const int index = tabs->indexOf(this);
        if (index >= 0)
            tabs->setTabText(index, plainTabText(text));
    }
    // Reload needs a change to discard and a file that is not new.
    m_actionReload->setEnabled(!m_file->isNew() && modified);
    m_actionSave->setEnabled(modified);
}

void FileView::onStorageDisconnected()
{
    // Only the flag and the mark change. The view and its edits stay, and attachStorage() sets the
    // flag again if a storage is attached later.
    m_connected = false;
    updateState();
}

void FileView::onStorageAnsweringChanged(bool answering)
{
    // Kept apart from m_connected: a silent device marks the tab but does not stop a save from
    // being tried, whereas one that went does.
    m_answering = answering;
    updateState();
}

// A view that was never attached counts as gone too, since m_connected starts false.
bool FileView::deviceWent() const
{
    return !m_connected || (m_storage && m_storage->volumeGone());
}

bool FileView::reportedNotAnswering()
{
    // Asked only after a failed save. True means that the box was shown, so saveAsked() adds no
    // second one.
    if (!m_file || !m_file->notAnswered())
        return false;
    MessageBox::warning(this, tr("Can't save", "dialog title"),
                        tr("The device does not answer. Your changes are kept.", "dialog message"),
                        QDialogButtonBox::Ok);
    return true;
}

void FileView::tellDisconnected(bool closing)
{
    const QString title = tr("Can't save", "dialog title");
    const QString text =
        tr("Device for this file was disconnected.<br>Changes won't save.", "dialog message");
    if (closing)
        MessageBox::critical(this, title, text, QDialogButtonBox::Ok);
    else
        MessageBox::warning(this, title, text, QDialogButtonBox::Ok);
}

bool FileView::saveAsked(bool closing)
{
    // The question served events: the device may have gone meanwhile.
    if (deviceWent()) {
        tellDisconnected(closing);
        return false;
    }
    const QPointer<FileView> self(this);
    const bool saved = save();
    if (!self || !m_file)
        return false;
    if (!saved) {
        // The causes go from the particular to the general, and each ends the method, so one
        // failure brings at most one box. After the user declined to overwrite there is none, as
        // the reason is already known.
        if (m_saveDeclined || reportedNotAnswering())
            return false;
        if (deviceWent()) {
            tellDisconnected(closing);
            return false;
        }
        const QString name = escapeRichText(m_file->displayName());
        if (closing)
            MessageBox::warning(this, tr("Error"),
                                tr("File \"%1\" wasn't save.\nCheck entered values").arg(name),
                                QDialogButtonBox::Ok);
        else
            MessageBox::critical(this, tr("Error", "dialog title"),
                                 tr("File \"%1\" wasn't save.", "dialog message").arg(name),
                                 QDialogButtonBox::Ok);
        return false;
    }
    emit notify(tr("File \"%1\" was successfully saved.").arg(escapeRichText(m_file->displayName())));
    return true;
}

// Returns true when nothing is left to save, also when nothing had to be saved at all.
bool FileView::politeSaveChanges()
{
    // Views close their open editors on this signal, and the text these commit may be the only
    // change. The file is therefore asked for changes after the signal, not before.
    emit beforeSave();
    if (!isModified())
        return true;
    // With the device known to be gone, the user gets the message instead of a question whose Yes
    // could not be carried out.
    if (!m_connected) {
        tellDisconnected(false);
        return false;
    }
    const QPointer<FileView> self(this);
    const int answer =
        MessageBox::question(this, tr("File was modified", "dialog title"), tr("Save?", "dialog message"),
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (!self || !m_file || answer != QMessageBox::Yes)
        return false;
    return saveAsked(false);
}

void FileView::politeDiscardChanges()
{
    emit beforeDiscard();
    const QPointer<FileView> self(this);
    const int answer = MessageBox::question(this, tr("Reload?", "dialog title"),
                                            tr("Discard all changes and reload file?", "dialog message"),
                                            QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (!self || !m_file || answer != QMessageBox::Yes)
        return;
    // Tested after the question, because the device may have gone while it was open.
    if (m_connected) {
        const bool read = reload();
        if (self && m_file && !read)
            MessageBox::critical(
                this, tr("Can't reload", "dialog title"),
                tr("File \"%1\" can't be read.", "dialog message").arg(escapeRichText(m_file->displayName())),
                QDialogButtonBox::Ok);
    } else
        MessageBox::critical(this, tr("Can't reload", "dialog title"),
                             tr("Device for this file was disconnected.", "dialog message"),
                             QDialogButtonBox::Ok);
}

// True lets the tab close: nothing was modified, the user chose No, or the save succeeded. Cancel,
// a dismissed box and a failed save keep it open. A lost device is not refused up front as in
// politeSaveChanges(), so the user can still answer No and close.
bool FileView::politeClose()
{
    emit beforeSave();
    if (!isModified())
        return true;
    const QPointer<FileView> self(this);
    const int answer =
        MessageBox::question(this, tr("File was modified", "dialog title"), tr("Save?", "dialog message"),
                             QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    if (!self || !m_file)
        return false;
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    return saveAsked(true);
}

// Refits the header texts of a watched table when its place or size changes or it is shown. The
// event is not consumed: it goes on to the table after the base class has seen it.
bool FileView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::GraphicsSceneResize:
    case QEvent::GraphicsSceneMove:
        if (auto *table = qobject_cast<QTableView *>(watched))
            keepHeaderTextsWhole(table->horizontalHeader());
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Comes with each show of the page, such as a switch to its tab, so the virtual defaultFocus() can
// place the keyboard focus anew.
void FileView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    defaultFocus();
}

} // namespace Views
} // namespace Ostrel
