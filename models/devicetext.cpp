#include "devicetext.h"

#include <QTextCodec>

#include <cstring>

namespace Ostrel {
namespace Models {

namespace {

// The codec's decoding of a byte at a time: CP1251 maps each byte to one character by itself, and
// the codec's own call sets a converter up each time.
struct tByteTable
{
    QChar chars[256];
    bool exact = true; // every byte gave one character
    tByteTable()
    {
        for (int byte = 1; byte < 256; ++byte) {
            const char one[2] = {char(byte), '\0'};
            const QString text = deviceTextCodec()->toUnicode(one);
            exact = exact && text.size() == 1;
            chars[byte] = text.isEmpty() ? QChar() : text.at(0);
        }
    }
};

} // namespace

QTextCodec *deviceTextCodec()
{
    // Looking a codec up by name is slow.
    static QTextCodec *const codec = QTextCodec::codecForName("CP1251");
    return codec;
}

namespace {

QString decodedDeviceText(const char *text, int length)
{
    static const tByteTable table;
    if (!table.exact)
        return deviceTextCodec()->toUnicode(text, length);
    QString decoded(length, Qt::Uninitialized);
    QChar *out = decoded.data();
    for (int i = 0; i < length; ++i)
        *out++ = table.chars[uchar(text[i])];
    return decoded;
}

} // namespace

QString fromDeviceText(const char *text)
{
    return decodedDeviceText(text, int(std::strlen(text)));
}

QString fromDeviceText(const QByteArray &bytes)
{
    return decodedDeviceText(bytes.constData(), bytes.size());
}

QString fromVolumeFileName(const char *name, int cutAt)
{
    const int length = int(std::strlen(name));
    // Looking a codec up by name is slow.
    static QTextCodec *const utf8 = QTextCodec::codecForMib(106);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader); // a leading U+FEFF stays in the name
    const QString text = utf8->toUnicode(name, length, &state);
    if (state.invalidChars == 0 && (state.remainingChars == 0 || length >= cutAt))
        return text;
    return fromDeviceText(name);
}

QByteArray toDeviceText(const QString &text)
{
    return deviceTextCodec()->fromUnicode(text);
}

bool isDeviceCharacter(QChar character)
{
    const QTextCodec *codec = deviceTextCodec();
    return !codec || codec->canEncode(character);
}

} // namespace Models
} // namespace Ostrel
