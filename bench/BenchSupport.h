#pragma once
// Small timing and memory helpers shared by the benchmark programs.
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>

namespace mox::bench {

// Resident and peak resident memory of this process, in KiB.
inline long statusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}
inline long residentKiB() { return statusKiB("VmRSS"); }
inline long peakResidentKiB() { return statusKiB("VmHWM"); }

inline void figure(const char* name, double value, const char* unit)
{
    std::printf("%-58s %12.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

class Stopwatch {
public:
    Stopwatch() { timer_.start(); }
    double ms() const { return static_cast<double>(timer_.nsecsElapsed()) / 1e6; }
    void restart() { timer_.restart(); }

private:
    QElapsedTimer timer_;
};

} // namespace mox::bench
