#pragma once

// The standard tool that does the same work as a benchmarked figure, run as a
// child process: its wall time and the CPU time it took.

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

namespace kox::bench {

struct PeerRun {
    bool ok = false;  // started, and exited with status 0 within the limit
    double wallMs = 0;
    double cpuSeconds = 0;  // user plus system time of the child
};

inline double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs `program` with `arguments` to its end (at most `limitMs`), output discarded.
// `okExit` is the exit code that counts as the tool having done its work.
inline PeerRun runPeer(const QString &program, const QStringList &arguments, int limitMs = 30000,
                       int okExit = 0) {
    PeerRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const double cpu0 = childCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    process.start(program, arguments);
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished(1000);
        return run;
    }
    run.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    run.cpuSeconds = childCpuSeconds() - cpu0;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == okExit;
    return run;
}

}  // namespace kox::bench
