// Screenshots of the cell editors over the real document models, each open in a table cell:
// run under a display server (Xvfb) with a private HOME; writes one PNG per picture into the
// folder given as the first argument. Not a test: the pictures are for people to look at.

#include "appearance.h"
#include "dialogs/channeldialogs.h"
#include "dialogs/configurationdialog.h"
#include "dialogs/transponderdialogs.h"
#include "editors/lnbdelegates.h"
#include "editors/onoffeditors.h"
#include "editors/parameterdelegates.h"
#include "editors/plswidget.h"
#include "editors/tpparameterdelegate.h"
#include "mainwindow/mainwindow.h"
#include "panes/filelistview.h"
#include "widgets/messagebox.h"
#include "widgets/richtext.h"

#include "documents/channelmodel.h"
#include "documents/chplanfile.h"
#include "documents/lmplanfile.h"
#include "documents/lmplanmodel.h"
#include "documents/lnbfile.h"
#include "documents/lnbmodels.h"
#include "documents/satfile.h"
#include "documents/satmodel.h"
#include "documents/tpmodels.h"
#include "settingskeys.h"
#include "tree/removable_volumes.h"
#include "tree/section.h"
#include "tree/storage.h"
#include "tree/treemodel.h"

#include "channels/chplan.h"
#include "satellites/satellite.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace Ostrel::Models;
using namespace Ostrel::Views;

namespace {

// Folder for the pictures, without a closing slash. main sets it before the first shot.
QString g_out;

// Waits with the event loop running, so that painting, focus changes, popups and timers go on
// meanwhile; a plain sleep would hold them all up.
void pause(int ms = 150)
{
    QTest::qWait(ms);
}

// A window with a caption and a table over model, delegate on column 0 (and 1 when asked).
struct Shot
{
    QWidget window;
    // Built with the window as its parent, so the window must be declared first. The table dies
    // with the window, but the model and the delegate are not owned here and have to outlive the
    // Shot.
    QTableView *table = new QTableView(&window);

    Shot(const QString &caption, QAbstractItemModel *model, QAbstractItemDelegate *delegate,
         bool both = false)
    {
        auto *layout = new QVBoxLayout(&window);
        auto *label = new QLabel(caption, &window);
        label->setObjectName(QStringLiteral("dialogTitle"));
        layout->addWidget(label);
        layout->addWidget(table);
        table->setModel(model);
        table->setItemDelegateForColumn(0, delegate);
        if (both)
            table->setItemDelegateForColumn(1, delegate);
        // With every trigger on, a change of the current cell is enough to open its editor, which
        // edit() relies on.
        table->setEditTriggers(QAbstractItemView::AllEditTriggers);
        table->horizontalHeader()->setStretchLastSection(true);
        table->setColumnWidth(0, 300);
        window.setWindowTitle(caption);
        window.resize(560, 420);
        window.move(20, 20);
        window.show();
        window.activateWindow();
        // Editors are found through the focus widget and get their keys there, and focus needs an
        // active window. Activation is therefore asked for directly, since a bare display server
        // may have no window manager to grant it.
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window, 3000))
            qWarning("the editor window did not become active");
    }
    // Makes the cell current, which opens its editor, and returns that editor's outermost widget.
    // The view owns the result, and it can be null when the cell gives no editor.
    QWidget *edit(const QModelIndex &index)
    {
        table->setCurrentIndex(index);
        pause(50);
        QWidget *w = QApplication::focusWidget();
        // Focus may sit on an inner part of a composite editor, such as its check box. The climb
        // stops at the widget placed directly in the viewport, or at null if the focus is outside
        // the table.
        while (w && w->parentWidget() != table->viewport())
            w = w->parentWidget();
        // No editor took the focus, so one is opened explicitly and asked for by its index.
        if (w == nullptr) {
            table->openPersistentEditor(index);
            w = table->indexWidget(index);
        }
        return w;
    }
    // The window and whatever popup or tip lies over or below it, from the screen.
    void grab(const char *name, int extraHeight = 0)
    {
        pause();
        const QRect frame = window.frameGeometry();
        // A dropped-down list is a window of its own, so the picture comes from the screen.
        // extraHeight adds a strip below the frame for it: a frame 420 high with 80 extra gives a
        // picture 480 to 500 high only by that sum, here 500.
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
            0, frame.x(), frame.y(), frame.width(), frame.height() + extraHeight);
        const QString path = g_out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
        std::printf("%s %s\n", qPrintable(path), picture.save(path) ? "written" : "FAILED");
    }
};

