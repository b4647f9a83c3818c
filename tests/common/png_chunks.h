// PNG fixtures: a picture whose text chunks come after its image data, as many tools write them, a
// blank picture of any size in a small file, interlaced or not, a chunk put into a picture, and a
// picture whose image data inflate to far more than its rows; a picture saved as PNG, and one of
// noise.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QtEndian>

#include <array>

namespace TestSupport {

// The CRC-32 of PNG chunks and gzip streams, a byte at a time through a table: a chunk of tens of
// megabytes is summed in a moment.
inline quint32 crc32Of(const QByteArray &bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> made{};
        for (quint32 byte = 0; byte < 256; ++byte) {
            quint32 crc = byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            made[byte] = crc;
        }
        return made;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = (crc >> 8) ^ table[(crc ^ uchar(byte)) & 0xFFu];
    return crc ^ 0xFFFFFFFFu;
}

// A PNG chunk: length, type, data and the CRC-32 of type and data.
inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    uchar length[4], check[4];
    qToBigEndian(quint32(data.size()), length);
    qToBigEndian(crc32Of(type + data), check);
    return QByteArray(reinterpret_cast<const char *>(length), 4) + type + data +
           QByteArray(reinterpret_cast<const char *>(check), 4);
}

// A black one-bit greyscale PNG of the size: every row compresses to almost nothing, so a picture
// of 30000 x 30000 takes about 110 kB. Interlaced, its rows are those of the seven passes, each
// counted here pixel by pixel.
inline QByteArray blankPng(quint32 width, quint32 height, bool interlaced = false)
{
    uchar header[13] = {0};
    qToBigEndian(width, header);
    qToBigEndian(height, header + 4);
    header[8] = 1; // bit depth; colour type 0 (greyscale), compression and filter 0
    header[12] = interlaced ? 1 : 0;
    qint64 rowBytes = qint64(height) * (1 + (width + 7) / 8); // filter byte 0 and the row
    if (interlaced) {
        // Each pass takes the pixels at its column and row offsets, in its steps.
        const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        rowBytes = 0;
        for (const auto &pass : passes) {
            qint64 columns = 0, rows = 0;
            for (quint32 x = 0; x < width; ++x)
                columns += x % quint32(pass[2]) == quint32(pass[0]);
            for (quint32 y = 0; y < height; ++y)
                rows += y % quint32(pass[3]) == quint32(pass[1]);
            if (columns > 0)
                rowBytes += rows * (1 + (columns + 7) / 8);
        }
    }
    const QByteArray compressed =
        qCompress(QByteArray(int(rowBytes), '\0'), 9).mid(4); // the zlib stream alone
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           pngChunk("IHDR", QByteArray(reinterpret_cast<const char *>(header), 13)) + pngChunk("IDAT", compressed) +
           pngChunk("IEND", QByteArray());
}

// The PNG with the chunk put in just before its first chunk of that type ("IDAT", "IEND").
inline QByteArray withChunkBefore(const QByteArray &picture, const QByteArray &before,
                                  const QByteArray &chunk)
{
    for (int at = 8; at + 12 <= picture.size();) {
        const quint32 length = qFromBigEndian<quint32>(picture.constData() + at);
        if (picture.mid(at + 4, 4) == before)
            return picture.left(at) + chunk + picture.mid(at);
        at += 12 + int(length);
    }
    return picture;
}

// A 1 x 1 picture, red, green, blue and alpha of 8 bits, whose image data hold its one row and
// then surplus zero bytes more, each run of 258 of them a match of fixed codes in 13 bits: 2 GiB in
// 13.5 MB. The stream ends and its checksum holds, so that a decoder that inflates it all takes the
// picture.
inline QByteArray pngWithSurplusImageData(QRgb pixel, quint64 surplus)
{
    QByteArray stream("\x78\x01", 2);
    quint32 bits = 0;
    int count = 0;
    // Deflate packs its fields from the lowest bit up, and a code from its highest bit.
    const auto put = [&](quint32 value, int length) {
        bits |= value << count;
        for (count += length; count >= 8; count -= 8, bits >>= 8)
            stream += char(bits & 0xFF);
    };
    const auto reversed = [](quint32 value, int length) {
        quint32 turned = 0;
        for (int bit = 0; bit < length; ++bit)
            turned |= ((value >> bit) & 1u) << (length - 1 - bit);
        return turned;
    };
    const auto code = [&](quint32 value, int length) { put(reversed(value, length), length); };
    const auto literal = [&](uchar byte) {
        byte < 144 ? code(0x30u + byte, 8) : code(0x190u + byte - 144, 9);
    };
    put(1, 1); // the last block
    put(1, 2); // of fixed codes
    const uchar row[5] = {0, uchar(qRed(pixel)), uchar(qGreen(pixel)), uchar(qBlue(pixel)),
                          uchar(qAlpha(pixel))};
    quint32 a = 1, b = 0; // the Adler-32 of the stream's bytes
    for (const uchar byte : row) {
        literal(byte);
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // A zero byte, then runs that copy the byte before them.
    quint64 left = surplus;
    for (bool first = true; left > 0 && (first || left % 258 != 0); --left, first = false)
        literal(0);
    const quint32 run = reversed(0xC5, 8); // length 258, then distance 1 in five zero bits
    for (; left > 0; left -= 258)
        put(run, 13);
    b = quint32((b + surplus % 65521 * a) % 65521);
    code(0, 7); // the end of the block
    if (count > 0)
        put(0, 8 - count); // to the byte's end
    uchar adler[4];
    qToBigEndian((b << 16) | a, adler);
    stream += QByteArray(reinterpret_cast<const char *>(adler), 4);
    uchar header[13] = {0};
    qToBigEndian(quint32(1), header);
    qToBigEndian(quint32(1), header + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // colour type: red, green, blue and alpha
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           pngChunk("IHDR", QByteArray(reinterpret_cast<const char *>(header), 13)) +
           pngChunk("IDAT", stream) + pngChunk("IEND", QByteArray());
}

// The same PNG with its text chunks moved from before the image data to just before the end
// chunk, where many tools write them. The chunks keep their checksums, which cover only their type
// and data.
inline QByteArray withTextAfterImageData(const QByteArray &picture)
{
    const QByteArray signature = picture.left(8);
    QByteArray texts, others;
    for (int at = 8; at + 12 <= picture.size();) {
        const quint32 length = (quint32(uchar(picture[at])) << 24) | (quint32(uchar(picture[at + 1])) << 16) |
                               (quint32(uchar(picture[at + 2])) << 8) | quint32(uchar(picture[at + 3]));
        const QByteArray type = picture.mid(at + 4, 4);
        const QByteArray chunk = picture.mid(at, 12 + int(length));
        if (type == "tEXt" || type == "zTXt" || type == "iTXt")
            texts += chunk;
        else if (type == "IEND")
            others += texts + chunk;
        else
            others += chunk;
        at += chunk.size();
    }
    return signature + others;
}

// The picture saved as PNG, as the analyser writes its snapshots.
inline QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture of noise from the seed, which does not compress.
inline QImage noise(int width, int height, uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (seed = seed * 1103515245u + 12345u) >> 8);
    return image;
}

} // namespace TestSupport
