/*
 * Checks the English and Russian translation catalogues at two stages: the .ts files in the source
 * tree and the compiled .qm files in the program's resources. The first two tests parse the .ts
 * files into maps keyed by context, source and comment, and gather the deviations into one report
 * per language. The later ones look texts up in the compiled catalogues, directly or through the
 * application's language setting. That setting outlives a test, so the two tests that change it
 * end on language 0, English. The first test also runs the update script, so it needs bash and
 * whatever that script needs.
 */
#include "appearance.h"
#include "constants.h"
#include "units.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <tuple>

namespace {

// finished becomes true only when a translation element without a type attribute is read, so a
// message that lacks the element counts as unfinished.
struct Entry
{
    QString translation;
    bool finished = false;
};

// context, source, comment
using Key = std::tuple<QString, QString, QString>;

// Walks the XML of a .ts file once, collecting the parts of a message and storing them at its
// closing tag. The error text is written only on failure and never cleared, so the caller passes
// an empty string and checks it before using the map: a file that breaks off in the middle still
// returns the entries read up to that point.
QMap<Key, Entry> readCatalogue(const QString &path, QString *error)
{
    QMap<Key, Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context, source, comment;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The name is a view into the reader's data, which the next read may invalidate, so
            // each branch reads on only after the last comparison. Elements not listed here, such
            // as source locations, are passed over.
            const auto name = xml.name();
            if (name == QLatin1String("name")) {
                // The context's name stands once before its messages, so unlike source and comment
                // it is kept from one message to the next. readElementText() stops at the closing
                // tag and raises an XML error on a child element, so a translation split into
                // plural forms would make the whole catalogue fail to read.
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                // Without this reset a message that has no comment would inherit the one before
                // it. Its key would then be wrong, and it would be reported both as missing and as
                // no longer in the source.
                source.clear();
                comment.clear();
                entry = Entry();
            } else if (name == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (name == QLatin1String("comment")) {
                comment = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                // The attribute is absent on a finished text. A value such as "unfinished" or
                // "vanished" makes the entry count as not finished.
                entry.finished = type.isEmpty();
                entry.translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // Messages marked as vanished are stored too, which is how they come to be reported as
            // no longer in the source. If a key occurs twice, the later message replaces the
            // earlier one.
            entries.insert(Key(context, source, comment), entry);
        }
    }
    if (xml.hasError())
        *error = path + QStringLiteral(": ") + xml.errorString();
    return entries;
}

// The marks a translation must keep: %1 and its kin, line breaks, bracketed keys.
QStringList placeholders(const QString &text)
{
    // A plain newline is no mark, so a translation may drop it: "File \"%1\" wasn't save.\nCheck
    // entered values" yields just "%1". Blanks are removed from each mark, so a break tag with a
    // blank before its slash equals one without, while a tag with no slash stays a different mark.
    static const QRegularExpression mark(QStringLiteral("%\\d+|<br\\s*/?>|\\[[^\\]]*\\]"));
    QStringList marks;
    for (auto match = mark.globalMatch(text); match.hasNext();)
        marks << match.next().captured(0).remove(QLatin1Char(' '));
    // Sorting lets a translation change the order of its marks, as "%2 from %1" for "%1 to %2".
    // Repeats are kept, so using a mark twice where the source has it once is still a difference.
    marks.sort();
    return marks;
}

// Gives one indented report line with the source text and, if there is one, the comment. The
// context is left out because the reports group their lines by it.
QString describe(const Key &key)
{
    const QString comment =
        std::get<2>(key).isEmpty() ? QString() : QStringLiteral(" (%1)").arg(std::get<2>(key));
    // Both values go in through one arg() call, which does not look for place markers in what it
    // has inserted. With two chained calls, a source such as "Copying %1 to %2" would have its own
    // %2 replaced by the comment. The source is escaped much as the .ts file writes it, which
    // helps in searching for it there.
    return QStringLiteral("    \"%1\"%2").arg(std::get<1>(key).toHtmlEscaped(), comment);
}

QString translated(const QTranslator &translator, const char *context, const char *source,
                   const char *comment)
{
    // Asks the translator itself, which gives an empty result for an unknown text.
    // QCoreApplication::translate() would give back the source instead, and a row whose wording
    // equals its source would pass without an entry.
    return translator.translate(context, source, comment);
}

} // namespace

