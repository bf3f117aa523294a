#pragma once

// The Monitor window reduced to plain fields, and dialogs that are never shown:
// enough to drive whole scan passes without a window.

#include "common/Dialogs.h"
#include "monitor/HostListModel.h"
#include "monitor/MonitorPanel.h"
#include "store/HostFile.h"

#include <QFile>
#include <QList>
#include <QString>

namespace kox::bench {

class NoDialogs final : public Dialogs {
public:
    int messages = 0;
    QCoro::Task<Answer> message(QWidget *, QString, QString, Icon, Buttons) override {
        ++messages;
        co_return Answer::Cancel;
    }
    QCoro::Task<QString> openFileName(QWidget *, QString, QString, QString) override { co_return QString(); }
    QCoro::Task<QString> saveFileName(QWidget *, QString, QString, QString, bool) override {
        co_return QString();
    }
    QCoro::Task<bool> printSetup(QWidget *, QPrinter &) override { co_return false; }
};

class BenchPanel final : public MonitorPanel {
public:
    HostListModel rows;
    QString waittime = QStringLiteral("2000");
    QString lastStatus;

    HostListModel &hostList() override { return rows; }
    QString waittimeText() const override { return waittime; }
    void setStatus(const QString &text) override { lastStatus = text; }
    void setNextScanText(const QString &) override {}
    void setNextScanVisible(bool) override {}
    void setCommandEnabled(MonitorCommand, bool) override {}
    QCoro::Task<> Reset() override { co_return; }

    // Writes the host file and loads the list from it, every row ticked.
    bool load(const QString &hostFile, const QList<HostEntry> &entries) {
        QFile f(hostFile);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return false;
        }
        for (const HostEntry &e : entries) {
            f.write(hostEntryLine(e));
        }
        f.close();
        rows.clear();
        for (const HostEntry &e : entries) {
            rows.appendEntry(e);
        }
        rows.setAllTicked(true);
        return true;
    }
};

}  // namespace kox::bench
