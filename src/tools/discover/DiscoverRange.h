#pragma once

#include "tools/discover/AddressWalk.h"

#include <QString>

#include <optional>

namespace kox {

// The range of a discovery as its two address boxes give it. Two IPv4 ends are
// read as they always were (AddressWalk::parse). An IPv6 end is a literal
// (brackets and zone allowed); two IPv6 ends must share their first 112 bits
// and their zone, which keeps a range to at most 65536 addresses.
struct DiscoverRange {
    enum class Fault {
        None,
        NotAnAddress,   // an end is neither a valid IPv4 nor a valid IPv6 address
        MixedFamilies,  // one end IPv4, the other IPv6
        TooWide,        // IPv6 ends that differ above their last 16 bits
    };
    std::optional<AddressWalk> walk;  // set exactly when fault is None
    Fault fault = Fault::None;

    static DiscoverRange read(const QString &start, const QString &end);
};

}  // namespace kox
