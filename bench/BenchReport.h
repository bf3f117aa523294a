#pragma once

// What every benchmark shares: process CPU time, and one figure per line printed
// beside its target.

#include <sys/resource.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kox::bench {

// The middle value of a run's figures (the upper of the two middle ones).
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

// printf into a string, for the cells of a table row.
[[gnu::format(printf, 1, 2)]] inline std::string cell(const char *format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// One row of the summary table that scripts/bench.sh prints after every
// benchmark has run: appended, tab-separated, to the file KOX_BENCH_TABLE
// names (nothing without it). `peer` is the same work done by a standard tool
// and `ratio` the figure over the peer's; both stay empty where no tool does
// the same work.
inline void tableRow(bool met, const std::string &name, const std::string &target,
                     const std::string &measured, const std::string &peer = {},
                     const std::string &ratio = {}) {
    const char *path = std::getenv("KOX_BENCH_TABLE");
    if (!path || !*path) {
        return;
    }
    if (std::FILE *file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\t%s\t%s\t%s\t%s\t%s\n", name.c_str(), target.c_str(), measured.c_str(),
                     peer.c_str(), ratio.c_str(), met ? "yes" : "MISSED");
        std::fclose(file);
    }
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
