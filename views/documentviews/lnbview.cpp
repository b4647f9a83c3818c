/*
 * Shows an LNB profile as one tab page per LNB, each with its settings, its satellite with the
 * transponder list, and a table for each oscillator. LnbView owns the pages and keeps their number
 * in step with the profile; LnbCfgView is such a page, bound to one configuration model. A page
 * makes its widgets late, in build(), when it is first shown or a command needs them, so its
 * methods test ui or call build() first. Page buttons send their commands to LnbView, which passes
 * them to the current page. Edits go to the models, whose signals refresh the page.
 */
#include "documentviews/lnbview.h"

#include "ui_lnbcfgview.h"

#include "widgets/tableviews.h"
#include "ui_lnbview.h"

#include "dialogs/listviewdialog.h"
#include "dialogs/tableviewdialog.h"
#include "documentviews/tablecommands.h"
#include "documentviews/transponderlist.h"
#include "editors/lnbdelegates.h"
#include "editors/namevalidator.h"

#include "constants.h"
#include "documents/lnbfile.h"
#include "documents/lnbmodels.h"
#include "documents/satmodel.h"
#include "documents/tpmodels.h"
#include "tree/treemodel.h"

#include <QAction>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace Ostrel {
namespace Views {

namespace {
// The upper limit that lnbAdd() keeps.
constexpr int maximumLnbs = 4;
// Also the index of the first oscillator page, at which updateLos() starts removing.
constexpr int fixedPages = 2; // "Common" and "Satellite"; the oscillators follow
// The row of the satellite model from which bindModel() takes the step of the position box.
constexpr int positionRow = 1;
} // namespace

// LnbView

LnbView::LnbView(QWidget *parent) : FileView(parent), ui(new Ui::LnbView)
{
    ui->setupUi(this);
    NameValidator::attach(ui->leName);
    m_actionAddLnb = addToolButton(QStringLiteral("actionAddLnb"), tr("Add new LNB"));
    m_actionRemoveLnb = addToolButton(QStringLiteral("actionRemoveLnb"), tr("Remove last LNB"));
    connect(m_actionAddLnb, &QAction::triggered, this, &LnbView::lnbAdd);
    connect(m_actionRemoveLnb, &QAction::triggered, this, &LnbView::lnbRemove);
    ui->verticalLayout->insertWidget(0, toolBar());
    // Direct, so that the pages have written their open editors into the models before the base
    // class goes on to look for changes.
    connect(this, &FileView::beforeSave, this, &LnbView::closeAllEditors, Qt::DirectConnection);
    connect(this, &FileView::beforeDiscard, this, &LnbView::closeAllEditors, Qt::DirectConnection);
}

LnbView::~LnbView()
{
    delete ui;
}

Models::LnbFile *LnbView::lnbFile() const
{
    return qobject_cast<Models::LnbFile *>(file());
}

void LnbView::setFile(Models::File *file)
{
    FileView::setFile(file);
    Models::LnbFile *lnb = lnbFile();
    // A profile that could not be read again has no model: no pages are left.
    Models::SatLnbCfgModel *profile = lnb ? lnb->model() : nullptr;
    {
        // Keeps the refill from reaching on_leName_textChanged() as a rename.
        const QSignalBlocker blocker(ui->leName);
        ui->leName->setMaxLength(file ? file->maxTitleLength() : 0);
        ui->leName->setText(profile ? file->readTitle() : QString());
    }
    ui->leName->setEnabled(profile != nullptr);
    // The pages behind go before the current one: a current page that goes shows the next, which
    // would make its widgets only to be deleted.
    while (ui->tabWidget->count() > 0) {
        // With three pages and the third current, index 1 goes first, then 0, and the current page
        // last. With the first page current, the order is 2, 1, 0.
        const int last = ui->tabWidget->count() - 1;
        delete ui->tabWidget->widget(last == ui->tabWidget->currentIndex() && last > 0 ? last - 1 : last);
    }
    for (int i = 0; profile && i < profile->lnbCount(); ++i)
        appendPage(i);
    // The buttons follow only the presence of a profile. How many LNBs it may have is checked in
    // lnbAdd() and lnbRemove(), which do nothing at the limits.
    m_actionAddLnb->setEnabled(profile != nullptr);
    m_actionRemoveLnb->setEnabled(profile != nullptr);
}

// The page gets its model before it is added to the tabs, so a build caused by showing it finds
// something to bind. Tab texts count from one: index 0 reads "LNB1".
void LnbView::appendPage(int lnbIndex)
{
    auto *page = new LnbCfgView(lnbIndex, this);
    page->setModel(lnbFile()->model()->lnbCfg(lnbIndex));
    ui->tabWidget->addTab(page, tr("LNB") + QString::number(lnbIndex + 1));
}

// Returns the page as it is, built or not, for callers that must not cause a build. An index out
// of range, such as the -1 of an empty tab widget, gives null.
LnbCfgView *LnbView::page(int index) const
{
    if (index < 0 || index >= ui->tabWidget->count())
        return nullptr;
    return qobject_cast<LnbCfgView *>(ui->tabWidget->widget(index));
}

// Like page(), but makes the widgets if they are still missing; for commands that are about to
// work on the page.
LnbCfgView *LnbView::cfgView(int index) const
{
    LnbCfgView *found = page(index);
    if (found)
        found->build();
    return found;
}

LnbCfgView *LnbView::currentPage() const
{
    return cfgView(ui->tabWidget->currentIndex());
}

void LnbView::lnbAdd()
{
    Models::LnbFile *lnb = lnbFile();
    if (!lnb || !lnb->model())
        return;
    // The count before adding is the index of the new LNB: with two present, the new one has index
    // 2 and its tab reads "LNB3".
    const int count = lnb->model()->lnbCount();
    if (count >= maximumLnbs)
        return;
    lnb->model()->addLnb();
    appendPage(count);
}

void LnbView::lnbRemove()
{
    Models::LnbFile *lnb = lnbFile();
    if (!lnb || !lnb->model())
        return;
    const int count = lnb->model()->lnbCount();
    // The last remaining LNB cannot be removed, so this command leaves at least one page.
    if (count <= 1)
        return;
    lnb->model()->removeLastLnb();
    // Uses page() so that widgets are not built just to be deleted. Deleting a page also takes its
    // tab away.
    delete page(count - 1);
}

void LnbView::closeAllEditors()
{
    // Every page, not only the current one: an editor may stay open on a tab left behind.
    for (int i = 0; i < ui->tabWidget->count(); ++i)
        if (LnbCfgView *lnbPage = page(i))
            lnbPage->closeAllEditors();
}

void LnbView::defaultFocus() {}

// This slot and the five commands after it receive the buttons of whichever page was built and act
// on the current page, building it if necessary. Without a page they do nothing.
void LnbView::changeLnbType()
{
    if (LnbCfgView *page = currentPage())
        page->lnbChangeType();
}

void LnbView::changeSatellite()
{
    if (LnbCfgView *page = currentPage())
        page->satelliteChange();
}

void LnbView::showSatelliteSettings()
{
    if (LnbCfgView *page = currentPage())
        page->satSettings();
}

void LnbView::addTp()
{
    if (LnbCfgView *page = currentPage())
        page->tpAdd();
}

void LnbView::editTp()
{
    if (LnbCfgView *page = currentPage())
        page->tpEdit();
}

void LnbView::removeTp()
{
    if (LnbCfgView *page = currentPage())
        page->tpRemove();
}

void LnbView::on_leName_textChanged(QString arg1)
{
    // Against the profile's own name, so that typing the stored name back restores it.
    const QString name = NameValidator::storable(arg1);
    if (lnbFile() && lnbFile()->model() && name != file()->readTitle())
        file()->setName(name);
}

// LnbCfgView

LnbCfgView::LnbCfgView(int lnbIndex, LnbView *lnbView)
    : QWidget(lnbView), m_lnbIndex(lnbIndex), m_lnbView(lnbView), m_proxy(new Models::RemoveInvisibleProxy)
{
}

// Qt shows a tab page through this virtual, so the widgets are made at the first showing unless
// cfgView() asked for them earlier.
void LnbCfgView::setVisible(bool visible)
{
    // Made while still hidden, the widgets are shown with the page, laid out for its first paint.
    if (visible)
        build();
    QWidget::setVisible(visible);
}

void LnbCfgView::build()
{
    // A null ui means that the page is not built yet. The work is done once and later calls return
    // here, so a method can call build() whenever it is about to use a widget.
    if (ui)
        return;
    ui = new Ui::LnbCfgView;
    LnbView *lnbView = m_lnbView;
    m_lnbToolBar = new QToolBar(this);
    m_satelliteToolBar = new QToolBar(this);
    m_lnbToolBar->setObjectName(QStringLiteral("FileViewToolBar"));
    m_satelliteToolBar->setObjectName(QStringLiteral("FileViewToolBar"));
    ui->setupUi(this);
    NameValidator::attach(ui->satName);

    ui->lnbCfgView->resizeColumnsToContents();
    ui->lnbCfgView->horizontalHeader()->setMinimumSectionSize(350);
    ui->lnbCfgView->horizontalHeader()->setDefaultSectionSize(350);
    keepHeaderTextsWhole(ui->lnbCfgView->horizontalHeader());
    // With all triggers a cell opens its editor as soon as it becomes current, so an editor is
    // often open when a save is asked for. That is why closeAllEditors() has to run first.
    ui->lnbCfgView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    ui->lnbCfgView->setItemDelegateForColumn(0, new LnbCfgDelegate(ui->lnbCfgView));
    ui->lnbCfgView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    ui->tpListView->installEventFilter(this);
    ui->tpListView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    keepHeaderTextsWhole(ui->tpListView->horizontalHeader());
    // Qt calls the filter installed last first: the view's filter refits the header texts and lets
    // the event pass, then this page's filter looks for commands.
    ui->tpListView->installEventFilter(lnbView);
    ui->tpListView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Makes the table emit the request signal that on_tpListView_customContextMenuRequested()
    // answers with its menu.
    ui->tpListView->setContextMenuPolicy(Qt::CustomContextMenu);

    // The view's helper makes these buttons, but each is given one of the page's own bars; without
    // that argument it would land on the bar shared by all pages.
    m_actionChangeLnbType =
        lnbView->addToolButton(QStringLiteral("actionChangeLnbType"), tr("Change LNB type"), m_lnbToolBar);
    m_actionChangeSatellite = lnbView->addToolButton(QStringLiteral("actionChangeSatellite"),
                                                     tr("Change satellite"), m_satelliteToolBar);
    m_actionInfo = lnbView->addToolButton(QStringLiteral("actionInfo"), tr("Show main satellite settings"),
                                          m_satelliteToolBar);
    m_actionAddTp =
        lnbView->addToolButton(QStringLiteral("actionAddTp"), tr("Add new transponder"), m_satelliteToolBar);
    m_actionRemoveTp = lnbView->addToolButton(QStringLiteral("actionRemoveTp"), tr("Remove transponder"),
                                              m_satelliteToolBar);
    m_actionEdit =
        lnbView->addToolButton(QStringLiteral("actionEdit"), tr("Edit transponder"), m_satelliteToolBar);
    connect(m_actionChangeLnbType, &QAction::triggered, lnbView, &LnbView::changeLnbType);
    connect(m_actionChangeSatellite, &QAction::triggered, lnbView, &LnbView::changeSatellite);
    connect(m_actionInfo, &QAction::triggered, lnbView, &LnbView::showSatelliteSettings);
    connect(m_actionAddTp, &QAction::triggered, lnbView, &LnbView::addTp);
    connect(m_actionRemoveTp, &QAction::triggered, lnbView, &LnbView::removeTp);
    connect(m_actionEdit, &QAction::triggered, lnbView, &LnbView::editTp);

    ui->LnbLayout->insertWidget(0, m_lnbToolBar);
    ui->SatelliteLayout->insertWidget(0, m_satelliteToolBar);
    ui->heterodynsView->setCurrentIndex(0);
    // A model that was set before the build has been waiting in m_model. For a page already built,
    // setModel() binds at once.
    if (m_model)
        bindModel();
}

LnbCfgView::~LnbCfgView()
{
    // The tables let go of the proxy before it goes.
    if (ui)
        ui->lnbCfgView->setModel(nullptr);
    // The proxy was made without a parent, so it is deleted by hand, also for a page that was
    // never built. In that case ui is null and deleting it does nothing.
    delete m_proxy;
    delete ui;
}

Models::LnbCfgModel *LnbCfgView::model() const
{
    return m_model;
}

void LnbCfgView::setModel(Models::LnbCfgModel *model)
{
    m_model = model;
    if (ui)
        bindModel();
}

// Runs once for a page: appendPage() gives it one model, and setFile() makes new pages instead of
// rebinding old ones. A second run would add the connections below again and refresh twice for
// each signal.
void LnbCfgView::bindModel()
{
    Models::LnbCfgModel *model = m_model;
    setViewModel(ui->tpListView, model->satelliteModel()->tpListModel());
    selectWholeRow(ui->tpListView, 0);
    m_proxy->setSourceModel(model);
    setViewModel(ui->lnbCfgView, m_proxy);
    selectWholeRow(ui->lnbCfgView, 0);
    connect(model, &Models::LnbCfgModel::losChanged, this, &LnbCfgView::updateLos);
    connect(model->satelliteModel(), &Models::SatelliteModel::changed, this, &LnbCfgView::updateSatellite);
    // The model counts the position in tenths, so its step is divided by ten for the box: a step
    // of 5 becomes 0.5.
    ui->satOrbPos->setSingleStep(model->satelliteModel()->stepValue(positionRow).toDouble() / 10.0);
    // The signals only report later changes, so the first fill is done by hand.
    updateLos();
    updateSatellite();
    keepHeaderTextsWhole(ui->tpListView->horizontalHeader());
}

// Rebuilds the oscillator pages from the model, both at binding and whenever losChanged is sent,
// and leaves the fixed pages alone.
void LnbCfgView::updateLos()
{
    if (!ui)
        return;
    // Each removal moves the next page down to the same index, so index 2 is taken until two pages
    // are left. removeItem() does not delete the widget, hence the separate delete.
    while (ui->heterodynsView->count() > fixedPages) {
        QWidget *page = ui->heterodynsView->widget(fixedPages);
        ui->heterodynsView->removeItem(fixedPages);
        delete page;
    }
    // The tables went with their pages. The list is emptied before anything else, or
    // closeAllEditors() would walk deleted tables.
    m_loTables.clear();
    if (!m_model)
        return;
    for (int i = 0; i < m_model->loModelCount(); ++i) {
        auto *page = new QWidget(ui->heterodynsView);
        auto *layout = new QVBoxLayout(page);
        auto *table = new QTableView(page);
        layout->addWidget(table);
        table->resizeColumnsToContents();
        table->horizontalHeader()->setMinimumSectionSize(300);
        table->horizontalHeader()->setDefaultSectionSize(300);
        table->horizontalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::AllEditTriggers);
        Models::LnbCfgLoModel *lo = m_model->loModel(uint(i));
        table->setModel(lo);
        table->setItemDelegateForColumn(0, new LnbCfgLoDelegate(lo, table));
        selectWholeRow(table, 0);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        ui->heterodynsView->addItem(page, Constants::loNames.translated(i));
        // Remembered so that closeAllEditors() reaches the editors of this table too.
        m_loTables.append(table);
    }
}

