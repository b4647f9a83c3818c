// Paints the program's artwork into a resources folder: the two 32 x 32 glyph sets, the two flags,
// the program icon (an ICO container written here, seven images) and the about-box banner.
// Every picture is drawn from simple shapes, so the output is the same on every run.
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using Draw = std::function<void(QPainter &)>;

const QColor kLightGlyph(0xc0, 0xc0, 0xc0);
const QColor kDarkGlyph(0x22, 0x22, 0x22);

// Glyphs are drawn on a 32-unit grid with one pen and one brush of the glyph's colour.
QPen glyphPen(const QColor &colour, qreal width = 2.5)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void document(QPainter &p)
{
    QPainterPath page;
    page.moveTo(8, 4);
    page.lineTo(19, 4);
    page.lineTo(25, 10);
    page.lineTo(25, 28);
    page.lineTo(8, 28);
    page.closeSubpath();
    p.drawPath(page);
    p.drawPolyline(QPolygonF({QPointF(19, 4), QPointF(19, 10), QPointF(25, 10)}));
}

void plus(QPainter &p, QPointF centre, qreal half)
{
    p.drawLine(QPointF(centre.x() - half, centre.y()), QPointF(centre.x() + half, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - half), QPointF(centre.x(), centre.y() + half));
}

void minus(QPainter &p, QPointF centre, qreal half)
{
    p.drawLine(QPointF(centre.x() - half, centre.y()), QPointF(centre.x() + half, centre.y()));
}

