#include "widgets/richtext.h"

namespace Ostrel {
namespace Views {

QString escapeRichText(const QString &text)
{
    // toHtmlEscaped leaves the single quote, which would end a single-quoted attribute.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

} // namespace Views
} // namespace Ostrel