// Finds a row by its id instead of its position, because a proxy that hides rows shifts the
// positions. Returns an invalid index when no row has the id.
QModelIndex rowWithId(const QAbstractItemModel *model, int id)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(IdRole).toInt() == id)
            return model->index(row, 0);
    }
    return QModelIndex();
}

// Finds a widget inside a composite editor by its type, and by object name too when one is given.
// Without a name the first match is taken, and null means there is none.
template <typename T>
T *part(QWidget *editor, const char *name = nullptr)
{
    return name ? editor->findChild<T *>(QLatin1String(name)) : editor->findChild<T *>();
}

// Loads the section's children the first time it is needed, so that new files are created in a
// loaded section. The storage keeps ownership.
Section *section(Storage &storage, int type)
{
    Section *s = storage.section(type);
    if (s->hasUnloadedChildren())
        s->loadChildren();
    return s;
}

// Works on a new satellite file that is never committed, only changed in memory and deleted at the
// end. One transponder model and one delegate serve four windows, each closed by its own scope
// before the next opens.
void transponderShots(Storage &storage)
{
    auto *file = qobject_cast<SatFile *>(section(storage, SatelliteTableType)->createNewFile());
    SatelliteModel *satellite = file->model();
    // The C calls below change the satellite underneath its model, so they are enclosed in
    // beginRefresh() and endRefresh() to keep the model in step.
    satellite->beginRefresh();
    // Removes whatever the new file starts with, always at index 0, so that the transponder added
    // next is the only one and has index 0.
    while (SatTpCount(file->satellite()) > 0)
        SatDeleteTp(file->satellite(), 0);
    // The line gives both a PLS value and an IF value, so the two editors with a switch open in
    // their "on" state.
    SatAddTpText(file->satellite(), "11229,v,27500,23,s2,8psk,pls,262141,if,1200", nullptr);
    satellite->endRefresh();
    satellite->setDlnb(true);
    TpModel *tp = satellite->createTpModel(0);
    TpParameterDelegate delegate(tp);
    {
        Shot shot(QStringLiteral("Transponder: frequency"), tp, &delegate);
        shot.edit(rowWithId(tp, TpFrequency));
        shot.grab("tp-frequency");
    }
    {
        Shot shot(QStringLiteral("Transponder: PLS on"), tp, &delegate);
        shot.edit(rowWithId(tp, TpPls));
        shot.grab("tp-pls-on");
        // Space toggles the check box that has the focus, so the second picture shows the same
        // editor switched off. The focus must still be where edit() left it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        shot.grab("tp-pls-off");
    }
    {
        Shot shot(QStringLiteral("Transponder: DLNB IF on"), tp, &delegate);
        QWidget *editor = shot.edit(rowWithId(tp, TpDlnbIf));
        shot.grab("tp-dlnbif-on");
        if (editor)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        shot.grab("tp-dlnbif-off");
    }
    {
        Shot shot(QStringLiteral("Transponder: standard"), tp, &delegate);
        QWidget *editor = shot.edit(rowWithId(tp, TpStandard));
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->showPopup();
        // The list drops below the cell and may pass the window's lower edge, hence the 80 extra
        // pixels.
        shot.grab("tp-standard-list", 80);
    }
    // Deleted after the scopes above have closed the windows that showed its model.
    delete file;
}

