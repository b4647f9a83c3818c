// Makes the document item of a file type for one file of a section (file id 0: a new document).
// The tree asks here; the document kinds answer in documents/documentfactory.cpp.
#pragma once

#include <cstdint>

namespace Ostrel {
namespace Models {

class File;
class Section;

File *createDocumentItem(Section *section, int type, uint32_t fileIdx);

// A file item titled by its file name, with no document behind it.
File *createPlainItem(Section *section, int type, uint32_t fileIdx);

// Makes every item through maker instead of the document classes, for tests of the tree's own
// transfers that need no documents; null restores the document classes.
typedef File *(*tDocumentMaker)(Section *section, int type, uint32_t fileIdx);
void setDocumentMaker(tDocumentMaker maker);

} // namespace Models
} // namespace Ostrel
