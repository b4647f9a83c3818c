// The analyser's identity file (______ID.INI at a volume's root), read with bounds: the file itself
// comes from the device, so a file of more than identityFileLimit bytes, a file that is not a
// regular file, or a link, reads as unreadable (no values), and every value is cut to
// identityValueLimit characters of plain one-line text. The bytes are read into memory and parsed
// there, giving what QSettings in INI format gives for the same file; nothing is written anywhere.
// IdentityFiles keeps what was read per path and reads a file again only when its inode, size or
// modification time changed, so that a device poll costs one status call per analyser.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>

struct stat;

namespace Ostrel {
namespace Models {

// The real file is a few hundred bytes.
constexpr int identityFileLimit = 64 * 1024;
constexpr int identityValueLimit = 64;

struct IdentityFile
{
    bool readable = false;
    QHash<QString, QString> values; // "section/key" to its shown text; absent keys absent

    // The shown text of key, or an invalid QVariant when the file lacks it.
    QVariant value(const QString &key) const;
};

// The keys read from an identity file: the device table's and the one that names the storage.
QStringList identityFileKeys();

// Reads the identity file at path (INI, as QSettings reads it) within the bounds above, in memory.
IdentityFile readIdentityFile(const QString &path);

class IdentityFiles
{
public:
    // The identity file at path, whose status (stat(2), links followed) is info: the one read
    // before while the file keeps its device, inode, size and modification time, else read now.
    const IdentityFile &of(const QString &path, const struct stat &info);
    // Forgets every path that is not in paths: a volume that comes back is read afresh.
    void keepOnly(const QStringList &paths);
    int size() const { return m_files.size(); }

private:
    // What tells one state of a file from another.
    struct Stamp
    {
        uint64_t device = 0;
        uint64_t node = 0;
        int64_t size = 0;
        int64_t modifiedSeconds = 0;
        long modifiedNanoseconds = 0;

        bool operator==(const Stamp &other) const
        {
            return device == other.device && node == other.node && size == other.size &&
                   modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
        }
    };
    struct Known
    {
        Stamp stamp;
        IdentityFile file;
    };
    QHash<QString, Known> m_files;
};

} // namespace Models
} // namespace Ostrel
