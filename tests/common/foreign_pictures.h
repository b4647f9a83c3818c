// Pictures in the formats other than PNG that Qt reads, to be named as snapshots: those that hurt a
// reader which lets the content pick the format (a small file that decodes to gigabytes, or draws
// for seconds, or whose size overflows a product of 64 bits), and a small plain picture in every
// format that Qt writes.
#pragma once

#include "png_chunks.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <vector>

namespace TestSupport {

struct ForeignPicture
{
    const char *what;
    QByteArray format; // as Qt's readers name it
    QByteArray bytes;
};

// The gzip stream of the data, as a compressed vector picture is stored.
inline QByteArray gzipped(const QByteArray &data)
{
    // qCompress gives the length (4 bytes), the zlib header (2), the deflate stream and an Adler-32 (4).
    const QByteArray deflated = qCompress(data, 9).mid(6).chopped(4);
    uchar tail[8];
    qToLittleEndian(crc32Of(data), tail);
    qToLittleEndian(quint32(data.size()), tail + 4);
    return QByteArray("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10) + deflated +
           QByteArray(reinterpret_cast<const char *>(tail), 8);
}

// An icon file (type 1), or a cursor file (type 2), whose directory says 16 x 16 around a PNG of
// any size: the directory is all a reader's size tells, the PNG is what it decodes.
inline QByteArray iconAround(const QByteArray &png, quint16 type = 1)
{
    uchar head[6] = {0, 0, 0, 0, 1, 0};
    qToLittleEndian(type, head + 2);
    uchar entry[16] = {16, 16, 0, 0, 1, 0, 32, 0};
    qToLittleEndian(quint32(png.size()), entry + 8);
    qToLittleEndian(quint32(sizeof head + sizeof entry), entry + 12);
    return QByteArray(reinterpret_cast<const char *>(head), sizeof head) +
           QByteArray(reinterpret_cast<const char *>(entry), sizeof entry) + png;
}

// 8000 x 8000 (244 MiB as a pixmap) in 180 bytes, whose circle of dashes two pixels long takes
// seconds to draw.
inline QByteArray slowSvg()
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='8000' height='8000'><circle cx='4000' "
           "cy='4000' r='3900' fill='none' stroke='black' stroke-width='200' stroke-dasharray='2 2'/></svg>";
}

// 2000000000 x 2000000000: its line of 32-bit pixels times its height does not fit 64 bits.
inline QByteArray hugeSvg()
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='2000000000' height='2000000000'/>";
}

// One white pixel: Qt reads GIF but does not write it.
inline QByteArray tinyGif()
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                      ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                      35);
}

// A grey TIFF of 2^31 - 1 x 2^31 - 1 in one strip of one byte.
inline QByteArray hugeTiff()
{
    struct Entry
    {
        quint16 tag, type;
        quint32 value;
    };
    const quint16 shortType = 3, longType = 4;
    const Entry entries[] = {{256, longType, 0x7FFFFFFFu}, {257, longType, 0x7FFFFFFFu},
                             {258, shortType, 8},          {259, shortType, 1},
                             {262, shortType, 1},          {273, longType, 0},
                             {278, longType, 0x7FFFFFFFu}, {279, longType, 1}};
    const int count = int(sizeof entries / sizeof entries[0]);
    const quint32 dataAt = quint32(8 + 2 + 12 * count + 4);
    QByteArray bytes("II*\0", 4);
    uchar word[4];
    qToLittleEndian(quint32(8), word);
    bytes += QByteArray(reinterpret_cast<const char *>(word), 4);
    qToLittleEndian(quint16(count), word);
    bytes += QByteArray(reinterpret_cast<const char *>(word), 2);
    for (const Entry &e : entries) {
        uchar field[12] = {0};
        qToLittleEndian(e.tag, field);
        qToLittleEndian(e.type, field + 2);
        qToLittleEndian(quint32(1), field + 4);
        const quint32 value = e.tag == 273 ? dataAt : e.value;
        if (e.type == shortType)
            qToLittleEndian(quint16(value), field + 8);
        else
            qToLittleEndian(value, field + 8);
        bytes += QByteArray(reinterpret_cast<const char *>(field), 12);
    }
    bytes += QByteArray(4, '\0'); // no next directory
    return bytes + QByteArray(1, '\x80');
}

// The pictures above, and a plain 64 x 48 picture in each format other than PNG that Qt writes.
inline std::vector<ForeignPicture> foreignPictures()
{
    const QByteArray largeInner = blankPng(10000, 10000); // 381 MiB as a pixmap, 12 kB in the file
    std::vector<ForeignPicture> pictures = {
        {"an icon file around a PNG of 10000 x 10000", "ico", iconAround(largeInner)},
        {"a cursor file around a PNG of 10000 x 10000", "cur", iconAround(largeInner, 2)},
        {"an SVG of 8000 x 8000 that draws for seconds", "svg", slowSvg()},
        {"the same SVG compressed", "svgz", gzipped(slowSvg())},
        {"an SVG of 2000000000 x 2000000000", "svg", hugeSvg()},
        {"a GIF of one pixel", "gif", tinyGif()},
        {"a TIFF of 2^31 - 1 x 2^31 - 1", "tiff", hugeTiff()},
    };
    QImage plain(64, 48, QImage::Format_RGB32);
    plain.fill(Qt::darkCyan);
    for (const QByteArray &format : QImageWriter::supportedImageFormats()) {
        if (format == "png")
            continue;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (plain.save(&buffer, format.constData()))
            pictures.push_back({"a plain picture of 64 x 48", format, bytes});
    }
    return pictures;
}

} // namespace TestSupport
