// Shared set-up of the document tests: the TV-system and level-unit settings, and a storage over
// a temporary folder with the analyser's layout.
#pragma once

#include "tree/section.h"
#include "tree/storage.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <memory>

namespace DocumentFixtures {

// Sets "common/TvSystem" for one test and removes it again afterwards; an invalid value leaves it
// absent.
class TvSystemSetting
{
public:
    explicit TvSystemSetting(const QVariant &value)
    {
        QSettings settings;
        if (value.isValid())
            settings.setValue(QStringLiteral("common/TvSystem"), value);
        else
            settings.remove(QStringLiteral("common/TvSystem"));
    }
    ~TvSystemSetting() { QSettings().remove(QStringLiteral("common/TvSystem")); }
};

class LevelUnitsSetting
{
public:
    explicit LevelUnitsSetting(int units)
    {
        QSettings().setValue(QStringLiteral("common/LevelUnits"), units);
    }
    ~LevelUnitsSetting() { QSettings().remove(QStringLiteral("common/LevelUnits")); }
};

// A storage over a fresh folder; files written into its kind folders are listed by its sections.
class TempStore
{
public:
    TempStore()
        : m_root(TestSupport::makeTempDir(QStringLiteral("docs")) + QLatin1Char('/')),
          m_storage(new Ostrel::Models::Storage(nullptr, m_root, Ostrel::Models::AnalyserStorage))
    {
        if (m_storage->hasUnloadedChildren())
            m_storage->loadChildren();
    }

    QString root() const { return m_root; }
    QString path(const QString &kindFolder, const QString &name) const
    {
        return m_root + QStringLiteral("QX410MEM/") + kindFolder + QLatin1Char('/') + name;
    }
    void write(const QString &kindFolder, const QString &name, const QByteArray &content) const
    {
        QDir().mkpath(m_root + QStringLiteral("QX410MEM/") + kindFolder);
        QFile file(path(kindFolder, name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }
    QByteArray read(const QString &kindFolder, const QString &name) const
    {
        QFile file(path(kindFolder, name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    Ostrel::Models::Storage *storage() const { return m_storage.get(); }
    // The section, listed afresh.
    Ostrel::Models::Section *section(int index) const
    {
        Ostrel::Models::Section *s = m_storage->section(index);
        if (s->hasUnloadedChildren())
            s->loadChildren();
        else
            s->reloadChildren();
        return s;
    }

private:
    QString m_root;
    std::unique_ptr<Ostrel::Models::Storage> m_storage;
};

} // namespace DocumentFixtures
