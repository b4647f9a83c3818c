// PNG fixtures: a picture whose text chunks come after its image data, as many tools write them.
#pragma once

#include <QByteArray>

namespace TestSupport {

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
