// A file item titled by its file name, with no document behind it. It stands for the file types
// whose document classes are not there yet.
#pragma once

#include "tree/file.h"

namespace Ostrel {
namespace Models {

class PlainFile : public File
{
    Q_OBJECT
public:
    PlainFile(TreeItem *parent, int type, quint32 fileIdx);

    int maxTitleLength() override { return 20; }
    void refresh() override {}
    bool isModified() override { return false; }
    bool save() override { return false; }
};

} // namespace Models
} // namespace Ostrel