// Compares in both directions: each text found in the source must have a usable entry in the
// catalogue, and each catalogue entry must still have its text in the source. The probe is written
// to a fresh temporary directory, so it starts without older entries and the catalogues of the
// source tree are only read.
TEST(Catalogues, EverySourceTextHasAFinishedEntryInBothWithTheSamePlaceholders)
{
    // The source's texts as lupdate finds them, through the same script that updates the catalogues.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString probe = work.filePath(QStringLiteral("probe.ts"));
    QProcess lupdate;
    // OSTREL_SOURCE_DIR has to be a string literal, since it is joined to the path at compile
    // time. The probe path is the script's one argument and is read back below as its result.
    lupdate.start(QStringLiteral("bash"),
                  {QStringLiteral(OSTREL_SOURCE_DIR "/scripts/update_translations.sh"), probe});
    // Waits up to two minutes. The result is also false when bash could not be started, so this
    // message can mean that as well as a script that hangs.
    ASSERT_TRUE(lupdate.waitForFinished(120000)) << "lupdate did not finish";
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    QString error;
    const QMap<Key, Entry> source = readCatalogue(probe, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Guards against a run that succeeds but finds next to nothing, for which the search for
    // missing texts below would have little or nothing to compare.
    ASSERT_GT(source.size(), 100);

    for (const char *language : {"en", "ru"}) {
        const QString path =
            QStringLiteral(OSTREL_SOURCE_DIR "/resources/translations/qx410sync_%1.ts").arg(language);
        const QMap<Key, Entry> catalogue = readCatalogue(path, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();

        QMap<QString, QStringList> missing, unfinished, marks, stale;
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            const QString &context = std::get<0>(it.key());
            const auto found = catalogue.constFind(it.key());
            // The conditions form one chain, so a text is reported under one heading at most, the
            // first that applies. The order matters: found may be read only once it is known not
            // to be the end, and marks are compared only for a finished, non-empty translation.
            if (found == catalogue.cend())
                missing[context] << describe(it.key());
            else if (!found->finished || found->translation.isEmpty())
                unfinished[context] << describe(it.key());
            // A single blank is a wording of its own, without marks.
            else if (found->translation != QLatin1String(" ") &&
                     placeholders(found->translation) != placeholders(std::get<1>(it.key())))
                marks[context] << describe(it.key()) + QStringLiteral(" -> \"%1\"").arg(found->translation);
        }
        // The comment is part of the key, so changing a text or just its comment in the source
        // gives two reports: the new key as missing and the old one here.
        for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it)
            if (!source.contains(it.key()))
                stale[std::get<0>(it.key())] << describe(it.key());

        QString report;
        // The headings are printed in this order. The maps are held by pointer, so nothing is
        // copied, and they stay alive until the report is complete.
        const std::pair<const char *, const QMap<QString, QStringList> *> groups[] = {
            {"missing (run scripts/update_translations.sh)", &missing},
            {"unfinished", &unfinished},
            {"placeholders differ", &marks},
            {"no longer in the source (run scripts/update_translations.sh)", &stale}};
        for (const auto &group : groups) {
            // Maps iterate in key order, so the contexts come out sorted and the report is the
            // same from run to run. Empty groups add nothing, which is why an empty report means
            // that the catalogue agrees with the source.
            for (auto it = group.second->cbegin(); it != group.second->cend(); ++it)
                report += QStringLiteral("%1, %2, context %3:\n%4\n")
                              .arg(QFileInfo(path).fileName(), QLatin1String(group.first), it.key(),
                                   it.value().join(QLatin1Char('\n')));
        }
        // An expectation and not an assertion, so that the Russian catalogue is still examined
        // when the English one has failed.
        EXPECT_TRUE(report.isEmpty()) << report.toStdString();
    }
}

