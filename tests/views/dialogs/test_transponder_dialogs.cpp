#include "dialogs/transponderdialogs.h"
#include "editors/plswidget.h"

#include "documents/satmodel.h"
#include "documents/tpmodels.h"
#include "tree/treemodel.h"

#include "satellites/satellite.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Ostrel::Models;
using namespace Ostrel::Views;

namespace {

struct ThreeTransponders
{
    tSatellite *sat = SatCreate(SAT_MAX_TRANSPONDERS, nullptr);
    SatelliteModel *model;

    ThreeTransponders()
    {
        SatAddTpText(sat, "10700,h,22000,56", nullptr);
        SatAddTpText(sat, "11000,v,27500,34", nullptr);
        SatAddTpText(sat, "11500,v,27500,23,s2,8psk", nullptr);
        model = new SatelliteModel(sat);
    }
    ~ThreeTransponders()
    {
        delete model;
        SatFree(sat);
    }
    QVector<int> frequencies() const
    {
        QVector<int> list;
        for (int i = 0; i < model->tpCount(); ++i)
            list.append(model->tpFrequency(i));
        return list;
    }
};

QModelIndex rowWithId(const QAbstractItemModel *model, int id)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(IdRole).toInt() == id)
            return model->index(row, 0);
    }
    return QModelIndex();
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void clickOk(QDialog *dialog)
{
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

TEST(TransponderDialogs, BothAreFramelessAndModalToTheApplication)
{
    ThreeTransponders doc;
    auto *edit = new EditTransponderDialog(doc.model, 0);
    auto *add = new AddTransponderDialog(doc.model);
    for (QDialog *dialog : {static_cast<QDialog *>(edit), static_cast<QDialog *>(add)}) {
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_NE(dialog->findChild<QWidget *>(QStringLiteral("dialogTitle")), nullptr);
    }
    EXPECT_EQ(edit->objectName(), QStringLiteral("Ostrel__Views__EditTransponderDialog"));
    delete edit;
    delete add;
}

TEST(EditTransponderDialog, OkWithoutAChangeOnlyAsksForAnUpdateAndCancelKeepsTheSatellite)
{
    ThreeTransponders doc;
    QSignalSpy changes(doc.model, &SatelliteModel::changed);
    for (bool ok : {true, false}) {
        QPointer<EditTransponderDialog> dialog = new EditTransponderDialog(doc.model, 1);
        QSignalSpy updates(dialog.data(), &EditTransponderDialog::canUpdate);
        QSignalSpy moved(dialog.data(), &EditTransponderDialog::indexChanged);
        if (!ok)
            dialog->transponderModel()->setData(rowWithId(dialog->transponderModel(), TpFrequency), 11100u);
        ok ? dialog->accept() : dialog->reject();
        EXPECT_EQ(updates.count(), 1);
        EXPECT_EQ(moved.count(), 0);
        settle();
        EXPECT_TRUE(dialog.isNull());
    }
    EXPECT_EQ(doc.frequencies(), (QVector<int>{10700, 11000, 11500}));
    EXPECT_EQ(changes.count(), 0);
}

TEST(EditTransponderDialog, AFrequencyMovedPastTheThirdReportsTheNewIndexBeforeTheUpdate)
{
    ThreeTransponders doc;
    auto *dialog = new EditTransponderDialog(doc.model, 0);
    QStringList order;
    QObject::connect(dialog, &EditTransponderDialog::indexChanged,
                     [&](uint index) { order << QStringLiteral("index %1").arg(index); });
    QObject::connect(dialog, &EditTransponderDialog::canUpdate, [&] { order << QStringLiteral("update"); });
    ASSERT_TRUE(
        dialog->transponderModel()->setData(rowWithId(dialog->transponderModel(), TpFrequency), 11600u));
    dialog->accept();
    EXPECT_EQ(order, (QStringList{QStringLiteral("index 2"), QStringLiteral("update")}));
    EXPECT_EQ(doc.frequencies(), (QVector<int>{11000, 11500, 11600}));
    settle();
}

TEST(EditTransponderDialog, AValueTypedIsStoredByOkOrByReturnThenReturn)
{
    ThreeTransponders doc;
    for (int parameter : {int(TpFrequency), int(TpPls)}) {
        SCOPED_TRACE(parameter);
        QPointer<EditTransponderDialog> dialog = new EditTransponderDialog(doc.model, 2);
        dialog->show();
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
        auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
        table->setFocus();
        table->setCurrentIndex(rowWithId(table->model(), parameter));
        table->edit(table->currentIndex());
        if (parameter == TpPls) {
            auto *pls = table->viewport()->findChild<PlsWidget *>();
            ASSERT_NE(pls, nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        }
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(qobject_cast<QSpinBox *>(focus), nullptr);
        qobject_cast<QSpinBox *>(focus)->selectAll();
        QTest::keyClicks(focus, parameter == TpFrequency ? QStringLiteral("11700") : QStringLiteral("4711"));
        // Return ends the cell's edit, the next one is the dialog's OK.
        if (parameter == TpFrequency) {
            QTest::keyClick(focus, Qt::Key_Return);
            QCoreApplication::processEvents();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else {
            clickOk(dialog);
        }
        settle();
        EXPECT_TRUE(dialog.isNull());
    }
    EXPECT_EQ(doc.model->tpFrequency(2), 11700);
    EXPECT_EQ(doc.model->tpPls(2), 4711u);
}

TEST(EditTransponderDialog, EscapeInACellEditorClosesTheEditorNotTheDialog)
{
    ThreeTransponders doc;
    QPointer<EditTransponderDialog> dialog = new EditTransponderDialog(doc.model, 0);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
    auto *table = dialog->findChild<QTableView *>(QStringLiteral("tableView"));
    table->setFocus();
    table->setCurrentIndex(rowWithId(table->model(), TpFrequency));
    table->edit(table->currentIndex());
    QWidget *spin = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QSpinBox *>(spin), nullptr);
    QTest::keyClick(spin, Qt::Key_Escape);
    settle();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
    settle();
}

TEST(AddTransponderDialog, OkAddsTheDefaultTransponderAndCancelAddsNothing)
{
    ThreeTransponders doc;
    auto *cancelled = new AddTransponderDialog(doc.model);
    QSignalSpy cancelUpdates(cancelled, &AddTransponderDialog::canUpdate);
    cancelled->reject();
    EXPECT_EQ(cancelUpdates.count(), 1);
    EXPECT_EQ(doc.model->tpCount(), 3);
    settle();

    auto *dialog = new AddTransponderDialog(doc.model);
    QSignalSpy added(dialog, &AddTransponderDialog::tpAdded);
    dialog->accept();
    ASSERT_EQ(added.count(), 1);
    const int index = added.at(0).at(0).toInt();
    EXPECT_EQ(doc.model->tpCount(), 4);
    EXPECT_EQ(doc.model->tpFrequency(index), 11222);
    EXPECT_EQ(doc.model->tpStandard(index), SAT_SYS_DVBS2);
    settle();
}