void LnbCfgView::updateSatellite()
{
    if (!m_model || !ui)
        return;
    Models::SatelliteModel *satellite = m_model->satelliteModel();
    // Only what differs from the stored values is refilled, so typing keeps its place.
    const QString name = satellite->name();
    if (ui->satName->text() != name)
        ui->satName->setText(name);
    // Setting the length refills the edit too, cursor and all.
    if (ui->satName->maxLength() != Models::SatelliteModel::maxNameLength())
        ui->satName->setMaxLength(Models::SatelliteModel::maxNameLength());
    // Both sides are compared in tenths and modulo 3600, so a box showing 360.0 counts as equal to
    // a stored 0 and is not rewritten. Rounding matters because a decimal such as 19.2 has no
    // exact binary form, and cutting off its product with ten could give one tenth less.
    const long shown = std::lround(ui->satOrbPos->value() * 10.0) % 3600;
    if (shown != long(satellite->orbitalPosition() % 3600))
        ui->satOrbPos->setValue(satellite->orbitalPosition() / 10.0);
}

void LnbCfgView::lnbChangeType()
{
    if (!m_model)
        return;
    auto *dialog = new ListViewDialog(this);
    // The dialog is shown without waiting for it and has no other owner to clean it up, so it
    // deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(tr("Select LNB type:"));
    QStandardItemModel *choices = m_model->profileModel()->lnbTypeChoices();
    // The list of choices now belongs to the dialog and is freed with it.
    choices->setParent(dialog);
    QAbstractItemModel *previous = dialog->listView()->model();
    setViewModel(dialog->listView(), choices);
    // A view does not own its model, so the one the dialog came with would otherwise stay until
    // the dialog goes. Deleting null does nothing.
    if (previous != choices)
        delete previous;
    dialog->listView()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The choice goes straight to the configuration model, not through this page. Should the model
    // be destroyed while the dialog is open, Qt drops the connection.
    connect(dialog, &ListViewDialog::indexSelected, m_model, &Models::LnbCfgModel::lnbTypeChanged);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->show();
}

