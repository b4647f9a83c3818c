#include "documents/snapshotread.h"

#include "constants.h"
#include "tree/storage.h"

#include "store/fileops.h"
#include "store/filestore.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextCodec>
#include <QTextDecoder>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>

namespace Ostrel {
namespace Models {

namespace {

const QByteArray kSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
constexpr int kChunkHeadBytes = 8; // length and type
constexpr int kChunkCrcBytes = 4;
// The PNG format's own bound of a chunk's length.
constexpr quint32 kMaxChunkLength = 0x7FFFFFFFu;
// What may be read besides the image data: the signature, the header, the chunks handed on with
// it, the caption, and the heads of the chunks skipped.
constexpr qint64 kMaxOtherBytes = qint64(4) << 20;
// A chunk handed on to the decoder besides the image data (a palette, a colour profile) larger
// than this is left out.
constexpr quint32 kMaxPassedChunkBytes = 1u << 20;
// Of a caption's chunk, the most that is read: the keyword, an international text's language and
// translated keyword, and a compressed text of kMaxCaptionBytes with room to spare.
constexpr qint64 kMaxCaptionChunkBytes = 80 + 1024 + 4 * kMaxCaptionBytes;
// The largest stored block of a deflate stream.
constexpr qint64 kStoredBlockBytes = 65535;

// A chunk's type as the four bytes it is stored as.
using ChunkType = std::array<char, 4>;

constexpr ChunkType type(const char (&name)[5])
{
    return {name[0], name[1], name[2], name[3]};
}

constexpr ChunkType kIhdr = type("IHDR");
constexpr ChunkType kPlte = type("PLTE");
constexpr ChunkType kIdat = type("IDAT");
constexpr ChunkType kIend = type("IEND");
constexpr ChunkType kText = type("tEXt");
constexpr ChunkType kCompressedText = type("zTXt");
constexpr ChunkType kInternationalText = type("iTXt");

// The chunks before the image data that change how the decoder shows the pixels (transparency,
// gamma, chromaticities, colour space, profile) or what it tells of them (their density): handed
// on with the image data. Every other ancillary chunk is skipped.
constexpr ChunkType kPassedChunks[] = {type("tRNS"), type("gAMA"), type("cHRM"),
                                       type("sRGB"), type("iCCP"), type("pHYs")};

bool isText(const ChunkType &type)
{
    return type == kText || type == kCompressedText || type == kInternationalText;
}

bool isCritical(const ChunkType &type)
{
    return type[0] >= 'A' && type[0] <= 'Z';
}

// A chunk type is four ASCII letters; the decoder refuses a file with another.
bool isChunkType(const ChunkType &type)
{
    return std::all_of(type.begin(), type.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

quint32 crcOf(quint32 crc, const char *data, qint64 size)
{
    return quint32(::crc32_z(crc, reinterpret_cast<const Bytef *>(data), size_t(size)));
}

QByteArray bigEndian(quint32 value)
{
    uchar bytes[4];
    qToBigEndian(value, bytes);
    return QByteArray(reinterpret_cast<const char *>(bytes), 4);
}

// The bytes of a chunk whose data are given.
QByteArray chunk(const ChunkType &type, const QByteArray &data)
{
    const QByteArray name(type.data(), 4);
    return bigEndian(quint32(data.size())) + name + data +
           bigEndian(crcOf(crcOf(0, name.constData(), 4), data.constData(), data.size()));
}

// The open file read through a window, each piece once, from its start on: no more than budget
// bytes in all, what the window reads ahead included. A skip moves past bytes without reading them;
// the window read after a skip is a small one, for the chunk heads that follow.
class FileRead
{
public:
    enum class Stop
    {
        None,
        End,      // the file ended first
        Budget,   // more than the budget would be read
        Store,    // the store failed (code())
        Cancelled // the read was cancelled
    };

    FileRead(tFmDrive *drive, uint32_t id, qint64 size, const std::atomic<bool> *cancel)
        : m_drive(drive), m_id(id), m_size(size), m_cancel(cancel)
    {
    }

    void setBudget(qint64 bytes) { m_budget = bytes; }
    qint64 left() const { return m_size - m_position; }
    Stop stop() const { return m_stop; }
    int code() const { return m_code; }

    // Up to most bytes from the position on, in the window (valid until the next call), moved past.
    bool take(qint64 most, const char **data, qint64 *got)
    {
        if (most <= 0 || (!inWindow() && !fill()))
            return false;
        const qint64 at = m_position - m_windowAt;
        *got = std::min(most, qint64(m_window.size()) - at);
        *data = m_window.constData() + at;
        m_position += *got;
        return true;
    }

    bool read(char *out, qint64 size)
    {
        while (size > 0) {
            const char *data = nullptr;
            qint64 got = 0;
            if (!take(size, &data, &got))
                return false;
            std::memcpy(out, data, size_t(got));
            out += got;
            size -= got;
        }
        return true;
    }

    bool read(QByteArray *out, qint64 size)
    {
        out->resize(int(size));
        return read(out->data(), size);
    }

    bool skip(qint64 size)
    {
        if (size > left())
            return fail(Stop::End);
        m_position += size;
        m_afterSkip = m_afterSkip || !inWindow();
        return true;
    }

private:
    // A window of what the heads of chunks take, read after a skip.
    static constexpr qint64 kSmallWindow = 512;
    static constexpr qint64 kWindow = 64 * 1024;

    bool inWindow() const { return m_position >= m_windowAt && m_position < m_windowAt + m_window.size(); }

    bool fail(Stop why)
    {
        m_stop = why;
        return false;
    }

    bool fill()
    {
        if (m_cancel && m_cancel->load())
            return fail(Stop::Cancelled);
        if (left() <= 0)
            return fail(Stop::End);
        if (m_budget - m_read <= 0)
            return fail(Stop::Budget);
        const qint64 size = std::min({m_afterSkip ? kSmallWindow : kWindow, left(), m_budget - m_read});
        // The store reaches a position below 2^32 less its two positions that are no offsets.
        if (m_position + size > qint64(FM_POS_END))
            return fail(Stop::End);
        m_window.resize(int(size));
        const int code = FmBlockIo(m_drive, m_id, uint32_t(m_position), uint32_t(size), m_window.data());
        if (code != FM_OK) {
            m_window.clear();
            m_code = code;
            return fail(Stop::Store);
        }
        m_windowAt = m_position;
        m_read += size;
        m_afterSkip = false;
        return true;
    }

    tFmDrive *m_drive;
    uint32_t m_id;
    qint64 m_size;
    const std::atomic<bool> *m_cancel;
    qint64 m_budget = kMaxOtherBytes;
    qint64 m_read = 0;
    qint64 m_position = 0;
    QByteArray m_window;
    qint64 m_windowAt = 0;
    bool m_afterSkip = false;
    Stop m_stop = Stop::None;
    int m_code = FM_OK;
};

struct ChunkHead
{
    quint32 length = 0;
    ChunkType type{};
};

// The next chunk's head, its length checked against the format's bound and against what is left
// of the file; false where there is none such.
bool readHead(FileRead &file, ChunkHead *head)
{
    char bytes[kChunkHeadBytes];
    if (!file.read(bytes, kChunkHeadBytes))
        return false;
    head->length = qFromBigEndian<quint32>(bytes);
    std::memcpy(head->type.data(), bytes + 4, 4);
    return head->length <= kMaxChunkLength && isChunkType(head->type) &&
           qint64(head->length) + kChunkCrcBytes <= file.left();
}

// Whether the CRC that follows the data read matches them.
bool crcMatches(FileRead &file, const ChunkType &type, const QByteArray &data)
{
    char stored[kChunkCrcBytes];
    return file.read(stored, kChunkCrcBytes) &&
           qFromBigEndian<quint32>(stored) == crcOf(crcOf(0, type.data(), 4), data.constData(), data.size());
}

// The header's facts: the picture's size and its pixels' layout.
struct Header
{
    quint32 width = 0;
    quint32 height = 0;
    uchar bitDepth = 0;
    uchar colourType = 0;
    uchar interlace = 0;
};

// The bits a pixel takes in the rows; 0 for a layout the format does not have.
int bitsPerPixel(const Header &header)
{
    const auto depthIn = [&header](std::initializer_list<int> depths) {
        return std::find(depths.begin(), depths.end(), header.bitDepth) != depths.end();
    };
    switch (header.colourType) {
    case 0: // greyscale
        return depthIn({1, 2, 4, 8, 16}) ? header.bitDepth : 0;
    case 2: // red, green, blue
        return depthIn({8, 16}) ? 3 * header.bitDepth : 0;
    case 3: // palette index
        return depthIn({1, 2, 4, 8}) ? header.bitDepth : 0;
    case 4: // greyscale and alpha
        return depthIn({8, 16}) ? 2 * header.bitDepth : 0;
    case 6: // red, green, blue and alpha
        return depthIn({8, 16}) ? 4 * header.bitDepth : 0;
    default:
        return 0;
    }
}

// What the picture's rows take inflated (each row its filter byte and its pixels; an interlaced
// picture's seven passes each their own rows, none for an empty pass), and how many rows they are.
struct Rows
{
    qint64 bytes = 0;
    qint64 count = 0;
};

Rows rowsOf(const Header &header)
{
    struct Pass
    {
        quint32 x, y, dx, dy;
    };
    static const Pass whole[] = {{0, 0, 1, 1}};
    static const Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const qint64 bits = bitsPerPixel(header);
    Rows rows;
    if (bits == 0)
        return rows;
    const Pass *passes = header.interlace ? adam7 : whole;
    for (const Pass *pass = passes; pass != passes + (header.interlace ? 7 : 1); ++pass) {
        const qint64 width =
            header.width > pass->x ? (qint64(header.width) - pass->x + pass->dx - 1) / pass->dx : 0;
        const qint64 height =
            header.height > pass->y ? (qint64(header.height) - pass->y + pass->dy - 1) / pass->dy : 0;
        if (width == 0 || height == 0)
            continue;
        rows.bytes += height * (1 + (width * bits + 7) / 8);
        rows.count += height;
    }
    return rows;
}

// The most compressed image data the rows can need: more than any encoder writes for them (stored
// blocks add 5 bytes in 64 KiB, fixed codes an eighth at worst, a flush each row a few bytes).
qint64 maxImageDataBytes(const Rows &rows)
{
    return rows.bytes + rows.bytes / 4 + 16 * rows.count + 64 * 1024;
}

// Snapshot bytes are read as what the analyser writes, PNG, and as nothing else: a reader left to
// pick the format from the content decodes an icon file whose directory claims 16 x 16 around a
// huge picture, or draws a small vector picture for minutes.
void readAsPng(QImageReader &reader, QIODevice *device)
{
    reader.setDevice(device);
    reader.setFormat("png");
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
}

enum class SnapshotBound
{
    Fits,
    TooLarge,
    Unreadable // no picture size in its header
};

// What the picture's header says of the memory it takes decoded: the image in the format it is
// decoded to, and the pixmap of 32 bits a pixel it becomes, whichever is larger.
SnapshotBound snapshotBound(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return SnapshotBound::Unreadable;
    const QImage::Format format = reader.imageFormat();
    const int decodedBits =
        format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bits = qMax(32, decodedBits);
    const qint64 lineBytes = (qint64(size.width()) * bits + 31) / 32 * 4;
    // A header may claim nearly 2^31 by 2^31, whose line and height multiply past 64 bits: they are
    // compared through a quotient instead.
    return lineBytes <= kMaxSnapshotBytes / size.height() ? SnapshotBound::Fits : SnapshotBound::TooLarge;
}

// A zlib stream inflated, at most maxOut bytes of it; the input given is all there is. False where
// the stream is damaged before maxOut bytes came out.
bool inflateAtMost(const QByteArray &in, int maxOut, QByteArray *out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    out->resize(maxOut);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef *>(out->data());
    stream.avail_out = uInt(maxOut);
    const int result = inflate(&stream, Z_FINISH);
    out->resize(maxOut - int(stream.avail_out));
    inflateEnd(&stream);
    // Cut where the output was full or the input ran out: what came is the caption's start.
    return result == Z_STREAM_END || result == Z_OK || result == Z_BUF_ERROR;
}

// The text of a caption's chunk (its data from after the keyword's NUL, as far as read), decoded
// as the decoder gives a PNG's text: Latin-1, UTF-8 for an international one, up to its first
// NUL. Null where it cannot be read.
QString captionText(const ChunkType &type, const QByteArray &rest)
{
    QByteArray text;
    bool utf8 = false;
    if (type == kText) {
        text = rest.left(kMaxCaptionBytes);
    } else if (type == kCompressedText) {
        if (rest.isEmpty() || rest.at(0) != 0 || !inflateAtMost(rest.mid(1), kMaxCaptionBytes, &text))
            return QString();
    } else {
        // A compression flag and method, a language tag and a translated keyword, each ending in NUL.
        const int language = 2;
        const int translated = rest.indexOf('\0', language) + 1;
        const int start = translated > 0 ? rest.indexOf('\0', translated) + 1 : 0;
        if (rest.size() < 2 || start <= 0)
            return QString();
        const bool compressed = rest.at(0) != 0;
        if (compressed && (rest.at(1) != 0 || !inflateAtMost(rest.mid(start), kMaxCaptionBytes, &text)))
            return QString();
        if (!compressed)
            text = rest.mid(start, kMaxCaptionBytes);
        utf8 = true;
    }
    const int nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    if (!utf8)
        return QString::fromLatin1(text);
    // A text cut inside a character leaves that character out.
    const std::unique_ptr<QTextDecoder> decoder(QTextCodec::codecForName("UTF-8")->makeDecoder());
    return decoder->toUnicode(text);
}

// Reads a text chunk whose head was read: where it is a caption, *caption becomes its text, unless
// the chunk was read whole and its CRC does not match (the decoder drops such a text); any other
// text is skipped after its keyword. False where the file cannot be read on.
bool readText(FileRead &file, const ChunkHead &head, QString *caption)
{
    static const QByteArray key = Constants::snapshotSourceKey.toLatin1() + '\0';
    QByteArray data;
    const qint64 keyLength = std::min<qint64>(head.length, key.size());
    if (!file.read(&data, keyLength))
        return false;
    if (data != key)
        return file.skip(head.length - keyLength + kChunkCrcBytes);
    QByteArray rest;
    const qint64 restLength = std::min<qint64>(head.length, kMaxCaptionChunkBytes) - keyLength;
    if (!file.read(&rest, restLength))
        return false;
    const bool whole = keyLength + restLength == qint64(head.length);
    if (!whole && !file.skip(head.length - keyLength - restLength + kChunkCrcBytes))
        return false;
    if (whole) {
        char stored[kChunkCrcBytes];
        if (!file.read(stored, kChunkCrcBytes))
            return false;
        const quint32 crc = crcOf(crcOf(crcOf(0, head.type.data(), 4), data.constData(), data.size()),
                                  rest.constData(), rest.size());
        if (qFromBigEndian<quint32>(stored) != crc)
            return true;
    }
    const QString text = captionText(head.type, rest);
    if (!text.isNull())
        *caption = plainDeviceText(text);
    return true;
}

// The image data, chunk after chunk, as the rows are inflated from them: each IDAT chunk's data in
// the pieces the file gives, its CRC checked where its data were all handed out. Where one of its
// calls answers false, the file's stop tells whether it could not be read on (its budget, the
// store) or is damaged (none).
class ImageData
{
public:
    ImageData(FileRead &file, const ChunkHead &first) : m_file(file) { begin(first); }

    // The next piece; false at the end of the image data (where after() holds the next chunk's
    // head) and where the file is damaged or cannot be read on.
    bool next(const char **data, qint64 *size)
    {
        while (m_left == 0) {
            char stored[kChunkCrcBytes];
            if (m_ended || !m_file.read(stored, kChunkCrcBytes) || qFromBigEndian<quint32>(stored) != m_crc ||
                !nextHead())
                return false;
        }
        if (!m_file.take(m_left, data, size))
            return false;
        m_left -= *size;
        m_crc = crcOf(m_crc, *data, *size);
        return true;
    }

    // Skips what is left of the image data, once the rows came: the rest of the chunk under way
    // and the IDAT chunks after it, each read by its head alone.
    bool skipRest()
    {
        if (m_ended)
            return true;
        // A chunk whose data were all handed out has its CRC checked, as every one before it.
        char stored[kChunkCrcBytes];
        if (m_left == 0 ? !m_file.read(stored, kChunkCrcBytes) || qFromBigEndian<quint32>(stored) != m_crc
                        : !m_file.skip(m_left + kChunkCrcBytes))
            return false;
        m_left = 0;
        while (nextHead()) {
            if (m_ended)
                return true;
            if (!m_file.skip(m_left + kChunkCrcBytes))
                return false;
            m_left = 0;
        }
        return false;
    }

    const ChunkHead &after() const { return m_after; }

private:
    void begin(const ChunkHead &head)
    {
        m_left = head.length;
        m_crc = crcOf(0, head.type.data(), 4);
    }

    // Reads the next chunk's head: another IDAT chunk begins, or the image data ended.
    bool nextHead()
    {
        ChunkHead head;
        if (!readHead(m_file, &head))
            return false;
        if (head.type == kIdat) {
            begin(head);
        } else {
            m_after = head;
            m_ended = true;
        }
        return true;
    }

    FileRead &m_file;
    qint64 m_left = 0;
    quint32 m_crc = 0;
    bool m_ended = false;
    ChunkHead m_after;
};

// The PNG that the decoder reads, made as it reads it: the head, one IDAT chunk of the picture's
// rows in stored blocks of a zlib stream, the end chunk. The rows are inflated from the file's
// image data a block at a time, as the decoder asks for them; once they are whole, the file's
// stream is inflated on only as far as its end or one byte past the rows, and what comes after is
// never inflated. A read fails where the image data are damaged, end before the rows, or cannot be
// read on; outcome() tells which.
class RowsFeed : public QIODevice
{
public:
    enum class Outcome
    {
        Whole,
        Damaged,   // the stream is damaged, or it or its data end before the rows
        Unreadable // the store failed
    };

    RowsFeed(const QByteArray &head, ImageData &data, const FileRead &file, const Rows &rows)
        : m_data(data), m_file(file), m_rows(rows)
    {
        const qint64 blocks = (rows.bytes + kStoredBlockBytes - 1) / kStoredBlockBytes;
        m_streamBytes = 2 + 5 * blocks + rows.bytes + 4;
        // The zlib head of a stream with no preset dictionary; its check bits make it a multiple of 31.
        const QByteArray zlibHead("\x78\x01", 2);
        m_piece = head + bigEndian(quint32(m_streamBytes)) + QByteArray(kIdat.data(), 4) + zlibHead;
        m_crc = crcOf(crcOf(0, kIdat.data(), 4), zlibHead.constData(), 2);
        m_inflating = inflateInit(&m_stream) == Z_OK;
    }
    ~RowsFeed() override
    {
        if (m_inflating)
            inflateEnd(&m_stream);
    }

    // Whether the stream of the rows fits one chunk.
    bool fitsAChunk() const { return m_streamBytes <= kMaxChunkLength; }
    Outcome outcome() const { return m_outcome; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *out, qint64 most) override
    {
        qint64 given = 0;
        while (given < most && (m_at < m_piece.size() || nextPiece())) {
            const qint64 size = std::min(most - given, qint64(m_piece.size()) - m_at);
            std::memcpy(out + given, m_piece.constData() + m_at, size_t(size));
            m_at += size;
            given += size;
        }
        return given == 0 && m_outcome != Outcome::Whole ? -1 : given;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Makes the next piece: a block of the rows, or the stream's checksum with the chunk's CRC and
    // the end chunk. False at the end, and where it cannot be made.
    bool nextPiece()
    {
        m_piece.clear();
        m_at = 0;
        if (m_outcome != Outcome::Whole || m_tailGiven)
            return false;
        if (m_done == m_rows.bytes) {
            uchar adler[4];
            qToBigEndian(quint32(m_adler), adler);
            m_crc = crcOf(m_crc, reinterpret_cast<const char *>(adler), 4);
            m_piece = QByteArray(reinterpret_cast<const char *>(adler), 4) + bigEndian(m_crc) +
                      chunk(kIend, QByteArray());
            m_tailGiven = true;
            return true;
        }
        const qint64 block = std::min(kStoredBlockBytes, m_rows.bytes - m_done);
        m_piece.resize(5 + int(block));
        char *at = m_piece.data();
        at[0] = m_done + block == m_rows.bytes ? 1 : 0; // the last block
        qToLittleEndian(quint16(block), at + 1);
        qToLittleEndian(quint16(~quint16(block)), at + 3);
        m_outcome = inflateInto(at + 5, block);
        if (m_outcome == Outcome::Whole && m_done + block == m_rows.bytes)
            m_outcome = inflateToTheEnd();
        if (m_outcome != Outcome::Whole) {
            m_piece.clear();
            return false;
        }
        m_adler = adler32(m_adler, reinterpret_cast<const Bytef *>(at + 5), uInt(block));
        m_crc = crcOf(m_crc, m_piece.constData(), m_piece.size());
        m_done += block;
        return true;
    }

    // Gives the stream more input; false where there is none.
    bool feed()
    {
        const char *piece = nullptr;
        qint64 size = 0;
        if (!m_data.next(&piece, &size))
            return false;
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece));
        m_stream.avail_in = uInt(size);
        return true;
    }

    Outcome failedFeed() const
    {
        return m_file.stop() == FileRead::Stop::Store ? Outcome::Unreadable : Outcome::Damaged;
    }

    Outcome inflateInto(char *out, qint64 size)
    {
        if (!m_inflating)
            return Outcome::Damaged;
        m_stream.next_out = reinterpret_cast<Bytef *>(out);
        m_stream.avail_out = uInt(size);
        while (m_stream.avail_out > 0) {
            if (m_stream.avail_in == 0 && !feed())
                return failedFeed();
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END && m_stream.avail_out > 0)
                return Outcome::Damaged; // the stream ended before the rows
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                return Outcome::Damaged;
        }
        return Outcome::Whole;
    }

    // The stream's end, with its checksum, where it comes right after the rows. A byte more is a
    // surplus that the decoder would only warn of: it and what follows stay unread.
    Outcome inflateToTheEnd()
    {
        Bytef spare = 0;
        for (;;) {
            m_stream.next_out = &spare;
            m_stream.avail_out = 1;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END || m_stream.avail_out == 0)
                return Outcome::Whole;
            if (result != Z_OK && result != Z_BUF_ERROR)
                return Outcome::Damaged;
            // Past what may be read, the rows are whole all the same; a stream that does not end
            // within its image data is damaged.
            if (m_stream.avail_in == 0 && !feed())
                return m_file.stop() == FileRead::Stop::Budget ? Outcome::Whole : failedFeed();
        }
    }