// Holds the translation comments to a fixed vocabulary. The comment is part of the lookup key, so
// two spellings for one role would split a text into two entries that have to be translated
// separately. A new kind of text needs its name added to this list before its comment passes.
TEST(Catalogues, EveryCommentNamesARoleOrAKindOfWidget)
{
    // The roles of the program's texts, then one name per kind of widget for a text that plays
    // none of them. A comment names a kind of text, never where one stands, so that texts of one
    // kind carry one comment everywhere.
    const QStringList names = {QStringLiteral("dialog message"),   QStringLiteral("dialog title"),
                               QStringLiteral("window title"),     QStringLiteral("notifyMessage"),
                               QStringLiteral("contextmenu item"), QStringLiteral("operation description"),
                               QStringLiteral("button tooltip"),   QStringLiteral("file tooltip"),
                               QStringLiteral("field label"),      QStringLiteral("radio button"),
                               QStringLiteral("check box"),        QStringLiteral("button"),
                               QStringLiteral("editor tooltip"),   QStringLiteral("pane text"),
                               QStringLiteral("tab text")};
    for (const char *language : {"en", "ru"}) {
        const QString path =
            QStringLiteral(OSTREL_SOURCE_DIR "/resources/translations/qx410sync_%1.ts").arg(language);
        QString error;
        const QMap<Key, Entry> catalogue = readCatalogue(path, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // Without a minimum size, a catalogue that parses but holds almost no messages would pass,
        // having no comments to object to.
        ASSERT_GT(catalogue.size(), 100);

        // Texts without a comment stay allowed: the lookup tables are translated without one.
        QMap<QString, QStringList> stray;
        for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) {
            const QString &comment = std::get<2>(it.key());
            // The whole comment must match, including case: "dialog titles" or "Button" would be
            // reported. Finished, unfinished and vanished entries are all examined, since the
            // reader keeps them all.
            if (!comment.isEmpty() && !names.contains(comment))
                stray[std::get<0>(it.key())] << describe(it.key());
        }
        QString report;
        for (auto it = stray.cbegin(); it != stray.cend(); ++it)
            report += QStringLiteral("%1, comment names no role, context %2:\n%3\n")
                          .arg(QFileInfo(path).fileName(), it.key(), it.value().join(QLatin1Char('\n')));
        EXPECT_TRUE(report.isEmpty()) << report.toStdString();
    }
}

