// A stand-in for xdg-open, first on PATH for the fixture's life. Each run logs how many arguments it
// was handed and the first of them, then ends as `end` says (a shell command: "exit 3",
// "kill -9 $$"); a held one waits for release() before it ends.
#pragma once

#include "test_support.h"

#include "panes/default_app.h"

#include <QFile>
#include <QTest>

namespace TestSupport {

class FakeOpener
{
public:
    explicit FakeOpener(const QByteArray &end = "exit 0", bool held = false)
        : m_folder(makeTempDir(QStringLiteral("opener"))), m_path(qgetenv("PATH"))
    {
        // The folder goes into the script between single quotes.
        Q_ASSERT(!m_folder.contains(QLatin1Char('\'')));
        const QByteArray folder = QFile::encodeName(m_folder);
        const QString script = m_folder + QStringLiteral("/xdg-open");
        QByteArray text = "#!/bin/sh\nfolder='" + folder + "'\n";
        text += "printf '%s %s\\n' \"$#\" \"$1\" >> \"$folder/started\"\n";
        if (held)
            text += "while [ ! -e \"$folder/go\" ] && [ -d \"$folder\" ]; do sleep 0.01; done\n";
        write(script, text + end + '\n');
        QFile::setPermissions(script,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", folder + ':' + m_path);
    }
    ~FakeOpener()
    {
        release();
        qputenv("PATH", m_path);
    }
    FakeOpener(const FakeOpener &) = delete;
    FakeOpener &operator=(const FakeOpener &) = delete;

    // "<argument count> <first argument>" of each run so far, in the order they started.
    QStringList started() const { return logged(QStringLiteral("started")); }
    // The same, each as the bytes the run was handed.
    QList<QByteArray> startedBytes() const
    {
        QFile log(m_folder + QStringLiteral("/started"));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = log.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    // The lines an `end` wrote to "$folder/<name>".
    QStringList logged(const QString &name) const
    {
        QFile log(m_folder + QLatin1Char('/') + name);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void release() const { write(m_folder + QStringLiteral("/go"), QByteArray()); }

    // Every opener the program started has ended and been heard.
    static bool allEnded(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([] { return Ostrel::Views::runningDefaultApps()->children().isEmpty(); },
                               timeoutMs);
    }

private:
    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    QString m_folder;
    QByteArray m_path;
};

} // namespace TestSupport
