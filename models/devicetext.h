// Text as it passes between the program and the analyser: the names and texts of its records are
// CP1251 bytes on the device's side and Unicode on the program's, and the names of its files are
// shown as their volume holds them. Every conversion in both directions goes through here.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

class QTextCodec;

namespace Ostrel {
namespace Models {

// The analyser's code page, looked up once; it lives as long as the program.
QTextCodec *deviceTextCodec();

// A NUL-terminated text of the device (a record's field, a file name).
QString fromDeviceText(const char *text);

// Every byte of a text of the device (a whole page, a field cut to its length).
QString fromDeviceText(const QByteArray &bytes);

// A file's name as its volume holds it: UTF-8 where the bytes are UTF-8 (a volume's own names, as
// the local back-end gives them), else the device's code page. A name cut to fill a buffer of
// cutAt bytes may end inside a character, which is left out.
QString fromVolumeFileName(const char *name, int cutAt);

// The device's bytes of a text; a character outside the code page becomes the codec's stand-in.
QByteArray toDeviceText(const QString &text);

// Whether the character has a byte in the device's code page.
bool isDeviceCharacter(QChar character);

} // namespace Models
} // namespace Ostrel