// Takes the same steps as lnbChangeType(), with the satellites as the choices and
// satelliteChanged() as the receiver.
void LnbCfgView::satelliteChange()
{
    if (!m_model)
        return;
    auto *dialog = new ListViewDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(tr("Select satellite:"));
    QStandardItemModel *choices = m_model->profileModel()->satelliteChoices();
    choices->setParent(dialog);
    QAbstractItemModel *previous = dialog->listView()->model();
    setViewModel(dialog->listView(), choices);
    if (previous != choices)
        delete previous;
    connect(dialog, &ListViewDialog::indexSelected, m_model, &Models::LnbCfgModel::satelliteChanged);
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->show();
}

void LnbCfgView::satSettings()
{
    if (!m_model)
        return;
    auto *dialog = new TableViewDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setTitle(m_model->satelliteModel()->name());
    // The table shows the live model and not a copy, so changes signalled by the model while the
    // dialog is open appear in it. The dialog does not take ownership.
    dialog->tableView()->setModel(m_model->satelliteModel());
    dialog->tableView()->horizontalHeader()->hide();
    dialog->tableView()->verticalHeader()->hide();
    dialog->tableView()->setSelectionMode(QAbstractItemView::NoSelection);
    dialog->show();
}

void LnbCfgView::tpAdd()
{
    if (!m_model)
        return;
    // The transponder table is handed to the dialog below, so it must exist by then.
    build();
    // Asked before the dialog opens, so that the user does not fill in a transponder the list
    // cannot take.
    if (!m_model->satelliteModel()->canAddTp()) {
        QMessageBox::information(this, tr("Failed", "dialog title"),
                                 tr("Can't create new transponder", "dialog message"), QMessageBox::Ok);
        return;
    }
    openAddTransponder(m_model->satelliteModel(), ui->tpListView, m_lnbView, this);
}

