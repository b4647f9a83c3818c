#include "installation.h"

#include "settingskeys.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTextStream>

namespace Ostrel {
namespace App {

namespace {
// The line-th line (from 1) as an unsigned 32-bit decimal number; 0 when absent or not a number.
unsigned readRecordLine(const QString &path, int line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QTextStream stream(&file);
    QString text;
    for (int i = 0; i < line; ++i) {
        if (stream.atEnd())
            return 0;
        text = stream.readLine();
    }
    bool ok = false;
    const unsigned value = text.toUInt(&ok, 10);
    return ok ? value : 0;
}
} // namespace

QString installRecordPath()
{
    return QCoreApplication::applicationDirPath() + Settings::installationRecordFile;
}

void writeInstallFile(unsigned stamp, unsigned languageIndex)
{
    writeInstallFile(installRecordPath(), stamp, languageIndex);
}

void writeInstallFile(const QString &path, unsigned stamp, unsigned languageIndex)
{
    // NewOnly makes the existence test and the creation one step, so a record that appears in
    // between is not overwritten either.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    const QByteArray record = QByteArray::number(stamp) + '\n' + QByteArray::number(languageIndex) + '\n';
    // A half-written record would block every later registration: leave no trace instead.
    if (file.write(record) != record.size() || !file.flush())
        file.remove();
}

unsigned readInstallDateTime()
{
    return readInstallDateTime(installRecordPath());
}

unsigned readInstallDateTime(const QString &path)
{
    return readRecordLine(path, 1);
}

unsigned readInstallLanguage()
{
    return readInstallLanguage(installRecordPath());
}

unsigned readInstallLanguage(const QString &path)
{
    return readRecordLine(path, 2);
}

bool isSameApplicationDateTime(QSettings &settings, unsigned stamp)
{
    const QVariant stored = settings.value(Settings::applicationDateTimeKey);
    return stored.isValid() && stored.toUInt() == stamp;
}

} // namespace App
} // namespace Ostrel