// Pins the English wording where it was chosen apart from the source text, along with two texts
// that deliberately read the same as their source. The check runs on the compiled catalogue in the
// resources, so it also fails when a .ts file was changed but the .qm file was not rebuilt from
// it.
TEST(Catalogues, EnglishShowsTheProgramsOwnWording)
{
    struct Rewording
    {
        // One source may read differently by context: "Name:" becomes "Satellite name:" in SatView
        // and "LNB profile name:" in LnbView.
        const char *context;
        // A lookup key that must repeat the source letter for letter, including its spelling:
        // "Standart" is what finds "Standard".
        const char *source;
        // Null asks for the entry without a comment. The comment can decide the wording:
        // "Initialize device" in MainWindow reads "Device initialization" as a dialog title but
        // stays unchanged as a context menu item.
        const char *comment;
        // A title meant to look empty is one blank, not an empty string: the comparison with the
        // source above counts an empty translation as unfinished.
        const char *english;
    };
    const Rewording rewordings[] = {
        {"Ostrel::Constants", "Satellite tables", nullptr, "Satellites"},
        {"Ostrel::Constants", "Satellite LNB", nullptr, "LNB profiles"},
        {"Ostrel::Constants", "Channel limits", nullptr, "Limit plans"},
        {"Ostrel::Constants", "RF statistic", nullptr, "RF statistics"},
        {"Ostrel::Constants", "IPTV statistic", nullptr, "IPTV statistics"},
        {"Ostrel::Constants", "localization/sn", nullptr, "Serial number"},
        {"Ostrel::Constants", "hardware/hw", nullptr, "Hardware version"},
        {"Ostrel::Constants", "firmware/cpu-fw", nullptr, "CPU firmware version"},
        {"Ostrel::Constants", "firmware/apu-fw", nullptr, "APU firmware version"},
        {"Ostrel::Constants", "firmware/cpu-boot", nullptr, "CPU bootloader version"},
        {"Ostrel::Constants", "firmware/apu-boot", nullptr, "APU bootloader version"},
        {"Ostrel::Constants", "hardware/mac", nullptr, "MAC address"},
        {"Ostrel::Constants", "DarkGreen", nullptr, "Dark green"},
        {"Ostrel::Constants", "DarkBlue", nullptr, "Dark blue"},
        {"Ostrel::Constants", "LightCyan", nullptr, "Light cyan"},
        {"Ostrel::Constants", "Standart", nullptr, "Standard"},
        {"Ostrel::Constants", "All channels maximal level difference, dB", nullptr,
         "All channels level difference, dB"},
        {"Ostrel::Constants", "Analog to digital channels level difference, dB", nullptr,
         "Analog-to-Digital channels level difference, dB"},
        {"Ostrel::Constants", "Video/Audio#1 difference value, dB", nullptr,
         "Video-to-Audio-1 difference, dB"},
        {"Ostrel::Constants", "Video/Audio#2 difference value, dB", nullptr,
         "Video-to-Audio-2 difference, dB"},
        {"Ostrel::Constants", "Video/Audio-NICAM difference value, dB", nullptr,
         "Video-to-NICAM difference, dB"},
        {"Ostrel::Constants", "Transponders count", nullptr, "Transponders number"},
        {"Ostrel::Constants", "<Unknown>", nullptr, "<unknown>"},
        {"Ostrel::Constants", "Swith order", nullptr, "Switch order"},
        {"Ostrel::Models::Section", "Reading section: %1", "operation description", "Reading files: %1"},
        {"Ostrel::Models::Section", "Copying %1 to %2", "operation description", "Copying from %1 to %2"},
        {"Ostrel::Models::Section", "Moving %1 to %2", "operation description", "Moving from %1 to %2"},
        {"Ostrel::Models::ChannelModel", "Standart", nullptr, "Standard"},
        {"Ostrel::Models::SatelliteModel", "<Unknown>", nullptr, "<unknown>"},
        {"Ostrel::Views::WaitWindow", "In progress...", nullptr, "Moving files..."},
        {"Ostrel::Views::MainWindow", "Devices", nullptr, "External devices"},
        {"Ostrel::Views::MainWindow", "My PC", nullptr, "My Computer"},
        {"Ostrel::Views::MainWindow", "Configuration", nullptr, "Settings"},
        {"Ostrel::Views::MainWindow", "Unsaved changes", "dialog title", "Quit the program?"},
        {"Ostrel::Views::MainWindow", "Found results", "dialog title", "Measurement results"},
        {"Ostrel::Views::MainWindow", "There are(is) %1 results on device %2.<br/>Download them?",
         "dialog message", "%1 measurement results files found on %2.<br/>Move them to \"My Computer\"?"},
        {"Ostrel::Views::MainWindow", "Initialize device", "dialog title", "Device initialization"},
        {"Ostrel::Views::MainWindow", "Successfull!", "dialog message", "Drive is ready for operating"},
        {"Ostrel::Views::MainWindow", "Failed!", "dialog message", "Failed to initialize drive"},
        // Worded in lower case, unlike its siblings.
        {"Ostrel::Views::MainWindow", "Do you really want to copy selected items?", "dialog message",
         "copy selected files?"},
        {"Ostrel::Views::MainWindow", "Canceled", "notifyMessage", "Action is cancelled"},
        {"Ostrel::Views::MainWindow", "Copying", "operation description", "Copying files..."},
        {"Ostrel::Views::MainWindow", "File already exist", "dialog title", "File already exists"},
        {"Ostrel::Views::MainWindow", "%1 files was copied", "notifyMessage", "%1 files copied"},
        {"Ostrel::Views::MainWindow", "Move", "dialog title", "Moving files"},
        {"Ostrel::Views::MainWindow", "Do you really want to move selected items?", "dialog message",
         "Move selected files?"},
        {"Ostrel::Views::MainWindow", "Moving", "operation description", "Moving files..."},
        {"Ostrel::Views::MainWindow", "%1 files was moved", "notifyMessage", "%1 files moved"},
        {"Ostrel::Views::MainWindow", "%1 files was downloaded", "notifyMessage", "%1 files moved"},
        {"Ostrel::Views::MainWindow", "Download", "dialog title", "Moving measurement results files"},
        {"Ostrel::Views::MainWindow", "Do you really want to download all results<br/>from devices %1?",
         "dialog message", "Move all the measurement results files <br/>from %1 to \"My Computer\"?"},
        {"Ostrel::Views::MainWindow", "Remove files", "dialog title", "Delete files"},
        {"Ostrel::Views::MainWindow", "Do you really want to remove selected file(s)?", "dialog message",
         "Delete selected files?"},
        {"Ostrel::Views::MainWindow", "%1 file(s) was successfully removed", "notifyMessage",
         "%1 files deleted"},
        {"Ostrel::Views::MainWindow", "No files was removed", "notifyMessage", "No files deleted"},
        {"Ostrel::Views::MainWindow", "Clear sections", "dialog title", "Delete all the files"},
        {"Ostrel::Views::MainWindow", "Do you really want to clear selected section(s)?", "dialog message",
         "Delete all the files of selected types?"},
        {"Ostrel::Views::MainWindow", "%1 files was removed", "notifyMessage", "%1 files deleted"},
        {"Ostrel::Views::MainWindow", "Remove file(s)", "contextmenu item", "Delete file(s)"},
        {"Ostrel::Views::MainWindow", "Show in folder", "contextmenu item", "Open containing folder"},
        {"Ostrel::Views::MainWindow", "Clear section(s)", "contextmenu item", "Delete all files"},
        {"Ostrel::Views::MainWindow", "Copy to My PC", "contextmenu item", "Copy to \"My Computer\""},
        {"Ostrel::Views::MainWindow", "Move to My PC", "contextmenu item", "Move to \"My Computer\""},
        {"Ostrel::Views::MainWindow", "Download all results", "contextmenu item",
         "Move all the measurement results files"},
        {"Ostrel::Views::FileView", "Reload file [%1]", "button tooltip", "Discard changes [%1]"},
        {"Ostrel::Views::FileView", "Can't save", "dialog title", "Failed to save file"},
        {"Ostrel::Views::FileView", "Device for this file was disconnected.<br>Changes won't save.",
         "dialog message", "Device was disconnected.<br>Changes won't save."},
        {"Ostrel::Views::FileView", "Save?", "dialog message", "Save changes?"},
        {"Ostrel::Views::FileView", "Error", "dialog title", " "},
        {"Ostrel::Views::FileView", "File \"%1\" wasn't save.", "dialog message",
         "Failed to save file \"%1\""},
        {"Ostrel::Views::FileView", "File \"%1\" was successfully saved.", nullptr, "File \"%1\" saved"},
        {"Ostrel::Views::FileView", "Reload?", "dialog title", " "},
        {"Ostrel::Views::FileView", "Discard all changes and reload file?", "dialog message",
         "Discard changes?"},
        {"Ostrel::Views::FileView", "Can't reload", "dialog title", "Failed to discard changes"},
        {"Ostrel::Views::FileView", "Device for this file was disconnected.", "dialog message",
         "Device was disconnected."},
        {"Ostrel::Views::FileView", "Error", nullptr, " "},
        {"Ostrel::Views::FileView", "File \"%1\" wasn't save.\nCheck entered values", nullptr,
         "File \"%1\" wasn't saved. Check entered data"},
        {"Ostrel::Views::FileListView", "Uninitialized device", nullptr, "Drive is not initialized"},
        {"Ostrel::Views::FileListView", "Try to initialize?", nullptr, "Initialize drive?"},
        {"Ostrel::Views::FileListView", "Can't initialize device", nullptr, "Failed to initialize drive"},
        {"Ostrel::Views::ChPlanView", "Channel Plan name:", nullptr, "Channel plan name:"},
        {"Ostrel::Views::ChPlanView", "Add new channels [Ctrl+N]", nullptr, "Add channel [Ctrl+N]"},
        {"Ostrel::Views::ChPlanView", "Remove selected channels [Del]", nullptr,
         "Delete selected channels [Del]"},
        {"Ostrel::Views::ChPlanView", "Remove all channels [Ctrl+X]", nullptr,
         "Delete all channels [Ctrl+X]"},
        {"Ostrel::Views::ChPlanView", "Information about channels [Ctrl+I]", nullptr,
         "Channel plan information [Ctrl+I]"},
        {"Ostrel::Views::ChPlanView", "Edit current channel [Enter]", nullptr,
         "Edit selected channel [Enter]"},
        {"Ostrel::Views::ChPlanView", "Operation failed", "dialog title", " "},
        {"Ostrel::Views::ChPlanView", "Can't create new channel", nullptr, "Failed to add channel"},
        {"Ostrel::Views::ChPlanView", "Count", nullptr, "Channels number"},
        {"Ostrel::Views::ChPlanView", "Add", nullptr, "Add channel"},
        {"Ostrel::Views::ChPlanView", "Edit", nullptr, "Edit channel"},
        {"Ostrel::Views::ChPlanView", "Delete", nullptr, "Delete channel"},
        {"Ostrel::Views::LmPlanView", "Channel limit name:", nullptr, "Limit plan name:"},
        {"Ostrel::Views::SatView", "Name:", nullptr, "Satellite name:"},
        {"Ostrel::Views::SatView", "Remove current transponder [Del]", nullptr,
         "Remove selected transponder [Del]"},
        {"Ostrel::Views::SatView", "Edit current transponder [Enter]", nullptr,
         "Edit selected transponder [Enter]"},
        {"Ostrel::Views::SatView", "Failed", "dialog title", " "},
        {"Ostrel::Views::SatView", "Can't create new transponder", "dialog message",
         "Failed to add new transponder"},
        {"Ostrel::Views::SatView", "Add", nullptr, "Add transponder"},
        {"Ostrel::Views::SatView", "Edit", nullptr, "Edit transponder"},
        {"Ostrel::Views::SatView", "Delete", nullptr, "Delete transponder"},
        {"Ostrel::Views::LnbView", "Name:", nullptr, "LNB profile name:"},
        {"Ostrel::Views::LnbCfgView", "Common", nullptr, "Profile"},
        {"Ostrel::Views::LnbCfgView", "Name:", nullptr, "Satellite name:"},
        {"Ostrel::Views::LnbCfgView", "Change LNB type", nullptr, "Select LNB profile type"},
        {"Ostrel::Views::LnbCfgView", "Change satellite", nullptr, "Select satellite"},
        {"Ostrel::Views::LnbCfgView", "Show main satellite settings", nullptr, "Satellite information"},
        {"Ostrel::Views::LnbCfgView", "Remove transponder", nullptr, "Remove selected transponder"},
        {"Ostrel::Views::LnbCfgView", "Edit transponder", nullptr, "Edit selected transponder"},
        {"Ostrel::Views::LnbCfgView", "Select LNB type:", nullptr, "Select LNB profile"},
        {"Ostrel::Views::LnbCfgView", "Select satellite:", nullptr, "Select satellite"},
        {"Ostrel::Views::LnbCfgView", "Failed", "dialog title", " "},
        {"Ostrel::Views::LnbCfgView", "Can't create new transponder", "dialog message",
         "Failed to add new transponder"},
        {"Ostrel::Views::LnbCfgView", "Add", "contextmenu item", "Add transponder"},
        {"Ostrel::Views::LnbCfgView", "Edit", "contextmenu item", "Edit transponder"},
        {"Ostrel::Views::LnbCfgView", "Delete", "contextmenu item", "Delete transponder"},
        {"Ostrel::Views::CsvFileView", "Open with default app", nullptr, "Open in default application"},
        {"Ostrel::Views::ConfigurationDialog", "Configuration", "dialog title", "Settings"},
        {"Ostrel::Views::ConfigurationDialog", "Configuration", "window title", "Settings"},
        {"Ostrel::Views::ConfigurationDialog", "Tv system", "field label", "TV channel template"},
        {"Ostrel::Views::ConfigurationDialog", "Changes will be applyed after restart", "dialog title",
         "Changes will be applied on restart"},
        {"Ostrel::Views::ConfigurationDialog", "Restart program now (unsaved file changes will be lost) ?",
         "dialog message",
         "Restart the program now? You will be asked first whether to save modified files."},
        {"Ostrel::Views::AddChannelDialog", "Add new channel", "dialog title", "New channel"},
        {"Ostrel::Views::AddChannelDialog", "Several channels", "radio button", "Channels group"},
        {"Ostrel::Views::AddChannelDialog", "Channel from", "field label", "from"},
        {"Ostrel::Views::AddChannelDialog", "Channel to", "field label", "to"},
        {"Ostrel::Views::AddChannelDialog", "Channels count", "field label", "Channels number"},
        {"Ostrel::Views::AddChannelDialog", "Gaps between channels", "check box", "Through one"},
        {"Ostrel::Views::EditTransponderDialog", "Edit transponder", "dialog title",
         "Transponder parameters"},
        {"Ostrel::Views::MainWindow", "Warning", "dialog title", " "},
        {"Ostrel::Views::MainWindow", "Tv system not configured", "dialog message",
         "TV channels templater is not specified"},
        {"Ostrel::Views::MainWindow", "Error", "dialog title", "Failed to read file"},
        {"Ostrel::Views::MainWindow", "File corrupted", "dialog message", "File is corrupted"},
        // Kept as they are.
        {"Ostrel::Constants", "Channel plans", nullptr, "Channel plans"},
        {"Ostrel::Views::MainWindow", "Initialize device", "contextmenu item", "Initialize device"},
    };
    // This translator is not installed in the application, so the rows are checked against English
    // whatever language is set at the time. Loading is asserted because without a catalogue every
    // row would fail and hide the cause.
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/translations/qx410sync_en.qm")));
    for (const Rewording &r : rewordings)
        EXPECT_EQ(translated(english, r.context, r.source, r.comment), QString::fromUtf8(r.english))
            << r.context << " \"" << r.source << "\"";
}

