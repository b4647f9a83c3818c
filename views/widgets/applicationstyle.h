// The application's style sheet, from the program's resources. Set at start-up and again by the
// configuration dialog.
#pragma once

namespace Ostrel {
namespace Views {

// Makes the style's sheet the application's style sheet; an index outside the style table takes
// style 0. A sheet already in place is not set again. Always true.
bool setApplicationStyle(unsigned index);

} // namespace Views
} // namespace Ostrel
