#include "alerts/AlertRows.h"

#include "common/ScanResult.h"
#include "eventlog/EventLog.h"

namespace kox::AlertRows {

void logMail(EventLog &log, const QString &status, const QString &description) {
    ScanResult row;
    row.Status = status;
    row.Host = QStringLiteral("Email");
    row.Description = description;
    log.Errorlog(row);
}

void logAlertMail(EventLog &log, bool sent, const QString &failureReason) {
    if (sent) {
        logMail(log, QStringLiteral("E Email Alert"), QStringLiteral("Message Sent"));
    } else {
        // A refused certificate, login or password is named in the row, since
        // the transcript is not kept.
        logMail(log, MailErrorStatus,
                failureReason.isEmpty() ? QStringLiteral("Error Sending")
                                        : QStringLiteral("Error Sending: ") + failureReason);
    }
}

void logRecoveryMail(EventLog &log, bool sent) {
    if (sent) {
        logMail(log, QStringLiteral("E Email Recovery"), QStringLiteral("Recovery Sent"));
    } else {
        logMail(log, MailErrorStatus, QStringLiteral("Error Sending Recovery"));
    }
}

void logMailNotStarted(EventLog &log) {
    logMail(log, MailErrorStatus, QStringLiteral("Error Sending"));
}

}  // namespace kox::AlertRows