    ImageData &m_data;
    const FileRead &m_file;
    const Rows m_rows;
    qint64 m_streamBytes = 0;
    z_stream m_stream{};
    bool m_inflating = false;
    QByteArray m_piece; // what is handed out from m_at on
    qint64 m_at = 0;
    qint64 m_done = 0; // bytes of the rows inflated
    uLong m_adler = adler32(0, nullptr, 0);
    quint32 m_crc = 0;
    bool m_tailGiven = false;
    Outcome m_outcome = Outcome::Whole;
};

// The walk of a snapshot's chunks from its signature to its end chunk, with the decode between.
class SnapshotWalk
{
public:
    SnapshotWalk(tFmDrive *drive, uint32_t id, qint64 size, const std::atomic<bool> *cancel)
        : m_file(drive, id, size, cancel)
    {
    }

    // Whatever stopped a walk that was cancelled, it was the cancel.
    SnapshotOutcome walk(QImage *image, QString *caption)
    {
        const SnapshotOutcome outcome = walkChunks(image, caption);
        return m_file.stop() == FileRead::Stop::Cancelled ? SnapshotOutcome::Cancelled : outcome;
    }

    bool storeFailed() const { return m_file.stop() == FileRead::Stop::Store; }
    int code() const { return m_file.code(); }

private:
    SnapshotOutcome walkChunks(QImage *image, QString *caption)
    {
        QByteArray signature;
        ChunkHead head;
        if (!m_file.read(&signature, kSignature.size()) || signature != kSignature || !readHeader())
            return SnapshotOutcome::Damaged;
        // The chunks up to the image data.
        for (;;) {
            if (!readHead(m_file, &head))
                return SnapshotOutcome::Damaged;
            if (head.type == kIdat)
                break;
            if (!readBeforeImage(head, caption))
                return SnapshotOutcome::Damaged;
        }
        {
            QBuffer bytes;
            bytes.setData(m_head + chunk(kIdat, QByteArray()) + chunk(kIend, QByteArray()));
            bytes.open(QIODevice::ReadOnly);
            QImageReader header;
            readAsPng(header, &bytes);
            switch (snapshotBound(header)) {
            case SnapshotBound::Fits:
                break;
            case SnapshotBound::TooLarge:
                return SnapshotOutcome::TooLarge;
            case SnapshotBound::Unreadable:
                return SnapshotOutcome::Damaged;
            }
        }
        const Rows rows = rowsOf(m_header);
        if (rows.bytes <= 0)
            return SnapshotOutcome::Damaged;
        m_file.setBudget(kMaxOtherBytes + maxImageDataBytes(rows));
        ImageData data(m_file, head);
        {
            // The picture begins with the head whose size was bound.
            RowsFeed feed(m_head, data, m_file, rows);
            if (!feed.fitsAChunk() || !feed.open(QIODevice::ReadOnly))
                return SnapshotOutcome::Damaged;
            QImageReader decoder;
            readAsPng(decoder, &feed);
            *image = decoder.read();
            if (image->isNull() || feed.outcome() != RowsFeed::Outcome::Whole)
                return SnapshotOutcome::Damaged;
        }
        return readAfterImage(data, caption) ? SnapshotOutcome::Picture : SnapshotOutcome::Damaged;
    }

