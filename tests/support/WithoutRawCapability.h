#pragma once

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>

namespace kox::test {

// Runs `fn` on this thread with CAP_NET_RAW out of its effective set, so the
// kernel refuses raw sockets as it does for a normal user (the rest of the
// process keeps its capabilities). Combined with a namespace whose
// net.ipv4.ping_group_range leaves our group out (a new namespace's default),
// no ICMP socket can be had.
inline void withoutRawCapability(const std::function<void()> &fn) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    ASSERT_EQ(::syscall(SYS_capget, &header, saved), 0);
    __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
    reduced[0].effective &= ~(1U << CAP_NET_RAW);
    ASSERT_EQ(::syscall(SYS_capset, &header, reduced), 0);
    struct Restore {
        __user_cap_header_struct *header;
        __user_cap_data_struct *saved;
        ~Restore() { ::syscall(SYS_capset, header, saved); }
    } restore{&header, saved};
    fn();
}

}  // namespace kox::test
