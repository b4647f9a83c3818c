// Every cell editor, opened in a table as the views open it, shows its texts whole at every font
// size the settings offer and beyond: its parts are at least as large as they ask to be, and those
// sizes hold the widest text each part can show.
#include "../appearance_fixtures.h"
#include "editor_fixtures.h"

#include "editors/lnbdelegates.h"
#include "editors/parameterdelegates.h"
#include "editors/tpparameterdelegate.h"

#include "documents/channelmodel.h"
#include "documents/chplanfile.h"
#include "documents/chplanmodel.h"
#include "documents/lmplanfile.h"
#include "documents/lmplanmodel.h"
#include "documents/lnbfile.h"
#include "documents/lnbmodels.h"
#include "documents/satfile.h"
#include "documents/satmodel.h"
#include "documents/tpmodels.h"
#include "tree/treemodel.h"

#include "channels/chplan.h"
#include "satellites/satellite.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

using namespace Ostrel::Models;
using EditorFixtures::Store;

namespace {

// Point sizes that checkEveryEditor goes through one by one. Each opens a new table and every
// row's editor again, so a longer list lengthens all the tests here.
const int kFontSizes[] = {12, 14, 16, 18, 20, 22, 24};

// The widest text a spin box shows: either end of its range with prefix and suffix.
int widestSpinText(const QAbstractSpinBox *box)
{
    // Widths are measured in the box's own font, the one its inner line edit is compared in.
    const QFontMetrics metrics(box->font());
    QStringList texts;
    if (auto *spin = qobject_cast<const QSpinBox *>(box)) {
        // Either end can be the wider one: in a range of -100 to 5 the minimum takes four
        // characters and the maximum one.
        for (int value : {spin->minimum(), spin->maximum()})
            texts << spin->prefix() + QString::number(value) + spin->suffix();
    } else {
        // QAbstractSpinBox has no range to ask for, so a box of another kind, such as a
        // QDoubleSpinBox, is measured by the text it shows now.
        texts << box->text();
    }
    int widest = 0;
    for (const QString &text : texts)
        widest = qMax(widest, metrics.horizontalAdvance(text));
    return widest;
}

// What each part of an open editor must hold; "where" names it in the failures.
void expectWhole(QWidget *editor, const std::string &where)
{
    // Takes the larger of the two hints in each direction: 80x20 and 60x24 ask for 80x24. A widget
    // without a hint reports -1, which any size satisfies.
    const QSize hint = editor->sizeHint().expandedTo(editor->minimumSizeHint());
    EXPECT_GE(editor->width(), hint.width()) << where;
    EXPECT_GE(editor->height(), hint.height()) << where;
    QList<QWidget *> parts = editor->findChildren<QWidget *>();
    // findChildren gives descendants at any depth but not the editor itself. Adding it lets an
    // editor that is a bare combo box or line edit pass through the same checks as a part of a
    // larger one.
    parts.prepend(editor);
    for (QWidget *part : parts) {
        // A layout gives hidden parts no room, so their sizes would prove nothing.
        if (!part->isVisible())
            continue;
        const QFontMetrics metrics(part->font());
        const std::string what =
            where + " " + part->metaObject()->className() + " " + part->objectName().toStdString();
        if (auto *button = qobject_cast<QAbstractButton *>(part)) {
            // The bare text width is only a lower bound; the size hint checked below adds the
            // style's margins.
            if (!button->text().isEmpty()) {
                EXPECT_GE(button->width(), metrics.horizontalAdvance(button->text())) << what;
            }
            EXPECT_GE(button->height(), button->sizeHint().height()) << what;
            EXPECT_GE(button->width(), button->sizeHint().width()) << what;
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(part)) {
            EXPECT_GE(spin->width(), spin->sizeHint().width()) << what;
            EXPECT_GE(spin->height(), spin->sizeHint().height()) << what;
            // The line inside, without the arrows, holds the widest value.
            const QLineEdit *line = spin->findChild<QLineEdit *>();
            // A failed ASSERT returns from expectWhole only: the remaining parts of this editor go
            // unchecked, and the caller goes on with the next cell.
            ASSERT_NE(line, nullptr) << what;
            EXPECT_GE(line->width(), widestSpinText(spin)) << what;
        } else if (auto *combo = qobject_cast<QComboBox *>(part)) {
            EXPECT_GE(combo->width(), combo->sizeHint().width()) << what;
            EXPECT_GE(combo->height(), combo->sizeHint().height()) << what;
        } else if (auto *line = qobject_cast<QLineEdit *>(part)) {
            // A spin box's inner line was judged together with its box, which decides its height.
            // The line of an editable combo box is still checked here.
            if (qobject_cast<QAbstractSpinBox *>(line->parentWidget()) == nullptr) {
                // Only the height is compared, because a line edit scrolls a text longer than
                // itself.
                EXPECT_GE(line->height(), line->sizeHint().height()) << what;
            }
        }
    }
}

// Opens the editor of every cell of the column, at every font size, in a shown table.
void checkEveryEditor(QAbstractItemModel *model, QAbstractItemDelegate *delegate, const std::string &name,
                      int column = 0)
{
    for (int points : kFontSizes) {
        // Declared before the window, so it is destroyed after it: the table and its editors live
        // entirely within one font size. The model and the delegate are the caller's and serve all
        // sizes.
        const TestSupport::FontSize size(points);
        EditorFixtures::TableWindow window(model, delegate);
        // The column under test gets the delegate explicitly, since callers pass column 1 as well
        // as 0.
        window.table->setItemDelegateForColumn(column, delegate);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            const std::string where = name + " at " + std::to_string(points) + " pt, row " +
                                      std::to_string(row) + " column " + std::to_string(column);
            // A cell the model does not mark editable (the satellite's rows) opens only persistently.
            const bool persistent = !(index.flags() & Qt::ItemIsEditable);
            if (persistent) {
                window.table->openPersistentEditor(index);
            } else {
                window.table->setCurrentIndex(index);
                window.table->edit(index);
            }
            QWidget *editor = window.table->indexWidget(index);
            // Used when indexWidget() gave nothing: the first visible widget directly in the
            // viewport is taken as the editor. Deeper children are left out, as they would be
            // parts of an editor and not the editor.
            for (QWidget *child :
                 window.table->viewport()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (editor == nullptr && child->isVisible())
                    editor = child;
            }
            // A row where no editor opens is passed over without a failure.
            if (editor != nullptr) {
                // Pending layout and resize events must run first, or the sizes measured could be
                // those from before the layout.
                QCoreApplication::processEvents();
                expectWhole(editor, where);
            }
            // A persistent editor stays open when the current cell changes, so it has to be closed
            // by name.
            if (persistent)
                window.table->closePersistentEditor(index);
            // An editor opened by edit() must be gone before the next row, or the search through
            // the viewport's children could pick up the old one.
            window.table->setCurrentIndex(QModelIndex());
            window.table->setFocus();
            EditorFixtures::TableWindow::settle();
        }
    }
}

} // namespace

