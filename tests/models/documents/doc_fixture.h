// A storage over a fresh temporary folder for the document tests, with the analyser's folder tree
// and files written by the tests.
#pragma once

#include "tree/section.h"
#include "tree/storage.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

struct DocumentStore
{
    QString root = TestSupport::makeTempDir(QStringLiteral("docs")) + QLatin1Char('/');
    std::unique_ptr<Ostrel::Models::Storage> storage;

    DocumentStore() { QDir().mkpath(root); }

    void addFile(const QString &kindFolder, const QString &name, const QByteArray &content)
    {
        QDir().mkpath(root + QStringLiteral("QX410MEM/") + kindFolder);
        QFile f(root + QStringLiteral("QX410MEM/") + kindFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    QByteArray readFile(const QString &kindFolder, const QString &name) const
    {
        QFile f(root + QStringLiteral("QX410MEM/") + kindFolder + QLatin1Char('/') + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The section of a file type, listed (a fresh storage each time, as after a restart).
    Ostrel::Models::Section *section(int type)
    {
        storage.reset(new Ostrel::Models::Storage(nullptr, root, Ostrel::Models::AnalyserStorage));
        if (storage->hasUnloadedChildren())
            storage->loadChildren();
        Ostrel::Models::Section *s = storage->section(type);
        if (s && s->hasUnloadedChildren())
            s->loadChildren();
        return s;
    }
};
