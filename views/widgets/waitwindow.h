// The progress window of long tree operations (copy, move, download, remove): a title strip, the
// operation's description with animated dots, and a progress bar that starts empty at each show.
// While an operation runs the window stays up until the operation completes. Its Cancel, Escape (in
// any window of the program that no box holds) and the window's own close ask the operation to
// stop (canceled()), for operations that can stop part-way; commands that cannot turn it off, and
// then Escape and the close do nothing. It is modal, unless shown with showBeside() while no dialog
// holds the application.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

class QShortcut;

namespace Ostrel {
namespace Views {

namespace Ui {
class WaitWindow;
}

class WaitWindow : public QDialog
{
    Q_OBJECT

public:
    explicit WaitWindow(QWidget *parent = nullptr);
    ~WaitWindow() override;

    // Shown and waiting for the operation to complete.
    bool isBusy() const;
    // Whether Cancel is offered; it is, unless turned off.
    void setCancelable(bool cancelable);
    // The Cancel, as its button gives it: asked once, while the window is up and offers it.
    void cancel();
    // Keeps the window up over the operations of one command, as they end one by one; the last
    // release hides it.
    void hold();
    void release();

signals:
    void canceled();

public slots:
    // Only when hidden: takes the description, restarts the dots and shows the window; while the
    // window is up the call changes nothing.
    void show(const QString &description);
    // As show, without holding the other windows: a transfer's window, beside which the main
    // window's close stays open; the caller keeps still what the operation uses. Where a modal
    // dialog is open (Settings, About), it comes over that dialog as show does: beside, it would
    // lie behind it, and neither its Cancel nor Escape would reach it.
    void showBeside(const QString &description);
    // One step of the dots: none, 1, 2, 3, none, ...
    void tak();
    void takPercent(int percents);
    // Stops the dots and hides the window.
    void complete();
    void hide();
    // Refused while busy, so Escape or a close request cannot hide a running operation.
    void reject() override;

protected:
    // Shown beside its owner window: a press that the window system gave that window at a point
    // where this one is shown, while this one was being mapped (before the window system had it
    // on the screen), is this one's: the user aimed at it as it came up.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAs(const QString &description, Qt::WindowModality modality);

    Ui::WaitWindow *ui;
    QString m_description;
    int m_dots = 0;
    QTimer *m_timer;
    QPushButton *m_cancel;
    QShortcut *m_escape;
    int m_holds = 0;
    // The widget of this window that took the press given on the owner window, for its release.
    QPointer<QWidget> m_pressedHere;
};

} // namespace Views
} // namespace Ostrel
