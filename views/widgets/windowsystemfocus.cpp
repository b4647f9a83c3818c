#include "widgets/windowsystemfocus.h"

#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace Ostrel {
namespace Views {

namespace {

// Qt's own connection to the display it shows on, however that was named (DISPLAY or -display);
// null on another platform.
xcb_connection_t *display()
{
    return QX11Info::isPlatformX11() ? QX11Info::connection() : nullptr;
}

// The window's number on the display; 0 where it has none yet.
xcb_window_t numberOf(const QWindow *window)
{
    return window && window->handle() ? xcb_window_t(window->winId()) : XCB_NONE;
}

} // namespace

bool windowSystemFocusIsOn(const QWindow *window)
{
    xcb_connection_t *connection = display();
    const xcb_window_t number = numberOf(window);
    if (!connection || number == XCB_NONE)
        return false;
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool on = reply && reply->focus == number;
    std::free(reply);
    return on;
}

void repeatFocusNotice(const QWindow *window)
{
    xcb_connection_t *connection = display();
    const xcb_window_t number = numberOf(window);
    if (!connection || number == XCB_NONE)
        return;
    xcb_focus_in_event_t notice;
    std::memset(&notice, 0, sizeof notice);
    notice.response_type = XCB_FOCUS_IN;
    notice.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
    notice.event = number;
    notice.mode = XCB_NOTIFY_MODE_NORMAL;
    // The server sends events of 32 bytes; only the clients that listen for focus changes on the
    // window hear it: Qt, and a window manager, to which it tells nothing new.
    char event[32] = {};
    std::memcpy(event, &notice, sizeof notice);
    xcb_send_event(connection, 0, number, XCB_EVENT_MASK_FOCUS_CHANGE, event);
    xcb_flush(connection);
}

} // namespace Views
} // namespace Ostrel
