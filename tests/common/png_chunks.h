// PNG fixtures: a picture whose text chunks come after its image data, as many tools write them,
// and a blank picture of any size in a small file.
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace TestSupport {

// The CRC-32 of PNG chunks and gzip streams.
inline quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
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
// of 30000 x 30000 takes about 110 kB.
inline QByteArray blankPng(quint32 width, quint32 height)
{
    uchar header[13] = {0};
    qToBigEndian(width, header);
    qToBigEndian(height, header + 4);
    header[8] = 1; // bit depth; colour type 0 (greyscale), compression, filter and interlace 0
    const QByteArray rows(int(height) * int(1 + (width + 7) / 8), '\0'); // filter byte 0 and the row
    const QByteArray compressed = qCompress(rows, 9).mid(4);            // the zlib stream alone
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           pngChunk("IHDR", QByteArray(reinterpret_cast<const char *>(header), 13)) + pngChunk("IDAT", compressed) +
           pngChunk("IEND", QByteArray());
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

} // namespace TestSupport
