// Answers the program's message boxes from a timer by the text of the button to press, so that the
// file-conflict box with its own buttons is answered as well as the standard ones, and records what
// each box said and whether the wait window stood behind it.
#pragma once

#include "widgets/messagebox.h"
#include "widgets/waitwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace TestSupport {

struct ScriptedBox
{
    QString title;
    QString text;
    QStringList buttons;
    bool waitWindowShown = false;
};

class BoxScript
{
public:
    // Each box in turn gets the button of the next text ("Yes", "Replace", "Skip", ...); an empty
    // text, a text no button carries, and every box beyond the list get Escape.
    explicit BoxScript(QStringList answers = {}) : m_answers(answers)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(10);
    }

    // Called with each box as it is seen, before it is answered.
    void beforeAnswering(std::function<void(const ScriptedBox &)> hook) { m_hook = std::move(hook); }

    const QList<ScriptedBox> &seen() const { return m_seen; }
    int count() const { return m_seen.size(); }
    QStringList titles() const
    {
        QStringList all;
        for (const ScriptedBox &box : m_seen)
            all.append(box.title);
        return all;
    }

private:
    static QString plain(QString text) { return text.remove(QLatin1Char('&')); }

    static bool waitWindowShown()
    {
        for (QWidget *widget : QApplication::allWidgets())
            if (qobject_cast<Ostrel::Views::WaitWindow *>(widget) && widget->isVisible())
                return true;
        return false;
    }

    void poll()
    {
        auto *box = qobject_cast<Ostrel::Views::MessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_answering)
            return;
        m_answering = box;
        ScriptedBox seen{box->title(), box->messageLabel()->text(), {}, waitWindowShown()};
        const QString answer = m_answers.isEmpty() ? QString() : m_answers.takeFirst();
        QAbstractButton *target = nullptr;
        for (QAbstractButton *button : box->buttonBox()->buttons()) {
            seen.buttons.append(plain(button->text()));
            if (!answer.isEmpty() && plain(button->text()) == answer)
                target = button;
        }
        m_seen.append(seen);
        if (m_hook)
            m_hook(m_seen.last());
        if (target)
            target->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
        m_answering = nullptr;
    }

    QStringList m_answers;
    QList<ScriptedBox> m_seen;
    QTimer m_timer;
    Ostrel::Views::MessageBox *m_answering = nullptr;
    std::function<void(const ScriptedBox &)> m_hook;
};

} // namespace TestSupport
