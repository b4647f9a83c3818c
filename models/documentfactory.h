// Makes the document item of a file type for one file of a section (file id 0: a new document).
#pragma once

#include <cstdint>

namespace Ostrel {
namespace Models {

class File;
class Section;

File *createDocumentItem(Section *section, int type, uint32_t fileIdx);

} // namespace Models
} // namespace Ostrel
