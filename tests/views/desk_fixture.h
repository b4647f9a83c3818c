// A main window over injected volumes and an emptied local store, with helpers to attach analysers,
// reach their sections and look at the files on disk.
#pragma once

#include "tree/documentfactory.h"

#include "box_script.h"
#include "listed_section.h"
#include "queued_work.h"
#include "volume_fixtures.h"

#include "panes/filelistview.h"
#include "mainwindow/mainwindow.h"
#include "widgets/popupwidget.h"

#include "tree/devicelist.h"
#include "tree/section.h"
#include "settingskeys.h"
#include "tree/storage.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QLabel>
#include <QSettings>

namespace TestSupport {

// The transfers work on file items whatever their documents: these tests list every file by its
// file name, so that small fixture files need not be valid documents.
struct PlainDocuments
{
    explicit PlainDocuments(bool plain = true)
    {
        Ostrel::Models::setDocumentMaker(plain ? Ostrel::Models::createPlainItem : nullptr);
    }
    ~PlainDocuments() { Ostrel::Models::setDocumentMaker(nullptr); }
};

struct Desk
{
    PlainDocuments plainDocuments;
    FakeVolumes *volumes = new FakeVolumes();
    Ostrel::Views::MainWindow window{nullptr, std::unique_ptr<Ostrel::Models::VolumeSource>(volumes)};

    // Real documents make the items of the files' document classes.
    explicit Desk(bool realDocuments = false) : plainDocuments(!realDocuments)
    {
        QSettings settings;
        settings.remove(Ostrel::Settings::geometryKey);
        settings.remove(Ostrel::Settings::windowStateKey);
        // One local store serves every test of the run: each starts with it empty.
        QDirIterator it(local()->rootPath() + QStringLiteral("QX410MEM"), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::remove(it.next());
    }

    template <typename T>
    T *child(const char *name) const
    {
        return window.findChild<T *>(QLatin1String(name));
    }
    Ostrel::Views::FileListView *devicePane() const
    {
        return child<Ostrel::Views::FileListView>("deviceView");
    }
    Ostrel::Views::FileListView *localPane() const
    {
        return child<Ostrel::Views::FileListView>("localStorageView");
    }
    Ostrel::Models::DeviceListModel *devices() const
    {
        return static_cast<Ostrel::Models::DeviceListModel *>(devicePane()->model());
    }
    Ostrel::Models::TreeModel *localModel() const
    {
        return static_cast<Ostrel::Models::TreeModel *>(localPane()->model());
    }
    Ostrel::Models::Storage *local() const
    {
        return static_cast<Ostrel::Models::Storage *>(localModel()->root());
    }
    QString popupText() const
    {
        auto *label = child<Ostrel::Views::PopupWidget>("_popup")->findChild<QLabel *>();
        return label ? label->text() : QString();
    }

    // Polls the volumes; an offer to download a new storage's results is declined.
    void pollDecliningOffers()
    {
        BoxScript offer({QStringLiteral("No")});
        devices()->updateList();
        // The offer comes once the poll is over, from a call the poll queued.
        EXPECT_TRUE(runQueuedWork()) << "the offer to download the results was not answered";
    }

    // Plugs the volume and attaches it; an offer to download its results is declined.
    Ostrel::Models::Storage *attach(const QString &root)
    {
        volumes->plug(root);
        pollDecliningOffers();
        Ostrel::Models::DeviceList *list = devices()->deviceList();
        for (int i = 0; i < list->childCount(); ++i)
            if (list->storage(i)->rootPath() == root)
                return list->storage(i);
        return nullptr;
    }
};

// The section of a storage, listed.
inline Ostrel::Models::Section *listed(Ostrel::Models::Storage *storage, int type)
{
    return TestSupport::listedSection(*storage, type);
}

// The file of a listed section with this name.
inline Ostrel::Models::File *fileNamed(Ostrel::Models::Storage *storage, int type, const QString &name)
{
    Ostrel::Models::Section *section = listed(storage, type);
    for (int i = 0; section && i < section->childCount(); ++i)
        if (section->file(i)->displayName() == name)
            return section->file(i);
    return nullptr;
}

// "FOLDER/NAME=content" for every file below the storage's QX410MEM, sorted.
inline QStringList filesOnDisk(const QString &root)
{
    QStringList files;
    const QString base = root + QStringLiteral("QX410MEM/");
    QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.append(path.mid(base.size()) + QLatin1Char('=') + QString::fromLatin1(f.readAll()));
    }
    files.sort();
    return files;
}

} // namespace TestSupport
