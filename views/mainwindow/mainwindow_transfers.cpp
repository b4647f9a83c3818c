// Main window: copying and moving between storages with the same-name question, and downloading an
// analyser's results.
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include "widgets/messagebox.h"
#include "widgets/popupwidget.h"
#include "widgets/richtext.h"
#include "widgets/waitwindow.h"

#include "tree/devicelist.h"
#include "tree/section.h"
#include "tree/storage.h"
#include "tree/transfer.h"
#include "tree/treemodel.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace Ostrel {
namespace Views {

namespace {

// The storage that receives the files of a transfer dropped on or sent to this item.
Models::Storage *destinationStorage(Models::TreeItem *destination)
{
    if (!destination)
        return nullptr;
    if (destination->isStorage())
        return static_cast<Models::Storage *>(destination);
    if (destination->isFile())
        return static_cast<Models::File *>(destination)->storage();
    if (destination->isSection())
        return static_cast<Models::Section *>(destination)->storage();
    return nullptr;
}

// Names for a notice, escaped; a long list ends after a few names.
QString nameList(const QStringList &names)
{
    constexpr int shown = 5;
    QStringList escaped;
    for (int i = 0; i < names.size() && i < shown; ++i)
        escaped.append(escapeRichText(names.at(i)));
    QString text = escaped.join(QStringLiteral(", "));
    if (names.size() > shown)
        text += QStringLiteral(", ...");
    return text;
}

// The listings that follow a command's work leave its bar where the work left it; each of their
// ticks serves the events, as a listing's ticks under its own bar do, so that a long one never
// holds the window.
void servingEvents(int)
{
    QCoreApplication::processEvents();
}

// A file's time and the storage it lies on, for the same-name question.
QString timeOn(Models::File *file)
{
    Models::Storage *storage = file->storage();
    const QString time = Models::File::timeText(file->modified());
    return storage ? MainWindow::tr("%1 (%2)", "dialog message")
                         .arg(time, escapeRichText(storage->displayName()))
                   : time;
}

// The name the same-name question gives two files: the shown one, or the file name where one of
// them is damaged (every damaged file shows the same name, and clashes only by its file name).
QString conflictName(Models::File *file, Models::File *existing)
{
    return file->isCorrupted() || existing->isCorrupted() ? file->title() : file->displayName();
}

} // namespace

Models::Storage *MainWindow::localStore() const
{
    Models::TreeItem *root = localStorageModel->itemFromIndex(QModelIndex());
    return root && root->isStorage() ? static_cast<Models::Storage *>(root) : nullptr;
}

void MainWindow::onCopyItemsRequest(QList<Models::TreeItem *> items, Models::TreeItem *destination)
{
    transferItems(items, destination, false);
}

void MainWindow::onMoveItemsRequest(QList<Models::TreeItem *> items, Models::TreeItem *destination)
{
    transferItems(items, destination, true);
}

void MainWindow::transferItems(const QList<Models::TreeItem *> &items, Models::TreeItem *destination,
                               bool move)
{
    Models::Storage *target = destinationStorage(destination);
    if (!target)
        return; // the panes never ask for a transfer onto anything else
    CommandScope scope(this, Cancel::Offered);

    const int answer =
        move ? MessageBox::question(this, tr("Move", "dialog title"),
                                    tr("Do you really want to move selected items?", "dialog message"),
                                    QDialogButtonBox::Yes | QDialogButtonBox::No)
             : MessageBox::question(this, tr("Copy", "dialog title"),
                                    tr("Do you really want to copy selected items?", "dialog message"),
                                    QDialogButtonBox::Yes | QDialogButtonBox::No);
    // A close given as the question went is the command's Cancel.
    if (answer != QMessageBox::Yes || commandCancelled) {
        notifyMessage(tr("Canceled", "notifyMessage"));
        return;
    }

    const QString description =
        move ? tr("Moving", "operation description") : tr("Copying", "operation description");
    // The listings of what goes and of its namesakes are parts of the command, under its wait
    // window and its Cancel.
    showCommandWait(description);
    QList<Models::TreeItem *> files;
    for (Models::TreeItem *item : items) {
        if (!item)
            continue;
        // A section moved whole is listed for its move.
        if (move && item->isSection())
            static_cast<Models::Section *>(item)->collectFilesForMove(files, target);
        else
            item->collectFiles(files);
    }
    const TransferOutcome outcome = transferFiles(files, target, move);
    if (outcome.cancelled) {
        waitWindow->release();
        notifyMessage(tr("Canceled", "notifyMessage"));
        return;
    }

    // The destination lists its files again under the command's wait window, whose bar stays at
    // its end.
    target->reloadSections(-1, servingEvents);
    waitWindow->release();
    emit deviceListModel->layoutChanged();
    emit localStorageModel->layoutChanged();

    QString notice = move ? tr("%1 files was moved", "notifyMessage").arg(outcome.count)
                          : tr("%1 files was copied", "notifyMessage").arg(outcome.count);
    if (!outcome.notTransferred.isEmpty())
        notice += QStringLiteral("<br/>") +
                  (move ? tr("Not moved: %1", "notifyMessage") : tr("Not copied: %1", "notifyMessage"))
                      .arg(nameList(outcome.notTransferred));
    if (!outcome.keptAtSource.isEmpty())
        notice += QStringLiteral("<br/>") + tr("Copied, but not deleted from the source: %1", "notifyMessage")
                                                .arg(nameList(outcome.keptAtSource));
    notifyMessage(notice);
}

MainWindow::TransferOutcome MainWindow::transferFiles(const QList<Models::TreeItem *> &files,
                                                      Models::Storage *target, bool move)
{
    // Every same-name question comes before any file is written: the answers make the transfer's
    // list, a new file beside the existing ones or the existing file written over in place (beside
    // it, swapped in only when whole, so that a failed copy leaves it as it was).
    Models::Transfer transfer(target);
    QStringList names;
    TransferOutcome outcome;
    for (Models::TreeItem *item : qAsConst(files)) {
        if (!item->isFile())
            continue;
        auto *file = static_cast<Models::File *>(item);
        const QList<Models::TreeItem *> conflicts =
            commandCancelled ? QList<Models::TreeItem *>() : transfer.namesakesLeft(target->conflicts(file));
        Models::File *over = nullptr;
        const bool planned = !commandCancelled && (conflicts.isEmpty() || file->allowsDuplicates() ||
                                                   askSameName(file, conflicts, &over));
        // A file left out keeps no bytes that its listing read for this transfer.
        if (!planned) {
            file->dropReadBytes();
            continue;
        }
        transfer.add(file, over);
        names.append(file->displayName());
    }
    // A Cancel before anything moved: nothing does.
    if (commandCancelled) {
        outcome.cancelled = true;
        return outcome;
    }

    // The bar moves as each file's copy begins (a large file's as its bytes arrive); the notice
    // says which files arrived.
    watchTransfer(&transfer);
    connect(&transfer, &Models::Transfer::progress, waitWindow, &WaitWindow::takPercent);
    using Moved = QVector<Models::Transfer::MoveResult>;
    const QVector<bool> copied = move ? QVector<bool>() : transfer.run();
    const Moved moved = move ? transfer.move() : Moved();
    waitWindow->setCancelable(false);
    runningTransfer = nullptr;

    for (int i = 0; i < names.size(); ++i) {
        if (move ? moved.at(i) == Models::Transfer::NotCopied : !copied.at(i))
            outcome.notTransferred.append(names.at(i));
        else if (!move || moved.at(i) == Models::Transfer::Moved)
            ++outcome.count;
        else
            outcome.keptAtSource.append(names.at(i));
    }
    return outcome;
}

void MainWindow::showCommandWait(const QString &description)
{
    waitWindow->hide();
    waitWindow->showBeside(description);
    waitWindow->hold();
}

void MainWindow::watchTransfer(Models::Transfer *transfer)
{
    runningTransfer = transfer;
    // A Cancel asked before the copies began keeps them from beginning.
    if (commandCancelled)
        transfer->cancel();
    // A move deletes its sources only once the copies are there, with no Cancel.
    connect(transfer, &Models::Transfer::copiesEnded, waitWindow, [this]() { waitWindow->setCancelable(false); });
}

bool MainWindow::askSameName(Models::File *file, const QList<Models::TreeItem *> &namesakes, Models::File **over)
{
    for (Models::TreeItem *namesake : namesakes) {
        auto *existing = static_cast<Models::File *>(namesake);
        const QString text = tr("%1<br/><br/>Replace<br/>%2<br/>with<br/>%3 ?", "dialog message")
                                 .arg(escapeRichText(conflictName(file, existing)), timeOn(existing), timeOn(file));
        // The times are read from the devices, which may keep them a while: a command cancelled
        // meanwhile asks nothing more.
        if (commandCancelled)
            return false;
        const int choice = MessageBox::askFileConflict(this, tr("File already exist", "dialog title"), text);
        if (choice == QMessageBox::Yes) {
            *over = existing;
            return true;
        }
        if (choice == QMessageBox::SaveAll)
            return true;
    }
    return false;
}

void MainWindow::downloadAllResults(Models::Storage *src, Models::Storage *dst)
{
    if (!dst)
        dst = localStore();
    if (!src || !dst)
        return;
    CommandScope scope(this, Cancel::Offered);
    // A close given as its question went: it does not begin.
    if (commandCancelled) {
        notifyMessage(tr("Canceled", "notifyMessage"));
        return;
    }
    // The storage's download, under one bar beside the window as a transfer's, with the same-name
    // questions of a move asked before anything moves; Cancel ends its walks, listings and
    // questions (nothing moves) or its copies.
    Models::Storage::DownloadCalls calls;
    calls.sameName = [this](Models::File *file, const QList<Models::TreeItem *> &namesakes,
                            Models::File **over) { return askSameName(file, namesakes, over); };
    bool copied = false;
    calls.copying = [this, &copied](Models::Transfer *transfer) {
        copied = true;
        watchTransfer(transfer);
    };
    calls.cancelled = [this]() { return commandCancelled; };
    showCommandWait(tr("Downloading results:", "operation description"));
    const int count = src->downloadResults(dst, calls);
    runningTransfer = nullptr;
    waitWindow->setCancelable(false);
    if (!copied && commandCancelled) {
        waitWindow->release();
        notifyMessage(tr("Canceled", "notifyMessage"));
        return;
    }
    // Files that are still listed on the device did not arrive or could not leave it.
    QStringList left;
    for (int i = 0; i < src->childCount(); ++i) {
        Models::Section *section = src->section(i);
        if (!section || !section->isResultSection())
            continue;
        for (Models::TreeItem *item : section->children())
            left.append(item->displayName());
    }
    QString notice = tr("%1 files was downloaded", "notifyMessage").arg(count);
    if (!left.isEmpty())
        notice += QStringLiteral("<br/>") + tr("Left on the device: %1", "notifyMessage").arg(nameList(left));
    notifyMessage(notice);

    // The files that arrived are listed under the download's bar, which stays at its end.
    dst->reloadSections(-1, servingEvents);
    waitWindow->release();
    emit localStorageModel->layoutChanged();
}

void MainWindow::downloadAllResults(Models::Storage *src)
{
    downloadAllResults(src, nullptr);
}

void MainWindow::politeDownloadAllResults(Models::Storage *src, Models::Storage *dst)
{
    if (!dst)
        dst = localStore();
    if (!src)
        return;
    CommandScope scope(this, Cancel::Offered);
    const int answer = MessageBox::question(
        this, tr("Download", "dialog title"),
        tr("Do you really want to download all results<br/>from devices %1?", "dialog message")
            .arg(escapeRichText(src->displayName())),
        QDialogButtonBox::Yes | QDialogButtonBox::No);
    if (answer == QMessageBox::Yes)
        downloadAllResults(src, dst);
    else
        notifyMessage(tr("Canceled", "notifyMessage"));
}

void MainWindow::politeDownloadAllResults(Models::Storage *src)
{
    politeDownloadAllResults(src, nullptr);
}

void MainWindow::onPopupClicked(QString link)
{
    const QStringList parts = splitPopupLink(link);
    if (parts.size() < 2 || parts.first() != QLatin1String("downloadResults"))
        return;
    if (Models::Storage *storage = deviceListModel->storageByName(parts.at(1)))
        politeDownloadAllResults(storage);
}

} // namespace Views
} // namespace Ostrel