// QTranslator looks for the text with its comment first and, if that fails, once more without. A
// mistyped comment in the program therefore goes unnoticed where a plain entry exists and shows
// that entry's wording. Where there is none, the lookup finds nothing.
TEST(Catalogues, LookupWithAnUnknownCommentFallsBackToTheEntryWithout)
{
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/translations/qx410sync_en.qm")));
    // "section name" is not among the allowed comments, so no entry can match it directly and the
    // answer has to come from the entry without a comment.
    EXPECT_EQ(english.translate("Ostrel::Constants", "Satellite tables", "section name"),
              QStringLiteral("Satellites"));
    EXPECT_EQ(english.translate("Ostrel::Views::FileView", "Error", "message title"), QStringLiteral(" "));
}

// Reads the same table under both languages. Index 1 gives "Satellites" and, after the switch, its
// Russian name, so the text must be looked up at the time of the call and not stored when the
// table is built.
TEST(Catalogues, SectionNamesReadInTheChosenLanguage)
{
    using Ostrel::Constants::sectionNames;
    // Sets the language explicitly and does not rely on what an earlier test left behind. 0 is
    // English and 1 is Russian.
    Ostrel::App::setApplicationLanguage(0);
    EXPECT_EQ(sectionNames.translated(1), QStringLiteral("Satellites"));
    EXPECT_EQ(sectionNames.translated(2), QStringLiteral("LNB profiles"));
    EXPECT_EQ(sectionNames.translated(3), QStringLiteral("Limit plans"));
    EXPECT_EQ(sectionNames.translated(6), QStringLiteral("RF statistics"));
    EXPECT_EQ(sectionNames.translated(7), QStringLiteral("IPTV statistics"));
    EXPECT_EQ(sectionNames.translated(0), QStringLiteral("Channel plans"));
    Ostrel::App::setApplicationLanguage(1);
    EXPECT_EQ(sectionNames.translated(1), QStringLiteral("Спутники"));
    // Puts English back for the tests that follow. The checks above are expectations, which do not
    // leave the test early, so a failed comparison cannot skip this line.
    Ostrel::App::setApplicationLanguage(0);
}

