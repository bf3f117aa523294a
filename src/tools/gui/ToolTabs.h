#pragma once

#include "common/gui/TabPage.h"

#include <QStringList>

namespace kox {

// The tabs of the Tools window, in tab order: caption, key and tooltip. Each
// tool's page states its tab here and nowhere else; the window finds pages by
// key, and "&Monitor" resets them in resetOrder().
namespace ToolTabs {

inline TabPage::Tab portScan() {
    return {QStringLiteral("PortScan-OX"), QStringLiteral("PortScan"),
            QStringLiteral(" Scan TCP Ports on a Host ")};
}
inline TabPage::Tab discover() {
    return {QStringLiteral("Discover-OX"), QStringLiteral("Discover"),
            QStringLiteral(" Discover IP Host on a Subnet ")};
}
inline TabPage::Tab ping() {
    return {QStringLiteral("Ping-OX"), QStringLiteral("Ping"),
            QStringLiteral(" Ping a Host on the Network ")};
}
inline TabPage::Tab trace() {
    return {QStringLiteral("Trace-OX"), QStringLiteral("Trace"),
            QStringLiteral(" Trace a Route to a Host on the Network ")};
}
inline TabPage::Tab snmp() {
    return {QStringLiteral("SNMP-OX"), QStringLiteral("SNMP"),
            QStringLiteral(" View SNMP Values on a Host ")};
}
inline TabPage::Tab bwGraph() {
    return {QStringLiteral("Graph-OX"), QStringLiteral("BW Graph"),
            QStringLiteral(" SNMP CPU & Bandwidth Utilization Graph")};
}
inline TabPage::Tab txRate() {
    return {QStringLiteral("TX Rate-OX"), QStringLiteral("TXRate"),
            QStringLiteral(" File Transmission Rate")};
}
inline TabPage::Tab script() {
    return {QStringLiteral("Script-OX"), QStringLiteral("Script"),
            QStringLiteral("Run Scripts to network Devises")};
}
inline TabPage::Tab log() {
    return {QStringLiteral("Log-OX"), QStringLiteral("Log"), QStringLiteral(" Tools Event Log  ")};
}

// The tabs whose tools "&Monitor" resets, in its order.
inline QStringList resetOrder() {
    return {trace().key, ping().key,    discover().key, portScan().key,
            snmp().key,  bwGraph().key, txRate().key,   script().key};
}

}  // namespace ToolTabs

}  // namespace kox
