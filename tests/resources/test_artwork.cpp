/*
 * Checks the pictures built into the program as Qt resources: glyph icons, flags, the banner, the
 * pictures named by the style sheets and the program icon. Two helpers feed the tests: one turns
 * the glyph list into the resource paths of the light or the dark set, the other decodes a path
 * and gives a null image when it cannot. The tests share nothing but the constant glyph list, so
 * they can run in any order. The icon is read twice, through the image plugin and then byte by
 * byte, because decoded images don't show how they were stored.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

namespace {

// Both sets are derived from this list, so a new glyph needs a picture in each set and raises both
// set sizes in the total checked below.
const char *const kGlyphs[] = {"Add-New",
                               "Arrowhead-Left-01",
                               "Arrowhead-Right-01",
                               "Arrowhead-Up",
                               "Arrowhead-Down",
                               "CSV-Export",
                               "Calculator",
                               "Command-Reset",
                               "Customize-02",
                               "Data-Edit",
                               "Delete",
                               "Dialog-Box-About",
                               "Dish-Antenna",
                               "Disk-HDD",
                               "unDisk-HDD",
                               "Document",
                               "Document-02",
                               "Document-Add-02",
                               "Document-Delete-02",
                               "Folder-New-01",
                               "Help",
                               "Minus",
                               "Satellite",
                               "Save",
                               "Window-Delete",
                               "Zoom-In",
                               "Zoom-Out"};

// The glyph names of one set: the dark set has "Disk-HDD-32" for "Disk-HDD" and no "unDisk-HDD".
QStringList glyphFiles(bool dark)
{
    QStringList files;
    for (const char *glyph : kGlyphs) {
        const QString name = QString::fromLatin1(glyph);
        if (dark && name == QLatin1String("unDisk-HDD"))
            continue;
        // For "Disk-HDD" this gives :/icons/light/Disk-HDD.png in the light set and
        // :/icons/dark/Disk-HDD-32.png in the dark one.
        files << QStringLiteral(":/icons/%1/%2.png")
                     .arg(dark ? "dark" : "light",
                          dark && name == QLatin1String("Disk-HDD") ? "Disk-HDD-32" : name);
    }
    return files;
}

struct Picture
{
    QString path;
    QSize size;
    bool alpha;
};

// Gives a null image for a missing or undecodable file. The format comes from the reader, not from
// the suffix, so a JPEG stored under a .png name would be reported as "jpeg".
QImage readPng(const QString &path, QByteArray *format = nullptr)
{
    QImageReader reader(path);
    if (format)
        *format = reader.format();
    return reader.read();
}

} // namespace

TEST(Artwork, EveryPictureExistsWithItsSizeAndFormat)
{
    std::vector<Picture> pictures;
    for (bool dark : {false, true})
        for (const QString &path : glyphFiles(dark))
            pictures.push_back({path, QSize(32, 32), true});
    pictures.push_back({":/icons/flag-uk.png", QSize(47, 47), true});
    pictures.push_back({":/icons/flag-ru.png", QSize(47, 47), true});
    pictures.push_back({":/pics/banner.png", QSize(600, 350), false});
    // 27 light glyphs, 26 dark ones, two flags and the banner: 56. The fixed total catches a glyph
    // dropped from the list, which the loop below could not notice.
    ASSERT_EQ(pictures.size(), 27u + 26u + 3u);

    for (const Picture &picture : pictures) {
        SCOPED_TRACE(picture.path.toStdString());
        QByteArray format;
        const QImage image = readPng(picture.path, &format);
        // Stops the test at the first unreadable picture, as a null image has nothing to compare.
        // The checks after it record a failure and let the loop go on.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(format, "png");
        EXPECT_EQ(image.size(), picture.size);
        EXPECT_EQ(image.hasAlphaChannel(), picture.alpha);
    }
}

TEST(Artwork, GlyphsAreOneFlatColourOnTransparency)
{
    for (bool dark : {false, true}) {
        // The sets are named for the colour of the glyphs themselves: near-black in the dark set,
        // light grey in the light one.
        const QRgb glyph = dark ? qRgb(0x22, 0x22, 0x22) : qRgb(0xc0, 0xc0, 0xc0);
        for (const QString &path : glyphFiles(dark)) {
            // ARGB32 stores colour apart from alpha, so a half-transparent edge pixel must still
            // carry the exact glyph colour. A picture that failed to load has no pixels here and
            // fails the painted check.
            const QImage image = readPng(path).convertToFormat(QImage::Format_ARGB32);
            int painted = 0;
            int stray = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    // The colour of a fully transparent pixel is never seen, so it may be
                    // anything.
                    if (qAlpha(pixel) == 0)
                        continue;
                    ++painted;
                    // The mask drops alpha: a pixel 0x80222222 and the opaque 0xff222222 both
                    // become 0x222222 and match.
                    if ((pixel & 0xffffff) != (glyph & 0xffffff))
                        ++stray;
                }
            EXPECT_GT(painted, 30) << path.toStdString() << " is blank";
            EXPECT_EQ(stray, 0) << path.toStdString();
        }
    }
}

TEST(Artwork, EveryPictureTheSheetsNameExists)
{
    // Captures what stands between the parentheses as it is. The capture is used as a resource
    // path, so a quoted path would fail to load.
    const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    const std::pair<const char *, int> sheets[] = {
        {":/styles/darkGreen.qss", 22}, {":/styles/darkBlue.qss", 22}, {":/styles/lightCyan.qss", 21}};
    for (const auto &[sheet, pictures] : sheets) {
        QFile file(QString::fromLatin1(sheet));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        // A set, because a sheet may name one picture in several rules and the expected numbers
        // count distinct pictures.
        QSet<QString> named;
        for (auto match = url.globalMatch(text); match.hasNext();)
            named << match.next().captured(1);
        // The twenty button pictures, the spin boxes' down arrow (the up arrow is a button's too)
        // and, on the dark sheets, the close-button glyph of the other set.
        EXPECT_EQ(named.size(), pictures) << sheet;
        for (const QString &path : named)
            EXPECT_FALSE(readPng(path).isNull()) << sheet << " names the missing " << path.toStdString();
    }
}

TEST(Artwork, ProgramIconHoldsItsSevenImages)
{
    QImageReader reader(QStringLiteral(":/pics/icon.ico"));
    ASSERT_TRUE(reader.canRead()) << "no ICO image plugin";
    ASSERT_EQ(reader.imageCount(), 7);
    QList<int> sides;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << "image " << i;
        EXPECT_EQ(image.width(), image.height());
        EXPECT_TRUE(image.hasAlphaChannel()) << "image " << i;
        sides << image.width();
    }
    // The sides were gathered in the order of the file, so the images must also be stored from
    // largest to smallest.
    EXPECT_EQ(sides, QList<int>({256, 128, 64, 48, 32, 24, 16}));

    // The container itself: 32 bits per pixel throughout, the 256-pixel image PNG-coded.
    QFile file(QStringLiteral(":/pics/icon.ico"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QDataStream in(bytes);
    // QDataStream reads big-endian by default, which would turn the stored count 7 into 0x0700, or
    // 1792.
    in.setByteOrder(QDataStream::LittleEndian);
    quint16 reserved, type, count;
    in >> reserved >> type >> count;
    ASSERT_EQ(type, 1);
    ASSERT_EQ(count, 7);
    for (int i = 0; i < count; ++i) {
        // These must be read in full to reach the next entry. The side is one byte and cannot hold
        // 256, so sizes are checked on the decoded images above instead.
        quint8 width, height, colours, zero;
        quint16 planes, bits;
        quint32 size, offset;
        in >> width >> height >> colours >> zero >> planes >> bits >> size >> offset;
        EXPECT_EQ(bits, 32) << "image " << i;
        // Widened to 64 bits so that the sum of two 32-bit values cannot wrap round and pass the
        // check.
        ASSERT_LE(qint64(offset) + size, bytes.size());
        // The length is given explicitly to compare exactly the eight bytes of the PNG signature.
        // Together with the order of sides above, i == 0 means the 256-pixel image.
        const bool png = bytes.mid(int(offset), 8) == QByteArray("\x89PNG\r\n\x1a\n", 8);
        EXPECT_EQ(png, i == 0) << "image " << i;
    }
}
