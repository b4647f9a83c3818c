/*
 * Picks the File subclass for a document type: satellite tables and LNB settings have their own,
 * and any other type becomes a PlainFile.
 */
#include "documentfactory.h"

#include "lnbfile.h"
#include "plainfile.h"
#include "satfile.h"
#include "section.h"

namespace Ostrel {
namespace Models {

PlainFile::PlainFile(TreeItem *parent, int type, quint32 fileIdx) : File(parent, type, fileIdx, true)
{
    // A new document starts out named by its title.
    if (fileIdx == 0)
        setName(title());
}

File *createDocumentItem(Section *section, int type, uint32_t fileIdx)
{
    if (type == SatelliteTableType)
        return new SatFile(section, fileIdx);
    if (type == SatelliteLnbType)
        return new LnbFile(section, fileIdx);
    return new PlainFile(section, type, fileIdx);
}

} // namespace Models
} // namespace Ostrel
