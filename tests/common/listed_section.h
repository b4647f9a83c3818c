// A storage's section with the storage and the section listed, as the tree lists them when shown.
#pragma once

#include "tree/section.h"
#include "tree/storage.h"

namespace TestSupport {

inline Ostrel::Models::Section *listedSection(Ostrel::Models::Storage &storage, int type)
{
    if (storage.hasUnloadedChildren())
        storage.loadChildren();
    Ostrel::Models::Section *section = storage.section(type);
    if (section && section->hasUnloadedChildren())
        section->loadChildren();
    return section;
}

} // namespace TestSupport
