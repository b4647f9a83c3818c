#include "tree/identity_file.h"

#include "constants.h"
#include "tree/storage.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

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
    // QSettings reads files only, and would read the device's file whole: it gets a private copy
    // of the bytes taken.
    QTemporaryFile copy;
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return identity;
    identity.readable = true;
    const QSettings settings(copy.fileName(), QSettings::IniFormat);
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
