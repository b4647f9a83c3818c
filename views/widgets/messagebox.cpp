#include "widgets/messagebox.h"

#include "widgets/dialoghold.h"

#include "ui_messagebox.h"

#include <QCloseEvent>
#include <QLayout>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace Ostrel {
namespace Views {

namespace {
QString titleObjectName(int type)
{
    switch (type) {
    case MessageBox::Warning:
    case MessageBox::Question:
        return QStringLiteral("dialogWarningTitle");
    case MessageBox::Critical:
        return QStringLiteral("dialogCriticalTitle");
    default:
        return QStringLiteral("dialogTitle");
    }
}
} // namespace

MessageBox::MessageBox(int type, const QString &title, const QString &text,
                       QDialogButtonBox::StandardButtons buttons, QWidget *parent)
    : QDialog(parent), ui(new Ui::MessageBox)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->dialogTitle->setText(title);
    ui->message->setTextFormat(Qt::RichText);
    ui->message->setText(text);
    connect(ui->message, &QLabel::linkActivated, this, &MessageBox::openUrl);
    ui->buttonBox->setStandardButtons(buttons);
    ui->dialogTitle->setObjectName(titleObjectName(type));
}

MessageBox::~MessageBox()
{
    delete ui;
}

QString MessageBox::title() const
{
    return ui->dialogTitle->text();
}

void MessageBox::setTitle(const QString &title)
{
    ui->dialogTitle->setText(title);
}

QLabel *MessageBox::messageLabel() const
{
    return ui->message;
}

QLabel *MessageBox::pictureLabel() const
{
    return ui->picture;
}

QDialogButtonBox *MessageBox::buttonBox() const
{
    return ui->buttonBox;
}

int MessageBox::clickedButton() const
{
    return m_clickedButton;
}

void MessageBox::on_buttonBox_clicked(QAbstractButton *button)
{
    m_clickedButton = ui->buttonBox->standardButton(button);
    m_clickedRole = ui->buttonBox->buttonRole(button);
    close();
}

void MessageBox::openUrl(const QString &url)
{
    QDesktopServices::openUrl(QUrl(url));
}

void MessageBox::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // A box made on the heap and shown without waiting goes once closed. A box of the static
    // functions lives on their stack: a deletion posted for it could run in an event loop entered
    // before they return (a timer firing in the same pass) and free it there.
    if (!m_onStack)
        deleteLater();
}

void MessageBox::showEvent(QShowEvent *event)
{
    // Only now are the sheet and the font applied, and the word-wrapped message's height known.
    fitToText();
    QDialog::showEvent(event);
    centreOverOwner();
}

void MessageBox::centreOverOwner()
{
    // QDialog's own placement counts a guessed window frame in and does not see the growth to the
    // text: the box goes over the middle of its parent's window, inside that window's screen.
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner == nullptr || !owner->isVisible())
        return;
    QRect area(QPoint(), frameGeometry().size());
    area.moveCenter(owner->frameGeometry().center());
    if (QScreen *screen = owner->screen()) {
        const QRect available = screen->availableGeometry();
        area.moveLeft(qMax(available.left(), qMin(area.left(), available.right() + 1 - area.width())));
        area.moveTop(qMax(available.top(), qMin(area.top(), available.bottom() + 1 - area.height())));
    }
    move(area.topLeft());
}

void MessageBox::fitToText()
{
    ensurePolished();
    layout()->activate();
    // The title keeps a margin of two characters on either side inside its strip.
    const int titleRoom =
        ui->dialogTitle->sizeHint().width() + 4 * ui->dialogTitle->fontMetrics().averageCharWidth();
    if (width() < titleRoom)
        resize(titleRoom, height());
    const int needed = heightForWidth(width());
    if (needed > 0) {
        setMinimumHeight(needed);
        if (height() < needed)
            resize(width(), needed);
    }
}

void MessageBox::execOnStack()
{
    m_onStack = true;
    // The dialogs the box belongs to wait for it to return before they close (dialoghold.h).
    const DialogHold hold(parentWidget());
    exec();
}

int MessageBox::showMessage(QWidget *parent, int type, const QString &title, const QString &text,
                            QDialogButtonBox::StandardButtons buttons)
{
    MessageBox box(type, title, text, buttons, parent);
    box.ui->picture->hide();
    box.execOnStack();
    return box.clickedButton();
}

int MessageBox::information(QWidget *parent, const QString &title, const QString &text,
                            QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton)
{
    return showMessage(parent, Information, title, text, buttons);
}

int MessageBox::warning(QWidget *parent, const QString &title, const QString &text,
                        QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton)
{
    return showMessage(parent, Warning, title, text, buttons);
}

int MessageBox::critical(QWidget *parent, const QString &title, const QString &text,
                         QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton)
{
    return showMessage(parent, Critical, title, text, buttons);
}

int MessageBox::question(QWidget *parent, const QString &title, const QString &text,
                         QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton)
{
    return showMessage(parent, Question, title, text, buttons);
}

void MessageBox::showPicture(QWidget *parent, const QString &title, const QString &text,
                             const QPixmap &picture)
{
    MessageBox box(Information, title, text, QDialogButtonBox::Ok, parent);
    box.ui->picture->setPixmap(picture);
    box.execOnStack();
}

int MessageBox::askFileConflict(QWidget *parent, const QString &title, const QString &text)
{
    MessageBox box(Question, title, text, QDialogButtonBox::NoButton, parent);
    box.ui->buttonBox->addButton(tr("Replace"), QDialogButtonBox::YesRole);
    box.ui->buttonBox->addButton(tr("Save both"), QDialogButtonBox::NoRole);
    box.ui->buttonBox->addButton(tr("Skip"), QDialogButtonBox::RejectRole);
    box.ui->picture->hide();
    box.execOnStack();
    switch (box.m_clickedRole) {
    case QDialogButtonBox::YesRole:
        return QMessageBox::Yes;
    case QDialogButtonBox::NoRole:
        return QMessageBox::SaveAll;
    default:
        return QMessageBox::Ignore;
    }
}

int MessageBox::askOverwrite(QWidget *parent, const QString &title, const QString &text)
{
    MessageBox box(Warning, title, text, QDialogButtonBox::Yes | QDialogButtonBox::Cancel, parent);
    box.ui->buttonBox->button(QDialogButtonBox::Yes)->setText(tr("Overwrite"));
    // Return keeps the other program's file: overwriting it takes its own button.
    QPushButton *cancel = box.ui->buttonBox->button(QDialogButtonBox::Cancel);
    cancel->setDefault(true);
    cancel->setFocus();
    box.ui->picture->hide();
    box.execOnStack();
    return box.clickedButton() == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Cancel;
}

} // namespace Views
} // namespace Ostrel
