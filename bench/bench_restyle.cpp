// A change of style with documents open: the program's main window with tabs of the four settings
// documents (channel plans, satellite tables, LNB profiles, limit plans, each written here by the
// data library into a private local store, as a user's would be), and the style sheet changed as
// the configuration dialog's OK changes it, from within the event loop. A 20 ms timer pings the
// loop meanwhile; a row tells the longest time the window left a ping unanswered (the style call,
// the re-polish and the repaint that follow it; median and worst of the rounds, which walk through
// the three sheets) and the style call alone (median). Then the longest the window took to show a
// tab after the change, each tab made current in turn, and in the LNB profiles each LNB's page (a
// page made when first shown pays there); the longest ping left unanswered while the tabs were
// opened; the widgets a tab holds. A second row of each measures the change again once every tab
// and page has been shown. Rows: no tab, ten tabs of each kind alone, and the forty together; the
// target is 2 s for the forty. Run on the platform of $QT_QPA_PLATFORM (xcb under Xvfb, as
// scripts/bench.sh runs it, else offscreen); the first line says which.
// Arguments: [rounds] (default 5).

#include "bench_compare.h"
#include "bench_pinger.h"

#include "mainwindow/mainwindow.h"
#include "panes/filelistview.h"
#include "widgets/applicationstyle.h"

#include "channels/chplan.h"
#include "channels/lmplan.h"
#include "constants.h"
#include "satellites/lnb.h"
#include "satellites/satellite.h"
#include "settingskeys.h"
#include "tree/section.h"
#include "tree/storage.h"
#include "tree/treemodel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace Ostrel;
using BenchCompare::Pinger;

