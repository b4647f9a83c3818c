// The program's about box: the banner, the program's name and version, and two links, the web page
// and the support address. It deletes itself once closed.
#pragma once

#include <QDialog>
#include <QUrl>

namespace Ostrel {
namespace Views {

namespace Ui {
class AboutDialog;
}

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    AboutDialog(const QString &applicationName, const QString &applicationVersion, QWidget *parent = nullptr);
    ~AboutDialog() override;

    // The targets of the two links.
    static QUrl websiteUrl();
    static QUrl emailUrl();

public slots:
    void accept() override;
    void reject() override;
    void on_website_clicked();
    void on_email_clicked();

private:
    Ui::AboutDialog *ui;
};

} // namespace Views
} // namespace Ostrel