// Puts one transponder with a six-digit code, 262141, into an otherwise empty satellite, then
// opens its editors plain and under each style sheet.
TEST(EditorSizes, TransponderEditorsShowTheLargestCodeAndBothCaptionsAtEveryFontSize)
{
    Store store;
    auto *file = store.savedNew<SatFile>(SatelliteTableType);
    SatelliteModel *satellite = file->model();
    // The satellite is changed directly, past its model, so the changes are bracketed by
    // beginRefresh() and endRefresh().
    satellite->beginRefresh();
    // Deleting index 0 until none is left makes the transponder added next the one that
    // createTpModel(0) takes.
    while (SatTpCount(file->satellite()) > 0)
        SatDeleteTp(file->satellite(), 0);
    SatAddTpText(file->satellite(), "11229,v,27500,23,s2,8psk,pls,262141,if,1200", nullptr);
    satellite->endRefresh();
    satellite->setDlnb(true);
    TpModel *tp = satellite->createTpModel(0);
    Ostrel::Views::TpParameterDelegate delegate(tp);
    checkEveryEditor(tp, &delegate, "transponder");
    // Under each of the program's sheets too, whose paddings and borders take room of their own.
    for (const char *sheetPath : TestSupport::styleSheets) {
        // Lives for one turn of the loop, around the check at all font sizes.
        const TestSupport::StyleSheet sheet(QString::fromLatin1(sheetPath));
        checkEveryEditor(tp, &delegate, std::string("transponder under ") + sheetPath);
    }
}

