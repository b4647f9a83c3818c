// What the documents of the settings files (channel plans, limit plans, satellite tables, LNB
// profiles) do alike: each holds one record of the data library, read through the store (on a
// device, on its workers while the wait window shows), named in the device's code page, and saved
// as a copy of itself.
#pragma once

#include "devicetext.h"
#include "tree/file.h"
#include "tree/storage.h"

#include <functional>
#include <memory>
#include <vector>

namespace Ostrel {
namespace Models {

class SettingsFile : public File
{
    Q_OBJECT
public:
    using File::File;

    // The item takes the document's title as its name (File::commit); meanwhile isCommitting() is
    // true.
    bool commit() override;

protected:
    // Opens an existing file once for its title with read (open, or a read of its header alone),
    // marks it corrupted when it could not be opened, and closes it again.
    void readTitleOnce(const std::function<void()> &read);

    // While the file is committed: a document whose setName renames its record names the item then.
    bool isCommitting() const { return m_committing; }

    // The file's record, read by load as a document's open reads it: null while the document is
    // open or new, when the device did not answer (the file stays closed and is read once the device
    // answers) and when no good record came (the file is marked corrupted). The store's code, ok when
    // the record is good, becomes the result.
    template <typename T>
    T *loadRecord(const std::function<T *(tFmDrive *, uint32_t, int *)> &load, int (*release)(T *), int ok);

    // Writes copy, the copy of the record made for the save, through save: the record the editor
    // keeps is never in the hands of a slow device. False when the device did not answer; else
    // *code, the store's code (without a copy, what making it answered), becomes the result.
    template <typename T>
    bool writeCopy(const std::shared_ptr<T> &copy, int (*save)(T *, tFmDrive *, uint32_t *), int *code);

    // The name in the record, read by getName into a buffer of the title's size.
    template <typename T, typename Answer, typename Size>
    QString recordName(Answer (*getName)(const T *, char *, Size), const T *record);

    // Writes name into the record with setName and tells that the document changed.
    template <typename T>
    void setRecordName(int (*setName)(T *, const char *), T *record, const QString &name);

private:
    bool m_committing = false;
};

template <typename T>
T *SettingsFile::loadRecord(const std::function<T *(tFmDrive *, uint32_t, int *)> &load, int (*release)(T *),
                            int ok)
{
    if (isOpened() || isNew())
        return nullptr;
    int code = ok;
    T *record = loadOnDrive<T>(load, release, &code);
    if (notAnswered())
        return nullptr;
    setResult(code);
    if (record == nullptr || code != ok) {
        if (record)
            release(record);
        setCorrupted(true);
        return nullptr;
    }
    return record;
}

template <typename T>
bool SettingsFile::writeCopy(const std::shared_ptr<T> &copy, int (*save)(T *, tFmDrive *, uint32_t *),
                             int *code)
{
    const bool answered =
        !copy ||
        writeOnDrive([copy, save](tFmDrive *drive, uint32_t *id) { return save(copy.get(), drive, id); },
                     code);
    if (answered)
        setResult(*code);
    return answered;
}

template <typename T, typename Answer, typename Size>
QString SettingsFile::recordName(Answer (*getName)(const T *, char *, Size), const T *record)
{
    std::vector<char> buffer(size_t(titleBufferSize()), '\0');
    getName(record, buffer.data(), Size(buffer.size()));
    return fromDeviceText(buffer.data());
}

template <typename T>
void SettingsFile::setRecordName(int (*setName)(T *, const char *), T *record, const QString &name)
{
    setName(record, toDeviceText(name).constData());
    emit modificationStateChanged();
}

} // namespace Models
} // namespace Ostrel
