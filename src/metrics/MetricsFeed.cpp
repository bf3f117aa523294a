#include "metrics/MetricsFeed.h"

#include "alerts/AlertActions.h"
#include "metrics/MetricsRegistry.h"
#include "monitor/MonitorEngine.h"
#include "monitor/RunLoop.h"

namespace kox {

void feedMetrics(MetricsRegistry &registry, MonitorEngine &engine, RunLoop &runLoop, AlertActions &alerts) {
    QObject::connect(&engine, &MonitorEngine::passBegun, &engine,
                     [&registry](const QList<HostEntry> &entries) { registry.beginPass(entries); });
    QObject::connect(&engine, &MonitorEngine::hostChecked, &engine,
                     [&registry](int index, bool failed, Millis duration, const QDateTime &finished) {
                         registry.hostChecked(index, failed, duration, finished);
                     });
    QObject::connect(&engine, &MonitorEngine::passCompleted, &engine,
                     [&registry](Millis duration) { registry.passCompleted(duration); });
    registry.setFailingPasses([&runLoop] { return qint64(runLoop.FailStreak()); });
    alerts.setOutcomeHook([&registry](AlertActions::Channel channel, bool delivered) {
        registry.alertSent(channel, delivered);
    });
}

}  // namespace kox
