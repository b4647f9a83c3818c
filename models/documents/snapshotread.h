// The read of a snapshot file, a PNG, judged from its first bytes and read no further than a
// picture within the bound can need. Its chunks are walked from the signature on, each length
// checked against what is left of the file and against what may still be read before anything is
// read or allocated. The decoder gets only the chunks that make the picture, with image data that
// hold its rows and nothing past them: the rows are inflated here, once, and compressed data past
// them are never inflated. Of the text, only the caption (key "Source") is read, cut to what a
// caption shows; every other chunk is skipped unread. It makes no pixmap: it runs on a drive's
// workers as well as in place.
#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>

struct tFmDrive;

namespace Ostrel {
namespace Models {

// The most a snapshot may take once decoded, the bound Qt 6 gives an image reader by default:
// 256 MiB. A photo of 12 megapixels takes 48 MiB; a small file may claim a size that would take
// gigabytes and minutes to decode, and is refused before its image data are read.
constexpr qint64 kMaxSnapshotBytes = qint64(256) << 20;

// The most bytes of the caption's text that are read: more than a line of the widest screen shows.
constexpr int kMaxCaptionBytes = 4096;

enum class SnapshotOutcome
{
    Picture,
    TooLarge, // whole as far as read, only too large to show: not damaged
    Damaged,  // no PNG, or one that cannot be decoded, or more than any picture within the bound needs
    Cancelled // given up when asked, before its next read from the file
};

struct SnapshotRead
{
    SnapshotOutcome outcome = SnapshotOutcome::Damaged;
    QImage image; // the decoded picture, for a Picture
    // The text under the key "Source", as plain text, of its first kMaxCaptionBytes; empty where
    // there is none. Where several are, the last one counts.
    QString caption;
};

// Reads the snapshot of id; null where the store failed to open or read it, with its code in
// *code (FM_OK otherwise). Once cancel holds, the read and the decode end at the next read from the
// file, at most 64 KiB on.
SnapshotRead *readSnapshot(tFmDrive *drive, uint32_t id, int *code,
                           const std::atomic<bool> *cancel = nullptr);

} // namespace Models
} // namespace Ostrel