void LnbCfgView::on_tpListView_doubleClicked(QModelIndex index)
{
    // The edit key also comes here with the table's current index, which is invalid when no row is
    // current; then nothing opens.
    if (!m_model || !index.isValid())
        return;
    build();
    openEditTransponder(m_model->satelliteModel(), index.row(), ui->tpListView, m_lnbView, this);
}

void LnbCfgView::tpEdit()
{
    build();
    const QModelIndex current = ui->tpListView->currentIndex();
    if (current.isValid())
        on_tpListView_doubleClicked(current);
}

void LnbCfgView::tpRemove()
{
    if (!m_model)
        return;
    build();
    Models::TpListModel *list = m_model->satelliteModel()->tpListModel();
    // Going from the highest row down keeps the numbers still to come valid. For rows 1 and 3, row
    // 3 goes first and row 1 is still the one that was selected; the other way round, removing row
    // 1 would move the old row 3 to 2.
    for (int row : selectedRowsDescending(ui->tpListView->selectionModel())) {
        list->removeTp(row);
        // Selects the row that moved up into the gap, or the last one if the end was removed:
        // after row 3 of four rows goes, three are left and row 2 is selected. An emptied list
        // passes -1.
        selectWholeRow(ui->tpListView, row < list->rowCount() ? row : list->rowCount() - 1);
    }
}

