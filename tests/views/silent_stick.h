// A stick that stops answering while a message box is shown: the device poll that comes meanwhile
// waits for it inside the box's own loop, with the events served, as for a real stick. The box is
// answered during that wait, so that it is gone while its caller cannot return yet, and the user's
// next input comes then.
#pragma once

#include "volume_fixtures.h"

#include "widgets/messagebox.h"

#include "tree/devicelist.h"
#include "tree/driveworkers.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>

namespace TestSupport {

// A volume source whose stick, once silenced, keeps the next look at the volumes waiting on its
// drive's workers until answer() (or until a bound passes, so that a test whose awaited event never
// came fails rather than hangs). Each stick has a root of its own: a stuck call of one test holds
// up no other.
class SilentStick : public FakeVolumes
{
public:
    SilentStick() : m_root(QStringLiteral("/silent-stick-%1/").arg(++s_sticks)) {}
    ~SilentStick() override { answer(); }

    QList<Ostrel::Models::VolumeInfo> volumes() const override
    {
        if (m_silent) {
            m_silent = false;
            const std::shared_future<void> gate = m_gate;
            int answered = 0;
            Ostrel::Models::runOnDrive<int>(m_root, Ostrel::Models::probeBoundMs,
                                            std::function<int()>([gate]() {
                                                gate.wait_for(std::chrono::seconds(10));
                                                return 1;
                                            }),
                                            &answered);
        }
        return list;
    }

    void silence()
    {
        answer();
        m_promise = std::promise<void>();
        m_gate = m_promise.get_future().share();
        m_answered = false;
        m_silent = true;
    }
    void answer()
    {
        if (!m_answered)
            m_promise.set_value();
        m_answered = true;
    }

private:
    static inline int s_sticks = 0;
    QString m_root;
    std::promise<void> m_promise;
    std::shared_future<void> m_gate;
    bool m_answered = true;
    mutable bool m_silent = false;
};

// Once the first message box shows: silences the stick and polls the devices, answers the box with
// answer once the poll waits for the stick, then, the box gone and the poll still waiting, gives
// the user's next input (then) and lets the stick answer after it. Every later box is dismissed
// with Escape. Lives in the test's scope.
class AnsweredDuringAWait
{
public:
    AnsweredDuringAWait(SilentStick *stick, Ostrel::Models::DeviceListModel *devices,
                        QDialogButtonBox::StandardButton answer, std::function<void()> then)
        : m_stick(stick), m_devices(devices), m_answer(answer), m_then(std::move(then))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }

    QStringList titles;         // of every box seen, in order
    bool inputGiven = false;    // then ran with the box gone and the poll waiting
    bool waitedAfterIt = false; // and the poll still waited when the stick was let answer

private:
    static bool waiting() { return Ostrel::Models::DriveWorkers::instance()->isWaiting(); }

    void poll()
    {
        auto *box = qobject_cast<Ostrel::Views::MessageBox *>(QApplication::activeModalWidget());
        const bool shown = box && box->isVisible();
        switch (m_step) {
        case Step::Box:
            if (!shown)
                return;
            m_box = box;
            titles << box->title();
            m_stick->silence();
            QTimer::singleShot(0, m_devices, &Ostrel::Models::DeviceListModel::updateList);
            m_step = Step::Polling;
            return;
        case Step::Polling:
            if (!waiting() || !m_box)
                return;
            if (QAbstractButton *button = m_box->buttonBox()->button(m_answer))
                button->click();
            else
                QTest::keyClick(m_box, Qt::Key_Escape);
            m_step = Step::Answered;
            return;
        case Step::Answered:
            if ((m_box && m_box->isVisible()) || !waiting())
                return;
            // From the event loop, so that this timer answers any box the input opens; the stick
            // answers after whatever the input posted.
            QMetaObject::invokeMethod(
                qApp,
                [this]() {
                    inputGiven = waiting();
                    m_then();
                    QMetaObject::invokeMethod(
                        qApp,
                        [this]() {
                            waitedAfterIt = waiting();
                            m_stick->answer();
                        },
                        Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
            m_step = Step::Later;
            return;
        case Step::Later:
            if (!shown || box == m_box)
                return;
            titles << box->title();
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
    }

    enum class Step
    {
        Box,
        Polling,
        Answered,
        Later
    };
    SilentStick *m_stick;
    Ostrel::Models::DeviceListModel *m_devices;
    QDialogButtonBox::StandardButton m_answer;
    std::function<void()> m_then;
    QTimer m_timer;
    Step m_step = Step::Box;
    QPointer<Ostrel::Views::MessageBox> m_box;
};

} // namespace TestSupport
