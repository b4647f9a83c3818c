/*
 * Holds one satellite table as a document, pairing a library record with the model that shows it.
 * The constructor either makes a new record, named, dated and left open, or reads an existing
 * file's header just long enough to take its title. open then loads the whole record, and save
 * writes a copy of it. The model points at the record, so it is deleted first whenever the two are
 * released.
 */
#include "documents/satfile.h"

#include "constants.h"
#include "documents/satmodel.h"

#include "satellites/satellite.h"

#include "tree/storage.h"

#include <QCoreApplication>

#include <memory>

namespace Ostrel {
namespace Models {

SatFile::SatFile(TreeItem *parent, uint fileId) : SettingsFile(parent, SatelliteTableType, fileId, false)
{
    setAllowsDuplicates(false);
    if (fileId == 0) {
        int code = SAT_ERR_OK;
        m_satellite = SatCreate(SAT_MAX_TRANSPONDERS, &code);
        setResult(code);
        if (!m_satellite) {
            setCorrupted(true);
            return;
        }
        createModel(true);
        const QString name = QCoreApplication::translate("Ostrel::Constants", "Satellite 1");
        TreeItem::setName(name);
        m_model->setName(name);
        stampDate();
        File::open();
        return;
    }
    int code = SAT_ERR_OK;
    m_satellite = loadOnDrive<tSatellite>(SatLoadHeader, SatFree, &code);
    setResult(code);
    if (code == SAT_ERR_OK && m_satellite) {
        createModel(false);
        File::open();
        TreeItem::setName(readTitle());
    } else {
        setCorrupted(true);
    }
    close();
}

SatFile::~SatFile()
{
    delete m_model;
    m_model = nullptr;
    if (m_satellite)
        setResult(SatFree(m_satellite));
    m_satellite = nullptr;
}

// A header read for its title alone passes false, so nothing done to that short-lived model marks
// the document changed.
void SatFile::createModel(bool connected)
{
    m_model = new SatelliteModel(m_satellite);
    if (connected)
        connect(m_model, &SatelliteModel::changed, this, &File::modificationStateChanged);
}

void SatFile::release()
{
    delete m_model;
    m_model = nullptr;
    SatFree(m_satellite);
    m_satellite = nullptr;
}

void SatFile::setName(const QString &title)
{
    // While committing, title is the document's whole title, such as "19.2°E - Satellite 1";
    // handed to the model, it would overwrite the satellite's own name.
    if (isCommitting() || !m_model) {
        TreeItem::setName(title);
        return;
    }
    m_model->setName(title);
}

QString SatFile::readTitle()
{
    if (!m_model)
        return TreeItem::displayName();
    // Both texts go in with one arg call, so a "%2" inside the name is not taken for a
    // placeholder.
    return QStringLiteral("%2 - %1").arg(recordName(SatGetName, m_satellite), m_model->positionText());
}

int SatFile::maxTitleLength()
{
    return SatelliteModel::maxNameLength();
}

void SatFile::refresh()
{
    emit modificationStateChanged();
}

bool SatFile::isModified()
{
    return SatModified(m_satellite) != 0;
}

bool SatFile::commit()
{
    // Dated first, so the record already carries today's date when the base commit runs.
    stampDate();
    // The item takes the document's title as its name; the satellite keeps its own name.
    return SettingsFile::commit();
}

void SatFile::open()
{
    tSatellite *loaded = loadRecord<tSatellite>(SatLoad, SatFree, SAT_ERR_OK);
    if (!loaded)
        return;
    m_satellite = loaded;
    createModel(true);
    refresh();
    File::open();
}

void SatFile::close()
{
    release();
    File::close();
}

bool SatFile::save()
{
    if (!m_satellite)
        return false;
    // A copy is written: the editor's record is never in the hands of a slow device. The wait
    // window keeps the editor still meanwhile, so the record is as the copy was when it is written.
    int code = SAT_ERR_BAD_INPUT_PARAMETERS;
    // Shared ownership lets the write hold the copy by itself; SatFree runs when the last owner
    // lets go.
    std::shared_ptr<tSatellite> copy(SatCreate(m_satellite->capacity, &code), SatFree);
    if (copy && SatCopy(copy.get(), m_satellite) != SAT_ERR_OK)
        copy.reset();
    const bool saved = writeCopy(copy, SatSave, &code) && code == SAT_ERR_OK;
    if (saved)
        SatMarkSaved(m_satellite);
    emit modificationStateChanged();
    return saved;
}

void SatFile::stampDate()
{
    const QDate today = QDate::currentDate();
    tDate date = {uint16_t(today.year()), uint8_t(today.month()), uint8_t(today.day())};
    SatSetUpdateDate(m_satellite, date);
}

} // namespace Models
} // namespace Ostrel