// Fills a plan up to its limit of TV channels, then opens one cell editor per picture. As in the
// other shots, the file is never committed.
void channelShots(Storage &storage)
{
    auto *file = qobject_cast<ChPlanFile *>(section(storage, ChannelPlanType)->createNewFile());
    ChPlanModel *plan = file->model();
    ChPlanAddNew(file->plan(), CH_TYPE_FM, 100000000, nullptr);
    ChPlanAddNew(file->plan(), CH_TYPE_J83A, 346000000, nullptr);
    ChPlanAddNew(file->plan(), CH_TYPE_SINGLE, 200000000, nullptr);
    // Adds channels 2 MHz apart (474, 476, 478 and so on) until the TV limit is reached. The count
    // is read through the model before refresh() is called, so the loop ends only because
    // channelCount() follows the plan at once.
    for (int i = 0; plan->channelCount(ChPlanModel::TvChannels) < CHPLAN_MAX_TV; ++i)
        ChPlanAddNew(file->plan(), CH_TYPE_DVBT, 474000000 + 2000000 * uint(i), nullptr);
    plan->refresh();
    // Gives the first channel of a type, or 0 when there is none, which is also a valid index. No
    // analog channel is added above, so those shots use one the new file already has, or else
    // channel 0.
    auto indexOf = [plan](int type) {
        for (int i = 0; i < plan->rowCount(); ++i) {
            if (plan->channelType(uint(i)) == type)
                return uint(i);
        }
        return 0u;
    };
    // Takes one picture of one parameter of one channel. The locals are destroyed in reverse
    // order, so the window closes before the delegate and the proxy that its table uses.
    auto show = [&](uint channelIdx, int row, const char *caption, const char *name, bool popup,
                    const QString &typed = QString()) {
        ChannelModel *channel = plan->createChannelModel(channelIdx);
        RemoveInvisibleProxy proxy;
        proxy.setSourceModel(channel);
        // The delegate gets the channel model itself, while the table shows the proxy over it; the
        // cell to edit must therefore be an index of the proxy.
        ChPlanParameterDelegate delegate(channel);
        Shot shot(QLatin1String(caption), &proxy, &delegate);
        QWidget *editor = shot.edit(rowWithId(&proxy, row));
        if (popup) {
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                combo->showPopup();
        }
        if (!typed.isEmpty()) {
            if (auto *line = qobject_cast<QLineEdit *>(editor)) {
                // With the old text selected, the first key replaces it. The keys arrive one by
                // one, as from a keyboard, so the line edit can refuse a single character such as
                // "#".
                line->selectAll();
                QTest::keyClicks(line, typed);
            }
        }
        shot.grab(name, popup ? 200 : 0);
    };
    show(indexOf(CH_TYPE_ANALOG), ChannelModel::FrequencyRow, "Channel: frequency", "ch-frequency", false);
    show(indexOf(CH_TYPE_SINGLE), ChannelModel::NoiseOffsetRow, "Pilot: noise offset", "ch-noise-offset",
         false);
    show(indexOf(CH_TYPE_J83A), ChannelModel::SymbolRateRow, "DVB-C: symbol rate", "ch-symbol-rate", false);
    // The plan already holds the greatest number of TV channels, so this list shows how the type
    // choices look when another one cannot be added.
    show(indexOf(CH_TYPE_FM), ChannelModel::TypeRow, "FM channel in a plan full of TV channels: type",
         "ch-type-disabled", true);
    show(indexOf(CH_TYPE_ANALOG), ChannelModel::NameRow, "Channel: name, typed \"Sport#\"", "ch-name-refused",
         false, QStringLiteral("Sport#"));
    delete file;
}

