/*
 * Holds readIdentityFile to the answers QSettings gives for the same INI file. An input is written
 * to a new file, both readers go over it, and their two maps of key to text are compared, so
 * QSettings itself is the reference. Hand-written cases also fix the expected serial number, and
 * generated files then mix the same pieces of syntax. The last test covers a place where the two
 * are meant to differ: a value holding a serialized QVariant, which the reader refuses to decode.
 */
#include "tree/identity_file.h"
#include "tree/storage.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QSettings>

#include <random>

using namespace Ostrel::Models;

namespace {

// Each file under a name of its own: QSettings keeps what it read of a path for the next reader.
QString writeIdentity(const QByteArray &content)
{
    // Counter and folder are static, so the tests here share one folder and the numbers run on
    // from test to test: ID1.INI, ID2.INI and so on. A null string tells the caller that the
    // content was not written in full.
    static int count = 0;
    static const QString folder = TestSupport::makeTempDir(QStringLiteral("identity"));
    const QString path = QStringLiteral("%1/ID%2.INI").arg(folder).arg(++count);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    // The QFile goes out of scope here, which flushes and closes it, so a reader that opens the
    // path afterwards finds the whole content.
    return path;
}

// What the device table showed when QSettings read the file: plain text of each key it has.
QHash<QString, QString> shownByQSettings(const QString &path)
{
    QHash<QString, QString> shown;
    const QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : identityFileKeys()) {
        const QVariant stored = settings.value(key);
        // An invalid variant means an absent key, which gets no entry. A list such as the one from
        // "sn=SN1, SN2" is valid but has no single text, so it goes in as an empty string.
        if (stored.isValid())
            shown.insert(key, plainDeviceText(stored.toString()));
    }
    return shown;
}

// Whether read matches what QSettings shows, the reader's cut to the length limit allowed.
bool sameAsQSettings(const QHash<QString, QString> &read, const QHash<QString, QString> &shown,
                     std::string *why)
{
    // Equal counts plus a match for each key QSettings has leave no room for an extra key in read,
    // so walking one of the maps is enough.
    bool same = read.size() == shown.size();
    for (auto it = shown.constBegin(); same && it != shown.constEnd(); ++it) {
        const QString ours = read.value(it.key(), QStringLiteral("<absent>"));
        const QString theirs = it.value();
        // Texts up to the limit must match exactly. A longer one may come cut, and what is left
        // must be the start of the full text, at most one UTF-16 unit under the limit. Were the
        // limit 100, a text of 150 units would pass as its first 99 or 100 and fail as its first
        // 98.
        same = theirs.size() <= identityValueLimit
                   ? ours == theirs
                   : ours.size() >= identityValueLimit - 1 && theirs.startsWith(ours);
    }
    if (!same) {
        for (const QString &key : identityFileKeys())
            *why += key.toStdString() + ": ours \"" +
                    read.value(key, QStringLiteral("<absent>")).toStdString() + "\", QSettings \"" +
                    shown.value(key, QStringLiteral("<absent>")).toStdString() + "\"\n";
    }
    return same;
}

// Printable ASCII stays as it is, other bytes become \x and two hex digits. The backslash is
// escaped too, so the four characters \x41 in a file come out as \x5cx41 and are not mistaken for
// the byte 0x41.
std::string escaped(const QByteArray &bytes)
{
    std::string text;
    for (const char c : bytes) {
        // Where char is signed the byte 0xC0 is negative; as uchar it is 192 and prints as \xc0.
        const auto u = uchar(c);
        if (u >= 0x20 && u < 0x7F && c != '\\')
            text += c;
        else
            text += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0')).toStdString();
    }
    return text;
}

} // namespace

