#include "dialogs/configurationdialog.h"

#include "dialogs/restart.h"
#include "widgets/applicationstyle.h"
#include "widgets/dialoghold.h"
#include "widgets/messagebox.h"

#include "constants.h"
#include "documents/tvsystem.h"
#include "settingskeys.h"

#include "ui_configurationdialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QSettings>

namespace Ostrel {
namespace Views {

namespace {

void fill(QComboBox *combo, const Constants::NameTable &names)
{
    for (int i = 0; i < names.size(); ++i)
        combo->addItem(names.translated(i));
}

// A stored index outside the combo's table (an edited settings store) shows, and so stores, 0.
void select(QComboBox *combo, const QString &key)
{
    const int index = QSettings().value(key).toInt();
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

} // namespace

ConfigurationDialog::ConfigurationDialog(QWidget *parent) : QDialog(parent), ui(new Ui::ConfigurationDialog)
{
    ui->setupUi(this);
    ui->tableView->hide();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose);
}

ConfigurationDialog::~ConfigurationDialog()
{
    delete ui;
}

bool ConfigurationDialog::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    switch (event->type()) {
    case QEvent::Show:
        // Placed over the owner as it was shown.
        m_placedAt = pos();
        m_placing = true;
        break;
    case QEvent::Move:
        // A window manager that frames a frameless window itself may report, before the window
        // first paints, where its frame stood before it put the window where it was asked; the
        // combo boxes' lists, placed by what Qt knows, would open there. The dialog is put where
        // it was placed, once: the window manager answers with its true place.
        if (m_placing && pos() != m_placedAt) {
            m_placing = false;
            QMetaObject::invokeMethod(
                this, [this]() { move(m_placedAt); }, Qt::QueuedConnection);
        }
        break;
    case QEvent::Paint:
        m_placing = false;
        break;
    default:
        break;
    }
    return handled;
}

void ConfigurationDialog::loadSettings()
{
    const Models::TvSystem system;
    ui->tvSystem->clear();
    ui->tvSystem->addItems(Models::TvSystem::systemNames());
    ui->tvSystem->setCurrentIndex(system.currentIndex());

    fill(ui->levelUnits, Constants::levelUnitNames);
    select(ui->levelUnits, Settings::levelUnitsKey);
    fill(ui->style, Constants::styleNames);
    select(ui->style, Settings::styleKey);
    fill(ui->language, Constants::languageNames);
    ui->language->setItemIcon(0, QIcon(QStringLiteral(":/icons/flag-uk.png")));
    ui->language->setItemIcon(1, QIcon(QStringLiteral(":/icons/flag-ru.png")));
    select(ui->language, Settings::languageKey);

    const int pointSize = QSettings().value(Settings::fontPointSizeKey).toInt();
    ui->fontSize->setValue(pointSize != 0 ? pointSize : QApplication::font().pointSize());
}

void ConfigurationDialog::accept()
{
    // Given again while the restart question is on the stack: the accept under way goes on with
    // the answer given, and closes the dialog.
    if (DialogHold::putOff(this, QDialog::Accepted))
        return;
    if (ui->tvSystem->currentIndex() >= 0) {
        Models::TvSystem system;
        system.select(uint(ui->tvSystem->currentIndex()));
        system.storeSelection();
    }

    QSettings settings;
    const bool restartWanted =
        ui->language->currentIndex() != settings.value(Settings::languageKey).toInt() ||
        ui->fontSize->value() != settings.value(Settings::fontPointSizeKey).toInt();
    bool restartNow = false;
    if (restartWanted)
        restartNow = MessageBox::question(
                         this, tr("Changes will be applyed after restart", "dialog title"),
                         tr("Restart program now (unsaved file changes will be lost) ?", "dialog message"),
                         QDialogButtonBox::Yes | QDialogButtonBox::No) == QDialogButtonBox::Yes;

    const int units = ui->levelUnits->currentIndex();
    settings.setValue(Settings::levelUnitsKey, units);
    emit levelUnitsChanged(units);
    settings.setValue(Settings::languageKey, ui->language->currentIndex());
    setApplicationStyle(uint(ui->style->currentIndex()));
    settings.setValue(Settings::styleKey, ui->style->currentIndex());
    settings.setValue(Settings::fontPointSizeKey, ui->fontSize->value());
    settings.sync();

    // Closing deletes the dialog, possibly while the restart's questions are open.
    const std::function<bool()> guard = restartGuard;
    QWidget *owner = parentWidget();
    QDialog::accept();
    if (restartNow)
        restart(guard, owner);
}

void ConfigurationDialog::reject()
{
    if (DialogHold::putOff(this, QDialog::Rejected))
        return;
    QDialog::reject();
}

void ConfigurationDialog::restart(const std::function<bool()> &guard, QWidget *owner)
{
    // The settings are stored; a restart cancelled here leaves them for the next start.
    if (guard && !guard())
        return;
    if (!restartProgram())
        MessageBox::critical(owner, tr("Error", "dialog title"),
                             tr("The program could not be started again. Start it again yourself to "
                                "apply the changes.",
                                "dialog message"),
                             QDialogButtonBox::Ok);
}

} // namespace Views
} // namespace Ostrel
