// A control for the tests that run the built program: when the environment holds
// OSTREL_TEST_CONTROL=1, the program reads commands from its standard input, one a line, and runs
// each from its event loop, so that a command that waits (a save, a box) leaves the next ones
// served. Each command answers one line on the standard output, beginning with its own name:
//   ping              "pong" (the loop is serving)
//   devices           "devices:" and the rows of the devices pane's top level, each after a '|'
//   rows              "rows:" and the rows the devices pane shows, each after a '|'
//   enter TEXT        enters the shown row of that text in the devices pane, as a double click
//                     does; "enter:" and the rows shown once it returned, as rows gives them
//   up                the devices pane's button that goes up a level; "up:" and the rows shown
//   open PATH         opens the file at PATH from the local pane or else the devices pane, as a
//                     double click does; "open:" and the current tab's text, or "open:none"
//   name TEXT         types TEXT over the current tab's name field; "name:" and the tab's text
//   save              the current tab's Save button; "save:" and the tab's text once it returned
//   key KEYS          presses the keys (a key sequence in its portable text, "Ctrl+S") as the
//                     keyboard does; "key:" and the current tab's text once they returned
//   closetab          closes the current tab as Ctrl+W does; "closetab:" and the number of tabs
//                     once it returned
//   tab [N]           makes tab N current when given; "tab:" and the current tab's text
//   notice            "notice:" and the text of the window's last notice (its popup)
//   cursor            "cursor:busy" while the application shows the busy cursor, else "cursor:"
//   box               "box:" and the open message box's title and text, joined by '|' (empty
//                     when none is open)
//   press BUTTON      presses the button of that text on the open message box; "press:1" or "0"
//   close             closes the window as the user would; no answer
//   closebutton       the window's close button as the window system sends it: held back while a
//                     modal window other than it is shown; no answer
//   copy PATH         asks for the copy of the file at PATH on the devices pane into the local
//                     store, as a drop on the local pane does; "copy:1" once the request returned
//                     ("copy:0" when no such file is listed)
//   focus             where the keys go: "focus:" and, joined by '|', the widget that has the
//                     focus, the active window, the window the keys reach (the focus window), the
//                     open modal window, each by object name (its class where it has none, "-"
//                     for none), then the X window numbers of the main window, the focus window
//                     and the open modal window in decimal (0 for none), as the window system
//                     names them
//   where TEXT        "where:" and the centre of the entry of that text on the open menu, else the
//                     button of that text on the open message box, else the shown row of that text
//                     in either pane, else the shown widget of that object name: "X Y N", in the
//                     window that holds it, whose X window number is N; "where:" alone when none
//                     is shown
//   current           "current:" and, joined by '|', the current rows' texts of the devices pane
//                     and the local pane, then for each of them the current row's number (-1 for
//                     none) and the number of rows it shows
//   cell              "cell:" and the current cell of the current tab's table as "ROW,COLUMN"
//                     ("-1,-1" for none)
//   cellat ROW COLUMN "cellat:" and the centre of that cell of the current tab's table, as where
//                     answers; "cellat:" alone when there is none
//   serverfocus       "serverfocus:1" while the window system, as the program asks it, has the keys
//                     on the main window (widgets/windowsystemfocus.h), else "serverfocus:0"
//   waiting           "waiting:1" while a call into a device is waited for, else "waiting:0"
//   windows           "windows:" and the shown windows of the program by object name, each after
//                     a '|'
// Without the variable nothing is installed.
#pragma once

class QWidget;

namespace Ostrel {
namespace App {

void acceptTestCommandsWhenAsked(QWidget &window);

} // namespace App
} // namespace Ostrel
