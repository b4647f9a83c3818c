// File names between their bytes and QString without loss, for the local-disk back-end and its
// folder watch. A name on the disk need not be valid in the file-name encoding (a FAT volume
// written elsewhere holds names such as \xff\xfe.INI); decoded the usual way, its stray bytes all
// become U+FFFD and no longer name the file. Here each byte that is not part of a valid UTF-8
// sequence becomes the lone surrogate U+DC80 + (byte - 0x80) in the text, and goes back to that
// byte when the text is encoded, so every listed name addresses the file it came from.
//
// The store's paths are UTF-8 with such bytes kept as they are (FileNameFromUtf8/FileNameToUtf8);
// the system's names are in the locale's encoding (FileNameFromSystem/FileNameToSystem), which is
// UTF-8 on every usual Linux system, where the two pairs agree.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>

QString FileNameFromUtf8(const char *bytes, int length);
// A NUL-terminated name.
inline QString FileNameFromUtf8(const char *text)
{
    return FileNameFromUtf8(text, int(std::strlen(text)));
}
QByteArray FileNameToUtf8(const QString &text);

QString FileNameFromSystem(const char *bytes, int length);
inline QString FileNameFromSystem(const char *text)
{
    return FileNameFromSystem(text, int(std::strlen(text)));
}
inline QString FileNameFromSystem(const QByteArray &bytes)
{
    return FileNameFromSystem(bytes.constData(), bytes.size());
}
QByteArray FileNameToSystem(const QString &text);