// Turns events on the transponder table into commands. Returning true keeps a handled event from
// the table itself; other events, and the clear command, which this page does not offer, go on to
// it.
bool LnbCfgView::eventFilter(QObject *watched, QEvent *event)
{
    if (ui && watched == ui->tpListView) {
        switch (tableCommand(event)) {
        case TableCommand::Edit:
            on_tpListView_doubleClicked(ui->tpListView->currentIndex());
            return true;
        case TableCommand::Remove:
            tpRemove();
            return true;
        case TableCommand::Info:
            satSettings();
            return true;
        case TableCommand::Add:
            tpAdd();
            return true;
        case TableCommand::Clear:
        case TableCommand::None:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void LnbCfgView::on_tpListView_customContextMenuRequested(QPoint pos)
{
    if (!ui)
        return;
    // The entries call this page directly, without the way through LnbView that the buttons take,
    // since the menu belongs to the page under the pointer.
    popUpCellMenu(this, ui->tpListView, pos,
                  {{tr("Add", "contextmenu item"), [this] { tpAdd(); }},
                   {tr("Edit", "contextmenu item"), [this] { tpEdit(); }},
                   {tr("Delete", "contextmenu item"), [this] { tpRemove(); }}});
}

void LnbCfgView::closeAllEditors()
{
    // A page not made yet has no editor open.
    if (!ui)
        return;
    // The transponder table is left out, as it is edited through dialogs and not in its cells.
    commitAndCloseEditors(ui->lnbCfgView);
    for (QTableView *table : m_loTables)
        commitAndCloseEditors(table);
}

void LnbCfgView::on_heterodynsView_currentChanged(int index)
{
    // The index is -1 when no page is current. The signal can also come from updateLos(), when it
    // removes the page on show.
    if (ui && index >= 0)
        if (QWidget *page = ui->heterodynsView->widget(index))
            page->setFocus(Qt::OtherFocusReason);
}

void LnbCfgView::on_satName_textChanged(QString arg1)
{
    const QString name = NameValidator::storable(arg1);
    // Only a name that differs is written, so a text that already matches the model, as after a
    // refill by updateSatellite(), does not count as an edit.
    if (m_model && name != m_model->satelliteModel()->name())
        m_model->satelliteModel()->setName(name);
}

void LnbCfgView::on_satOrbPos_valueChanged()
{
    // The reverse of the fill in updateSatellite(): 19.2 in the box is stored as 192, rounded
    // rather than cut off so that no tenth is lost.
    if (m_model && ui)
        m_model->satelliteModel()->setOrbitalPosition(uint(std::lround(ui->satOrbPos->value() * 10.0)));
}

} // namespace Views
} // namespace Ostrel
