// The installation record: "settings.dat" beside the program file, written once by the installer
// (option -r) and only read afterwards. Two decimal lines, each ended by LF: the installation
// stamp (seconds since 1970, UTC) and the language chosen at installation. A stamp of 0, a missing
// file or a line that is no unsigned 32-bit number reads as 0, which means "not installed".
#pragma once

#include <QString>

class QSettings;

namespace Ostrel {
namespace App {

// The record's path: the application's folder followed by "/settings.dat".
QString installRecordPath();

// Creates the record when no file of that name exists; an existing record is never touched, and
// a record that cannot be created is silently not written.
void writeInstallFile(unsigned stamp, unsigned languageIndex);
void writeInstallFile(const QString &path, unsigned stamp, unsigned languageIndex);

// Line 1 (the stamp) and line 2 (the language) of the record, 0 when unreadable.
unsigned readInstallDateTime();
unsigned readInstallDateTime(const QString &path);
unsigned readInstallLanguage();
unsigned readInstallLanguage(const QString &path);

// The settings belong to the installation with this stamp: they hold "common/ApplicationDateTime"
// and it equals the stamp. Absent is never the same, not even for a stamp of 0.
bool isSameApplicationDateTime(QSettings &settings, unsigned stamp);

} // namespace App
} // namespace Ostrel
