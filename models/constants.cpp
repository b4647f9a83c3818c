#include "constants.h"
#include "settingskeys.h"

#include <QCoreApplication>

namespace Ostrel {
namespace Constants {

QString translate(const char *sourceText)
{
    return QCoreApplication::translate("Ostrel::Constants", sourceText);
}

QString NameTable::translated(int index) const
{
    const char *entry = at(index);
    return entry ? translate(entry) : QString();
}

QString NameTable::text(int index) const
{
    const char *entry = at(index);
    return entry ? QString::fromUtf8(entry) : QString();
}

const QString applicationName = QStringLiteral("QX410 Syncronization Tool");
const QString applicationVersion = QStringLiteral("1.0.4.0");
const QString organizationName = QStringLiteral("OSTREL");
const QString organizationDomain = QStringLiteral("ostrel.example.com");
const QString deviceFolder = QStringLiteral("/QX410MEM/");
const QString deviceIdFile = QStringLiteral("/______ID.INI");
const QString snapshotSourceKey = QStringLiteral("Source");

namespace {
// QT_TRANSLATE_NOOP marks the texts for the catalogues without translating them here.
#define CT(text) QT_TRANSLATE_NOOP("Ostrel::Constants", text)
const char *const kDeviceInfo[] = {CT("localization/sn"), CT("hardware/hw"),       CT("firmware/cpu-fw"),
                                   CT("firmware/apu-fw"), CT("firmware/cpu-boot"), CT("firmware/apu-boot"),
                                   CT("hardware/mac")};
const char *const kStyleNames[] = {CT("DarkGreen"), CT("DarkBlue"), CT("LightCyan")};
const char *const kStyleSheets[] = {":/styles/darkGreen.qss", ":/styles/darkBlue.qss",
                                    ":/styles/lightCyan.qss"};
const char *const kLanguageNames[] = {CT("English"), CT("Russian")};
const char *const kTranslationFiles[] = {":/translations/qx410sync_en.qm", ":/translations/qx410sync_ru.qm"};
const char *const kQtTranslationFiles[] = {":/translations/qtbase_en.qm", ":/translations/qtbase_ru.qm"};
const char *const kSectionNames[] = {CT("Channel plans"),     CT("Satellite tables"),
                                     CT("Satellite LNB"),     CT("Channel limits"),
                                     CT("Channel Logs"),      CT("Snapshots"),
                                     CT("RF statistic"),      CT("IPTV statistic"),
                                     CT("Transport streams"), CT("MPEG analysis results")};
const char *const kTvSystemColumns[] = {CT("Video frequency"),
                                        CT("Central frequency"),
                                        CT("Low frequency"),
                                        CT("High frequency"),
                                        CT("Audio offset"),
                                        CT("Audio frequency"),
                                        CT("Bandwidth"),
                                        CT("Video bandwidth"),
                                        CT("Standart"),
                                        CT("System"),
                                        CT("Id"),
                                        CT("Name")};
const char *const kLevelUnitNames[] = {CT("dBuV"), CT("dBmV"), CT("dBm")};
const char *const kChannelTypeNames[] = {CT("Analog"),  CT("Pilot"), CT("FM radio"),
                                         CT("Digital"), CT("DVB-C"), CT("J.83-B"),
                                         CT("J.83-C"),  CT("DVB-T"), CT("DVB-T2")};
const char *const kStandardNames[] = {"B", "G", "H", "D", "K", "I", "M", "N"};
const char *const kColorSystemNames[] = {CT("Auto"), CT("PAL"), CT("SECAM"), CT("NTSC")};
const char *const kAudioNames[] = {CT("Mono"), CT("NICAM"), CT("Stereo")};
const char *const kSnrMethodNames[] = {CT("Off"), CT("Inband"), CT("Outband")};
const char *const kQamNames[] = {"QAM64", "QAM128", "QAM256"};
const char *const kLimitColumns[] = {CT("Minimum"), CT("Maximum")};
const char *const kGeneralLimitNames[] = {CT("All channels maximal level difference, dB"),
                                          CT("Analog to digital channels level difference, dB"),
                                          CT("Adjacent channels level difference, dB")};
const char *const kAnalogLimitNames[] = {CT("Video level, %1"), CT("Video/Audio#1 difference value, dB"),
                                         CT("Video/Audio#2 difference value, dB"),
                                         CT("Video/Audio-NICAM difference value, dB"), CT("SNR, dB")};
const char *const kPilotLimitNames[] = {CT("Level, %1"), CT("SNR, dB")};
const char *const kFmLimitNames[] = {CT("Level, %1")};
const char *const kDigitalLimitNames[] = {CT("Power, %1"), CT("SNR, dB")};
const char *const kDvbcLimitNames[] = {CT("Power, %1"), CT("MER/QAM64, dB"), CT("MER/QAM128, dB"),
                                       CT("MER/QAM256, dB"), CT("preBER")};
const char *const kDvbtLimitNames[] = {CT("Power, %1"),     CT("MER/QPSK, dB"), CT("MER/QAM16, dB"),
                                       CT("MER/QAM64, dB"), CT("CBER"),         CT("VBER")};
const char *const kDvbt2LimitNames[] = {CT("Power, %1"),     CT("MER/QPSK, dB"),   CT("MER/QAM16, dB"),
                                        CT("MER/QAM64, dB"), CT("MER/QAM256, dB"), CT("CBER"),
                                        CT("LBER")};
const char *const kParameterValueColumns[] = {"Parameter", "Value"};
const char *const kSatelliteRows[] = {CT("Name"), CT("Orbital position"), CT("Range"),
                                      CT("Transponders count"), CT("Modification date")};
const char *const kTransponderColumns[] = {CT("Frequency"), CT("Polarization"), CT("Symbol rate"),
                                           CT("FEC"),       CT("Modulation"),   CT("Standart")};
const char *const kBandNames[] = {"C", "Ku", "Ka", "L", "S"};
const char *const kPolarizationNames[] = {CT("V"), CT("H"), CT("L"), CT("R")};
const char *const kFecNamesDvbs[] = {CT("Auto"), "1/2", "2/3", "3/4", "5/6", "7/8"};
const char *const kFecNamesQpsk[] = {CT("Auto"), "1/4", "1/3", "2/5", "1/2", "3/5",
                                     "2/3",      "3/4", "4/5", "5/6", "8/9", "9/10"};
const char *const kFecNames8psk[] = {CT("Auto"), "3/5", "2/3", "3/4", "5/6", "8/9", "9/10"};
const char *const kFecNames16apsk[] = {CT("Auto"), "2/3", "3/4", "4/5", "5/6", "8/9", "9/10"};
const char *const kFecNames32apsk[] = {CT("Auto"), "3/4", "4/5", "5/6", "8/9", "9/10"};
const char *const kModulationNames[] = {"QPSK", "8PSK", "16APSK", "32APSK"};
const char *const kSatStandardNames[] = {CT("<Unknown>"), CT("DVB-S"), CT("DVB-S2")};
const char *const kTransponderRows[] = {CT("Frequency"), CT("Polarization"), CT("Symbol rate"),
                                        CT("Standart"),  CT("Modulation"),   CT("FEC"),
                                        CT("PLS"),       CT("DLNB IF")};
const char *const kLnbProfileColumns[] = {CT("LNB type"), CT("Satellite")};
const char *const kValueColumn[] = {CT("Value")};
const char *const kLnbRows[] = {CT("Name"),
                                CT("Type"),
                                CT("Heterodyne selecting"),
                                CT("Polarization selecting"),
                                CT("Swith order"),
                                CT("DiSEqC 1.0 switch input"),
                                CT("DiSEqC 1.1 switch input"),
                                CT("Tone burst switch input"),
                                CT("Slot number"),
                                CT("Slot 1"),
                                CT("Slot 2"),
                                CT("Slot 3"),
                                CT("Slot 4"),
                                CT("Slot 5"),
                                CT("Slot 6"),
                                CT("Slot 7"),
                                CT("Slot 8")};
const char *const kLnbPresetNames[] = {"LO_10750MHz", "LO_5150MHz", "Universal", "Universal SCR"};
const char *const kLnbTypeNames[] = {CT("LNB with 1 LO"), CT("LNB with 2 LO"), CT("LNB with 3 LO"),
                                     CT("LNB with 4 LO"), CT("SCR LNB"),       CT("DLNB")};
const char *const kHeterodyneSelectingNames[] = {CT("Manual"), CT("0/22 kHz"), CT("DiSEqC")};
const char *const kLoNames[] = {CT("1st LO"), CT("2nd LO"), CT("3rd LO"), CT("4th LO")};
const char *const kPolarizationSelectingNames[] = {CT("Without control"), CT("13/18 V"), CT("DiSEqC")};
const char *const kSwitchOrderNames[] = {CT("No"), CT("LNB->TB->1.1->1.0"), CT("LNB->TB->1.0->1.1")};
const char *const kDiseqc10InputNames[] = {CT("No"), CT("LNB 1"), CT("LNB 2"), CT("LNB 3"), CT("LNB 4")};
const char *const kDiseqc11InputNames[] = {
    CT("No"),     CT("LNB 1"),  CT("LNB 2"),  CT("LNB 3"),  CT("LNB 4"),  CT("LNB 5"),
    CT("LNB 6"),  CT("LNB 7"),  CT("LNB 8"),  CT("LNB 9"),  CT("LNB 10"), CT("LNB 11"),
    CT("LNB 12"), CT("LNB 13"), CT("LNB 14"), CT("LNB 15"), CT("LNB 16")};
const char *const kToneBurstInputNames[] = {CT("No"), CT("LNB A"), CT("LNB B")};
const char *const kLoRows[] = {CT("LO frequency"), CT("Band minimal frequency"), CT("Band maximal frequency"),
                               CT("Polarization"), CT("LO selecting")};
#undef CT
} // namespace

const QStringList deviceInfoKeys = {QStringLiteral("localization/sn"),   QStringLiteral("hardware/hw"),
                                    QStringLiteral("firmware/cpu-fw"),   QStringLiteral("firmware/apu-fw"),
                                    QStringLiteral("firmware/cpu-boot"), QStringLiteral("firmware/apu-boot"),
                                    QStringLiteral("hardware/mac")};

const NameTable deviceInfoNames(kDeviceInfo);
const NameTable styleNames(kStyleNames);
const NameTable styleSheets(kStyleSheets);
const NameTable languageNames(kLanguageNames);
const NameTable translationFiles(kTranslationFiles);
const NameTable qtTranslationFiles(kQtTranslationFiles);
const NameTable sectionNames(kSectionNames);
const NameTable tvSystemColumns(kTvSystemColumns);
const NameTable levelUnitNames(kLevelUnitNames);
const NameTable channelTypeNames(kChannelTypeNames);
const NameTable standardNames(kStandardNames);
const NameTable colorSystemNames(kColorSystemNames);
const NameTable audioNames(kAudioNames);
const NameTable snrMethodNames(kSnrMethodNames);
const NameTable qamNames(kQamNames);
const NameTable limitColumns(kLimitColumns);
const NameTable generalLimitNames(kGeneralLimitNames);
const NameTable analogLimitNames(kAnalogLimitNames);
const NameTable pilotLimitNames(kPilotLimitNames);
const NameTable fmLimitNames(kFmLimitNames);
const NameTable digitalLimitNames(kDigitalLimitNames);
const NameTable dvbcLimitNames(kDvbcLimitNames);
const NameTable dvbtLimitNames(kDvbtLimitNames);
const NameTable dvbt2LimitNames(kDvbt2LimitNames);
const NameTable parameterValueColumns(kParameterValueColumns);
const NameTable satelliteRows(kSatelliteRows);
const NameTable transponderColumns(kTransponderColumns);
const NameTable bandNames(kBandNames);
const NameTable polarizationNames(kPolarizationNames);
const NameTable fecNamesDvbs(kFecNamesDvbs);
const NameTable fecNamesQpsk(kFecNamesQpsk);
const NameTable fecNames8psk(kFecNames8psk);
const NameTable fecNames16apsk(kFecNames16apsk);
const NameTable fecNames32apsk(kFecNames32apsk);
const NameTable modulationNames(kModulationNames);
const NameTable satStandardNames(kSatStandardNames);
const NameTable transponderRows(kTransponderRows);
const NameTable lnbProfileColumns(kLnbProfileColumns);
const NameTable valueColumn(kValueColumn);
const NameTable lnbRows(kLnbRows);
const NameTable lnbPresetNames(kLnbPresetNames);
const NameTable lnbTypeNames(kLnbTypeNames);
const NameTable heterodyneSelectingNames(kHeterodyneSelectingNames);
const NameTable loNames(kLoNames);
const NameTable polarizationSelectingNames(kPolarizationSelectingNames);
const NameTable switchOrderNames(kSwitchOrderNames);
const NameTable diseqc10InputNames(kDiseqc10InputNames);
const NameTable diseqc11InputNames(kDiseqc11InputNames);
const NameTable toneBurstInputNames(kToneBurstInputNames);
const NameTable loRows(kLoRows);

const QList<const NameTable *> limitParameterNames = {
    &generalLimitNames, &analogLimitNames, &pilotLimitNames, &fmLimitNames,
    &digitalLimitNames, &dvbcLimitNames,   &dvbtLimitNames,  &dvbt2LimitNames};

} // namespace Constants

namespace Settings {

const QString isMaximizedScreenKey = QStringLiteral("common/IsMaximazedScreen");
const QString tvSystemKey = QStringLiteral("common/TvSystem");
const QString levelUnitsKey = QStringLiteral("common/LevelUnits");
const QString applicationDateTimeKey = QStringLiteral("common/ApplicationDateTime");
const QString geometryKey = QStringLiteral("GUI/geometry");
const QString windowStateKey = QStringLiteral("GUI/windowState");
const QString styleKey = QStringLiteral("GUI/style");
const QString languageKey = QStringLiteral("GUI/language");
const QString fontPointSizeKey = QStringLiteral("GUI/fontPointSize");
const QString snapshotScaleKey = QStringLiteral("GUI/snapshotScale");
const QString installationRecordFile = QStringLiteral("/settings.dat");

} // namespace Settings
} // namespace Ostrel
