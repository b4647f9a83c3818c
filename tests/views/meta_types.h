// The pointer types of the views' signals, registered so that QSignalSpy can record them.
#pragma once

#include "tree/storage.h"
#include "tree/treemodel.h"

#include <QAbstractItemView>
#include <QMetaType>

namespace TestSupport {

inline void registerViewMetaTypes()
{
    qRegisterMetaType<Ostrel::Models::TreeItem *>("Ostrel::Models::TreeItem*");
    qRegisterMetaType<Ostrel::Models::Storage *>("Ostrel::Models::Storage*");
    qRegisterMetaType<Ostrel::Models::TreeModel *>("Ostrel::Models::TreeModel*");
    qRegisterMetaType<QAbstractItemView *>("QAbstractItemView*");
    qRegisterMetaType<QModelIndexList>("QModelIndexList");
}

// Done once per test program, before main.
static const bool viewMetaTypesRegistered = (registerViewMetaTypes(), true);

} // namespace TestSupport