namespace {

class NoVolumes : public Models::VolumeSource
{
public:
    QList<Models::VolumeInfo> volumes() const override { return {}; }
    bool mayHaveChanged() const override { return false; }
};

// The documents, written through the local store's drive.

bool saveChannelPlan(tFmDrive *drive, int number)
{
    tChPlan *plan = ChPlanNew(CHPLAN_MAX_CHANNELS, nullptr);
    ChPlanSetName(plan, QByteArray("Town net ").append(QByteArray::number(number)).constData());
    // A cable head end: 12 analog channels, then DVB-T on channels 21-60.
    for (uint32_t i = 0; i < 12; ++i)
        ChPlanAddNew(plan, CH_TYPE_ANALOG, 175250000u + i * 8000000u, nullptr);
    for (uint32_t i = 0; i < 40; ++i)
        ChPlanAddNew(plan, CH_TYPE_DVBT, 474000000u + i * 8000000u, nullptr);
    uint32_t id = 0;
    const bool saved = ChPlanSave(plan, drive, &id) == CHPLAN_OK;
    ChPlanFree(plan);
    return saved;
}

tSatellite *newSatellite(const char *name, uint32_t tenthsEast, int transponders)
{
    tSatellite *sat = SatCreate(SAT_MAX_TRANSPONDERS, nullptr);
    SatSetName(sat, name);
    SatSetOrbPos(sat, tenthsEast);
    for (int i = 0; i < transponders; ++i)
        SatAddTp(sat, 0, 10700u + uint32_t(i) * 19u, nullptr);
    return sat;
}

bool saveSatelliteTable(tFmDrive *drive, int number)
{
    tSatellite *sat = newSatellite(QByteArray("Sat ").append(QByteArray::number(number)).constData(),
                                   130u + uint32_t(number) * 30u, 90);
    uint32_t id = 0;
    const bool saved = SatSave(sat, drive, &id) == SAT_ERR_OK;
    SatFree(sat);
    return saved;
}

// Four inputs behind a DiSEqC switch, each a universal LNB with a satellite of 60 transponders.
bool saveLnbProfile(tFmDrive *drive, int number)
{
    tLnbProfile *profile = LnbProfileNew(LNB_MAX_INPUTS, SAT_MAX_TRANSPONDERS, nullptr);
    if (!profile)
        return false;
    LnbProfileSetName(profile, QByteArray("Roof ").append(QByteArray::number(number)).constData());
    bool made = true;
    for (uint32_t input = 0; input < LNB_MAX_INPUTS && made; ++input) {
        tLnbCfg *preset = LnbCfgPreset(2, nullptr); // Universal: two oscillators
        tLnbCfg *lnb = preset ? LnbProfileAddLnb(profile, preset) : nullptr;
        LnbCfgFree(preset);
        made = lnb != nullptr;
        if (!made)
            break;
        LnbCfgSetName(lnb, QByteArray("Input ").append(QByteArray::number(input + 1)).constData());
        LnbCfgSetDiseqc10Input(lnb, input + 1);
        tSatellite *sat = newSatellite(QByteArray("Dish ").append(QByteArray::number(input + 1)).constData(),
                                       50u + input * 80u, 60);
        LnbCfgSetSatellite(lnb, sat);
        SatFree(sat);
    }
    uint32_t id = 0;
    const bool saved = made && LnbProfileSave(profile, drive, &id) == CFG_ERR_OK;
    LnbProfileFree(profile);
    return saved;
}

bool saveLimitPlan(tFmDrive *drive, int number)
{
    tLmPlan *plan = LmPlanNewDefault(nullptr);
    LmPlanSetName(plan, QByteArray("Head end ").append(QByteArray::number(number)).constData());
    uint32_t id = 0;
    const bool saved = LmPlanSave(plan, drive, &id) == LMPLAN_OK;
    LmPlanFree(plan);
    return saved;
}

struct tKind
{
    const char *name;
    int section;
    bool (*save)(tFmDrive *, int);
};

const tKind kinds[] = {{"channel plans", Models::ChannelPlanType, saveChannelPlan},
                       {"satellite tables", Models::SatelliteTableType, saveSatelliteTable},
                       {"LNB profiles", Models::SatelliteLnbType, saveLnbProfile},
                       {"limit plans", Models::LimitPlanType, saveLimitPlan}};

constexpr int perKind = 10;

struct tRound
{
    double unanswered; // longest ping gap, s
    double call;       // the style call alone, s
};

unsigned g_style = 0;

// One change of style from within the event loop, then long enough for the repaint and more.
tRound changeStyle(Pinger &pinger)
{
    BenchCompare::ServeEvents(300);
    g_style = (g_style + 1) % Constants::styleSheets.size();
    tRound round{};
    pinger.reset();
    QTimer::singleShot(0, [&round] {
        const double start = BenchCompare::Now();
        Views::setApplicationStyle(g_style);
        round.call = BenchCompare::Now() - start;
    });
    BenchCompare::ServeEvents(100);
    while (round.call == 0.0)
        BenchCompare::ServeEvents(10);
    BenchCompare::ServeEvents(int(round.call * 1000) + 400);
    round.unanswered = pinger.longestSeconds();
    return round;
}

// The longest ping left unanswered while the tab area shows its tabs in turn, and within each tab
// its inner pages (an LNB profile's LNBs).
double longestFirstShow(QTabWidget *tabs, Pinger &pinger)
{
    double longest = 0;
    auto showEach = [&](QTabWidget *area) {
        for (int i = 0; i < area->count(); ++i) {
            pinger.reset();
            QTimer::singleShot(0, [area, i] { area->setCurrentIndex(i); });
            BenchCompare::ServeEvents(120);
            longest = std::max(longest, pinger.longestSeconds());
        }
    };
    showEach(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        BenchCompare::ServeEvents(50);
        for (QTabWidget *inner : tabs->widget(i)->findChildren<QTabWidget *>())
            showEach(inner);
    }
    return longest;
}

struct tRow
{
    std::vector<tRound> rounds;
    double firstShow = 0; // s
    double opening = 0;   // longest unanswered while opening, s
    double widgets = 0;   // a tab's, on average
};

void printRow(const char *name, const tRow &row)
{
    std::vector<double> unanswered, calls;
    for (const tRound &round : row.rounds) {
        unanswered.push_back(round.unanswered);
        calls.push_back(round.call);
    }
    std::printf("%-26s unanswered %7.1f ms (worst %7.1f)  style call %7.1f ms  first show %5.1f ms  "
                "opening %6.1f ms  %5.0f widgets a tab  (%zu rounds)\n",
                name, BenchCompare::Median(unanswered) * 1e3,
                *std::max_element(unanswered.begin(), unanswered.end()) * 1e3,
                BenchCompare::Median(calls) * 1e3, row.firstShow * 1e3, row.opening * 1e3, row.widgets,
                row.rounds.size());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // A private home: the local store lies in its documents folder, the settings in its config.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", (home.path() + QStringLiteral("/Documents")).toLocal8Bit());
    QDir().mkpath(home.path() + QStringLiteral("/Documents"));
    const QString runtime = home.path() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(Constants::applicationName);
    QCoreApplication::setOrganizationName(Constants::organizationName);
    QSettings().setValue(Settings::tvSystemKey, 0);
    Views::setApplicationStyle(g_style);

    Views::MainWindow window(nullptr, std::make_unique<NoVolumes>());
    window.resize(1600, 900);
    window.show();
    BenchCompare::ServeEvents(500);
    auto *pane = window.findChild<Views::FileListView *>(QStringLiteral("localStorageView"));
    auto *local = static_cast<Models::Storage *>(static_cast<Models::TreeModel *>(pane->model())->root());
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("mdiArea"));
    for (const tKind &kind : kinds)
        for (int i = 0; i < perKind; ++i)
            if (!kind.save(local->drive(), i + 1)) {
                std::fprintf(stderr, "the %s could not be written\n", kind.name);
                return 1;
            }
    if (local->hasUnloadedChildren())
        local->loadChildren();

