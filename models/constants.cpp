/*
 * Keeps the program's fixed texts in plain char arrays and hands them out through NameTable
 * objects that know a pointer and a length. A code or row number goes in as the index, at() checks
 * it, and translated() or text() makes a QString of the entry, the first by way of the installed
 * catalogues. The arrays must come before the tables that refer to them, and limitParameterNames
 * in turn collects the addresses of eight tables. Position is the contract: inserting or moving an
 * entry changes what later codes mean, and tables that run in parallel have to change together.
 */
#include "constants.h"
#include "settingskeys.h"

#include <QCoreApplication>

namespace Ostrel {
namespace Constants {

// The text is looked up at each call in the translators installed at that moment, so a change of
// language shows the next time a caller asks. Where no catalogue has the text, the source text
// itself comes back.
QString translate(const char *sourceText)
{
    // This context has to equal the one in the QT_TRANSLATE_NOOP marks below letter for letter;
    // under another one the lookup would miss and the entries would stay in their source form.
    return QCoreApplication::translate("Ostrel::Constants", sourceText);
}

// The range check is left to at(), which answers null for -1 or for size() and above. With
// styleNames, index 2 looks up "LightCyan", while index 3 gives a null QString.
QString NameTable::translated(int index) const
{
    const char *entry = at(index);
    // A null entry is stopped here because the translator needs a real source text to look up.
    return entry ? translate(entry) : QString();
}

// Passes the catalogues by, so resource paths and fixed symbols, such as those of styleSheets and
// qamNames, come out the same in each language.
QString NameTable::text(int index) const
{
    const char *entry = at(index);
    // The bytes are read as UTF-8, so an entry with letters outside ASCII has to be stored in
    // UTF-8 as well.
    return entry ? QString::fromUtf8(entry) : QString();
}

// Settings already saved are found under this exact string, so another spelling would make the
// program look for them elsewhere. A change meant for the reader's eye belongs in
// applicationDisplayName.
const QString applicationName = QStringLiteral("QX410 Syncronization Tool");
const QString applicationDisplayName = QStringLiteral("QX-410 Synchronization Tool");
const QString applicationVersion = QStringLiteral("1.0.4.0");
const QString organizationName = QStringLiteral("OSTREL");
const QString organizationDomain = QStringLiteral("ostrel.example.com");
// With a slash at both ends, a root path without a closing slash can go in front and a bare file
// name behind: "E:" becomes "E:/QX410MEM/".
const QString deviceFolder = QStringLiteral("/QX410MEM/");
// The slash in front joins the name to a folder path that ends without one; put directly behind
// deviceFolder it would double the slash.
const QString deviceIdFile = QStringLiteral("/______ID.INI");
const QString snapshotSourceKey = QStringLiteral("Source");

namespace {
// QT_TRANSLATE_NOOP marks the texts for the catalogues without translating them here; written out
// in full, since lupdate does not expand macros.
const char *const kDeviceInfo[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "localization/sn"),
                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "hardware/hw"),
                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "firmware/cpu-fw"),
                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "firmware/apu-fw"),
                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "firmware/cpu-boot"),
                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "firmware/apu-boot"),
                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "hardware/mac")};
// Runs in parallel with kStyleSheets: index 1 is "DarkBlue" here and darkBlue.qss there. A style
// added to one needs its counterpart at the same position in the other.
const char *const kStyleNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "DarkGreen"),
                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "DarkBlue"),
                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "LightCyan")};
// The leading colon makes these paths into the Qt resources. They carry no translation mark, since
// a translated path would no longer open.
const char *const kStyleSheets[] = {":/styles/darkGreen.qss", ":/styles/darkBlue.qss",
                                    ":/styles/lightCyan.qss"};
// One index picks the language in three tables: 1 is "Russian" here, qx410sync_ru.qm in
// kTranslationFiles and qtbase_ru.qm in kQtTranslationFiles. The three must keep the same length
// and order.
const char *const kLanguageNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "English"),
                                      QT_TRANSLATE_NOOP("Ostrel::Constants", "Russian")};
