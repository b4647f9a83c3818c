// A storage's drive whose first read on a worker thread waits at a gate until the test opens it:
// a copy is held once its first file has begun. The gate also opens after a bound, so that a test
// whose awaited event never comes fails rather than hangs. One at a time.
#pragma once

#include "tree/storage.h"

#include "store/localdrive.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <future>

namespace TestSupport {

inline std::atomic<bool> g_holdNextRead{false};
inline std::shared_future<void> g_readGate;

inline uint32_t heldRead(tFmDrive *drive, void *buffer, uint32_t size, uint32_t count, void *handle)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread() && g_holdNextRead.exchange(false))
        g_readGate.wait();
    return LocalDriveRead(drive, buffer, size, count, handle);
}

struct HeldFirstRead
{
    std::promise<void> gate;
    bool opened = false;
    QTimer bound;
    // Copies from the storage then go by read and write.
    explicit HeldFirstRead(Ostrel::Models::Storage *storage, int boundMs = 10000)
    {
        g_readGate = gate.get_future().share();
        g_holdNextRead = true;
        storage->drive()->read = heldRead;
        storage->drive()->copyRange = nullptr;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [this] { open(); });
        bound.start(boundMs);
    }
    ~HeldFirstRead()
    {
        g_holdNextRead = false;
        open();
    }
    HeldFirstRead(const HeldFirstRead &) = delete;
    HeldFirstRead &operator=(const HeldFirstRead &) = delete;
    void open()
    {
        if (!opened)
            gate.set_value();
        opened = true;
    }
};

} // namespace TestSupport
