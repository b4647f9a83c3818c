// The program's own message box: a frameless dialog with a coloured title strip, a rich-text
// message whose links open in the system's default application, an optional picture and a row of
// centred buttons. The static functions show it modally and answer the button pressed.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>

class QLabel;
class QPixmap;

namespace Ostrel {
namespace Views {

namespace Ui {
class MessageBox;
}

class MessageBox : public QDialog
{
    Q_OBJECT

public:
    // Message types; each colours the title strip through its object name.
    enum Type
    {
        Plain = 0,
        Information = 1,
        Warning = 2,
        Critical = 3,
        Question = 4
    };

    // The text is shown as rich text: texts from outside must be escaped (escapeRichText).
    MessageBox(int type, const QString &title, const QString &text, QDialogButtonBox::StandardButtons buttons,
               QWidget *parent = nullptr);
    ~MessageBox() override;

    QString title() const;
    void setTitle(const QString &title);
    QLabel *messageLabel() const;
    QLabel *pictureLabel() const;
    QDialogButtonBox *buttonBox() const;
    // The standard button last clicked, 0 until a standard button is clicked.
    int clickedButton() const;

    // Each answers the QMessageBox::StandardButton clicked, or 0 when the box is dismissed without
    // a button (Escape). The default button argument has no effect.
    static int information(QWidget *parent, const QString &title, const QString &text,
                           QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                           QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);
    static int warning(QWidget *parent, const QString &title, const QString &text,
                       QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                       QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);
    static int critical(QWidget *parent, const QString &title, const QString &text,
                        QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                        QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);
    static int question(QWidget *parent, const QString &title, const QString &text,
                        QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes |
                                                                    QDialogButtonBox::No,
                        QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::NoButton);

    // An information box with the single button Ok and the picture above the message.
    static void showPicture(QWidget *parent, const QString &title, const QString &text,
                            const QPixmap &picture);

    // Asks what to do about a file that exists already: QMessageBox::Yes for "Replace",
    // QMessageBox::SaveAll for "Save both", QMessageBox::Ignore for "Skip" and for Escape.
    static int askFileConflict(QWidget *parent, const QString &title, const QString &text);

    // Asks whether to write over a file that changed since it was read: QMessageBox::Yes for
    // "Overwrite", QMessageBox::Cancel for "Cancel", which is the default, and for Escape.
    static int askOverwrite(QWidget *parent, const QString &title, const QString &text);

public slots:
    void on_buttonBox_clicked(QAbstractButton *button);
    void openUrl(const QString &url);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Grows the box to the height its message needs at the box's width.
    void fitToText();
    // Moves the box over the middle of its parent's window.
    void centreOverOwner();
    // Runs a box of the static functions, which lives on their stack, modally.
    void execOnStack();
    static int showMessage(QWidget *parent, int type, const QString &title, const QString &text,
                           QDialogButtonBox::StandardButtons buttons);

    Ui::MessageBox *ui;
    int m_clickedButton = QDialogButtonBox::NoButton;
    int m_clickedRole = QDialogButtonBox::InvalidRole;
    bool m_onStack = false;
};

} // namespace Views
} // namespace Ostrel