// Formats the same values under both languages. Only the unit is translated: the number keeps its
// decimal point in Russian, as in "2.5 ГГц".
TEST(Catalogues, UnitNamesReadInTheChosenLanguage)
{
    using namespace Ostrel::Units;
    struct Case
    {
        // The kinds of quantity share this one type and the formatter gets nothing else to tell
        // them apart, so the value itself must carry its kind: the same scale 1e6 gives "MHz" for
        // a frequency and "MSps" for a symbol rate.
        Value value;
        const char *english;
        const char *russian;
    };
    // The scale is given as a factor, 1e6 for mega, or as a power of ten, 9 for giga. The number
    // is shown as it was passed, not multiplied out: 5 at the unmatched scale of 100 reads "5 Hz",
    // not "500 Hz". Unicode has two look-alike characters for both micro and ohm, so a sign typed
    // anew here may no longer match the one in the program.
    const Case cases[] = {
        {Frequency(474, 1e6), "474 MHz", "474 МГц"},
        {Frequency(2.5, 9), "2.5 GHz", "2.5 ГГц"},
        {Frequency(5, 100.0), "5 Hz", "5 Гц"}, // no unit of that scale: the base unit
        {SymbolRate(27.5, 1e6), "27.5 MSps", "27.5 Мсим/с"},
        {SymbolRate(750, 1e3), "750 kSps", "750 ксим/с"},
        // Keys beyond ASCII must match the catalogue byte for byte.
        {Capacitance(4.7, 1e-6), "4.7 µF", "4.7 мкФ"},
        {Resistance(75, 1), "75 Ω", "75 Ом"},
    };
    // Russian comes first so that the loop ends with English set, the state later tests should
    // find. Turning the order round would need a separate reset after the loop.
    for (unsigned language : {1u, 0u}) {
        Ostrel::App::setApplicationLanguage(language);
        for (const Case &c : cases)
            EXPECT_EQ(UnitsToString(c.value, true), QString::fromUtf8(language ? c.russian : c.english))
                << "language " << language << ": " << c.english;
    }
}

