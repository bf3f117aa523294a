#pragma once

#include <QString>

namespace kox {

class EventLog;

// The event-log rows of the alert mail, the same whether the mail goes out
// through its window or without one.
namespace AlertRows {

inline const QString MailErrorStatus = QStringLiteral("XE Email Error");

// One row of host "Email" with `status` and `description`.
void logMail(EventLog &log, const QString &status, const QString &description);
// The outcome of an alert mail: sent, or the error with the reason when the
// plain dialogue has none.
void logAlertMail(EventLog &log, bool sent, const QString &failureReason);
// The outcome of a recovery mail.
void logRecoveryMail(EventLog &log, bool sent);
// An alert mail that could not even start (the mail is busy or gone).
void logMailNotStarted(EventLog &log);

}  // namespace AlertRows

}  // namespace kox
