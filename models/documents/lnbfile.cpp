/*
 * Keeps one LNB-profile record together with the table model over it, from creation or loading
 * through editing to saving. File index 0 builds a new record at once from a preset; any other
 * index hands openHeader to the title reading, and open later loads the full record. The model
 * reads its data through the record, so the two are made and dropped together. Saving writes a
 * copy and marks the edited record saved only once that write has succeeded.
 */
#include "documents/lnbfile.h"

#include "documents/lnbmodels.h"

#include "satellites/lnb.h"

#include <memory>

namespace Ostrel {
namespace Models {

LnbFile::LnbFile(TreeItem *parent, ulong fileIdx)
    : SettingsFile(parent, SatelliteLnbType, quint32(fileIdx), true)
{
    setAllowsDuplicates(false);
    if (fileIdx != 0) {
        readTitleOnce([this]() { openHeader(); });
        return;
    }
    int code = CFG_ERR_OK;
    m_profile = LnbProfileNew(LNB_MAX_INPUTS, SAT_MAX_TRANSPONDERS, &code);
    setResult(code);
    if (!m_profile) {
        setCorrupted(true);
        return;
    }
    tLnbCfg *preset = LnbCfgPreset(0, nullptr);
    LnbProfileAddLnb(m_profile, preset);
    LnbCfgFree(preset);
    const QString name = tr("New LNB");
    // Outside a commit, setName changes the record once a profile exists, so the tree item gets
    // its title by a direct call.
    TreeItem::setName(name);
    setName(name);
    m_model = new SatLnbCfgModel(this);
    connect(m_model, &SatLnbCfgModel::changed, this, &File::modificationStateChanged);
    File::open();
}

LnbFile::~LnbFile()
{
    // The model goes first, because it reads the record freed below.
    delete m_model;
    m_model = nullptr;
    LnbProfileFree(m_profile);
    m_profile = nullptr;
}

void LnbFile::load(bool headerOnly)
{
    tLnbProfile *loaded = loadRecord<tLnbProfile>(headerOnly ? LnbProfileLoadHeader : LnbProfileLoad,
                                                  LnbProfileFree, CFG_ERR_OK);
    if (!loaded)
        return;
    m_profile = loaded;
    m_model = new SatLnbCfgModel(this);
    connect(m_model, &SatLnbCfgModel::changed, this, &File::modificationStateChanged);
    // The model's constructor has already rebuilt once, but before its signal was connected; this
    // second rebuild is the one that reaches modificationStateChanged.
    refresh();
    File::open();
}

void LnbFile::open()
{
    load(false);
}

void LnbFile::openHeader()
{
    load(true);
}

void LnbFile::close()
{
    delete m_model;
    m_model = nullptr;
    LnbProfileFree(m_profile);
    m_profile = nullptr;
    File::close();
}

void LnbFile::setName(const QString &name)
{
    if (isCommitting() || !m_profile) {
        TreeItem::setName(name);
        return;
    }
    setRecordName(LnbProfileSetName, m_profile, name);
}

QString LnbFile::readTitle()
{
    return recordName(LnbProfileGetName, m_profile);
}

void LnbFile::refresh()
{
    if (m_model)
        m_model->rebuild();
}

bool LnbFile::isModified()
{
    return LnbProfileModified(m_profile) != 0;
}

bool LnbFile::save()
{
    if (!m_profile || !m_model)
        return false;
    // Counted from 0, while the message counts from 1: index 0 is reported as LNB 1.
    const int outside = m_model->firstLnbOutsideIfRange();
    if (outside >= 0) {
        // The band check's own answer, not what an earlier call left behind.
        setResult(LnbCfgCheckBands(LnbProfileLnb(m_profile, uint32_t(outside))));
        m_saveFailure =
            tr("The oscillator bands of LNB %1 do not fit the IF range of 950 to 2150 MHz.").arg(outside + 1);
        return false;
    }
    // A copy, made through the text that the save writes, is written: the editor's profile is never
    // in the hands of a slow device. The wait window keeps the editor still meanwhile.
    IniDict *text = nullptr;
    std::shared_ptr<tLnbProfile> copy;
    int code = LnbProfileToDict(m_profile, &text);
    if (code == CFG_ERR_OK)
        copy.reset(LnbProfileFromDict(text, 0, SAT_MAX_TRANSPONDERS, &code), LnbProfileFree);
    IniDictFree(text);
    if (copy)
        copy->textFlags = m_profile->textFlags;
    const bool answered = writeCopy(copy, LnbProfileSave, &code);
    // Both are needed: without an answer, code may still hold the success of the copying step.
    const bool saved = answered && code == CFG_ERR_OK;
    if (saved)
        LnbProfileMarkSaved(m_profile);
    m_saveFailure = !answered || saved ? QString() : tr("The file could not be written.");
    emit modificationStateChanged();
    return saved;
}

} // namespace Models
} // namespace Ostrel