// Shows a level limit and a bit error rate limit, each switched on and off. The cells are found by
// the data they hold and not by fixed row numbers, so a change in the order of rows does not break
// the shots.
void limitShots(Storage &storage)
{
    auto *file = qobject_cast<LmPlanFile *>(section(storage, LimitPlanType)->createNewFile());
    // This one delegate edits both columns, and the models of all limit classes in turn.
    LmPlanParameterDelegate minimum(nullptr, 0);
    LmPlanModel *analog = file->model(AnalogLimits);
    QModelIndex level;
    // Looks for the first row with a value in column 0 that is not a BER value, and stops as soon
    // as it has one.
    for (int row = 0; row < analog->rowCount() && !level.isValid(); ++row) {
        if (analog->index(row, 0).data().isValid() && !analog->index(row, 0).data(BerValueRole).isValid())
            level = analog->index(row, 0);
    }
    // Gives the limit a value first, so that its editor opens switched on.
    analog->setData(level, 60);
    {
        Shot shot(QStringLiteral("Limit: level on"), analog, &minimum, true);
        shot.edit(level);
        shot.grab("lm-level-on");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        shot.grab("lm-level-off");
    }
    for (int limitClass = 0; limitClass < LimitClassCount; ++limitClass) {
        LmPlanModel *model = file->model(limitClass);
        // Walks both columns of each row with one counter: cell 5 is row 2, column 1.
        for (int cell = 0; cell < model->rowCount() * 2; ++cell) {
            const QModelIndex ber = model->index(cell / 2, cell % 2);
            // Cells without a BER value are passed over. The first one that has it gives both
            // pictures and ends the function.
            if (!ber.data(BerValueRole).isValid())
                continue;
            Shot shot(QStringLiteral("Limit: BER off"), model, &minimum, true);
            QWidget *editor = shot.edit(ber);
            shot.grab("lm-ber-off");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            // The list can be opened only now, after Space has switched the limit on. It is a part
            // inside the editor, so it is looked up there.
            if (auto *combo = part<QComboBox>(editor))
                combo->showPopup();
            shot.grab("lm-ber-on", 200);
            delete file;
            return;
        }
    }
    delete file;
}

// Uses two uncommitted files in turn, a satellite and an LNB, each deleted after its own pictures.
void satelliteAndLnbShots(Storage &storage)
{
    auto *sat = qobject_cast<SatFile *>(section(storage, SatelliteTableType)->createNewFile());
    sat->model()->setOrbitalPosition(3590);
    SatParameterDelegate satDelegate;
    {
        Shot shot(QStringLiteral("Satellite: orbital position 3590"), sat->model(), &satDelegate);
        shot.edit(sat->model()->index(1, 0));
        shot.grab("sat-position");
    }
    delete sat;

    auto *lnbFile = qobject_cast<LnbFile *>(section(storage, SatelliteLnbType)->createNewFile());
    LnbCfgModel *lnb = lnbFile->model()->lnbCfg(0);
    // Rows 1 and 3 are set before the oscillator's editor opens, because the polarization picture
    // is meant to show the list as these two values leave it.
    lnb->setData(lnb->index(1, 0), 0);
    lnb->setData(lnb->index(3, 0), 0);
    LnbCfgLoModel *lo = lnb->loModel(0);
    LnbCfgLoDelegate loDelegate(lo);
    {
        Shot shot(QStringLiteral("Oscillator: polarization without control"), lo, &loDelegate);
        QWidget *editor = shot.edit(lo->index(3, 0));
        // The cast gives null for a null editor as well as for one of another kind, so a missing
        // editor only means a picture without the list.
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->showPopup();
        shot.grab("lo-polarization-disabled", 120);
    }
    RemoveInvisibleProxy proxy;
    proxy.setSourceModel(lnb);
    LnbCfgDelegate lnbDelegate;
    {
        Shot shot(QStringLiteral("LNB: type"), &proxy, &lnbDelegate);
        // Here 1 is a row id and not a position, since the proxy may hide rows above it. The
        // setData() calls above address the unfiltered model by position.
        QWidget *editor = shot.edit(rowWithId(&proxy, 1));
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            combo->showPopup();
        shot.grab("lnb-type", 160);
    }
    delete lnbFile;
}

