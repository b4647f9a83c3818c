// The program's fixed vocabulary: identity strings, the analyser's folder and identity file, and
// the ordered name tables that models, views and delegates index with the codes the device data
// library stores. Entries are untranslated source texts; shown entries are translated in the
// context "Ostrel::Constants" at the moment they are shown.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Ostrel {
namespace Constants {

// A fixed, ordered sequence of source texts; its size is part of its contract.
class NameTable
{
public:
    template <int N>
    constexpr NameTable(const char *const (&entries)[N]) : m_entries(entries), m_size(N)
    {
    }

    constexpr int size() const { return m_size; }
    // The source text at index, or null outside the table.
    const char *at(int index) const { return index >= 0 && index < m_size ? m_entries[index] : nullptr; }
    // The translated text at index, or an empty text outside the table.
    QString translated(int index) const;
    // The source text at index as a QString, or an empty text outside the table.
    QString text(int index) const;

private:
    const char *const *m_entries;
    int m_size;
};

// Translates a source text in the context of these tables.
QString translate(const char *sourceText);

// The name the settings and the local store are kept under, spelled as it always was.
extern const QString applicationName;
// The program's name as people read it: window titles.
extern const QString applicationDisplayName;
extern const QString applicationVersion;
extern const QString organizationName;
extern const QString organizationDomain;
extern const QString deviceFolder;
extern const QString deviceIdFile;
extern const QString snapshotSourceKey;
extern const QStringList deviceInfoKeys;

extern const NameTable deviceInfoNames;
extern const NameTable styleNames;
extern const NameTable styleSheets;
extern const NameTable languageNames;
extern const NameTable translationFiles;
extern const NameTable qtTranslationFiles;
extern const NameTable sectionNames;
extern const NameTable tvSystemColumns;
extern const NameTable levelUnitNames;
extern const NameTable channelTypeNames;
extern const NameTable standardNames;
extern const NameTable colorSystemNames;
extern const NameTable audioNames;
extern const NameTable snrMethodNames;
extern const NameTable qamNames;
extern const NameTable limitColumns;
extern const NameTable generalLimitNames;
extern const NameTable analogLimitNames;
extern const NameTable pilotLimitNames;
extern const NameTable fmLimitNames;
extern const NameTable digitalLimitNames;
extern const NameTable dvbcLimitNames;
extern const NameTable dvbtLimitNames;
extern const NameTable dvbt2LimitNames;
extern const NameTable parameterValueColumns;
extern const NameTable satelliteRows;
extern const NameTable transponderColumns;
extern const NameTable bandNames;
extern const NameTable polarizationNames;
extern const NameTable fecNamesDvbs;
extern const NameTable fecNamesQpsk;
extern const NameTable fecNames8psk;
extern const NameTable fecNames16apsk;
extern const NameTable fecNames32apsk;
extern const NameTable modulationNames;
extern const NameTable satStandardNames;
extern const NameTable transponderRows;
extern const NameTable lnbProfileColumns;
extern const NameTable valueColumn;
extern const NameTable lnbRows;
extern const NameTable lnbPresetNames;
extern const NameTable lnbTypeNames;
extern const NameTable heterodyneSelectingNames;
extern const NameTable loNames;
extern const NameTable polarizationSelectingNames;
extern const NameTable switchOrderNames;
extern const NameTable diseqc10InputNames;
extern const NameTable diseqc11InputNames;
extern const NameTable toneBurstInputNames;
extern const NameTable loRows;

// The parameter-name tables of the eight limit classes, indexed by limit class 0-7.
extern const QList<const NameTable *> limitParameterNames;

} // namespace Constants
} // namespace Ostrel