const char *const kTranslationFiles[] = {":/translations/qx410sync_en.qm", ":/translations/qx410sync_ru.qm"};
// These catalogues hold the texts of Qt's own dialogs and buttons, those above the program's
// texts, so a complete change of language takes both files at the same index.
const char *const kQtTranslationFiles[] = {":/translations/qtbase_en.qm", ":/translations/qtbase_ru.qm"};
// A section is known by its position: "Channel plans" is 0, "Snapshots" 5 and "MPEG analysis
// results" 9. A section added anywhere but at the end shifts the ones behind it.
const char *const kSectionNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Channel plans"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "Satellite tables"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "Satellite LNB"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "Channel limits"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "Channel Logs"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "Snapshots"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "RF statistic"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "IPTV statistic"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "Transport streams"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "MPEG analysis results")};
// Twelve columns, from 0 for "Video frequency" to 11 for "Name". The text is also the catalogue
// key: "Standart" stands in both transponder tables too, and one translation serves all three
// because they share the context. A spelling changed here alone would part from that translation.
const char *const kTvSystemColumns[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Video frequency"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Central frequency"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Low frequency"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "High frequency"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Audio offset"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Audio frequency"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Bandwidth"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Video bandwidth"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Standart"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "System"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Id"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Name")};
const char *const kLevelUnitNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "dBuV"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "dBmV"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "dBm")};
// Has the same order as kRowsOfType in the channel model: 0 analog, 2 FM radio, 4 DVB-C, 8 DVB-T2.
// The limit classes are numbered differently, so a channel type is no index into
// limitParameterNames: DVB-T is type 7 here but class 6 there.
const char *const kChannelTypeNames[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Analog"),   QT_TRANSLATE_NOOP("Ostrel::Constants", "Pilot"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "FM radio"), QT_TRANSLATE_NOOP("Ostrel::Constants", "Digital"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "DVB-C"),    QT_TRANSLATE_NOOP("Ostrel::Constants", "J.83-B"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "J.83-C"),   QT_TRANSLATE_NOOP("Ostrel::Constants", "DVB-T"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "DVB-T2")};
// To be read with text(). "H" is also marked as a polarization in the same context, so
// translated() would give this standard the polarization's translation if a catalogue has one.
const char *const kStandardNames[] = {"B", "G", "H", "D", "K", "I", "M", "N"};
// "Auto" is the same catalogue key here and in the FEC tables below, so one translation has to fit
// both uses.
const char *const kColorSystemNames[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Auto"), QT_TRANSLATE_NOOP("Ostrel::Constants", "PAL"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "SECAM"), QT_TRANSLATE_NOOP("Ostrel::Constants", "NTSC")};
const char *const kAudioNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Mono"),
                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "NICAM"),
                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "Stereo")};
const char *const kSnrMethodNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Off"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "Inband"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "Outband")};
// The same order returns in kDvbcLimitNames, moved down by one because the power stands first
// there: QAM256 is index 2 here and its MER limit is row 3.
const char *const kQamNames[] = {"QAM64", "QAM128", "QAM256"};
const char *const kLimitColumns[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Minimum"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "Maximum")};
// These limits compare channels with one another and so belong to no single channel type; they
// fill class 0 of limitParameterNames.
const char *const kGeneralLimitNames[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "All channels maximal level difference, dB"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Analog to digital channels level difference, dB"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Adjacent channels level difference, dB")};
// The %1 stands where the other captions name dB and is to be filled with QString::arg after the
// translation. Filled in earlier, the text would no longer match its catalogue key and would stay
// untranslated.
const char *const kAnalogLimitNames[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Video level, %1"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Video/Audio#1 difference value, dB"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Video/Audio#2 difference value, dB"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Video/Audio-NICAM difference value, dB"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "SNR, dB")};
const char *const kPilotLimitNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Level, %1"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "SNR, dB")};
// A single entry is still written as an array, because the NameTable constructor takes an array
// and deduces the size, here 1, from it.
const char *const kFmLimitNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Level, %1")};
const char *const kDigitalLimitNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Power, %1"),
                                          QT_TRANSLATE_NOOP("Ostrel::Constants", "SNR, dB")};
