// The program settings: TV channel template, level units, language, style and font size. The
// style and the level units take effect at once; language and font size at the next start, for
// which the dialog offers a restart.
#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>

namespace Ostrel {
namespace Views {

namespace Ui {
class ConfigurationDialog;
} // namespace Ui

class ConfigurationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ConfigurationDialog(QWidget *parent = nullptr);
    ~ConfigurationDialog() override;

    // Fills the widgets from the settings; once per dialog.
    void loadSettings();

    // Asked before a restart, after the settings are stored; false cancels the restart (the main
    // window asks about its modified files here and writes its state).
    void setRestartGuard(std::function<bool()> guard) { restartGuard = std::move(guard); }

signals:
    void levelUnitsChanged(int units);

public slots:
    void accept() override;
    void reject() override;

protected:
    bool event(QEvent *event) override;

private:
    static void restart(const std::function<bool()> &guard, QWidget *owner);

    Ui::ConfigurationDialog *ui;
    std::function<bool()> restartGuard;
    // Where the dialog was placed as it was shown, while it has not painted since.
    QPoint m_placedAt;
    bool m_placing = false;
};

} // namespace Views
} // namespace Ostrel
