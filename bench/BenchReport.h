#pragma once

// What every benchmark shares: process CPU time, and one figure per line printed
// beside its target.

#include <sys/resource.h>

#include <cstdarg>
#include <cstdio>

namespace kox::bench {

// User plus system CPU time of the whole process (every thread), in seconds.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU time over wall time, as a percentage of one core.
inline double percentOfOneCore(double cpuSeconds, double wallMs) {
    return wallMs > 0 ? cpuSeconds * 1000.0 / wallMs * 100.0 : 0.0;
}

// Prints one figure line ("name: figure (target ...)"), marked when the target
// is missed; returns `met`.
[[gnu::format(printf, 2, 3)]] inline bool figure(bool met, const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("%s\n", met ? "" : "  MISSED");
    std::fflush(stdout);
    return met;
}

// A measurement that did not measure what it should (wrong state, too short a
// wait): the figure would mean nothing, so the benchmark fails.
[[gnu::format(printf, 1, 2)]] inline bool invalid(const char *format, ...) {
    va_list args;
    va_start(args, format);
    std::printf("invalid measurement: ");
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
    return false;
}

}  // namespace kox::bench
