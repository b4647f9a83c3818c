// The busy cursor while a call into a device has been waited for past its grace (the slow waits of
// tree/driveworkers.h): every such wait shows that the window waits, also one that shows no wait
// window of its own (a save's look at its file, a listing, a title read, the device poll's calls),
// and a wait that ends within the grace shows nothing.
#pragma once

namespace Ostrel {
namespace Views {

// Shows the busy cursor over the application's windows from the first slow wait until the last one
// ended; nested waits count once. Installed once for the application, however often it is called.
void showBusyCursorWhileDevicesWait();

} // namespace Views
} // namespace Ostrel
