/*
 * Runs a document's commit with a flag raised that setName can ask for, and opens a file briefly
 * to read its title.
 */
#include "documents/settingsfile.h"

namespace Ostrel {
namespace Models {

bool SettingsFile::commit()
{
    m_committing = true;
    const bool saved = File::commit();
    m_committing = false;
    return saved;
}

void SettingsFile::readTitleOnce(const std::function<void()> &read)
{
    read();
    if (isOpened())
        TreeItem::setName(readTitle());
    else
        setCorrupted(true);
    close();
}

} // namespace Models
} // namespace Ostrel
