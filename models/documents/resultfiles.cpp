#include "documents/resultfiles.h"

#include "devicetext.h"
#include "documents/snapshotread.h"
#include "tree/storage.h"

#include "pages/chlog.h"
#include "store/copies.h"
#include "store/drive.h"
#include "store/fileops.h"
#include "store/filestore.h"
#include "pages/ipstat.h"
#include "pages/page.h"
#include "pages/rfstat.h"

#include <QPointer>

#include <atomic>
#include <climits>
#include <memory>
#include <vector>

namespace Ostrel {
namespace Models {

namespace {

// A text field of a device file: at most size - 1 bytes up to the first NUL, CP1251, plain text.
QString deviceText(const char *text, size_t size)
{
    const QByteArray bytes(text, int(qstrnlen(text, uint(size - 1))));
    return plainDeviceText(fromDeviceText(bytes));
}

// What a file is read in first: a page fits it, and needs no question about its size.
constexpr uint32_t kFirstRead = 64 * 1024;

// Reads the whole file through one open: at first kFirstRead bytes, and a file larger than that
// again whole, sized by the open file itself (never by a walk of its folder, which a listing would
// make once per file, nor by a second look-up of its name). The capacity keeps a file that grew
// since from writing past the buffer. Null when it cannot be read whole; the code is the store's.
// With stamp, the file as it stood once open, before its bytes were read, and its attribute byte
// (FmFileStampOf); known 0 where they could not be taken.
QByteArray *readWholeFileStamped(tFmDrive *drive, uint32_t fileIdx, int *code, tFmFileStamp *stamp,
                                 uint8_t *attr)
{
    uint32_t id = fileIdx;
    const uint32_t readBinary = 0; // mode "r", no text mode
    *code = FmOpenFile(drive, &id, 0, readBinary);
    if (*code != FM_OK)
        return nullptr;
    if (stamp && FmFileStampOf(drive, fileIdx, stamp, attr) != FM_OK)
        *stamp = tFmFileStamp{};
    // The first read goes to a buffer of the thread's, so that a page costs no large allocation.
    thread_local const std::unique_ptr<char[]> first(new char[kFirstRead]);
    uint32_t length = 0;
    *code = FmReadOpenFile(drive, fileIdx, first.get(), kFirstRead, &length);
    std::unique_ptr<QByteArray> bytes;
    if (*code == FM_OK) {
        bytes = std::make_unique<QByteArray>(first.get(), int(length));
    } else if (*code == FM_ERR_ARGUMENT) {
        const int64_t size = FmOpenFileSize(drive, fileIdx);
        char start = 0;
        if (size >= 0 && size <= INT_MAX && FmBlockIo(drive, fileIdx, 0, 0, &start) == FM_OK) {
            bytes = std::make_unique<QByteArray>(int(size), Qt::Uninitialized);
            *code = FmReadOpenFile(drive, fileIdx, bytes->data(), uint32_t(size), &length);
            bytes->resize(int(length));
        }
    }
    const int closed = FmCloseFile(drive, fileIdx);
    if (*code == FM_OK)
        *code = closed;
    return *code == FM_OK ? bytes.release() : nullptr;
}

QByteArray *readWholeFile(tFmDrive *drive, uint32_t fileIdx, int *code)
{
    return readWholeFileStamped(drive, fileIdx, code, nullptr, nullptr);
}

template <class Record>
int freeRecord(Record *record)
{
    delete record;
    return 0;
}

} // namespace

// CsvFile

CsvFile::CsvFile(TreeItem *parent, quint32 fileIdx, int type) : File(parent, type, fileIdx, true)
{
    setAllowsDuplicates(false);
}

void CsvFile::open()
{
    if (isOpened() || isNew())
        return;
    int code = 0;
    const std::unique_ptr<QByteArray> bytes(
        loadOnDrive<QByteArray>(readWholeFile, freeRecord<QByteArray>, &code));
    if (notAnswered())
        return; // closed, and readable once the device answers
    if (bytes) {
        m_content = *bytes;
        File::open();
    } else {
        setCorrupted(true);
    }
}

void CsvFile::close()
{
    File::close();
    m_content = QByteArray();
}

void CsvFile::nameFromPage()
{
    if (isNew())
        return;
    if (!isOpened())
        load();
    if (!isOpened() && !notAnswered())
        setCorrupted(true);
    else
        m_name = readTitle();
    close();
}

namespace {

// A page and the bytes of its file, read in one call on the drive.
template <class Page>
struct PageRead
{
    Page *page = nullptr;
    int (*freePage)(Page *) = nullptr;
    QByteArray *bytes = nullptr; // null when the page was not read, or its bytes could not be
    // Taken for a listing for a move: the file before its bytes were read, and its attribute byte.
    tFmFileStamp read{};
    uint8_t attr = 0;
};

template <class Page>
int freePageRead(PageRead<Page> *read)
{
    if (read->page)
        read->freePage(read->page);
    delete read->bytes;
    delete read;
    return 0;
}

} // namespace

template <class Page>
void CsvFile::loadPage(Page *&page, Page *(*loadFile)(tFmDrive *, uint32_t, int *),
                       Page *(*readPage)(const tPageSource *, int *), int (*freePage)(Page *),
                       uint32_t (*rowCount)(const Page *))
{
    if (page)
        freePage(page);
    page = nullptr;
    // The file is read once, whole, and the page parsed from its bytes as its text would be read
    // from the file: a listing of many pages opens each once. A file that cannot be read whole is
    // read by the library, whose answer then says what failed.
    // A listing for a move keeps the bytes, with the file as it stood before they were read.
    const bool stamped = keepsReadBytes();
    const auto readBoth = [loadFile, readPage, freePage, stamped](tFmDrive *drive, uint32_t id,
                                                                  int *pageCode) {
        auto *read = new PageRead<Page>();
        read->freePage = freePage;
        const tFmOperation operation(drive);
        int bytesCode = 0;
        read->bytes =
            readWholeFileStamped(drive, id, &bytesCode, stamped ? &read->read : nullptr, &read->attr);
        if (!read->bytes) {
            read->page = loadFile(drive, id, pageCode);
            return read;
        }
        const uint32_t length = uint32_t(read->bytes->size());
        const tFmTextMode *mode = FmTextModeOfSample(drive, read->bytes->constData(), length);
        tPageBytesReader reader{};
        const tPageSource source = PageBytesSource(&reader, read->bytes->constData(), length, mode->separator);
        read->page = readPage(&source, pageCode);
        return read;
    };
    int code = 0;
    PageRead<Page> *read = loadOnDrive<PageRead<Page>>(readBoth, freePageRead<Page>, &code);
    if (notAnswered())
        return; // closed, and readable once the device answers
    setResult(code);
    if (read) {
        page = read->page;
        read->page = nullptr;
        if (read->bytes)
            offerReadBytes(*read->bytes, read->attr, read->read);
    }
    if (page && code == 0 && read->bytes) {
        m_content = *read->bytes;
        File::open();
    } else {
        setCorrupted(true);
    }
    if (read)
        freePageRead(read);
    // The store reads a last line without its line break as a whole one: the bytes tell a cut row.
    if (isOpened() && (!m_content.endsWith('\n') || (rowCount && rowCount(page) == 0))) {
        CsvFile::close();
        setCorrupted(true);
    }
    if (page && !isOpened()) {
        freePage(page);
        page = nullptr;
    }
}

// CsvPageFile

namespace {

// The library calls of each kind of page; a kind with a row count is damaged without rows.
template <class Page>
struct PageCalls;

template <>
struct PageCalls<tChLogPage>
{
    static constexpr auto load = ChLogLoad;
    static constexpr auto read = ChLogRead;
    static constexpr auto release = ChLogFree;
    static constexpr auto rowCount = ChLogRowCount;
};

template <>
struct PageCalls<tRfStatPage>
{
    static constexpr auto load = RfStatLoad;
    static constexpr auto read = RfStatRead;
    static constexpr auto release = RfStatFree;
    static constexpr uint32_t (*rowCount)(const tRfStatPage *) = nullptr;
};

template <>
struct PageCalls<tIpStatPage>
{
    static constexpr auto load = IpStatLoad;
    static constexpr auto read = IpStatRead;
    static constexpr auto release = IpStatFree;
    static constexpr uint32_t (*rowCount)(const tIpStatPage *) = nullptr;
};

// The page name in a statistic page's head; empty when the library gives no head.
template <class Page, class Header>
QString headerName(const Page *page, int (*getHeader)(const Page *, Header *), int ok)
{
    Header header{};
    if (getHeader(page, &header) != ok)
        return QString();
    return deviceText(header.name, sizeof header.name);
}

} // namespace

template <class Page>
CsvPageFile<Page>::CsvPageFile(TreeItem *parent, quint32 fileIdx, int type) : CsvFile(parent, fileIdx, type)
{
}

template <class Page>
CsvPageFile<Page>::~CsvPageFile()
{
    CsvPageFile::close();
}

template <class Page>
void CsvPageFile<Page>::load()
{
    loadPage(m_page, PageCalls<Page>::load, PageCalls<Page>::read, PageCalls<Page>::release, PageCalls<Page>::rowCount);
}

template <class Page>
void CsvPageFile<Page>::open()
{
    if (!isOpened() && !isNew())
        load();
}

template <class Page>
void CsvPageFile<Page>::close()
{
    if (m_page) {
        PageCalls<Page>::release(m_page);
        m_page = nullptr;
    }
    CsvFile::close();
}

template class CsvPageFile<tChLogPage>;
template class CsvPageFile<tRfStatPage>;
template class CsvPageFile<tIpStatPage>;

// ChLogFile

ChLogFile::ChLogFile(TreeItem *parent, quint32 fileIdx) : CsvPageFile(parent, fileIdx, ChannelLogType)
{
    nameFromPage();
}

QString ChLogFile::readTitle()
{
    std::vector<char> buffer(size_t(titleBufferSize()), '\0');
    if (ChLogGetName(page(), buffer.data(), buffer.size()) != CHLOG_OK)
        return QString();
    return deviceText(buffer.data(), buffer.size());
}

// RfStatFile

RfStatFile::RfStatFile(TreeItem *parent, quint32 fileIdx) : CsvPageFile(parent, fileIdx, RfStatisticType)
{
    nameFromPage();
}

QString RfStatFile::readTitle()
{
    return headerName(page(), RfStatGetHeader, RFSTAT_OK);
}

// IpStatFile

IpStatFile::IpStatFile(TreeItem *parent, quint32 fileIdx) : CsvPageFile(parent, fileIdx, IptvStatisticType)
{
    nameFromPage();
}

QString IpStatFile::readTitle()
{
    return headerName(page(), IpStatGetHeader, IPSTAT_OK);
}

// SnapFile

SnapFile::SnapFile(TreeItem *parent, quint32 fileIdx) : File(parent, SnapshotType, fileIdx, true) {}

QString SnapFile::source() const
{
    return m_source;
}

void SnapFile::open()
{
    // An open file, or a new one, was never found too large: the flag tells of this open alone.
    m_tooLarge = false;
    if (isOpened() || isNew())
        return;
    // The read and the decode may take seconds: on the workers, with the wait window's Cancel,
    // which its storage hears, looked at while the window waits. A cancel asked before this open
    // is not its own.
    Storage *own = storage();
    if (own)
        own->clearCancelRequest();
    const QPointer<Storage> asked(own);
    const auto cancel = std::make_shared<std::atomic<bool>>(false);
    const WaitTicks ticks{100, [asked, cancel]() {
                              if (asked && asked->cancelRequested())
                                  cancel->store(true);
                          }};
    int code = 0;
    const std::unique_ptr<SnapshotRead> read(loadOffTheWindowsThread<SnapshotRead>(
        [cancel](tFmDrive *drive, uint32_t id, int *code) {
            return readSnapshot(drive, id, code, cancel.get());
        },
        freeRecord<SnapshotRead>, &code, ticks));
    if (notAnswered())
        return; // closed, and readable once the device answers
    switch (read ? read->outcome : SnapshotOutcome::Damaged) {
    case SnapshotOutcome::Cancelled:
        return; // closed, as it was
    case SnapshotOutcome::TooLarge:
        // Whole, only too large to show: the file is not called damaged.
        m_tooLarge = true;
        return;
    case SnapshotOutcome::Picture:
        m_source = read->caption;
        m_pixmap = QPixmap::fromImage(std::move(read->image));
        if (!m_pixmap.isNull()) {
            File::open();
            return;
        }
        break;
    case SnapshotOutcome::Damaged:
        break;
    }
    setCorrupted(true);
    m_pixmap = QPixmap();
    m_source.clear();
}

void SnapFile::close()
{
    m_pixmap = QPixmap();
    m_source.clear();
    File::close();
}

// TsFile

TsFile::TsFile(TreeItem *parent, quint32 fileIdx) : File(parent, TransportStreamType, fileIdx, true) {}

// MpegAnFile

MpegAnFile::MpegAnFile(TreeItem *parent, quint32 fileIdx) : File(parent, MpegAnalysisType, fileIdx, true)
{
    setAllowsDuplicates(false);
    m_name = readTitle();
    if (m_name.isEmpty())
        setCorrupted(true);
}

QString MpegAnFile::readTitle()
{
    using Named = std::pair<int, std::vector<char>>;
    tFmDrive *d = drive();
    const quint32 id = fileIdx();
    const size_t size = size_t(titleBufferSize());
    Named named{MPEGAN_OK, {}};
    // A device that does not answer gives no name.
    if (!onOwnDrive<Named>(
            probeBoundMs,
            [d, id, size]() {
                Named answer{MPEGAN_OK, std::vector<char>(size, '\0')};
                answer.first = MpegAnReadName(d, id, answer.second.data(), answer.second.size());
                return answer;
            },
            &named))
        return QString();
    setResult(named.first);
    if (named.first != MPEGAN_OK)
        return QString();
    return deviceText(named.second.data(), named.second.size());
}

} // namespace Models
} // namespace Ostrel
