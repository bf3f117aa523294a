#pragma once

#include <QString>

namespace kox {

// Says once why the ICMP checks cannot work when the program may open no ICMP
// socket at all: datagram ICMP sockets are not allowed for the user's group and
// the program lacks the raw-socket capability. Each check then still fails
// with its own status text; this tells the user, once, what is missing and
// the two ways to allow it.
class IcmpNotice {
public:
    // The notice the first time it is asked while neither kind of ICMP socket
    // is allowed; empty otherwise (ICMP works, or it has been said already).
    QString take();

    // Whether neither kind of ICMP socket may be opened, for lack of permission
    // (not for lack of resources).
    static bool icmpDenied();
    // The notice for the program at `programPath`.
    static QString text(const QString &programPath);

private:
    bool m_said = false;
};

}  // namespace kox
