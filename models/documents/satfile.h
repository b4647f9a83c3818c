// The document of one satellite-table file: listed by its header only (titled "position - name"),
// loaded whole when opened, stamped with the day's date when a new file is first stored, and saved
// back through the store.
#pragma once

#include "documents/settingsfile.h"

struct tSatellite;

namespace Ostrel {
namespace Models {

class SatelliteModel;

class SatFile : public SettingsFile
{
    Q_OBJECT
public:
    SatFile(TreeItem *parent, uint fileId);
    ~SatFile() override;

    // Renames the satellite; while the file is committed it names the item instead.
    void setName(const QString &title) override;
    QString readTitle() override;
    int maxTitleLength() override;
    void refresh() override;
    bool isModified() override;
    bool commit() override;
    void open() override;
    void close() override;
    bool save() override;

    void stampDate();
    SatelliteModel *model() const { return m_model; }
    tSatellite *satellite() const { return m_satellite; }

private:
    void createModel(bool connected);
    void release();

    tSatellite *m_satellite = nullptr;
    SatelliteModel *m_model = nullptr;
};

} // namespace Models
} // namespace Ostrel