TEST(EditorSizes, ChannelEditorsOfEveryTypeShowTheirTextsAtEveryFontSize)
{
    // Kept in a variable so that it lasts to the end of the test; a discarded temporary would be
    // destroyed at once.
    EditorFixtures::Setting system = EditorFixtures::ccir();
    Store store;
    auto *file = store.savedNew<ChPlanFile>(ChannelPlanType);
    ChPlanModel *plan = file->model();
    // Indexed by channel type. Entry 0 is not read, since the loop below starts at 1. A type added
    // to CH_TYPE_COUNT without a frequency here would get 0 Hz.
    const uint hz[CH_TYPE_COUNT] = {175250000, 200000000, 100000000, 306000000, 346000000,
                                    354000000, 362000000, 474000000, 482000000};
    plan->refresh();
    for (uint type = 1; type < CH_TYPE_COUNT; ++type)
        ASSERT_GE(ChPlanAddNew(file->plan(), type, hz[type], nullptr), 0) << type;
    // The channels were added to the plan itself, so the model is refreshed before its rows are
    // counted.
    plan->refresh();
    for (int i = 0; i < plan->rowCount(); ++i) {
        ChannelModel *channel = plan->createChannelModel(uint(i));
        // The table shows the proxy while the delegate is built on the channel model behind it, so
        // the row numbers in failures are the proxy's.
        RemoveInvisibleProxy proxy;
        proxy.setSourceModel(channel);
        Ostrel::Views::ChPlanParameterDelegate delegate(channel);
        checkEveryEditor(&proxy, &delegate, "channel of type " + std::to_string(channel->channelType()));
    }
}

TEST(EditorSizes, LimitSatelliteAndLnbEditorsShowTheirTextsAtEveryFontSize)
{
    Store store;
    auto *limits = store.savedNew<LmPlanFile>(LimitPlanType);
    ASSERT_NE(limits, nullptr);
    for (int limitClass = 0; limitClass < LimitClassCount; ++limitClass) {
        for (int column = 0; column < 2; ++column) {
            // A delegate is made for one column, and checkEveryEditor must be given the same
            // number.
            Ostrel::Views::LmPlanParameterDelegate delegate(nullptr, column);
            checkEveryEditor(limits->model(limitClass), &delegate, "limits", column);
        }
    }

    auto *sat = store.savedNew<SatFile>(SatelliteTableType);
    ASSERT_NE(sat, nullptr);
    Ostrel::Views::SatParameterDelegate satDelegate;
    checkEveryEditor(sat->model(), &satDelegate, "satellite");

    auto *lnbFile = store.savedNew<LnbFile>(SatelliteLnbType);
    ASSERT_NE(lnbFile, nullptr);
    LnbCfgModel *lnb = lnbFile->model()->lnbCfg(0);
    RemoveInvisibleProxy proxy;
    proxy.setSourceModel(lnb);
    Ostrel::Views::LnbCfgDelegate lnbDelegate;
    checkEveryEditor(&proxy, &lnbDelegate, "LNB");
    LnbCfgLoModel *lo = lnb->loModel(0);
    Ostrel::Views::LnbCfgLoDelegate loDelegate(lo);
    checkEveryEditor(lo, &loDelegate, "oscillator");
}