TEST(IdentityFile, ReadsEveryKindOfLineAsQSettingsDid)
{
    struct Case
    {
        const char *what;
        // A QByteArray made from a bare literal ends at the first NUL, so the NUL case gives its
        // length: 11 bytes for the header line and 7 for the line "sn=S", NUL, "N" and its end, 18
        // in all.
        QByteArray content;
        // Written as UTF-8 whatever the file's encoding: the byte C0 read as Latin-1 is U+00C0,
        // here C3 80. In the UTF-8 case without a mark, D0 becomes U+00D0 and 96 a control
        // character, which the shown text leaves out.
        const char *serial; // "hardware/sn" as shown; null: absent
    } const cases[] = {
        {"plain lines", "[hardware]\nsn=SN123\nhw=2.1\nmac=00:11:22\n[firmware]\ncpu-fw=1.4\n", "SN123"},
        {"blanks around '=' and the value", "[hardware]\nsn   =   SN 123   \n", "SN 123"},
        {"tabs", "[hardware]\n\tsn\t=\tSN1\t\n", "SN1"},
        {"an indented section", "  [hardware]\n  sn = SN1\n", "SN1"},
        {"quotes keep blanks, commas and ';'", "[hardware]\nsn=\" SN, 1; \"\n", " SN, 1; "},
        {"quotes within a value", "[hardware]\nsn=S\"N\"1\n", "SN1"},
        {"single quotes are text", "[hardware]\nsn='SN1'\n", "'SN1'"},
        {"a ';' ends the value", "[hardware]\nsn=SN1 ; note\n", "SN1"},
        {"a comment line", "; written by the analyser\n[hardware]\n;sn=NO\nsn=SN1\n", "SN1"},
        {"an indented key after a comment", "[hardware]\n;c\n  sn=X\n", "X"},
        {"a '#' is no comment", "[hardware]\n#sn=NO\nsn=SN1 # note\n", "SN1 # note"},
        {"CR LF line ends", "[hardware]\r\nsn=SN1\r\nhw=2\r\n", "SN1"},
        {"CR line ends", "[hardware]\rsn=SN1\rhw=2\r", "SN1"},
        {"no final line end", "[hardware]\nsn=SN1", "SN1"},
        {"a CP1251 byte reads as Latin-1", "[hardware]\nsn=\xC0\xE1\n", "\xC3\x80\xC3\xA1"},
        {"UTF-8 without a mark reads as Latin-1", "[hardware]\nsn=\xD0\x96\n", "\xC3\x90"},
        {"UTF-8 after a byte-order mark", "\xEF\xBB\xBF[hardware]\nsn=\xD0\x96\n", "\xD0\x96"},
        {"a comma makes a list, which shows as nothing", "[hardware]\nsn=SN1, SN2\n", ""},
        {"a trailing comma too", "[hardware]\nsn=SN1,\n", ""},
        {"the last of two equal keys", "[hardware]\nsn=FIRST\nsn=LAST\n", "LAST"},
        {"a section that comes again goes on",
         "[hardware]\nsn=FIRST\n[firmware]\ncpu-fw=1\n[hardware]\nsn=AGAIN\n", "AGAIN"},
        {"a key in other case is another key", "[hardware]\nSN=UPPER\n", nullptr},
        {"a section in other case is another section", "[Hardware]\nsn=UPPER\n", nullptr},
        {"a key with a slash outside any section is never looked for",
         "hardware/sn=ROOT\nhardware\\sn=ROOT\n", nullptr},
        {"%-escapes in names", "[hard%77are]\n%73n=ESCAPED\n%U0068w=2\n", "ESCAPED"},
        {"a backslash in a key stands for a slash", "[hardware]\nx\\sn=DEEP\nsn=SN1\n", "SN1"},
        {"C escapes, hex and octal codes", "[hardware]\nsn=S\\tN\\x41\\101\\\\\\q\n", "SNAA\\"},
        {"blanks made by an escape are kept", "[hardware]\nsn=SN\\x20  \n", "SN "},
        {"a backslash at the end joins the next line", "[hardware]\nsn=SN\\\n1\n", "SN1"},
        {"an open quote runs over the line end", "[hardware]\nsn=\"SN1\nhw=2\n", "SN1hw=2"},
        {"typed values", "[hardware]\nsn=@ByteArray(SN\xD0\x96)\nhw=@@2\nmac=@Invalid()\n", "SN\xD0\x96"},
        {"a doubled '@' is one", "[hardware]\nsn=@@SN\n", "@SN"},
        {"a geometry value shows as nothing", "[hardware]\nsn=@Size(1 2)\n", ""},
        {"a malformed one is text", "[hardware]\nsn=@Size(1)\n", "@Size(1)"},
        {"[General] holds keys outside any section", "[General]\nsn=X\n[hardware]\nsn=Y\n", "Y"},
        {"a section below the key's hides the key's own", "[hardware]\nsn=SN1\n[hardware/a]\nk=v\n", nullptr},
        {"an empty value", "[hardware]\nsn=\n", ""},
        {"a line without '='", "[hardware]\njunk\nsn=SN1\n", "SN1"},
        {"a section header without ']'", "[hardware\nsn=SN1\n", "SN1"},
        {"text after the header", "[hardware] trailing\nsn=SN1\n", "SN1"},
        {"a NUL byte", QByteArray("[hardware]\nsn=S\0N\n", 18), "SN"},
        {"nothing", "", nullptr},
    };
    for (const Case &c : cases) {
        const QString path = writeIdentity(c.content);
        ASSERT_FALSE(path.isEmpty()) << c.what;
        const IdentityFile read = readIdentityFile(path);
        EXPECT_TRUE(read.readable) << c.what;
        const QVariant serial = read.value(QStringLiteral("hardware/sn"));
        // An invalid variant also turns into an empty string, so for an expected empty text it is
        // the comparison with QSettings below, through its count of keys, that tells an empty
        // value from an absent one.
        if (c.serial) {
            EXPECT_EQ(serial.toString(), QString::fromUtf8(c.serial)) << c.what;
        } else {
            EXPECT_FALSE(serial.isValid()) << c.what << ": " << serial.toString().toStdString();
        }
        std::string why;
        EXPECT_TRUE(sameAsQSettings(read.values, shownByQSettings(path), &why)) << c.what << "\n" << why;
    }
}

