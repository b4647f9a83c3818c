#include "widgets/dialoghold.h"
#include "widgets/messagebox.h"

#include "silent_stick.h"

#include "tree/devicelist.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace Ostrel;

namespace {

// A dialog that tells something from a slot of its own and stays open, asking the holds before it
// closes, as the program's dialogs with boxes of their own do.
class TellingDialog : public QDialog
{
public:
    TellingDialog()
    {
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(inner);
    }
    // The box belongs to the dialog, or to a widget inside it.
    void tell(bool fromInner)
    {
        events << QStringLiteral("telling");
        Views::MessageBox::information(fromInner ? static_cast<QWidget *>(inner) : this, QStringLiteral("Told"),
                                       QStringLiteral("text"));
        events << QStringLiteral("told");
    }
    void reject() override
    {
        if (Views::DialogHold::putOff(this, QDialog::Rejected)) {
            events << QStringLiteral("put off");
            return;
        }
        events << QStringLiteral("rejected");
        QDialog::reject();
    }

    QLabel *inner = new QLabel(QStringLiteral("inner"), this);
    QStringList events;
};

} // namespace

// A dialog's box is answered while a device poll that came meanwhile waits: the dialog takes input
// again before the box's call returns. The close asked then is not run inside that call; it is
// taken up once the call returned, and the dialog closes then, once.
TEST(DialogHold, ACloseAskedWhileTheDialogsBoxIsOnTheStackIsTakenUpAfterIt)
{
    struct Case
    {
        const char *name;
        bool fromInner;
        std::function<void(QDialog *)> input;
    };
    const auto escape = [](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); };
    const Case cases[] = {
        {"Escape, the box the dialog's", false, escape},
        {"Escape, the box a widget's inside the dialog", true, escape},
        {"closed by the window system", false, [](QDialog *dialog) { dialog->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *stick = new TestSupport::SilentStick();
        Models::DeviceListModel devices{std::unique_ptr<Models::VolumeSource>(stick)};
        TellingDialog dialog;
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        {
            TestSupport::AnsweredDuringAWait script(stick, &devices, QDialogButtonBox::Ok,
                                                    [&]() { c.input(&dialog); });
            dialog.tell(c.fromInner);
            EXPECT_TRUE(script.inputGiven);
            EXPECT_TRUE(script.waitedAfterIt);
            EXPECT_EQ(script.titles, QStringList({QStringLiteral("Told")}));
        }
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&]() { return !dialog.isVisible(); }, 2000));
        EXPECT_EQ(dialog.events.join(QStringLiteral(", ")), QStringLiteral("telling, put off, told, rejected"));
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.first().first().toInt(), int(QDialog::Rejected));
    }
}