// Shows the dialog at a fixed place and takes it from the screen with anything that lies over it.
// It leaves the dialog open, so it can be called again after a change, and the caller closes it.
void grabDialog(QDialog *dialog, const char *name, int extraHeight = 0)
{
    dialog->move(20, 20);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    if (!QTest::qWaitForWindowActive(dialog, 3000))
        qWarning("the dialog did not become active");
    pause();
    const QRect frame = dialog->frameGeometry();
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
        0, frame.x(), frame.y(), frame.width(), frame.height() + extraHeight);
    const QString path = g_out + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    std::printf("%s %s\n", qPrintable(path), picture.save(path) ? "written" : "FAILED");
}

void transponderDialogShots(Storage &storage)
{
    auto *file = qobject_cast<SatFile *>(section(storage, SatelliteTableType)->createNewFile());
    SatelliteModel *satellite = file->model();
    satellite->beginRefresh();
    while (SatTpCount(file->satellite()) > 0)
        SatDeleteTp(file->satellite(), 0);
    SatAddTpText(file->satellite(), "10714,h,22000,56", nullptr);
    SatAddTpText(file->satellite(), "11229,v,27500,23,s2,8psk,pls,262141", nullptr);
    satellite->endRefresh();
    // Index 1 is the second transponder, the one with a PLS value, which the picture after this
    // needs.
    auto *edit = new EditTransponderDialog(satellite, 1);
    grabDialog(edit, "dialog-edit-transponder");
    // The PLS editor open in the dialog, as Return on the list and a click on the row open it.
    if (auto *table = edit->findChild<QTableView *>(QStringLiteral("tableView"))) {
        // Focus goes to the table before the current row changes, so that the editor opens in a
        // table that has the focus.
        table->setFocus();
        table->setCurrentIndex(rowWithId(table->model(), TpPls));
        grabDialog(edit, "dialog-edit-transponder-pls");
    }
    edit->reject();
    auto *add = new AddTransponderDialog(satellite);
    grabDialog(add, "dialog-add-transponder");
    add->reject();
    // The dialogs are not deleted here by hand but by deferred deletion after reject(). No main
    // event loop runs in this program, so those deletions are carried out now, before the file
    // that the dialogs work on is deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete file;
}

// Pictures the channel dialogs over an uncommitted plan: editing one channel, adding one and
// adding several. Each dialog is rejected before the next is made, so nothing from them enters the
// plan.
void channelDialogShots(Storage &storage)
{
    auto *file = qobject_cast<ChPlanFile *>(section(storage, ChannelPlanType)->createNewFile());
    ChPlanAddNew(file->plan(), CH_TYPE_DVBT, 474000000, nullptr);
    file->model()->refresh();
    auto *edit = new EditChannelDialog(file, 1);
    grabDialog(edit, "dialog-edit-channel");
    edit->reject();
    auto *single = new AddChannelDialog(file, 0);
    grabDialog(single, "dialog-add-channel-single");
    single->reject();
    auto *several = new AddChannelDialog(file, 0);
    // The controls are found by object name and used directly. Renaming one in the dialog means
    // renaming it here as well.
    several->findChild<QRadioButton *>(QStringLiteral("rbSeveral"))->setChecked(true);
    several->findChild<QComboBox *>(QStringLiteral("numberTo"))->setCurrentIndex(7);
    several->findChild<QCheckBox *>(QStringLiteral("gaps"))->setChecked(true);
    grabDialog(several, "dialog-add-channel-several");
    several->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete file;
}