// The required MER depends on the constellation, hence a row for each QAM. This table is class 5
// of limitParameterNames, so class 5 with row 3 gives "MER/QAM256, dB".
const char *const kDvbcLimitNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Power, %1"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "MER/QAM64, dB"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "MER/QAM128, dB"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "MER/QAM256, dB"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "preBER")};
// A row number means nothing without its class: "MER/QAM64, dB" is row 3 here but row 1 in
// kDvbcLimitNames.
const char *const kDvbtLimitNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Power, %1"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "MER/QPSK, dB"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "MER/QAM16, dB"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "MER/QAM64, dB"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "CBER"),
                                       QT_TRANSLATE_NOOP("Ostrel::Constants", "VBER")};
// The extra row for QAM256 pushes the error rates down by one: "CBER" is row 5 here and row 4 in
// kDvbtLimitNames. The last row is "LBER" in place of "VBER".
const char *const kDvbt2LimitNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Power, %1"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "MER/QPSK, dB"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "MER/QAM16, dB"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "MER/QAM64, dB"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "MER/QAM256, dB"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "CBER"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "LBER")};
const char *const kParameterValueColumns[] = {"Parameter", "Value"};
const char *const kSatelliteRows[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Name"),
                                      QT_TRANSLATE_NOOP("Ostrel::Constants", "Orbital position"),
                                      QT_TRANSLATE_NOOP("Ostrel::Constants", "Range"),
                                      QT_TRANSLATE_NOOP("Ostrel::Constants", "Transponders count"),
                                      QT_TRANSLATE_NOOP("Ostrel::Constants", "Modification date")};
// Not interchangeable with kTransponderRows, which orders the same fields differently: FEC is
// column 3 here but row 5 there, and "Standart" is column 5 here but row 3 there.
const char *const kTransponderColumns[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Frequency"),
                                           QT_TRANSLATE_NOOP("Ostrel::Constants", "Polarization"),
                                           QT_TRANSLATE_NOOP("Ostrel::Constants", "Symbol rate"),
                                           QT_TRANSLATE_NOOP("Ostrel::Constants", "FEC"),
                                           QT_TRANSLATE_NOOP("Ostrel::Constants", "Modulation"),
                                           QT_TRANSLATE_NOOP("Ostrel::Constants", "Standart")};
