// A file item titled by its file name, with no document behind it and nothing to save.
// Tests whose fixture files need not be valid documents list every file as one (setDocumentMaker
// with createPlainItem); the item factory also falls back on it for a type that no document class
// answers.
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
