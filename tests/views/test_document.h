// A file item whose document state the test sets: modified or not, and whether saving works.
#pragma once

#include "tree/file.h"

namespace TestSupport {

class TestDocument : public Ostrel::Models::File
{
public:
    TestDocument(Ostrel::Models::TreeItem *section, quint32 fileIdx, const QString &title)
        : File(section, Ostrel::Models::ChannelPlanType, fileIdx, false), documentTitle(title)
    {
        // A listed file's item has its saved title.
        if (fileIdx != 0)
            TreeItem::setName(title);
    }

    QString readTitle() override { return documentTitle; }
    int maxTitleLength() override { return 20; }
    void refresh() override {}
    bool isModified() override { return modified; }
    bool save() override
    {
        ++saves;
        if (!saveWorks)
            return false;
        if (isNew())
            setFileIdx(newFileIdx);
        modified = false;
        return true;
    }
    void open() override
    {
        ++opens;
        File::open();
    }
    void close() override
    {
        ++closes;
        File::close();
    }

    QString documentTitle;
    bool modified = false;
    bool saveWorks = true;
    quint32 newFileIdx = 77;
    int saves = 0;
    int opens = 0;
    int closes = 0;
};

} // namespace TestSupport