// To be read with text(), like kStandardNames: "L" is marked as a polarization in the next table,
// and translated() would take the band for it.
const char *const kBandNames[] = {"C", "Ku", "Ka", "L", "S"};
// The linear polarizations come first, at 0 and 1, and the circular ones follow at 2 and 3.
const char *const kPolarizationNames[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "V"), QT_TRANSLATE_NOOP("Ostrel::Constants", "H"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "L"), QT_TRANSLATE_NOOP("Ostrel::Constants", "R")};
// An FEC code has a meaning only together with its table: code 3 is "3/4" here, "2/5" in
// kFecNamesQpsk, "4/5" in kFecNames16apsk and "5/6" in kFecNames32apsk. Code 0 is "Auto" in all
// five.
const char *const kFecNamesDvbs[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Auto"), "1/2", "2/3", "3/4", "5/6", "7/8"};
// The rates rise from 1/4 at code 1 to 9/10 at code 11, so "3/4" is code 7. "Auto" alone is marked
// for translation; the rates are symbols and read the same in any language.
const char *const kFecNamesQpsk[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Auto"),
                                     "1/4",
                                     "1/3",
                                     "2/5",
                                     "1/2",
                                     "3/5",
                                     "2/3",
                                     "3/4",
                                     "4/5",
                                     "5/6",
                                     "8/9",
                                     "9/10"};
// Without a 4/5, this list parts from kFecNames16apsk in its first rates, where code 3 is 3/4 here
// and 4/5 there. From code 4, which is 5/6, the two agree again.
const char *const kFecNames8psk[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Auto"), "3/5", "2/3", "3/4", "5/6", "8/9", "9/10"};
const char *const kFecNames16apsk[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Auto"), "2/3", "3/4", "4/5", "5/6", "8/9", "9/10"};
// Starts at 3/4, so each rate sits one code lower than in kFecNames16apsk: 9/10 is code 5 here and
// code 6 there.
const char *const kFecNames32apsk[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "Auto"), "3/4", "4/5", "5/6", "8/9", "9/10"};
// Runs in the same order as the FEC tables from kFecNamesQpsk to kFecNames32apsk, so modulation 1
// goes with kFecNames8psk. kFecNamesDvbs stands outside this order.
const char *const kModulationNames[] = {"QPSK", "8PSK", "16APSK", "32APSK"};
// Index 0 has a caption of its own, so an unknown standard shows as "<Unknown>", while a code
// outside the table gives an empty text.
const char *const kSatStandardNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "<Unknown>"),
                                         QT_TRANSLATE_NOOP("Ostrel::Constants", "DVB-S"),
                                         QT_TRANSLATE_NOOP("Ostrel::Constants", "DVB-S2")};
// The first three rows have the same index as in kTransponderColumns and so has "Modulation", at
// 4. "PLS" and "DLNB IF", rows 6 and 7, have no column there.
const char *const kTransponderRows[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Frequency"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Polarization"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Symbol rate"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Standart"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "Modulation"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "FEC"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "PLS"),
                                        QT_TRANSLATE_NOOP("Ostrel::Constants", "DLNB IF")};
const char *const kLnbProfileColumns[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB type"),
                                          QT_TRANSLATE_NOOP("Ostrel::Constants", "Satellite")};
const char *const kValueColumn[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Value")};
// Nine rows describe the LNB as a whole before the slots begin, so slot n is row 8 + n: "Slot 1"
// is row 9 and "Slot 8" row 16. A row added above them moves all the slots.
const char *const kLnbRows[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Name"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Type"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Heterodyne selecting"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Polarization selecting"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Swith order"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "DiSEqC 1.0 switch input"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "DiSEqC 1.1 switch input"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Tone burst switch input"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Slot number"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Slot 1"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Slot 2"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Slot 3"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Slot 4"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Slot 5"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Slot 6"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Slot 7"),
                                QT_TRANSLATE_NOOP("Ostrel::Constants", "Slot 8")};
// These names carry no translation mark, unlike the type names that follow, and keep their source
// form in each language.
const char *const kLnbPresetNames[] = {"LO_10750MHz", "LO_5150MHz", "Universal", "Universal SCR"};
// For the first four types the number of local oscillators is the index plus one: index 1 is "LNB
// with 2 LO". The last two types do not follow that rule.
const char *const kLnbTypeNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB with 1 LO"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB with 2 LO"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB with 3 LO"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB with 4 LO"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "SCR LNB"),
                                     QT_TRANSLATE_NOOP("Ostrel::Constants", "DLNB")};
// The 22 kHz tone selects the oscillator here, while the 13/18 V supply selects the polarization
// in kPolarizationSelectingNames. Index 2 is DiSEqC in both tables.
const char *const kHeterodyneSelectingNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Manual"),
                                                 QT_TRANSLATE_NOOP("Ostrel::Constants", "0/22 kHz"),
                                                 QT_TRANSLATE_NOOP("Ostrel::Constants", "DiSEqC")};
