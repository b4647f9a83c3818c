// The document of one LNB-profile file: the profile record with its LNBs and satellites, the
// profile model over it, its title (the profile's name), modification state and saving, which it
// refuses while an oscillator band does not fit the analyser's IF range.
#pragma once

#include "documents/settingsfile.h"

struct tLnbProfile;

namespace Ostrel {
namespace Models {

class SatLnbCfgModel;

class LnbFile : public SettingsFile
{
    Q_OBJECT
public:
    LnbFile(TreeItem *parent, ulong fileIdx);
    ~LnbFile() override;

    // Renames the profile; the item takes the name when the file is committed.
    void setName(const QString &name) override;
    QString readTitle() override;
    int maxTitleLength() override { return 31; }
    void refresh() override;
    bool isModified() override;
    void open() override;
    void close() override;
    // False without writing while an LNB's bands do not fit the IF range (result 5); the reason
    // is in saveFailure.
    bool save() override;

    void openHeader();
    tLnbProfile *profile() const { return m_profile; }
    SatLnbCfgModel *model() const { return m_model; }
    // Why the last save failed; empty after a successful one.
    QString saveFailure() const { return m_saveFailure; }

private:
    void load(bool headerOnly);

    tLnbProfile *m_profile = nullptr;
    SatLnbCfgModel *m_model = nullptr;
    QString m_saveFailure;
};

} // namespace Models
} // namespace Ostrel