    // The header chunk, first: read whole and checked.
    bool readHeader()
    {
        ChunkHead head;
        QByteArray data;
        if (!readHead(m_file, &head) || head.type != kIhdr || head.length != 13 || !m_file.read(&data, 13) ||
            !crcMatches(m_file, head.type, data))
            return false;
        const char *bytes = data.constData();
        m_header.width = qFromBigEndian<quint32>(bytes);
        m_header.height = qFromBigEndian<quint32>(bytes + 4);
        m_header.bitDepth = uchar(bytes[8]);
        m_header.colourType = uchar(bytes[9]);
        m_header.interlace = uchar(bytes[12]);
        m_head = kSignature + chunk(kIhdr, data);
        return true;
    }

    // A chunk before the image data: handed on, read as the caption, or skipped. False where the
    // file is damaged or cannot be read on.
    bool readBeforeImage(const ChunkHead &head, QString *caption)
    {
        if (isText(head.type))
            return readText(m_file, head, caption);
        const bool passed = std::find(std::begin(kPassedChunks), std::end(kPassedChunks), head.type) !=
                            std::end(kPassedChunks);
        if (head.type == kPlte || (passed && head.length <= kMaxPassedChunkBytes)) {
            // A palette has at most 256 entries of three bytes.
            if (head.type == kPlte && head.length > 3 * 256)
                return false;
            // Handed on with its CRC, which the decoder checks.
            QByteArray data;
            if (!m_file.read(&data, qint64(head.length) + kChunkCrcBytes))
                return false;
            m_head += bigEndian(head.length) + QByteArray(head.type.data(), 4) + data;
            return true;
        }
        // The decoder refuses a critical chunk that it does not know, or one out of its place.
        if (isCritical(head.type))
            return false;
        return m_file.skip(qint64(head.length) + kChunkCrcBytes);
    }

