// A control for the tests that run the built program: when the environment holds
// OSTREL_TEST_CONTROL=1, the program reads commands from its standard input, one a line, served by
// its event loop: "ping" answers "pong" on the standard output (the loop is serving), "devices"
// answers "devices:" and the rows of the devices pane, each after a '|', and "close" closes the window
// as the user would. Without the variable nothing is installed.
#pragma once

class QWidget;

namespace Ostrel {
namespace App {

void acceptTestCommandsWhenAsked(QWidget &window);

} // namespace App
} // namespace Ostrel
