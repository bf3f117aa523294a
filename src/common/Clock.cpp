#include "common/Clock.h"

#include "common/Wakeup.h"

namespace kox {

QCoro::Task<> Clock::sleep(Millis delay) {
    Wakeup wake;
    callAfter(delay, wake.trigger());
    co_await wake.wait();
}

}  // namespace kox