    // The chunks after the image data, up to the end chunk: each caption read, the rest skipped.
    // Past what may be read, the walk stops there with the picture whole.
    bool readAfterImage(ImageData &data, QString *caption)
    {
        const auto stopped = [this]() { return m_file.stop() == FileRead::Stop::Budget; };
        if (!data.skipRest())
            return stopped();
        for (ChunkHead head = data.after();;) {
            // The end chunk has no data, and its CRC is checked as the decoder does.
            if (head.type == kIend)
                return head.length == 0 && crcMatches(m_file, head.type, QByteArray());
            // Image data after another chunk, and any other critical chunk here, are refused.
            if (isCritical(head.type))
                return false;
            const bool read = isText(head.type) ? readText(m_file, head, caption)
                                                : m_file.skip(qint64(head.length) + kChunkCrcBytes);
            if (!read || !readHead(m_file, &head))
                return stopped();
        }
    }

    FileRead m_file;
    Header m_header;
    QByteArray m_head; // the signature, the header and the chunks handed on with it
};

} // namespace

SnapshotRead *readSnapshot(tFmDrive *drive, uint32_t id, int *code, const std::atomic<bool> *cancel)
{
    uint32_t opened = id;
    const uint32_t readBinary = 0; // mode "r", no text mode
    *code = FmOpenFile(drive, &opened, 0, readBinary);
    if (*code != FM_OK)
        return nullptr;
    const int64_t size = FmOpenFileSize(drive, id);
    auto read = std::make_unique<SnapshotRead>();
    if (size < 0) {
        *code = FM_ERR_ARGUMENT;
    } else {
        SnapshotWalk walk(drive, id, size, cancel);
        read->outcome = walk.walk(&read->image, &read->caption);
        if (walk.storeFailed())
            *code = walk.code();
    }
    const int closed = FmCloseFile(drive, id);
    if (*code == FM_OK)
        *code = closed;
    if (*code != FM_OK)
        return nullptr;
    if (read->outcome != SnapshotOutcome::Picture) {
        read->image = QImage();
        read->caption.clear();
    }
    return read.release();
}

} // namespace Models
} // namespace Ostrel
