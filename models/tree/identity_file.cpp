#include "tree/identity_file.h"

#include "constants.h"
#include "tree/storage.h"

#include "base/textutil.h"

#include <QFile>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTextCodec>
#include <QVariantList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ostrel {
namespace Models {

namespace {

// At most identityFileLimit + 1 bytes of a regular file that path names itself (no link, no FIFO
// that would block); false when it is not one, cannot be read, or holds more than the limit.
bool readBounded(const QString &path, QByteArray *bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool fits = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= identityFileLimit;
    if (fits) {
        // The size said is checked again by the read: the file may grow meanwhile.
        bytes->resize(identityFileLimit + 1);
        int got = 0;
        while (got < bytes->size()) {
            const ssize_t read = ::read(fd, bytes->data() + got, size_t(bytes->size() - got));
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0) {
                fits = read == 0;
                break;
            }
            got += int(read);
        }
        fits = fits && got <= identityFileLimit;
        bytes->resize(fits ? got : 0);
    }
    ::close(fd);
    return fits;
}

// What QSettings (INI format) makes of the file, reproduced over the bytes in memory, so that the
// values keep the answers they always had and nothing is written anywhere. The steps follow
// QSettings' own: logical lines, the raw text of each section by its name, a section's keys parsed
// the first time a key is asked whose section it may be, each value unescaped into a text or a
// list of texts.
namespace settingsIni {

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes that end a run of plain text within a line.
bool isMarkByte(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

// One logical line: bytes start..end, the first '=' outside quotes at equals (-1 when none).
struct Line
{
    int start = 0;
    int end = 0;
    int equals = -1;
};

// The logical line from *position on, which moves past it; false when only blanks and comments
// are left. A ';' at a line's start makes it a comment, elsewhere it ends the line; quotes hold a
// line together across line breaks; a backslash takes the next byte (a CR LF pair too) with it.
// A comment is skipped with the blanks after it.
bool nextLine(const QByteArray &data, int *position, Line *line)
{
    const int size = data.size();
    int start = *position;
    while (start < size && isBlankByte(data.at(start)))
        ++start;
    bool quoted = false;
    int equals = -1;
    int i = start;
    while (i < size) {
        const char c = data.at(i++);
        if (!isMarkByte(c))
            continue;
        if (c == '=') {
            if (!quoted && equals < 0)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!quoted) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char taken = data.at(i++);
                if (i < size) {
                    const char after = data.at(i);
                    if ((taken == '\n' && after == '\r') || (taken == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (c == '"') {
            quoted = !quoted;
        } else { // ';'
            if (i == start + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isBlankByte(data.at(i)))
                    ++i;
                start = i;
            } else if (!quoted) {
                --i;
                break;
            }
        }
    }
    *position = i;
    line->start = start;
    line->end = i;
    line->equals = equals;
    return i > start;
}

// A key or section name: bytes as Latin-1, '\' for '/', %XX and %UXXXX for a character.
void appendKey(const QByteArray &data, int from, int to, QString *key)
{
    int i = from;
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            key->append(QLatin1Char('/'));
            ++i;
            continue;
        }
        if (c != '%' || i == to - 1) {
            key->append(QLatin1Char(c));
            ++i;
            continue;
        }
        const bool wide = data.at(i + 1) == 'U';
        const int first = i + (wide ? 2 : 1);
        const int digits = wide ? 4 : 2;
        bool ok = false;
        const int code = first + digits <= to ? data.mid(first, digits).toInt(&ok, 16) : 0;
        if (!ok) {
            key->append(QLatin1Char('%'));
            ++i;
            continue;
        }
        key->append(QChar(code));
        i = first + digits;
    }
}

// Removes the blanks and tabs at the end of text, none before keep.
void chopBlanks(QString *text, int keep)
{
    int n = text->size();
    while (n > keep && (text->at(n - 1) == QLatin1Char(' ') || text->at(n - 1) == QLatin1Char('\t')))
        --n;
    text->truncate(n);
}

// A value's bytes from..to: quotes keep blanks and commas, C escapes and \x and octal codes give
// characters, a comma outside quotes makes a list. Bytes are Latin-1 unless codec (UTF-8 after a
// byte-order mark) decodes them. Answers the text, or the list in *items with true.
bool unescapeValue(const QByteArray &data, int from, int to, QTextCodec *codec, QString *text,
                   QStringList *items)
{
    static const char simpleEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                            {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool inQuotes = false;
    bool itemQuoted = false; // a quoted item keeps its trailing blanks
    bool chopAtEnd = true;   // a value that ends inside an escape keeps them too
    int i = from;
    const auto skipBlanks = [&]() {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
    };
    skipBlanks();
    int keep = text->size(); // trailing blanks before this are kept: an escape made them
    while (i < to) {
        const char c = data.at(i);
        if (c == '\\') {
            ++i;
            if (i >= to) {
                chopAtEnd = false;
                break;
            }
            const char escaped = data.at(i++);
            bool simple = false;
            for (const auto &pair : simpleEscapes) {
                if (escaped == pair[0]) {
                    text->append(QLatin1Char(pair[1]));
                    simple = true;
                    break;
                }
            }
            if (!simple) {
                bool coded = false;
                uint code = 0; // as many digits as there are, kept to 16 bits
                if (escaped == 'x') {
                    if (i >= to) {
                        chopAtEnd = false;
                        break;
                    }
                    while (i < to && TextHexDigit(data.at(i)) >= 0) {
                        code = (code << 4) + uint(TextHexDigit(data.at(i++)));
                        coded = true;
                    }
                } else if (escaped >= '0' && escaped <= '7') {
                    code = uint(escaped - '0');
                    while (i < to && data.at(i) >= '0' && data.at(i) <= '7')
                        code = (code << 3) + uint(data.at(i++) - '0');
                    coded = true;
                } else if ((escaped == '\n' || escaped == '\r') && i < to) {
                    // A line continued: the break goes, a CR LF or LF CR pair as one.
                    const char next = data.at(i);
                    if ((next == '\n' || next == '\r') && next != escaped)
                        ++i;
                }
                // Any other escaped byte goes with its backslash.
                if (coded) {
                    text->append(QChar(code));
                    if (i >= to) {
                        chopAtEnd = false;
                        break;
                    }
                }
            }
            keep = text->size();
        } else if (c == '"') {
            ++i;
            itemQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                keep = text->size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!itemQuoted)
                chopBlanks(text, keep);
            if (!isList) {
                isList = true;
                items->clear();
            }
            items->append(*text);
            text->clear();
            itemQuoted = false;
            ++i;
            skipBlanks();
            keep = 0;
        } else {
            int j = i + 1;
            while (j < to && data.at(j) != '\\' && data.at(j) != '"' && data.at(j) != ',')
                ++j;
            if (codec)
                text->append(codec->toUnicode(data.constData() + i, j - i));
            else
                text->append(QString::fromLatin1(data.constData() + i, j - i));
            i = j;
        }
    }
    if (chopAtEnd && !itemQuoted)
        chopBlanks(text, keep);
    if (isList)
        items->append(*text);
    return isList;
}

// The arguments of "@Rect(1 2 3 4)" and the like, split at blanks from after the '(' at open.
int argumentCount(const QString &text, int open)
{
    int count = 0;
    for (int i = open + 1; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char(')') || text.at(i) == QLatin1Char(' '))
            ++count;
    return count;
}

// A value text as QSettings types it: "@ByteArray(...)", "@String(...)", the geometry types,
// "@Invalid()" and "@@" for a leading '@'. A "@Variant(...)" or "@DateTime(...)" value is not
// decoded: a stream of any type from the device could ask for anything; it reads as no value.
QVariant typedValue(const QString &text)
{
    if (!text.startsWith(QLatin1Char('@')))
        return text;
    if (text.endsWith(QLatin1Char(')'))) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return text.mid(11, text.size() - 12).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return text.mid(8, text.size() - 9);
        if (text.startsWith(QLatin1String("@Variant(")) || text.startsWith(QLatin1String("@DateTime(")))
            return QVariant();
        if (text.startsWith(QLatin1String("@Rect("))) {
            if (argumentCount(text, 5) == 4)
                return QRect();
        } else if (text.startsWith(QLatin1String("@Size("))) {
            if (argumentCount(text, 5) == 2)
                return QSize();
        } else if (text.startsWith(QLatin1String("@Point("))) {
            if (argumentCount(text, 6) == 2)
                return QPoint();
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    return text;
}

// A list value: its texts, a leading "@@" made '@'; a list any of whose items is typed otherwise
// becomes a list of typed values.
QVariant typedList(const QStringList &items)
{
    QStringList texts = items;
    for (QString &text : texts) {
        if (!text.startsWith(QLatin1Char('@')))
            continue;
        if (text.size() < 2 || text.at(1) != QLatin1Char('@')) {
            QVariantList values;
            for (const QString &item : items)
                values.append(typedValue(item));
            return values;
        }
        text.remove(0, 1);
    }
    return texts;
}

class Settings
{
public:
    explicit Settings(const QByteArray &data);
    QVariant value(const QString &key);

private:
    void parseSection(const QString &name, const QByteArray &lines);

    // The raw lines of each section not parsed yet, by name: "" outside any, else "name/"; a
    // section that comes again continues the first.
    QMap<QString, QByteArray> m_unparsed;
    QHash<QString, QVariant> m_values; // "section/key" of the sections parsed
    QTextCodec *m_codec = nullptr;     // UTF-8 after a byte-order mark, else Latin-1
};

Settings::Settings(const QByteArray &data)
{
    int position = 0;
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_codec = QTextCodec::codecForName("UTF-8");
        position = 3;
    }
    QString section;
    int sectionStart = 0; // the mark belongs to the lines outside any section
    const auto keepSection = [&](int end) {
        QByteArray &lines = m_unparsed[section];
        if (!lines.isEmpty())
            lines.append('\n');
        lines += data.mid(sectionStart, end - sectionStart);
    };
    Line line;
    while (nextLine(data, &position, &line)) {
        if (data.at(line.start) != '[')
            continue;
        keepSection(line.start);
        // The name runs to the first ']' of the line, or to the line's end without one.
        const int close = data.indexOf(']', line.start);
        const int end = close < 0 || close >= line.end ? line.end : close;
        const QByteArray name = data.mid(line.start + 1, end - line.start - 1).trimmed();
        section.clear();
        // Compared as C texts, as they are: up to a NUL.
        if (qstricmp(name.constData(), "general") != 0) {
            if (qstricmp(name.constData(), "%general") == 0)
                section = QLatin1String(name.constData() + 1);
            else
                appendKey(name, 0, name.size(), &section);
            section.append(QLatin1Char('/'));
        }
        sectionStart = position;
    }
    keepSection(data.size());
}

void Settings::parseSection(const QString &name, const QByteArray &lines)
{
    int position = 0;
    Line line;
    while (nextLine(lines, &position, &line)) {
        if (line.equals < 0)
            continue;
        int keyEnd = line.equals;
        while (keyEnd > line.start && (lines.at(keyEnd - 1) == ' ' || lines.at(keyEnd - 1) == '\t'))
            --keyEnd;
        QString key = name;
        appendKey(lines, line.start, keyEnd, &key);
        QString text;
        QStringList items;
        if (unescapeValue(lines, line.equals + 1, line.end, m_codec, &text, &items))
            m_values.insert(key, typedList(items));
        else
            m_values.insert(key, typedValue(text));
    }
}

QVariant Settings::value(const QString &key)
{
    // The section a key may be in is parsed the first time: for a key with a '/', the section that
    // comes last at or before it in name order, when its name begins the key; for one without, the
    // lines outside any section.
    auto section = m_unparsed.end();
    if (key.contains(QLatin1Char('/'))) {
        auto before = m_unparsed.upperBound(key);
        if (before != m_unparsed.begin()) {
            --before;
            if (!before.key().isEmpty() && key.startsWith(before.key()))
                section = before;
        }
    } else if (!m_unparsed.isEmpty() && m_unparsed.begin().key().isEmpty()) {
        section = m_unparsed.begin();
    }
    if (section != m_unparsed.end()) {
        parseSection(section.key(), section.value());
        m_unparsed.erase(section);
    }
    return m_values.value(key);
}

} // namespace settingsIni

// One line of plain text, no longer than the limit, never cut inside a surrogate pair.
QString shownValue(const QString &text)
{
    QString plain = plainDeviceText(text);
    if (plain.size() > identityValueLimit) {
        const bool pairCut = plain.at(identityValueLimit - 1).isHighSurrogate();
        plain.truncate(pairCut ? identityValueLimit - 1 : identityValueLimit);
    }
    return plain;
}

} // namespace

QVariant IdentityFile::value(const QString &key) const
{
    const auto it = values.constFind(key);
    return it == values.constEnd() ? QVariant() : QVariant(it.value());
}

QStringList identityFileKeys()
{
    return Constants::deviceInfoKeys + QStringList{QStringLiteral("hardware/sn")};
}

IdentityFile readIdentityFile(const QString &path)
{
    IdentityFile identity;
    QByteArray bytes;
    if (!readBounded(path, &bytes))
        return identity;
    identity.readable = true;
    settingsIni::Settings settings(bytes);
    for (const QString &key : identityFileKeys()) {
        const QVariant stored = settings.value(key);
        if (stored.isValid())
            identity.values.insert(key, shownValue(stored.toString()));
    }
    return identity;
}

const IdentityFile &IdentityFiles::of(const QString &path, const struct stat &info)
{
    const Stamp stamp{uint64_t(info.st_dev), uint64_t(info.st_ino), int64_t(info.st_size),
                      int64_t(info.st_mtim.tv_sec), info.st_mtim.tv_nsec};
    const auto it = m_files.constFind(path);
    if (it != m_files.constEnd() && it->stamp == stamp)
        return it->file;
    return m_files.insert(path, Known{stamp, readIdentityFile(path)})->file;
}

void IdentityFiles::keepOnly(const QStringList &paths)
{
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (paths.contains(it.key()))
            ++it;
        else
            it = m_files.erase(it);
    }
}

} // namespace Models
} // namespace Ostrel