void cross(QPainter &p, QPointF centre, qreal half)
{
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

void chevron(QPainter &p, const QPolygonF &points)
{
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

void disk(QPainter &p)
{
    p.drawRoundedRect(QRectF(4, 10, 24, 13), 2, 2);
    p.drawLine(QPointF(8, 19), QPointF(18, 19));
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(23.5, 19), 1.5, 1.5);
    p.setBrush(Qt::NoBrush);
}

void magnifier(QPainter &p)
{
    p.drawEllipse(QPointF(13, 13), 8.5, 8.5);
    p.setPen(glyphPen(p.pen().color(), 4));
    p.drawLine(QPointF(19.5, 19.5), QPointF(27, 27));
    p.setPen(glyphPen(p.pen().color()));
}

struct Glyph
{
    const char *name;
    Draw draw;
};

std::vector<Glyph> glyphs()
{
    return {
        {"Customize-02",
         [](QPainter &p) {
             // A wheel of eight teeth round a hole.
             QPainterPath wheel;
             for (int i = 0; i < 16; ++i) {
                 const qreal angle = M_PI * 2 * (i - 0.5) / 16;
                 const qreal next = M_PI * 2 * (i + 0.5) / 16;
                 const qreal radius = (i % 2) ? 10.5 : 13.5;
                 const QPointF a(16 + radius * std::cos(angle), 16 + radius * std::sin(angle));
                 const QPointF b(16 + radius * std::cos(next), 16 + radius * std::sin(next));
                 if (i == 0)
                     wheel.moveTo(a);
                 else
                     wheel.lineTo(a);
                 wheel.lineTo(b);
             }
             wheel.closeSubpath();
             wheel.addEllipse(QPointF(16, 16), 4.5, 4.5);
             wheel.setFillRule(Qt::OddEvenFill);
             p.fillPath(wheel, p.pen().color());
         }},
        {"Window-Delete",
         [](QPainter &p) {
             p.drawRoundedRect(QRectF(4, 6, 24, 20), 2, 2);
             p.drawLine(QPointF(4, 11), QPointF(28, 11));
             cross(p, QPointF(16, 18.5), 4);
         }},
        {"Arrowhead-Left-01",
         [](QPainter &p) {
             chevron(p, QPolygonF({QPointF(22, 5), QPointF(22, 27), QPointF(8, 16)}));
         }},
        {"Arrowhead-Right-01",
         [](QPainter &p) {
             chevron(p, QPolygonF({QPointF(10, 5), QPointF(10, 27), QPointF(24, 16)}));
         }},
        {"Help",
         [](QPainter &p) {
             p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
             QPainterPath hook;
             hook.moveTo(11.5, 12.5);
             hook.arcTo(QRectF(11.5, 7.5, 9, 9), 180, -250);
             hook.quadTo(16, 17, 16, 19.5);
             p.drawPath(hook);
             p.setBrush(p.pen().color());
             p.drawEllipse(QPointF(16, 23.5), 1.2, 1.2);
             p.setBrush(Qt::NoBrush);
         }},
        {"Arrowhead-Up",
         [](QPainter &p) {
             chevron(p, QPolygonF({QPointF(5, 22), QPointF(27, 22), QPointF(16, 8)}));
         }},
        {"Arrowhead-Down",
         [](QPainter &p) {
             chevron(p, QPolygonF({QPointF(5, 10), QPointF(27, 10), QPointF(16, 24)}));
         }},
        {"Document-Add-02",
         [](QPainter &p) {
             document(p);
             plus(p, QPointF(16.5, 19), 4.5);
         }},
        {"Document-Delete-02",
         [](QPainter &p) {
             document(p);
             cross(p, QPointF(16.5, 19), 3.5);
         }},
        {"Save",
         [](QPainter &p) {
             QPainterPath body;
             body.moveTo(5, 5);
             body.lineTo(23, 5);
             body.lineTo(27, 9);
             body.lineTo(27, 27);
             body.lineTo(5, 27);
             body.closeSubpath();
             p.drawPath(body);
             p.drawRect(QRectF(10, 5, 11, 7));
             p.drawRect(QRectF(9, 17, 14, 10));
         }},
        {"Command-Reset",
         [](QPainter &p) {
             p.drawArc(QRectF(6, 6, 20, 20), 90 * 16, 270 * 16);
             chevron(p, QPolygonF({QPointF(16, 1.5), QPointF(16, 10.5), QPointF(22, 6)}));
         }},
        {"Add-New",
         [](QPainter &p) {
             p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
             plus(p, QPointF(16, 16), 6.5);
         }},
        {"Minus",
         [](QPainter &p) {
             p.drawEllipse(QPointF(16, 16), 12.5, 12.5);
             minus(p, QPointF(16, 16), 6.5);
         }},
        {"Delete",
         [](QPainter &p) {
             p.setPen(glyphPen(p.pen().color(), 4));
             cross(p, QPointF(16, 16), 9);
         }},
        {"Dialog-Box-About",
         [](QPainter &p) {
             QPainterPath box;
             box.addRoundedRect(QRectF(4, 4, 24, 19), 3, 3);
             p.drawPath(box);
             p.drawPolyline(QPolygonF({QPointF(10, 23), QPointF(9, 29), QPointF(16, 23)}));
             p.drawLine(QPointF(16, 12.5), QPointF(16, 19));
             p.setBrush(p.pen().color());
             p.drawEllipse(QPointF(16, 8.5), 1.2, 1.2);
             p.setBrush(Qt::NoBrush);
         }},
        {"Data-Edit",
         [](QPainter &p) {
             // A pencil laid from the lower left to the upper right.
             QPainterPath pencil;
             pencil.moveTo(5, 27);
             pencil.lineTo(7, 20);
             pencil.lineTo(21, 6);
             pencil.lineTo(26, 11);
             pencil.lineTo(12, 25);
             pencil.closeSubpath();
             p.drawPath(pencil);
             p.drawLine(QPointF(7, 20), QPointF(12, 25));
             p.drawLine(QPointF(18, 9), QPointF(23, 14));
         }},
        {"Dish-Antenna",
         [](QPainter &p) {
             QPainterPath dish;
             dish.moveTo(5, 8);
             dish.quadTo(8, 24, 24, 25);
             dish.closeSubpath();
             p.drawPath(dish);
             p.drawLine(QPointF(14.5, 16.5), QPointF(23, 8));
             p.setBrush(p.pen().color());
             p.drawEllipse(QPointF(24, 7), 2, 2);
             p.setBrush(Qt::NoBrush);
             p.drawLine(QPointF(12, 22), QPointF(10, 29));
             p.drawLine(QPointF(6, 29), QPointF(16, 29));
         }},
        {"Satellite",
         [](QPainter &p) {
             p.translate(16, 16);
             p.rotate(-35);
             p.drawRect(QRectF(-4, -4, 8, 8));
             p.drawRect(QRectF(-14, -3, 8, 6));
             p.drawRect(QRectF(6, -3, 8, 6));
             p.drawLine(QPointF(-6, 0), QPointF(-4, 0));
             p.drawLine(QPointF(4, 0), QPointF(6, 0));
             p.drawLine(QPointF(-10, -3), QPointF(-10, 3));
             p.drawLine(QPointF(10, -3), QPointF(10, 3));
             p.drawLine(QPointF(0, 4), QPointF(0, 8));
             p.resetTransform();
         }},
        {"Zoom-In",
         [](QPainter &p) {
             magnifier(p);
             plus(p, QPointF(13, 13), 4);
         }},
        {"Zoom-Out",
         [](QPainter &p) {
             magnifier(p);
             minus(p, QPointF(13, 13), 4);
         }},
        {"CSV-Export",
         [](QPainter &p) {
             p.drawRect(QRectF(4, 5, 17, 22));
             for (qreal y : {11.0, 16.0, 21.0})
                 p.drawLine(QPointF(4, y), QPointF(21, y));
             p.drawLine(QPointF(12.5, 5), QPointF(12.5, 27));
             p.drawLine(QPointF(19, 16), QPointF(27, 16));
             chevron(p, QPolygonF({QPointF(24, 11), QPointF(24, 21), QPointF(30, 16)}));
         }},
        {"Document", [](QPainter &p) { document(p); }},
        {"Document-02",
         [](QPainter &p) {
             document(p);
             for (qreal y : {15.0, 19.0, 23.0})
                 p.drawLine(QPointF(12, y), QPointF(21, y));
         }},
        {"Folder-New-01",
         [](QPainter &p) {
             QPainterPath folder;
             folder.moveTo(4, 8);
             folder.lineTo(12, 8);
             folder.lineTo(15, 11);
             folder.lineTo(28, 11);
             folder.lineTo(28, 26);
             folder.lineTo(4, 26);
             folder.closeSubpath();
             p.drawPath(folder);
             p.drawLine(QPointF(4, 14), QPointF(28, 14));
         }},
        {"Calculator",
         [](QPainter &p) {
             p.drawRoundedRect(QRectF(7, 3, 18, 26), 2, 2);
             p.drawRect(QRectF(10, 6, 12, 5));
             for (int row = 0; row < 3; ++row)
                 for (int column = 0; column < 3; ++column)
                     p.fillRect(QRectF(10 + column * 4.5, 14 + row * 4.5, 3, 3), p.pen().color());
         }},
        {"Disk-HDD", [](QPainter &p) { disk(p); }},
        {"unDisk-HDD",
         [](QPainter &p) {
             disk(p);
             p.drawLine(QPointF(5, 28), QPointF(27, 4));
         }},
    };
}

QImage paint(QSize size, QImage::Format format, const Draw &draw)
{
    QImage image(size, format);
    image.fill(format == QImage::Format_RGB32 ? Qt::black : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

bool save(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG")) {
        QTextStream(stderr) << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

bool writeGlyphs(const QString &folder, const QColor &colour, bool darkSet)
{
    QDir().mkpath(folder);
    bool ok = true;
    for (const Glyph &glyph : glyphs()) {
        QString name = QString::fromLatin1(glyph.name);
        if (darkSet && name == QLatin1String("unDisk-HDD"))
            continue;
        if (darkSet && name == QLatin1String("Disk-HDD"))
            name = QStringLiteral("Disk-HDD-32");
        QImage image = paint(QSize(32, 32), QImage::Format_ARGB32, [&](QPainter &p) {
            p.setPen(glyphPen(colour));
            p.setBrush(Qt::NoBrush);
            p.save();
            glyph.draw(p);
            p.restore();
        });
        // Antialiasing leaves rounding in the edge pixels' colour: one flat colour, coverage in alpha.
        for (int y = 0; y < image.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qAlpha(row[x]) ? qRgba(colour.red(), colour.green(), colour.blue(), qAlpha(row[x])) : 0;
        }
        ok = save(image, folder + "/" + name + ".png") && ok;
    }
    return ok;
}

// Flags on a 47-pixel square: a 3:2 field, centred, on transparency.
void ukFlag(QPainter &p)
{
    const QRectF field(0.5, 8, 46, 31);
    p.setClipRect(field);
    p.fillRect(field, QColor(0x1d, 0x2b, 0x6b));
    const QPointF corners[] = {field.topLeft(), field.bottomRight(), field.bottomLeft(), field.topRight()};
    p.setPen(QPen(Qt::white, 7));
    p.drawLine(corners[0], corners[1]);
    p.drawLine(corners[2], corners[3]);
    p.setPen(QPen(QColor(0xc8, 0x10, 0x2e), 2.5));
    p.drawLine(corners[0], corners[1]);
    p.drawLine(corners[2], corners[3]);
    const QPointF centre = field.center();
    p.fillRect(QRectF(field.left(), centre.y() - 5, field.width(), 10), Qt::white);
    p.fillRect(QRectF(centre.x() - 5, field.top(), 10, field.height()), Qt::white);
    p.fillRect(QRectF(field.left(), centre.y() - 3, field.width(), 6), QColor(0xc8, 0x10, 0x2e));
    p.fillRect(QRectF(centre.x() - 3, field.top(), 6, field.height()), QColor(0xc8, 0x10, 0x2e));
}

void ruFlag(QPainter &p)
{
    const QColor bands[] = {Qt::white, QColor(0x00, 0x39, 0xa6), QColor(0xd5, 0x2b, 0x1e)};
    for (int band = 0; band < 3; ++band)
        p.fillRect(QRectF(0.5, 8 + band * 31.0 / 3, 46, 31.0 / 3), bands[band]);
}

// The program icon: an analyser screen showing a spectrum, with two turning arrows for the
// synchronisation; drawn on a 256-unit grid and scaled to each size.
void programIcon(QPainter &p, int size)
{
    p.scale(size / 256.0, size / 256.0);
    QLinearGradient body(0, 16, 0, 240);
    body.setColorAt(0, QColor(0x3a, 0x3f, 0x46));
    body.setColorAt(1, QColor(0x1c, 0x1f, 0x24));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(12, 12, 232, 232), 36, 36);
    p.setBrush(QColor(0x0d, 0x1a, 0x14));
    p.drawRoundedRect(QRectF(36, 40, 184, 132), 12, 12);
    QPainterPath spectrum;
    spectrum.moveTo(44, 156);
    const qreal peaks[] = {150, 140, 96, 70, 100, 146, 128, 60, 58, 124, 148, 152};
    for (int i = 0; i < 12; ++i)
        spectrum.lineTo(52 + i * 14.5, peaks[i]);
    spectrum.lineTo(212, 156);
    p.setPen(QPen(QColor(0x00, 0xd0, 0x6a), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(spectrum);
    const QColor arrow(0x5a, 0xb0, 0xff);
    p.setPen(QPen(arrow, 14, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(84, 176, 88, 52), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    p.drawPolygon(QPolygonF({QPointF(158, 186), QPointF(186, 184), QPointF(176, 210)}));
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 32-bit DIB as an ICO entry holds it: BITMAPINFOHEADER with the doubled height, BGRA rows
// bottom-up, then the AND mask (1 = transparent), its rows padded to 32 bits.
QByteArray dibBytes(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int maskStride = ((width + 31) / 32) * 4;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint32(40) << qint32(width) << qint32(height * 2) << quint16(1) << quint16(32) << quint32(0)
        << quint32(width * height * 4 + maskStride * height) << qint32(0) << qint32(0) << quint32(0)
        << quint32(0);
    for (int y = height - 1; y >= 0; --y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            out << quint8(qBlue(row[x])) << quint8(qGreen(row[x])) << quint8(qRed(row[x]))
                << quint8(qAlpha(row[x]));
    }
    for (int y = height - 1; y >= 0; --y) {
        QByteArray mask(maskStride, '\0');
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(row[x]) == 0)
                mask[x / 8] = char(mask[x / 8] | (0x80 >> (x % 8)));
        out.writeRawData(mask.constData(), mask.size());
    }
    return bytes;
}

bool writeIcon(const QString &path)
{
    const int sizes[] = {256, 128, 64, 48, 32, 24, 16};
    std::vector<QByteArray> images;
    for (int size : sizes) {
        const QImage image =
            paint(QSize(size, size), QImage::Format_ARGB32, [size](QPainter &p) { programIcon(p, size); });
        // The largest image is stored PNG-coded, as ICO readers expect of 256-pixel entries.
        images.push_back(size == 256 ? pngBytes(image) : dibBytes(image));
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    quint32 offset = 6 + 16 * quint32(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const quint8 side = sizes[i] >= 256 ? 0 : quint8(sizes[i]);
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
            << quint32(images[i].size()) << offset;
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        out.writeRawData(image.constData(), image.size());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        QTextStream(stderr) << "cannot write " << path << "\n";
        return false;
    }
    return true;
}

void banner(QPainter &p)
{
    QLinearGradient sky(0, 0, 0, 350);
    sky.setColorAt(0, QColor(0x10, 0x24, 0x3a));
    sky.setColorAt(1, QColor(0x04, 0x08, 0x10));
    p.fillRect(QRect(0, 0, 600, 350), sky);
    // A faint grid and a spectrum trace across the lower half.
    p.setPen(QPen(QColor(0x1e, 0x3a, 0x55), 1));
    for (int x = 0; x <= 600; x += 40)
        p.drawLine(x, 170, x, 330);
    for (int y = 170; y <= 330; y += 32)
        p.drawLine(0, y, 600, y);
    QPainterPath trace;
    trace.moveTo(0, 310);
    for (int x = 0; x <= 600; x += 6) {
        const qreal carrier = 90 * std::exp(-std::pow((x - 190) / 38.0, 2)) +
                              120 * std::exp(-std::pow((x - 400) / 28.0, 2)) +
                              50 * std::exp(-std::pow((x - 520) / 20.0, 2));
        trace.lineTo(x, 310 - carrier - 6 * std::sin(x * 0.37));
    }
    p.setPen(QPen(QColor(0x00, 0xd0, 0x6a), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(trace);

    QPainter::RenderHints hints = p.renderHints();
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(64);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0xe8, 0xee, 0xf4));
    p.drawText(QRect(0, 34, 600, 80), Qt::AlignCenter, QStringLiteral("QX-410"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(28);
    p.setFont(subtitle);
    p.setPen(QColor(0x9c, 0xc4, 0xe4));
    p.drawText(QRect(0, 108, 600, 44), Qt::AlignCenter, QStringLiteral("Synchronization Tool"));
    p.setRenderHints(hints);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: make_artwork <resources folder>\n";
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(root + "/pics");
    bool ok = writeGlyphs(root + "/icons/light", kLightGlyph, false);
    ok = writeGlyphs(root + "/icons/dark", kDarkGlyph, true) && ok;
    ok = save(paint(QSize(47, 47), QImage::Format_ARGB32, ukFlag), root + "/icons/flag-uk.png") && ok;
    ok = save(paint(QSize(47, 47), QImage::Format_ARGB32, ruFlag), root + "/icons/flag-ru.png") && ok;
    ok = writeIcon(root + "/pics/icon.ico") && ok;
    ok = save(paint(QSize(600, 350), QImage::Format_RGB32, banner), root + "/pics/banner.png") && ok;
    return ok ? 0 : 1;
}
