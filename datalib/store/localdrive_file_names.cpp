#include "store/localdrive_file_names.h"

#include <QFile>
#include <QTextCodec>

namespace {

constexpr ushort kStrayBase = 0xDC00; // a stray byte b (0x80-0xFF) is kept as kStrayBase + b

bool isStray(ushort unit)
{
    return unit >= kStrayBase + 0x80 && unit <= kStrayBase + 0xFF;
}

bool localeIsUtf8()
{
    const QTextCodec *codec = QTextCodec::codecForLocale();
    return !codec || codec->mibEnum() == 106;
}

// The length of the valid UTF-8 sequence at bytes[0] and its code point; 0 when it is not one
// (a stray lead or continuation byte, a cut sequence, an overlong form, a surrogate, above U+10FFFF).
int sequenceAt(const uchar *bytes, int left, uint *codePoint)
{
    const uchar lead = bytes[0];
    int length = 0;
    uint value = 0;
    uint least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (length > left)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (bytes[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

// Writes the UTF-8 bytes of codePoint at out; answers the byte after them.
char *putUtf8(char *out, uint codePoint)
{
    if (codePoint < 0x80) {
        *out++ = char(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = char(0xC0 | codePoint >> 6);
        *out++ = char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = char(0xE0 | codePoint >> 12);
        *out++ = char(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = char(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = char(0xF0 | codePoint >> 18);
        *out++ = char(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = char(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = char(0x80 | (codePoint & 0x3F));
    }
    return out;
}

} // namespace

QString FileNameFromUtf8(const char *bytes, int length)
{
    QString text;
    if (!bytes || length <= 0)
        return text;
    // At most one unit per byte; the names are written into the string's own buffer.
    text.resize(length);
    QChar *out = text.data();
    const auto *at = reinterpret_cast<const uchar *>(bytes);
    for (int i = 0; i < length;) {
        uint codePoint = 0;
        if (at[i] < 0x80) {
            *out++ = QChar(at[i]);
            ++i;
        } else if (const int used = sequenceAt(at + i, length - i, &codePoint)) {
            if (QChar::requiresSurrogates(codePoint)) {
                *out++ = QChar(QChar::highSurrogate(codePoint));
                *out++ = QChar(QChar::lowSurrogate(codePoint));
            } else {
                *out++ = QChar(ushort(codePoint));
            }
            i += used;
        } else {
            *out++ = QChar(ushort(kStrayBase + at[i]));
            ++i;
        }
    }
    text.truncate(int(out - text.constData()));
    return text;
}

QByteArray FileNameToUtf8(const QString &text)
{
    // At most three bytes per unit (a surrogate pair, two units, makes four); written into the
    // array's own buffer.
    QByteArray bytes(text.size() * 3, Qt::Uninitialized);
    char *out = bytes.data();
    const QChar *units = text.constData();
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = units[i];
        const ushort unit = c.unicode();
        if (unit < 0x80) {
            *out++ = char(unit);
        } else if (c.isHighSurrogate() && i + 1 < size && units[i + 1].isLowSurrogate()) {
            out = putUtf8(out, QChar::surrogateToUcs4(c, units[i + 1]));
            ++i;
        } else if (isStray(unit)) {
            *out++ = char(unit - kStrayBase);
        } else if (c.isSurrogate()) {
            out = putUtf8(out, QChar::ReplacementCharacter);
        } else {
            out = putUtf8(out, unit);
        }
    }
    bytes.truncate(int(out - bytes.constData()));
    return bytes;
}

QString FileNameFromSystem(const char *bytes, int length)
{
    if (localeIsUtf8())
        return FileNameFromUtf8(bytes, length);
    const QByteArray name(bytes, length);
    const QString decoded = QFile::decodeName(name);
    if (QFile::encodeName(decoded) == name)
        return decoded;
    // The locale's codec cannot spell it: plain ASCII as it is, every other byte kept.
    QString text;
    for (const char byte : name)
        text.append(uchar(byte) < 0x80 ? QChar(uchar(byte)) : QChar(ushort(kStrayBase + uchar(byte))));
    return text;
}

QByteArray FileNameToSystem(const QString &text)
{
    if (localeIsUtf8())
        return FileNameToUtf8(text);
    QByteArray out;
    int run = 0; // start of the text not yet encoded
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isStray(text.at(i).unicode()))
            continue;
        out += QFile::encodeName(text.mid(run, i - run));
        if (i < text.size())
            out.append(char(text.at(i).unicode() - kStrayBase));
        run = i + 1;
    }
    return out;
}
