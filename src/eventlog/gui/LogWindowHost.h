#pragma once

#include "eventlog/gui/FrmLogLinks.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace kox {

class EventLog;
class FrmLog;
struct Services;
struct SortSettings;

// Keeps the program's one log window: created hidden when the first row is
// logged (or on "View Log", whichever comes first), shown by "View Log", and
// unloaded when the program ends.
class LogWindowHost : public QObject {
    Q_OBJECT
public:
    // timeoutText reads the Monitor window's timeout box (for the graph's footnote).
    LogWindowHost(Services &services, EventLog &log, SortSettings &sort, QString appPath,
                  std::function<QString()> timeoutText, QObject *parent = nullptr);
    ~LogWindowHost() override;

    FrmLog *window() const;
    // The links every log window gets when it is created.
    FrmLogLinks &windowLinks() { return m_windowLinks; }
    // Creates the window when needed and shows it in front ("View Log").
    void showLog();
    // Unloads the window (the program is ending); the rows stay in the log.
    void closeLog();

private:
    FrmLog *ensureWindow();

    Services &m_services;
    EventLog &m_log;
    SortSettings &m_sort;
    QString m_appPath;
    std::function<QString()> m_timeoutText;
    FrmLogLinks m_windowLinks;
    QPointer<FrmLog> m_window;
};

}  // namespace kox
