// Start-up measurement: when the environment holds OSTREL_FIRST_PAINT_MARKER, the first time the
// window has been painted the process writes that variable's text and a line feed to its standard
// output, once. The start-up benchmark times a program up to that line, and a hello-world peer uses
// the same code, so both sides are timed alike. Without the variable nothing is installed.
#pragma once

class QWidget;

namespace Ostrel {
namespace App {

void markFirstPaintWhenAsked(QWidget &window);

} // namespace App
} // namespace Ostrel