// The index counts from 0 and the caption from 1, so the fourth oscillator is index 3.
const char *const kLoNames[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "1st LO"), QT_TRANSLATE_NOOP("Ostrel::Constants", "2nd LO"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "3rd LO"), QT_TRANSLATE_NOOP("Ostrel::Constants", "4th LO")};
const char *const kPolarizationSelectingNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "Without control"),
                                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "13/18 V"),
                                                   QT_TRANSLATE_NOOP("Ostrel::Constants", "DiSEqC")};
// The arrows follow the cable from the LNB through the tone burst switch, TB, and the two DiSEqC
// switches. Orders 1 and 2 differ in which DiSEqC switch comes first after TB.
const char *const kSwitchOrderNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "No"),
                                         QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB->TB->1.1->1.0"),
                                         QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB->TB->1.0->1.1")};
// With "No" at 0 the index equals the number of the input: "LNB 4" is index 4.
const char *const kDiseqc10InputNames[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "No"), QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 1"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 2"), QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 3"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 4")};
// Numbered like the table above, but with sixteen inputs, so it has seventeen entries and "LNB 16"
// is index 16. An index above 4 has no counterpart in kDiseqc10InputNames.
const char *const kDiseqc11InputNames[] = {
    QT_TRANSLATE_NOOP("Ostrel::Constants", "No"),     QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 1"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 2"),  QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 3"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 4"),  QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 5"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 6"),  QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 7"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 8"),  QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 9"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 10"), QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 11"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 12"), QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 13"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 14"), QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 15"),
    QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB 16")};
// A tone burst tells two positions apart, so there are just A and B after "No".
const char *const kToneBurstInputNames[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "No"),
                                            QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB A"),
                                            QT_TRANSLATE_NOOP("Ostrel::Constants", "LNB B")};
const char *const kLoRows[] = {QT_TRANSLATE_NOOP("Ostrel::Constants", "LO frequency"),
                               QT_TRANSLATE_NOOP("Ostrel::Constants", "Band minimal frequency"),
                               QT_TRANSLATE_NOOP("Ostrel::Constants", "Band maximal frequency"),
                               QT_TRANSLATE_NOOP("Ostrel::Constants", "Polarization"),
                               QT_TRANSLATE_NOOP("Ostrel::Constants", "LO selecting")};
} // namespace

// The same seven paths in the same order as kDeviceInfo: "hardware/mac" is index 6 in both. The
// key has to stay as it is, while deviceInfoNames gives the translated caption for the same index.
const QStringList deviceInfoKeys = {QStringLiteral("localization/sn"),   QStringLiteral("hardware/hw"),
                                    QStringLiteral("firmware/cpu-fw"),   QStringLiteral("firmware/apu-fw"),
                                    QStringLiteral("firmware/cpu-boot"), QStringLiteral("firmware/apu-boot"),
                                    QStringLiteral("hardware/mac")};

// A table takes its length from the array, so an entry added above needs no count changed here.
// The constructor is constexpr and the arrays are static, so the tables are ready before any code
// runs; the QString constants and the lists are built during start-up, and another file's static
// initialiser cannot count on them.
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

// The list holds addresses of the tables above, which live as long as the program, and owns none
// of them. The order sets the class numbers: class 1 is analog, 3 FM, 5 DVB-C and 7 DVB-T2. J.83-B
// and J.83-C have no class of their own.
const QList<const NameTable *> limitParameterNames = {
    &generalLimitNames, &analogLimitNames, &pilotLimitNames, &fmLimitNames,
    &digitalLimitNames, &dvbcLimitNames,   &dvbtLimitNames,  &dvbt2LimitNames};

} // namespace Constants

namespace Settings {

// Each key is the very name its value is stored under, with the group before the slash. A value
// already saved is found only under the same spelling, so a changed key leaves it behind unread.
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
// A file name, unlike its neighbours, which are keys; the leading slash joins it to a folder path
// that ends without one.
const QString installationRecordFile = QStringLiteral("/settings.dat");

} // namespace Settings
} // namespace Ostrel
