#pragma once

#include "common/SimClock.h"
#include "eventlog/EventLog.h"
#include "eventlog/SortSettings.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) {
    *os << '"' << s.toStdString() << '"';
}

namespace kox::test {

// An event log on a simulated clock, watched by Qt's model tester.
class LogFixture : public ::testing::Test {
protected:
    LogFixture() {
        tester = std::make_unique<QAbstractItemModelTester>(
            &log, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Adds a row `afterMs` after the previous one.
    void add(const QString &host, const QString &delay = QStringLiteral("15"), int afterMs = 1000,
             const QString &status = QStringLiteral("X Request Timed Out...."),
             const QString &description = QStringLiteral("desc")) {
        clock.advance(Millis(afterMs));
        log.Errorlog({status, host, description, delay});
    }

    QStringList hosts() const {
        QStringList out;
        for (int i = 0; i < log.size(); ++i) {
            out << log.at(i).Host;
        }
        return out;
    }

    SimClock clock;
    SortSettings sort;
    EventLog log{clock, sort};
    std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace kox::test
