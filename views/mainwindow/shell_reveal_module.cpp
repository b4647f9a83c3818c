// The bus module's one entry, found by name when "Show in folder" is first used.
#include "mainwindow/shell_reveal_bus.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT void ostrelRevealOverBus(const Ostrel::Views::RevealRequest &request,
                                                  const Ostrel::Views::FolderOpener &openFolder)
{
    Ostrel::Views::askFileManager(request, QDBusConnection::sessionBus(), openFolder);
}

// The entry's type is the one the program casts it to.
static_assert(std::is_same<decltype(&ostrelRevealOverBus), Ostrel::Views::RevealOverBus>::value,
              "the module's entry and the program's pointer differ");
