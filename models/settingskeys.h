// Keys of the program's settings, and the installation record's file name.
#pragma once

#include <QString>

namespace Ostrel {
namespace Settings {

extern const QString isMaximizedScreenKey; // defined, never read or written
extern const QString tvSystemKey;
extern const QString levelUnitsKey;
extern const QString applicationDateTimeKey;
extern const QString geometryKey;
extern const QString windowStateKey;
extern const QString styleKey;
extern const QString languageKey;
extern const QString fontPointSizeKey;
extern const QString snapshotScaleKey;
extern const QString installationRecordFile; // appended to the application's folder

} // namespace Settings
} // namespace Ostrel
