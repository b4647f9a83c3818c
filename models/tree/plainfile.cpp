/*
 * Builds plain file items through a factory function; an item with index 0 takes its title as its
 * name at once.
 */
#include "tree/plainfile.h"

#include "tree/documentfactory.h"
#include "tree/section.h"

namespace Ostrel {
namespace Models {

PlainFile::PlainFile(TreeItem *parent, int type, quint32 fileIdx) : File(parent, type, fileIdx, true)
{
    if (fileIdx == 0)
        setName(title());
}

File *createPlainItem(Section *section, int type, uint32_t fileIdx)
{
    return new PlainFile(section, type, fileIdx);
}

} // namespace Models
} // namespace Ostrel
