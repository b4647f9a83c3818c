// The program's looks for the scope of a test: the application font at a point size, one of the
// style sheets, the Russian catalogue. Each gives back what was there before when it goes. Then the
// checks that combo lists open at their boxes and show their items whole.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QString>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace TestSupport {

// The style sheets of the program, by resource path.
constexpr const char *styleSheets[] = {":/styles/darkGreen.qss", ":/styles/darkBlue.qss",
                                       ":/styles/lightCyan.qss"};

class FontSize
{
public:
    explicit FontSize(int points) : m_original(QApplication::font())
    {
        QFont font = m_original;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~FontSize() { QApplication::setFont(m_original); }

private:
    QFont m_original;
};

// The text of a style sheet resource; empty for an empty path or a resource that is not there.
inline QString sheetText(const QString &path)
{
    QFile sheet(path);
    return !path.isEmpty() && sheet.open(QIODevice::ReadOnly) ? QString::fromLatin1(sheet.readAll())
                                                              : QString();
}

// An empty path leaves the application without a sheet.
class StyleSheet
{
public:
    explicit StyleSheet(const QString &path) { qApp->setStyleSheet(sheetText(path)); }
    ~StyleSheet() { qApp->setStyleSheet(QString()); }
};

// A program catalogue installed; an empty path installs none (the source texts, English).
class Catalogue
{
public:
    explicit Catalogue(const QString &path)
    {
        m_installed =
            !path.isEmpty() && m_translator.load(path) && QCoreApplication::installTranslator(&m_translator);
    }
    ~Catalogue()
    {
        if (m_installed)
            QCoreApplication::removeTranslator(&m_translator);
    }
    bool installed() const { return m_installed; }

private:
    QTranslator m_translator;
    bool m_installed = false;
};

constexpr const char *russianCatalogue = ":/translations/qx410sync_ru.qm";

// Runs the check in English and in Russian, each without a sheet and under each of the program's
// sheets, with that catalogue and sheet in place; `where` names them for the failures.
inline void inEveryLanguageAndSheet(const std::function<void(const std::string &where)> &check)
{
    for (const char *catalogue : {"", russianCatalogue}) {
        const Catalogue language{QString::fromLatin1(catalogue)};
        QStringList sheets{QString()};
        for (const char *path : styleSheets)
            sheets << QString::fromLatin1(path);
        for (const QString &sheetPath : sheets) {
            const StyleSheet sheet(sheetPath);
            check(sheetPath.toStdString() + " " + catalogue);
        }
    }
}

// The editors open in the table's cells.
inline QList<QWidget *> openEditors(const QTableView *table)
{
    QList<QWidget *> open;
    for (QWidget *editor :
         table->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (editor->isVisible())
            open.append(editor);
    }
    return open;
}

// The combo box's list, opened, shows each of its items whole; a list longer than it shows has a
// scroll bar and shows its last item whole at its end. Under the program's sheets the list drops
// down from the box (or up from it, where the screen ends); the platform's own look lays it over
// the box.
inline void expectListAtItsBox(QComboBox *combo, const std::string &what)
{
    if (combo->count() == 0)
        return;
    combo->showPopup();
    QCoreApplication::processEvents();
    QAbstractItemView *view = combo->view();
    const QWidget *list = view->window();
    ASSERT_TRUE(list->isVisible()) << what;
    if (!qApp->styleSheet().isEmpty()) {
        const QRect box(combo->mapToGlobal(QPoint(0, 0)), combo->size());
        const QRect shown = list->geometry();
        const bool below = qAbs(shown.top() - (box.bottom() + 1)) <= 3;
        const bool above = qAbs(shown.bottom() - (box.top() - 1)) <= 3;
        EXPECT_TRUE(below || above) << what << ": the list spans " << shown.top() << " to " << shown.bottom()
                                    << ", the box " << box.top() << " to " << box.bottom();
        // A box that runs past the screen's right edge has its list along that edge.
        const int left = qMin(box.left(), combo->screen()->geometry().right() + 1 - shown.width());
        EXPECT_LE(qAbs(shown.left() - left), 3)
            << what << ": the list from " << shown.left() << " to " << shown.right() << ", the box from "
            << box.left() << " to " << box.right() << " on a screen to "
            << combo->screen()->geometry().right();
    }
    const QRect inside = view->viewport()->rect();
    const QAbstractItemModel *items = view->model();
    auto item = [&](int row) { return items->index(row, combo->modelColumn(), combo->rootModelIndex()); };
    auto whole = [&](int row) {
        const QRect shown = view->visualRect(item(row));
        return shown.top() >= inside.top() && shown.bottom() <= inside.bottom();
    };
    const int count = combo->count();
    bool allWhole = true;
    for (int row = 0; row < count && allWhole; ++row)
        allWhole = whole(row);
    if (!allWhole || count > combo->maxVisibleItems()) {
        // Under the platform's look a long list scrolls by arrows at its ends instead.
        if (!qApp->styleSheet().isEmpty()) {
            EXPECT_TRUE(view->verticalScrollBar()->isVisible())
                << what << ": " << count << " items, not all whole, and no scroll bar";
        }
        view->scrollTo(item(count - 1));
        EXPECT_TRUE(whole(count - 1)) << what << ": the last of " << count << " items";
    }
    combo->hidePopup();
    QCoreApplication::processEvents();
}

// Every combo box shown within the widget, and in each editor its tables open, row by row.
inline void expectEveryListAtItsBox(QWidget *within, const std::string &where)
{
    for (QComboBox *combo : within->findChildren<QComboBox *>()) {
        if (combo->isVisible())
            expectListAtItsBox(combo, where + " " + combo->objectName().toStdString());
    }
    for (QTableView *table : within->findChildren<QTableView *>()) {
        if (!table->isVisible() || table->model() == nullptr ||
            table->editTriggers() == QAbstractItemView::NoEditTriggers)
            continue;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            for (int column = 0; column < table->model()->columnCount(); ++column) {
                const QModelIndex index = table->model()->index(row, column);
                if (!(index.flags() & Qt::ItemIsEditable))
                    continue;
                table->setCurrentIndex(index);
                if (openEditors(table).isEmpty())
                    table->edit(index);
                QCoreApplication::processEvents();
                for (QWidget *editor : openEditors(table)) {
                    QList<QComboBox *> combos = editor->findChildren<QComboBox *>();
                    if (auto *combo = qobject_cast<QComboBox *>(editor))
                        combos.prepend(combo);
                    for (QComboBox *combo : combos)
                        expectListAtItsBox(combo, where + " " + table->objectName().toStdString() + " row " +
                                                      std::to_string(row) + " column " +
                                                      std::to_string(column));
                }
            }
        }
        table->setCurrentIndex(QModelIndex());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace TestSupport
