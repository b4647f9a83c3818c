// A download's Cancel and the window's close given as a user gives them, through a real X server
// with a window manager: a close soon after the download's Yes, and a click on the wait window's
// Cancel as that window comes up over a stick that stopped answering, each end the download with
// nothing moved. Each test runs its own Xvfb and openbox and a stick of its own in a mount namespace
// of its own; it is skipped where one of them, or xdotool, xprop or xwininfo, is missing.
#include "desktop.h"
#include "stoppable_fat.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace TestProgram;

namespace {

constexpr int trials = 20;
constexpr int results = 300;
const QByteArray stickRow = "Drive /media/qx-cancel/";
const QByteArray cancelled = "Action is cancelled";
const QByteArray refused = "Another operation is in progress. Try again when it has finished.";

// Asks the window manager to close the X window numbered window, as its close button does; answers
// whether the server took the request.
bool closeThroughTheWindowManager(const QString &display, const QByteArray &window)
{
    xcb_connection_t *connection = xcb_connect(display.toLatin1().constData(), nullptr);
    bool sent = false;
    if (!xcb_connection_has_error(connection)) {
        const char name[] = "_NET_CLOSE_WINDOW";
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        if (atom && screen) {
            xcb_client_message_event_t message = {};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = xcb_window_t(window.toULong());
            message.type = atom->atom;
            message.data.data32[0] = XCB_CURRENT_TIME;
            message.data.data32[1] = 2; // from the user, as a pager or a task bar asks
            // Checked: a request still unread when its connection goes is dropped by the server.
            xcb_generic_error_t *error = xcb_request_check(
                connection, xcb_send_event_checked(connection, 0, screen->root,
                                                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                                                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                                   reinterpret_cast<const char *>(&message)));
            sent = error == nullptr;
            std::free(error);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return sent;
}

// A pointer of the test's own on the display, with no process to start between a look and a
// click: X's test extension, sent as its request is laid out (libxcb-xtest is not needed).
class Pointer
{
public:
    explicit Pointer(const QString &display)
        : m_connection(xcb_connect(display.toLatin1().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_query_extension_reply_t *test = xcb_get_extension_data(m_connection, &testExtension);
        ready = test && test->present;
    }
    ~Pointer() { xcb_disconnect(m_connection); }
    Pointer(const Pointer &) = delete;
    Pointer &operator=(const Pointer &) = delete;

    // Where "X Y N" is on the screen: X, Y in the X window numbered N, once the window manager shows
    // that window; null where it does not.
    QPoint place(const QByteArray &at)
    {
        const QList<QByteArray> xyn = at.split(' ');
        if (xyn.size() != 3)
            return QPoint();
        QElapsedTimer clock;
        clock.start();
        while (!viewable(frameOf(xyn.at(2)))) {
            if (clock.elapsed() > keyBound)
                return QPoint();
            QThread::msleep(5);
        }
        xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
            m_connection,
            xcb_translate_coordinates(m_connection, xcb_window_t(xyn.at(2).toULong()), m_root,
                                      int16_t(xyn.at(0).toInt()), int16_t(xyn.at(1).toInt())),
            nullptr);
        const QPoint point = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
        std::free(reply);
        return point;
    }

    // A click of the first button at the point of the screen, whatever window is there then.
    bool click(const QPoint &point)
    {
        return !point.isNull() && fake(motionNotify, 0, point) && fake(buttonPress, 1, point) &&
               fake(buttonRelease, 1, point);
    }

    // The window that the window manager framed the window numbered window in: what shows on the
    // screen.
    xcb_window_t frameOf(const QByteArray &window)
    {
        xcb_window_t frame = xcb_window_t(window.toULong());
        for (;;) {
            xcb_query_tree_reply_t *tree =
                xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, frame), nullptr);
            const xcb_window_t parent = tree ? tree->parent : m_root;
            std::free(tree);
            if (parent == m_root || parent == XCB_WINDOW_NONE)
                return frame;
            frame = parent;
        }
    }

    bool viewable(xcb_window_t window)
    {
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return shown;
    }

    bool ready = false;

private:
    enum : uint8_t
    {
        buttonPress = 4,
        buttonRelease = 5,
        motionNotify = 6
    };

    bool fake(uint8_t type, uint8_t detail, const QPoint &point)
    {
        struct
        {
            uint8_t major, minor;
            uint16_t length;
            uint8_t type, detail, pad0[2];
            uint32_t time, root, pad1[2];
            int16_t x, y;
            uint8_t pad2[7], device;
        } request = {};
        static_assert(sizeof request == 36, "the request as the server reads it");
        request.type = type;
        request.detail = detail;
        request.root = m_root;
        request.x = int16_t(point.x());
        request.y = int16_t(point.y());
        static const xcb_protocol_request_t header = {2, &testExtension, 2 /* FakeInput */, 1};
        iovec parts[4] = {};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        const unsigned sequence = xcb_send_request(m_connection, XCB_REQUEST_CHECKED, parts + 2, &header);
        xcb_generic_error_t *error = xcb_request_check(m_connection, xcb_void_cookie_t{sequence});
        const bool taken = error == nullptr;
        std::free(error);
        return taken;
    }

    static xcb_extension_t testExtension;
    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
};

xcb_extension_t Pointer::testExtension = {"XTEST", 0};

int filesBelow(const QString &folder)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    for (; it.hasNext(); it.next())
        ++count;
    return count;
}

