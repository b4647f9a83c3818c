// Shared set-up of the editor tests: a storage over a fresh folder whose sections make and list
// real documents, the TV-system and level-unit settings, a shown and active window holding a
// table, and a look-up of the editor a view opened.
#pragma once

#include "tree/section.h"
#include "tree/storage.h"
#include "tree/treeitem.h"
#include "test_support.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace EditorFixtures {

class Setting
{
public:
    Setting(const QString &key, const QVariant &value) : m_key(key) { QSettings().setValue(key, value); }
    ~Setting() { QSettings().remove(m_key); }

private:
    QString m_key;
};

// "common/TvSystem" 1 is CCIR.
inline Setting ccir()
{
    return Setting(QStringLiteral("common/TvSystem"), 1);
}

// A storage over a folder of its own; section(type) lists it afresh through a new storage, as
// after a restart, so what it shows was read back from the files.
class Store
{
public:
    Store() : m_root(TestSupport::makeTempDir(QStringLiteral("editors")) + QLatin1Char('/')) { reopen(); }

    void reopen()
    {
        m_storage.reset(new Ostrel::Models::Storage(nullptr, m_root, Ostrel::Models::AnalyserStorage));
        if (m_storage->hasUnloadedChildren())
            m_storage->loadChildren();
    }
    Ostrel::Models::Section *section(int type) const
    {
        Ostrel::Models::Section *s = m_storage->section(type);
        if (s->hasUnloadedChildren())
            s->loadChildren();
        return s;
    }
    // A new document of the type, saved once (and so listed, and unmodified).
    template <typename Document>
    Document *savedNew(int type) const
    {
        auto *file = qobject_cast<Document *>(section(type)->createNewFile());
        EXPECT_NE(file, nullptr);
        if (file != nullptr) {
            EXPECT_TRUE(file->commit());
        }
        return file;
    }
    // The first document of the type as the files hold it now, opened.
    template <typename Document>
    Document *reloaded(int type)
    {
        reopen();
        auto *file = qobject_cast<Document *>(section(type)->file(0));
        EXPECT_NE(file, nullptr);
        if (file != nullptr)
            file->open();
        return file;
    }

private:
    QString m_root;
    std::unique_ptr<Ostrel::Models::Storage> m_storage;
};

// createEditor then setEditorData, as a view opens an editor.
inline QWidget *openEditor(const QAbstractItemDelegate &delegate, const QModelIndex &index, QWidget *parent)
{
    QWidget *editor = delegate.createEditor(parent, QStyleOptionViewItem(), index);
    if (editor != nullptr)
        delegate.setEditorData(editor, index);
    return editor;
}

// A window with a table over model (with delegate on column 0) and a line edit beside it that
// can take the focus away; shown and active.
struct TableWindow
{
    QWidget window;
    QTableView *table = new QTableView(&window);
    QLineEdit *outside = new QLineEdit(&window);

    TableWindow(QAbstractItemModel *model, QAbstractItemDelegate *delegate)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(table);
        layout->addWidget(outside);
        table->setModel(model);
        table->setItemDelegateForColumn(0, delegate);
        table->setEditTriggers(QAbstractItemView::AllEditTriggers);
        window.resize(500, 400);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window, 5000));
    }

    // Opens the cell's editor and answers it, as the editor class.
    template <typename Editor>
    Editor *edit(const QModelIndex &index)
    {
        // Moving the current cell opens its editor already (all edit triggers).
        table->setCurrentIndex(index);
        if (openEditorOf<Editor>() == nullptr)
            table->edit(index);
        // A cell the model does not mark editable (the satellite's rows) opens only this way.
        if (openEditorOf<Editor>() == nullptr)
            table->openPersistentEditor(index);
        return openEditorOf<Editor>();
    }
    template <typename Editor>
    Editor *openEditorOf() const
    {
        for (Editor *editor : table->viewport()->findChildren<Editor *>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }
    // Lets closed editors go (they are deleted later).
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

} // namespace EditorFixtures
