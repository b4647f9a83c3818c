// WCAG 2 contrast between colours, and how well a glyph stands out from the plain background it is
// drawn on in a rendered picture.
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace TestSupport {

// WCAG 2 relative luminance and contrast ratio.
inline double relativeLuminance(const QColor &colour)
{
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The commonest colour of the area: the background of what is drawn there.
inline QColor commonestColour(const QImage &picture, const QRect &area)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area & image.rect();
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.isEmpty())
        return QColor();
    QRgb commonest = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(commonest))
            commonest = it.key();
    return QColor(commonest);
}

// The pixels of the area that keep at least `ratio` (3:1 is what a control's parts need) to the
// background given.
inline int pixelsStandingOutFrom(const QImage &picture, const QRect &area, const QColor &background,
                                 double ratio = 3.0)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area & image.rect();
    int standing = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (contrastRatio(QColor(image.pixel(x, y)), background) >= ratio)
                ++standing;
    return standing;
}

// The same against the area's commonest colour, which is the background behind a glyph drawn there.
inline int pixelsStandingOut(const QImage &picture, const QRect &area, double ratio = 3.0)
{
    const QColor background = commonestColour(picture, area);
    return background.isValid() ? pixelsStandingOutFrom(picture, area, background, ratio) : 0;
}

} // namespace TestSupport
