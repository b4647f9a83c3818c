/*
 * Puts a language, a style and a font size into effect on the running application, bringing each
 * number into its valid range first. The two translator slots live as long as the process, and a
 * language change refills both, so the catalogues in use belong to one language.
 */
#include "appearance.h"

#include "constants.h"
#include "widgets/applicationstyle.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QTranslator>

namespace Ostrel {
namespace App {

namespace {
// Owned here; a translator is deleted only when a later call replaces it.
QTranslator *g_qtTranslator = nullptr;
QTranslator *g_programTranslator = nullptr;

bool replaceTranslator(QTranslator *&slot, const QString &catalogue)
{
    if (slot) {
        QCoreApplication::removeTranslator(slot);
        delete slot;
    }
    slot = new QTranslator;
    slot->load(catalogue);
    // The result of load is not looked at: installTranslator itself gives false for a translator
    // without texts.
    return QCoreApplication::installTranslator(slot);
}
} // namespace

unsigned languageIndexOrDefault(unsigned index)
{
    return index < languageCount ? index : 0;
}

unsigned styleIndexOrDefault(unsigned index)
{
    return index < styleCount ? index : 0;
}

bool setApplicationLanguage(unsigned index)
{
    const int language = int(languageIndexOrDefault(index));
    // The program catalogue goes in second, so its texts are looked up first.
    const bool qtInstalled = replaceTranslator(g_qtTranslator, Constants::qtTranslationFiles.text(language));
    // Called before the results are joined, since && would skip it whenever the Qt catalogue gives
    // false.
    const bool programInstalled =
        replaceTranslator(g_programTranslator, Constants::translationFiles.text(language));
    return qtInstalled && programInstalled;
}

bool setApplicationStyle(unsigned index)
{
    return Views::setApplicationStyle(styleIndexOrDefault(index));
}

bool setApplicationFontSize(int pointSize)
{
    // A copy of the current font, so its family and weight stay.
    QFont font = QApplication::font();
    font.setPointSize(pointSize > 0 ? pointSize : defaultFontPointSize);
    QApplication::setFont(font);
    return true;
}

bool isSystemLanguageRussian()
{
    return QLocale::system().language() == QLocale::Russian;
}

} // namespace App
} // namespace Ostrel
