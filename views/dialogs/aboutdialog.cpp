/*
 * Fills a frameless box with the given name and version and hands its two links to the desktop's
 * handlers for web pages and mail.
 */
#include "dialogs/aboutdialog.h"

#include "ui_aboutdialog.h"

#include <QDesktopServices>

namespace Ostrel {
namespace Views {

AboutDialog::AboutDialog(const QString &applicationName, const QString &applicationVersion, QWidget *parent)
    : QDialog(parent), ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui->programName->setText(applicationName);
    ui->programVersion->setText(applicationVersion);
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

QUrl AboutDialog::websiteUrl()
{
    // Each language may have a page of its own.
    return QUrl(tr("https://www.example.com/"));
}

QUrl AboutDialog::emailUrl()
{
    return QUrl(QStringLiteral("mailto:support@example.com"));
}

void AboutDialog::accept()
{
    QDialog::accept();
    // Deletion waits for the event loop, so the slot can still return into a live object. The
    // dialog must therefore be created with new and not deleted again by its caller.
    deleteLater();
}

void AboutDialog::reject()
{
    QDialog::reject();
    deleteLater();
}

void AboutDialog::on_website_clicked()
{
    QDesktopServices::openUrl(websiteUrl());
}

void AboutDialog::on_email_clicked()
{
    QDesktopServices::openUrl(emailUrl());
}

} // namespace Views
} // namespace Ostrel