void configurationDialogShot()
{
    auto *dialog = new ConfigurationDialog;
    // Fills the controls from the stored settings, so the picture shows the values that main
    // wrote.
    dialog->loadSettings();
    grabDialog(dialog, "dialog-configuration");
    // Its TV-system list open, dropped down from its box.
    if (auto *systems = dialog->findChild<QComboBox *>(QStringLiteral("tvSystem"))) {
        // Where the grab moves the dialog, before its list opens.
        dialog->move(20, 20);
        // The list is placed once, when it opens, and does not follow its dialog. The wait lets
        // the move take effect first; grabDialog then moves to the same point and changes nothing.
        pause(300);
        systems->showPopup();
        grabDialog(dialog, "dialog-configuration-list", 120);
        // Closes the list before its dialog goes away.
        systems->hidePopup();
    }
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The restart question that OK in Settings asks after a changed font size, over the Settings
// dialog over a main window, from the whole screen.
void restartQuestionShot()
{
    // Lives on the stack and is the dialog's parent. The deferred deletion at the end removes the
    // dialog first, while its owner still exists.
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Main window"));
    owner.resize(1200, 800);
    owner.move(0, 0);
    owner.show();
    auto *dialog = new ConfigurationDialog(&owner);
    dialog->loadSettings();
    dialog->show();
    QApplication::setActiveWindow(dialog);
    (void)QTest::qWaitForWindowActive(dialog, 3000);
    pause();
    auto *size = dialog->findChild<QSpinBox *>(QStringLiteral("fontSize"));
    // Picks a size sure to differ from the present one, as the question depends on a change. With
    // a minimum of 6, a size of 9 becomes 6, and 6 becomes 7.
    size->setValue(size->value() == size->minimum() ? size->minimum() + 1 : size->minimum());
    // Set up before accept(), because accept() does not return while the question is open. The
    // timer fires inside the event loop of that message box, takes the picture and answers.
    QTimer::singleShot(400, [dialog] {
        auto *box = qobject_cast<MessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
        const QString path = g_out + QStringLiteral("/restart-question.png");
        // The positions are printed too, so the place of the box over the dialog can be read
        // without opening the picture.
        std::printf("%s %s: box %d,%d %dx%d over dialog %d,%d %dx%d\n", qPrintable(path),
                    picture.save(path) ? "written" : "FAILED", box->x(), box->y(), box->width(),
                    box->height(), dialog->x(), dialog->y(), dialog->width(), dialog->height());
        // Answering No closes the box, lets accept() return and leaves the program running for the
        // remaining shots.
        box->buttonBox()->button(QDialogButtonBox::No)->click();
    });
    dialog->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Stands in for the system's list of drives: it reports one folder as a removable, writable FAT32
// volume, so the main window can attach an analyser with no device present. The answer is the same
// at each poll, so the volume stays attached.
class OneVolume : public VolumeSource
{
public:
    explicit OneVolume(const QString &root) : m_root(root) {}
    QList<VolumeInfo> volumes() const override
    {
        VolumeInfo volume;
        volume.rootPath = m_root;
        volume.fileSystemType = QStringLiteral("FAT32");
        volume.removable = volume.ready = volume.valid = true;
        volume.readOnly = false;
        return {volume};
    }

private:
    QString m_root;
};

// The main window with an analyser attached, its pane in the storage's channel plans, from the
// screen: the path field, the pane titles and the section names.
void devicePaneShot(const QString &root)
{
    // Ends with a slash, since the paths below are joined to it directly. The folder lies in
    // main's temporary folder and is removed with it.
    const QString volume = root + QStringLiteral("/volume/");
    QDir().mkpath(volume + QStringLiteral("QX410MEM/TVPLAN"));
    QFile id(volume + QStringLiteral("______ID.INI"));
    if (id.open(QIODevice::WriteOnly))
        id.write("[hardware]\r\nsn=QX-410 0001 workshop analyser\r\n");
    id.close();
    QFile plan(volume + QStringLiteral("QX410MEM/TVPLAN/TVPLAN01.INI"));
    if (plan.open(QIODevice::WriteOnly))
        plan.write("[common]\r\n");
    plan.close();
    // A layout saved by an earlier run would otherwise affect the size and the panes of the
    // window.
    QSettings().remove(QStringLiteral("GUI/geometry"));
    QSettings().remove(QStringLiteral("GUI/windowState"));
    // The window takes ownership of the volume source. The volume's files are written before this,
    // so the first poll already finds them.
    MainWindow window(nullptr, std::make_unique<OneVolume>(volume));
    window.resize(1200, 800);
    window.move(0, 0);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    pause(1500); // the device poll attaches the volume
    auto *pane = window.findChild<FileListView *>(QStringLiteral("deviceView"));
    auto *devices = qobject_cast<TreeModel *>(pane->model());
    // When no device was attached, the navigation is skipped and the picture shows the pane as it
    // is.
    if (devices && devices->rowCount() > 0) {
        pane->onDoubleClicked(devices->index(0, 0));
        // The first double click moves the pane into the device and so changes rootIndex(). The
        // section is then looked up under that new root, with its type as the row number.
        pane->onDoubleClicked(devices->index(ChannelPlanType, 0, pane->rootIndex()));
    }
    pause(300);
    const QRect frame = window.frameGeometry();
    const QPixmap picture =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path = g_out + QStringLiteral("/device-pane.png");
    std::printf("%s %s\n", qPrintable(path), picture.save(path) ? "written" : "FAILED");

    // A notice naming a folder far longer than the window is wide.
    QString folder = root + QStringLiteral("/QX410MEM/TS");
    // Adds 29 characters at a time until there are at least 400, so the final length is between
    // 400 and 428. The folder need not exist, as only its name is shown.
    while (folder.size() < 400)
        folder += QStringLiteral("/night survey of the head end");
    // The context and the third argument must match the main window's own message, or the
    // translation is not found. The notice is rich text, so the path is escaped before it goes in.
    window.notifyMessage(QCoreApplication::translate("Ostrel::Views::MainWindow",
                                                     "No file manager could show the folder<br/>%1",
                                                     "notifyMessage")
                             .arg(escapeRichText(folder)));
    pause(600);
    const QPixmap notice =
        QGuiApplication::primaryScreen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString noticePath = g_out + QStringLiteral("/notice-long-path.png");
    std::printf("%s %s\n", qPrintable(noticePath), notice.save(noticePath) ? "written" : "FAILED");
}

} // namespace

int main(int argc, char **argv)
{
    // Redirects the standard locations to test folders. It comes first, so that nothing looks them
    // up before the switch.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(g_out);
    // Then, each optional: the style's index or "plain" (Qt's own look; default 0), the language's
    // index (default 0, English) and the font's point size (default: the platform's).
    const bool plain = argc > 2 && qstrcmp(argv[2], "plain") == 0;
    // With "plain" no style is applied, and the stored style index is 0. Arguments such as "out 2
    // 1 12" give style 2, language 1 and a 12-point font.
    if (!plain)
        Ostrel::App::setApplicationStyle(argc > 2 ? unsigned(atoi(argv[2])) : 0u);
    Ostrel::App::setApplicationLanguage(argc > 3 ? unsigned(atoi(argv[3])) : 0u);
    if (argc > 4)
        Ostrel::App::setApplicationFontSize(atoi(argv[4]));
    // The Settings dialog applies what the settings hold when its OK is pressed.
    QSettings().setValue(Ostrel::Settings::styleKey, argc > 2 && !plain ? atoi(argv[2]) : 0);
    QSettings().setValue(Ostrel::Settings::languageKey, argc > 3 ? atoi(argv[3]) : 0);
    QSettings().setValue(QStringLiteral("common/TvSystem"), 1);

    QTemporaryDir root;
    // Declared after the temporary folder and so destroyed before it. All the document shots share
    // this one storage.
    Storage storage(nullptr, root.path() + QLatin1Char('/'), AnalyserStorage);
    if (storage.hasUnloadedChildren())
        storage.loadChildren();
    transponderShots(storage);
    channelShots(storage);
    limitShots(storage);
    satelliteAndLnbShots(storage);
    transponderDialogShots(storage);
    channelDialogShots(storage);
    configurationDialogShot();
    restartQuestionShot();
    devicePaneShot(root.path());
    // Takes back the value set for this run; the style and language settings stay as written.
    QSettings().remove(QStringLiteral("common/TvSystem"));
    return 0;
}
