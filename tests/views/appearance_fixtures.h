// The program's looks for the scope of a test: the application font at a point size, one of the
// style sheets, the Russian catalogue. Each gives back what was there before when it goes.
#pragma once

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTranslator>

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

// An empty path leaves the application without a sheet.
class StyleSheet
{
public:
    explicit StyleSheet(const QString &path)
    {
        QFile sheet(path);
        qApp->setStyleSheet(!path.isEmpty() && sheet.open(QIODevice::ReadOnly)
                                ? QString::fromLatin1(sheet.readAll())
                                : QString());
    }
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

} // namespace TestSupport
