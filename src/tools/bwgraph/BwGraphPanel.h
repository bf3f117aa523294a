#pragma once

#include "tools/SnmpV3Keeper.h"

#include <QList>
#include <QString>

class QWidget;

namespace kox {

// One point of the graph: one row of the chart, under the time of day it was
// drawn, with the outgoing and incoming utilization in percent and the CPU
// value, which is not drawn when the agent has no CPU object (CpuAvailable false).
struct BandwidthPoint {
    QString Label;
    double Out = 0.0;
    double In = 0.0;
    double Cpu = 0.0;
    bool CpuAvailable = true;

    bool operator==(const BandwidthPoint &) const = default;
};

// The status label txtBWStat: "Loading" on yellow, "Running" on green,
// "Stopped" on red.
enum class GraphStatus { Stopped, Loading, Running };

// The graph tab as its graph sees it. The page implements it; tests implement
// it with plain fields.
class BwGraphPanel {
public:
    virtual ~BwGraphPanel() = default;

    virtual QString hostText() const = 0;  // CboGraph
    virtual void setHostText(const QString &text) = 0;
    virtual QString communityText() const = 0;  // txtCoGraph
    virtual void setCommunityText(const QString &text) = 0;
    // cboGraphVer: the SNMP version, "1", "2c" or "3".
    virtual QString versionText() const = 0;
    virtual void setVersionText(const QString &text) = 0;
    // The version 3 boxes (user, level, protocols, passwords), shown for "3".
    virtual SnmpV3Fields v3Fields() const { return {}; }
    virtual void setV3Fields(const SnmpV3Fields &) {}
    // cboIF: its text, and its list of interfaces.
    virtual QString interfaceText() const = 0;
    virtual void setInterfaceText(const QString &text) = 0;
    virtual void clearInterfaces() = 0;
    virtual void addInterface(const QString &item) = 0;
    // The interval option chosen (Op2, Op10, Op30, Op60), in seconds.
    virtual int intervalSeconds() const = 0;

    virtual void setStatus(GraphStatus status) = 0;
    // The busy pointer.
    virtual void setBusy(bool busy) = 0;
    // Get IF, Run, the host, community and interface boxes, and the SNMP
    // browser's tab, which the graph shares the SNMP socket with.
    virtual void setInputsEnabled(bool enabled) = 0;
    // MSChart1: the title text and every row, in order.
    virtual void showChart(const QString &title, const QList<BandwidthPoint> &points) = 0;
    // A row of the SNMP browser's value list put on top (the "***" before Get IF).
    virtual void insertBrowserRow(const QString &value) = 0;

    // Parent of the graph's message boxes; may be null.
    virtual QWidget *dialogParent() = 0;
};

}  // namespace kox