// Russian nouns change with the number: 1 файл, 2 файла, 5 файлов. With the count after a colon,
// "Скопировано файлов: 1" and "Скопировано файлов: 5" are both correct, so one text serves every
// number. The templates are compared with %1 still in place.
TEST(Catalogues, RussianCountsReadRightForEveryNumber)
{
    // The count stands after a colon, so no plural form has to agree with it.
    const std::pair<const char *, const char *> counts[] = {
        {"%1 files was copied", "Скопировано файлов: %1"},
        {"%1 files was moved", "Перемещено файлов: %1"},
        {"%1 files was downloaded", "Перенесено файлов: %1"},
        {"%1 file(s) was successfully removed", "Удалено файлов: %1"},
        {"%1 files was removed", "Удалено файлов: %1"},
    };
    // Loaded apart from the application's language, so this test neither depends on that setting
    // nor changes it.
    QTranslator russian;
    ASSERT_TRUE(russian.load(QStringLiteral(":/translations/qx410sync_ru.qm")));
    // Two sources may share one wording, as the two removal messages do. The sources are the same
    // keys that the English rewordings use, so a message reworded in the program has to be changed
    // in both tests.
    for (const auto &count : counts)
        EXPECT_EQ(russian.translate("Ostrel::Views::MainWindow", count.first, "notifyMessage"),
                  QString::fromUtf8(count.second));
}