TEST(IdentityFile, AgreesWithQSettingsOverGeneratedFiles)
{
    // Files made of the pieces an identity file may hold, put together at random (the same run
    // every time), each read by both.
    const QByteArray headers[] = {
        "[hardware]",   "[firmware]",     "[localization]", "[HARDWARE]",   "[ hardware ]",
        "[hard%77are]", "[general]",      "[hardware/x]",   "[firmware\\]", "[hardware",
        "[]",           "[\"hardware]\"", "[hardware];c"};
    // Some spellings decode to the same key: %6e is "n" and %U0073 is "s", so "s%6e" and "%U0073n"
    // both mean "sn".
    const QByteArray keys[] = {"sn",       "hw",     "mac",  "cpu-fw",     "apu-fw", "cpu-boot",
                               "apu-boot", "SN",     "s%6e", "%U0073n",    "x\\sn",  " sn",
                               "sn\t",     "\"sn\"", ";sn",  "hardware/sn"};
    const QByteArray signs[] = {"=", " = ", "\t=", "==", " "};
    // Fragments, so that neighbours can complete each other: "\x4" followed by "1.2" reads as the
    // letter A and then ".2".
    const QByteArray pieces[] = {
        "SN",  "1.2", " ", "\t", "\"",          ",",        ";",          "\\",         "\\x4",  "\\1",
        "\\t", "\\n", "@", "@@", "@ByteArray(", "@String(", "@Invalid()", "@Size(1 2)", ")",     "%",
        "'",   "=",   "[", "]",  "#",           "\xC0",     "\xD0\x96",   "\x01",       "\\\r\n"};
    const QByteArray ends[] = {"\n", "\r\n", "\r", "\n\n", "\n  ", ""};
    // The sequence of draws decides every later file, so a piece added to a list or one more draw
    // changes the rest of the run.
    std::mt19937 random(410);
    const auto pick = [&random](const auto &choices) -> const QByteArray & {
        // The distribution includes both of its bounds, hence the - 1.
        return choices[std::uniform_int_distribution<size_t>(0, std::size(choices) - 1)(random)];
    };
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    for (int round = 0; round < 2000; ++round) {
        QByteArray content = chance(10) ? "\xEF\xBB\xBF" : "";
        if (chance(50))
            content += "[hardware]" + pick(ends);
        const int lines = 1 + int(random() % 8);
        for (int line = 0; line < lines; ++line) {
            if (chance(30)) {
                content += pick(headers);
            } else {
                content += pick(keys) + pick(signs);
                // None to four pieces, so empty values occur as well.
                const int count = int(random() % 5);
                for (int i = 0; i < count; ++i)
                    content += pick(pieces);
            }
            // An empty end runs this line into the next one, and the end with two blanks indents
            // it.
            content += pick(ends);
        }
        const QString path = writeIdentity(content);
        ASSERT_FALSE(path.isEmpty());
        std::string why;
        ASSERT_TRUE(sameAsQSettings(readIdentityFile(path).values, shownByQSettings(path), &why))
            << "file \"" << escaped(content) << "\"\n"
            << why;
    }
}

TEST(IdentityFile, AStreamedValueIsNotDecoded)
{
    // QSettings would decode the stream into whatever type it names, as large as it says; the
    // device's file gets no such say, and the value reads as none.
    QByteArray stream;
    {
        QDataStream out(&stream, QIODevice::WriteOnly);
        // QSettings decodes an @Variant value in the Qt 4.0 stream format, so the stream has to be
        // written in that format too.
        out.setVersion(QDataStream::Qt_4_0);
        out << QVariant(QByteArray("SN1")); // a stream without a line end or another mark
    }
    const QString path = writeIdentity("[hardware]\nsn=@Variant(" + stream + ")\nhw=2\n");
    // Proves that the stream is well formed and that QSettings does decode it; without this, the
    // invalid value expected below could come from a malformed file.
    ASSERT_EQ(QSettings(path, QSettings::IniFormat).value(QStringLiteral("hardware/sn")).toString(),
              QStringLiteral("SN1"));
    const IdentityFile read = readIdentityFile(path);
    EXPECT_FALSE(read.value(QStringLiteral("hardware/sn")).isValid());
    // The key after the refused value must still be read, so the reader has to find the end of
    // that line.
    EXPECT_EQ(read.value(QStringLiteral("hardware/hw")).toString(), QStringLiteral("2"));
}
