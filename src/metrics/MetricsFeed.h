#pragma once

namespace kox {

class AlertActions;
class MetricsRegistry;
class MonitorEngine;
class RunLoop;

// Feeds `registry` from the engine's checks and passes, the run loop's alert
// streak and the alerts' outcomes: connects the engine's signals and sets the
// alerts' outcome hook (replacing any other). All four must outlive the
// program's use of the registry; the feed keeps nothing of its own.
void feedMetrics(MetricsRegistry &registry, MonitorEngine &engine, RunLoop &runLoop, AlertActions &alerts);

}  // namespace kox
