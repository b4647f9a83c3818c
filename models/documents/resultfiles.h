// The file items of the six result sections: measurement results that the analyser wrote and the
// program only lists, copies, moves, deletes and shows. The CSV pages (channel logs, RF and IPTV
// statistics) are parsed once when listed, to check them and to take the page name as their title,
// and again while a viewer holds them open; a page is damaged when its loader refuses it, when its
// file does not end in a line break (the last row was cut), and for a channel log when it has no
// row; snapshots are read and decoded only when opened, as PNG alone (anything else is damaged), no
// further than their picture needs (documents/snapshotread.h), and a picture whose header gives a
// size that would take more memory decoded than a snapshot may is too large, never decoded, and not
// damaged; transport streams are listed by file name and MPEG-analysis results by the name stored
// in them. None of them is ever created new or saved.
#pragma once

#include "tree/file.h"

#include <QByteArray>
#include <QPixmap>

struct tChLogPage;
struct tRfStatPage;
struct tIpStatPage;
struct tPageSource;

namespace Ostrel {
namespace Models {

// A result page kept as CSV text: its whole content is held while it is open.
class CsvFile : public File
{
    Q_OBJECT
public:
    QByteArray content() const { return m_content; }

    int maxTitleLength() override { return 12; }
    void setName(const QString &) override {}
    void refresh() override {}
    bool isModified() override { return false; }
    bool save() override { return false; }
    // Reads the bytes of the file; marks it open, or corrupted when they cannot be read.
    void open() override;
    void close() override;

    // Reads the bytes and parses the page from them through the library; corrupted when either fails.
    virtual void load() = 0;

protected:
    CsvFile(TreeItem *parent, quint32 fileIdx, int type);
    // At listing: load once to check the page and take its title, then keep nothing.
    void nameFromPage();
    // Reads the file's bytes and parses the page from them through readPage (any code but 0 is a
    // damaged file); a file that cannot be read whole is loaded through loadFile for its code. A
    // page is held only while the bytes are. The page is damaged too when its file does not end in a line
    // break (its last row was cut), and, given rowCount, when it holds no row.
    template <class Page>
    void loadPage(Page *&page, Page *(*loadFile)(tFmDrive *, uint32_t, int *),
                  Page *(*readPage)(const tPageSource *, int *), int (*freePage)(Page *),
                  uint32_t (*rowCount)(const Page *) = nullptr);

private:
    QByteArray m_content;
};

// A CSV page that the library parses into a Page record, held while the file is open. Each kind of
// page (channel log, RF and IPTV statistics) is one instance, made in resultfiles.cpp.
template <class Page>
class CsvPageFile : public CsvFile
{
public:
    ~CsvPageFile() override;

    const Page *page() const { return m_page; }

    int maxTitleLength() override { return 32; }
    void open() override;
    void close() override;
    void load() override;

protected:
    CsvPageFile(TreeItem *parent, quint32 fileIdx, int type);

private:
    Page *m_page = nullptr;
};

extern template class CsvPageFile<tChLogPage>;
extern template class CsvPageFile<tRfStatPage>;
extern template class CsvPageFile<tIpStatPage>;

// Titled by the name the page holds.
class ChLogFile : public CsvPageFile<tChLogPage>
{
    Q_OBJECT
public:
    ChLogFile(TreeItem *parent, quint32 fileIdx);

    QString readTitle() override;
};

// Titled by the name in the page's head.
class RfStatFile : public CsvPageFile<tRfStatPage>
{
    Q_OBJECT
public:
    RfStatFile(TreeItem *parent, quint32 fileIdx);

    QString readTitle() override;
};

// Titled by the name in the page's head.
class IpStatFile : public CsvPageFile<tIpStatPage>
{
    Q_OBJECT
public:
    IpStatFile(TreeItem *parent, quint32 fileIdx);

    QString readTitle() override;
};

// A PNG screen snapshot: the decoded picture and its caption while open; the file's bytes are not
// kept. Its open reads and decodes on the workers of its storage, the local store's too, with the
// wait window while slow; a Cancel there leaves the file closed, neither damaged nor too large.
class SnapFile : public File
{
    Q_OBJECT
public:
    SnapFile(TreeItem *parent, quint32 fileIdx);

    QPixmap pixmap() const { return m_pixmap; }
    // The caption the analyser wrote into the picture's text under the "Source" key, as plain text,
    // of its first kMaxCaptionBytes; empty while closed or when there is none.
    QString source() const;
    // The last open found a picture that would take more memory decoded than a snapshot may; the
    // file stays closed, and is not called damaged.
    bool isTooLarge() const { return m_tooLarge; }

    // The name read when the item was made: a picture is never renamed here, and its tab, which
    // asks for the title at every change of its state, does not wait for the drive.
    QString readTitle() override { return title(); }
    int maxTitleLength() override { return 20; }
    void setName(const QString &) override {}
    void refresh() override {}
    bool isModified() override { return false; }
    bool save() override { return false; }
    void open() override;
    void close() override;

private:
    QPixmap m_pixmap;
    QString m_source;
    bool m_tooLarge = false;
};

// A recorded transport stream: listed by its file name, never read here.
class TsFile : public File
{
public:
    TsFile(TreeItem *parent, quint32 fileIdx);

    int maxTitleLength() override { return 20; }
    void setName(const QString &) override {}
    void refresh() override {}
    bool isModified() override { return false; }
    bool save() override { return false; }
};

// An MPEG-analysis result: listed by the analysis name in its head, corrupted when there is none.
class MpegAnFile : public File
{
public:
    MpegAnFile(TreeItem *parent, quint32 fileIdx);

    int maxTitleLength() override { return 32; }
    QString readTitle() override;
    void refresh() override {}
    bool isModified() override { return false; }
    bool save() override { return false; }
    void open() override {}
    void close() override {}
};

} // namespace Models
} // namespace Ostrel