// The program with a stick of results and an edited tab on a desktop of its own.
class Session
{
public:
    Desktop desktop;
    std::unique_ptr<StoppableFat> stick;
    Control control;
    QString errors;

    ::testing::AssertionResult starts()
    {
        stick = std::make_unique<StoppableFat>(m_images, mountPoint());
        if (!stick->mounted)
            return ::testing::AssertionFailure() << stick->reason;
        if (!holdsItsResults())
            return ::testing::AssertionFailure() << "the results were not written";
        const QString local = Program::localStore();
        if (!QDir().mkpath(local + QStringLiteral("QX410MEM")))
            return ::testing::AssertionFailure() << "My Computer's folder was not made";
        const QString plan = savePlan(local, "Town");
        if (plan.isEmpty())
            return ::testing::AssertionFailure() << "the local plan was not saved";
        control.showOn(desktop.display());
        errors = TestSupport::makeTempDir(QStringLiteral("errors")) + QStringLiteral("/stderr");
        control.keepErrorsIn(errors);
        const ::testing::AssertionResult started = control.startsShowing("|" + stickRow, Control::Documents);
        if (!started)
            return started;
        const ::testing::AssertionResult declined = declinesTheResultsOffer(control);
        if (!declined)
            return declined;
        // The edit keeps the window open after a close: its question is answered Cancel.
        if (control.ask("open " + QFile::encodeName(plan), "open:") != " Town" ||
            control.ask("name Roof", "name:") != "* Roof")
            return ::testing::AssertionFailure() << "the plan was not opened and renamed";
        mainWindow = Focus(control.ask("focus", "focus:")).mainNumber;
        return ::testing::AssertionSuccess();
    }

    // Pulls the stick and puts it back, so that its results are offered again.
    ::testing::AssertionResult plugsTheStickAgain()
    {
        stick.reset();
        if (!comes(
                control, "devices", [](const QByteArray &d) { return !d.contains(stickRow); }, commandBound))
            return ::testing::AssertionFailure() << "the stick did not go";
        stick = std::make_unique<StoppableFat>(m_images, mountPoint(), false);
        if (!stick->mounted)
            return ::testing::AssertionFailure() << stick->reason;
        return ::testing::AssertionSuccess();
    }

    // Whether every result is on the stick and none in My Computer, as before a download.
    bool nothingMoved() const
    {
        return filesBelow(stickResults()) == results && filesBelow(localResults()) == 0;
    }

    // The open box's title and text, once one is open.
    QByteArray box()
    {
        return control.askUntil(
            "box", "box:", [](const QByteArray &b) { return !b.isEmpty(); }, commandBound);
    }

    // Waits until no box and no wait window is shown.
    bool commandEnded()
    {
        return comes(
            control, "windows",
            [](const QByteArray &w) { return !w.contains("MessageBox") && !w.contains("WaitWindow"); },
            commandBound);
    }

    // Where the program has the keys and what it said, for a failure.
    std::string where()
    {
        return ("focus " + control.ask("focus", "focus:") + ", windows " +
                control.ask("windows", "windows:") + ", notice " + control.ask("notice", "notice:"))
            .toStdString();
    }

    QByteArray mainWindow;

private:
    static QString mountPoint() { return QStringLiteral("/media/qx-cancel"); }
    QString stickResults() const { return stick->mountPoint() + QStringLiteral("/QX410MEM/SNAPSHOT"); }
    static QString localResults() { return Program::localStore() + QStringLiteral("QX410MEM/SNAPSHOT"); }

    bool holdsItsResults() const
    {
        for (int i = 1; i <= results; ++i) {
            QFile file(stickResults() + QStringLiteral("/SNAP%1.PNG").arg(i, 4, 10, QLatin1Char('0')));
            if (!QDir().mkpath(stickResults()) || !file.open(QIODevice::WriteOnly) || file.write("png") != 3)
                return false;
        }
        return true;
    }

    QString m_images = TestSupport::makeTempDir(QStringLiteral("img"));
};

