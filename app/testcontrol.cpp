#include "testcontrol.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QSocketNotifier>
#include <QWidget>

#include <unistd.h>

namespace Ostrel {
namespace App {

namespace {
class TestCommands : public QObject
{
public:
    explicit TestCommands(QWidget &window)
        : QObject(&window), m_window(window), m_input(STDIN_FILENO, QSocketNotifier::Read, this)
    {
        connect(&m_input, &QSocketNotifier::activated, this, &TestCommands::readCommands);
    }

private:
    void readCommands()
    {
        char block[256];
        const ssize_t got = ::read(STDIN_FILENO, block, sizeof block);
        if (got <= 0) {
            m_input.setEnabled(false); // the test went away
            return;
        }
        m_pending.append(block, int(got));
        for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            const QByteArray command = m_pending.left(end).trimmed();
            m_pending.remove(0, end + 1);
            if (command == "ping") {
                answer("pong\n");
            } else if (command == "devices") {
                QByteArray rows = "devices:";
                const auto *pane = m_window.findChild<QAbstractItemView *>(QStringLiteral("deviceView"));
                const QAbstractItemModel *model = pane ? pane->model() : nullptr;
                for (int row = 0; model && row < model->rowCount(); ++row)
                    rows += '|' + model->index(row, 0).data().toString().toUtf8();
                answer(rows + '\n');
            } else if (command == "close") {
                m_window.close();
            }
        }
    }

    static void answer(const QByteArray &text)
    {
        const ssize_t written = ::write(STDOUT_FILENO, text.constData(), size_t(text.size()));
        Q_UNUSED(written) // a test that stopped reading asks nothing more
    }

    QWidget &m_window;
    QSocketNotifier m_input;
    QByteArray m_pending;
};
} // namespace

void acceptTestCommandsWhenAsked(QWidget &window)
{
    if (qgetenv("OSTREL_TEST_CONTROL") == "1")
        new TestCommands(window);
}

} // namespace App
} // namespace Ostrel