    std::printf("platform %s, %d tabs of each kind\n", qPrintable(QGuiApplication::platformName()), perKind);
    Pinger pinger;
    tRow row;
    auto measureRow = [&](const char *name) {
        row.rounds.clear();
        for (int i = 0; i < rounds; ++i)
            row.rounds.push_back(changeStyle(pinger));
        int widgets = 0;
        for (int i = 0; i < tabs->count(); ++i)
            widgets += tabs->widget(i)->findChildren<QWidget *>().size() + 1;
        row.widgets = tabs->count() ? double(widgets) / tabs->count() : 0.0;
        changeStyle(pinger);
        row.firstShow = tabs->count() ? longestFirstShow(tabs, pinger) : 0.0;
        printRow(name, row);
        row = tRow();
        if (tabs->count() == 0)
            return;
        // Every tab and page has been shown now: all their widgets are made.
        for (int i = 0; i < rounds; ++i)
            row.rounds.push_back(changeStyle(pinger));
        widgets = 0;
        for (int i = 0; i < tabs->count(); ++i)
            widgets += tabs->widget(i)->findChildren<QWidget *>().size() + 1;
        row.widgets = double(widgets) / tabs->count();
        printRow("  after every page shown", row);
        row = tRow();
    };
    // Each file opened from the event loop, as a double click opens it.
    auto openKind = [&](const tKind &kind) {
        Models::Section *section = local->section(kind.section);
        if (section->hasUnloadedChildren())
            section->loadChildren();
        for (int i = 0; i < section->childCount(); ++i) {
            pinger.reset();
            QTimer::singleShot(0, [&window, file = section->file(i)] { window.openFile(file); });
            BenchCompare::ServeEvents(60);
            row.opening = std::max(row.opening, pinger.longestSeconds());
        }
    };
    auto closeAll = [&] {
        // As the tabs' close buttons close them: the window forgets its views.
        while (tabs->count() > 0)
            window.on_mdiArea_tabCloseRequested(0);
        BenchCompare::ServeEvents(100);
    };

    measureRow("no tab");
    for (const tKind &kind : kinds) {
        openKind(kind);
        char name[64];
        std::snprintf(name, sizeof name, "%d %s", tabs->count(), kind.name);
        measureRow(name);
        closeAll();
    }
    for (const tKind &kind : kinds)
        openKind(kind);
    char name[64];
    std::snprintf(name, sizeof name, "%d tabs, %d of each kind", tabs->count(), perKind);
    measureRow(name);
    closeAll();
    return 0;
}
