// What a stretch of a test took in memory: the rise of the process's resident memory at its peak,
// from the kernel's high-water mark, which the meter resets when it is made; and, under the
// sanitizers, the largest block allocated meanwhile, which also counts memory that was asked for
// and never touched.
#pragma once

#include <QByteArray>
#include <QFile>

#include <atomic>
#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                                         void (*)(const volatile void *))
    __attribute__((weak));

namespace TestSupport {

class MemoryMeter
{
public:
    MemoryMeter()
    {
        // The sanitizers take a few hooks that stay for the run: one is installed, once.
        static const bool hooked = __sanitizer_install_malloc_and_free_hooks &&
                                   __sanitizer_install_malloc_and_free_hooks(noteBlock, forgetBlock) != 0;
        m_hooked = hooked;
        largest().store(0);
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly) && refs.write("5") == 1 && refs.flush())
            m_start = field("VmRSS:");
    }

    // How far the peak rose above the memory resident at the start; -1 where the kernel keeps its
    // mark from being reset.
    qint64 peakGrowth() const
    {
        if (m_start < 0)
            return -1;
        const qint64 peak = field("VmHWM:");
        return peak < 0 ? -1 : peak - m_start;
    }

    // The largest block allocated since the start, by any thread; -1 without the sanitizers.
    qint64 largestBlock() const { return m_hooked ? qint64(largest().load()) : -1; }

private:
    static std::atomic<size_t> &largest()
    {
        static std::atomic<size_t> size{0};
        return size;
    }
    static void noteBlock(const volatile void *, size_t size)
    {
        size_t seen = largest().load(std::memory_order_relaxed);
        while (size > seen && !largest().compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
    }
    static void forgetBlock(const volatile void *) {}

    static qint64 field(const char *name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(int(qstrlen(name))).trimmed().split(' ').first().toLongLong() * 1024;
        return -1;
    }

    bool m_hooked = false;
    qint64 m_start = -1;
};

} // namespace TestSupport
