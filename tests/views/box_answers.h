// Answers the program's message boxes from a timer and records what they said. The answerer
// lives in the test's scope, so a box that never came cannot be answered by a later test.
#pragma once

#include "widgets/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace TestSupport {

struct BoxSeen
{
    QString title;
    QString text;
    const QWidget *owner = nullptr; // the window of the box's parent, null without one
    QRect geometry;
    QRect ownerGeometry;
    // The box's centre lies within a few pixels of its owner's.
    bool centredOnOwner() const
    {
        return owner && (geometry.center() - ownerGeometry.center()).manhattanLength() <= 4;
    }
};

class BoxAnswers
{
public:
    // Each box in turn gets the next button of the list (NoButton: Escape); boxes beyond the list
    // are closed with Escape.
    explicit BoxAnswers(QList<QDialogButtonBox::StandardButton> buttons = {}) : m_buttons(buttons)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }

    // Called with each box as it is seen, before it is answered.
    void beforeAnswering(std::function<void(const BoxSeen &)> hook) { m_hook = std::move(hook); }

    const QList<BoxSeen> &seen() const { return m_seen; }
    int count() const { return m_seen.size(); }
    QString lastTitle() const { return m_seen.isEmpty() ? QString() : m_seen.last().title; }
    QString lastText() const { return m_seen.isEmpty() ? QString() : m_seen.last().text; }

private:
    void poll()
    {
        auto *box = qobject_cast<Ostrel::Views::MessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_answering)
            return;
        m_answering = box;
        const QWidget *owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        m_seen.append({box->title(), box->messageLabel()->text(), owner, box->frameGeometry(),
                       owner ? owner->frameGeometry() : QRect()});
        if (m_hook)
            m_hook(m_seen.last());
        const QDialogButtonBox::StandardButton button =
            m_buttons.isEmpty() ? QDialogButtonBox::NoButton : m_buttons.takeFirst();
        QAbstractButton *target =
            button == QDialogButtonBox::NoButton ? nullptr : box->buttonBox()->button(button);
        if (target)
            target->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
        m_answering = nullptr;
    }

    QList<QDialogButtonBox::StandardButton> m_buttons;
    QList<BoxSeen> m_seen;
    QTimer m_timer;
    Ostrel::Views::MessageBox *m_answering = nullptr;
    std::function<void(const BoxSeen &)> m_hook;
};

} // namespace TestSupport