// The offer of the stick's results answered Yes with Return, and the window closed through the
// window manager 0.4 s later: the download ends with nothing moved, and the close asks its question
// (answered Cancel, so that the next trial finds the window open).
TEST(CancelUnderAWindowManager, ACloseSoonAfterTheDownloadsYesEndsItWithNothingMoved)
{
    OSTREL_START_SESSION(s);
    int failed = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_TRUE(s.plugsTheStickAgain());
        const QByteArray offer = s.box();
        ASSERT_TRUE(offer.startsWith("Measurement results|")) << offer.toStdString();
        s.desktop.key("Return");
        // The moment of the close, as the user gives it; not a wait for the program.
        QElapsedTimer sinceYes;
        sinceYes.start();
        while (sinceYes.elapsed() < 400)
            QThread::msleep(5);
        ASSERT_TRUE(closeThroughTheWindowManager(s.desktop.display(), s.mainWindow));
        const bool asked = comes(s.control, "box", startsWith("Quit the program?|"), commandBound);
        EXPECT_TRUE(asked) << "the close was lost: " << s.where();
        if (asked)
            s.control.ask("press Cancel", "press:");
        ASSERT_TRUE(s.commandEnded()) << s.where();
        const bool kept = s.nothingMoved();
        EXPECT_TRUE(kept) << "the download moved files after the close: " << s.where();
        failed += asked && kept ? 0 : 1;
    }
    EXPECT_EQ(failed, 0) << "of " << trials << " trials";
    s.control.send("close");
    EXPECT_TRUE(comes(s.control, "box", startsWith("Quit the program?|"), commandBound));
    s.control.send("press No");
    EXPECT_TRUE(s.control.process().waitForFinished(10000));
    EXPECT_TRUE(s.control.process().exitStatus() == QProcess::NormalExit &&
                s.control.process().exitCode() == 0);
}

// "Move all the measurement results files" from the stick's context menu, answered Yes with a
// click while the stick does not answer, and a click where the wait window's Cancel comes up, given
// as soon as the question has left the screen: the click is the Cancel's, never a command refused in
// the window beneath, and the download ends with nothing moved once the stick answers again.
TEST(CancelUnderAWindowManager, AClickOnCancelAsTheWaitWindowComesUpEndsTheDownloadWithNothingMoved)
{
    OSTREL_START_SESSION(s);
    const auto asks = [&s]() -> ::testing::AssertionResult {
        s.desktop.click(s.control.ask("where " + stickRow, "where:"), "3");
        const QByteArray entry = s.control.askUntil(
            "where Move all the measurement results files",
            "where:", [](const QByteArray &w) { return !w.isEmpty(); }, keyBound);
        if (entry.isEmpty())
            return ::testing::AssertionFailure() << "no context menu: " << s.where();
        s.desktop.click(entry);
        if (!s.box().startsWith("Moving measurement results files|"))
            return ::testing::AssertionFailure() << "the download asked nothing: " << s.where();
        return ::testing::AssertionSuccess();
    };
    // Where the Cancel comes up: the wait window keeps its place and its X window.
    ASSERT_TRUE(asks());
    s.stick->stop();
    s.desktop.click(s.control.ask("where Yes", "where:"));
    ASSERT_TRUE(comes(
        s.control, "windows", [](const QByteArray &w) { return w.contains("WaitWindow"); }, commandBound));
    Pointer pointer(s.desktop.display());
    ASSERT_TRUE(pointer.ready);
    const QPoint cancel = pointer.place(s.control.ask("where cancelButton", "where:"));
    ASSERT_FALSE(cancel.isNull());
    s.desktop.key("Escape");
    s.stick->carryOn();
    ASSERT_TRUE(s.commandEnded()) << s.where();
    ASSERT_TRUE(comes(s.control, "notice", is(cancelled), commandBound)) << s.where();

    int failed = 0;
    for (int trial = 1; trial <= trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_TRUE(s.nothingMoved());
        ASSERT_TRUE(asks());
        const QByteArray yes = s.control.ask("where Yes", "where:");
        const QPoint yesAt = pointer.place(yes);
        const xcb_window_t question = pointer.frameOf(yes.split(' ').value(2));
        s.stick->stop();
        ASSERT_TRUE(pointer.click(yesAt));
        // The question's frame leaves the screen; the click comes at once, as the wait window comes
        // up in its place (mostly before the window manager has put it on the screen).
        QElapsedTimer clock;
        clock.start();
        while (pointer.viewable(question) && clock.elapsed() < keyBound) {
        }
        ASSERT_TRUE(pointer.click(cancel));
        s.control.ask("ping", "pong");
        const QByteArray during = s.control.ask("notice", "notice:");
        s.stick->carryOn();
        ASSERT_TRUE(s.commandEnded()) << s.where();
        const QByteArray notice = s.control.ask("notice", "notice:");
        const bool heard = during != refused && notice == cancelled;
        EXPECT_TRUE(heard) << "the click went to the window beneath: " << during.toStdString() << ", then "
                           << notice.toStdString();
        const bool kept = s.nothingMoved();
        EXPECT_TRUE(kept) << "the download moved files after the Cancel";
        failed += heard && kept ? 0 : 1;
        // The stick answers again before the next trial asks it anything.
        ASSERT_TRUE(comes(s.control, "waiting", is("0"), commandBound));
        if (!kept)
            break; // nothing is left to download
    }
    EXPECT_EQ(failed, 0) << "of " << trials << " trials";
}

} // namespace
