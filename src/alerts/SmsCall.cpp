#include "alerts/SmsCall.h"

#include "common/EventWait.h"
#include "store/MonitorSettings.h"

#include <algorithm>
#include <utility>

namespace kox {

namespace {

const QString Subject = QStringLiteral("Korvane Error Notification");
// Printable ASCII that GSM's basic set lacks, or has only behind an escape
// that text mode does not give.
const QString OutsideBasicSet = QStringLiteral("[\\]^`{|}~");
// What a failure row keeps of the modem's words.
constexpr qsizetype MaxDetail = 80;
const QByteArray CtrlZ = "\x1a";
const QByteArray Escape = "\x1b";

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The lines of modem output that have their line end, without blank ones.
QStringList completeLines(const QString &report) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < report.size(); ++i) {
        if (isLineEnd(report.at(i))) {
            const QString line = report.mid(start, i - start).trimmed();
            if (!line.isEmpty()) {
                lines << line;
            }
            start = i + 1;
        }
    }
    return lines;
}

// The modem's "> " comes at the start of a line and without a line end; the
// echo of the command before it, number and all, ends with its own CR.
bool promptIn(const QString &report) {
    const QString prompt = QStringLiteral("> ");
    for (qsizetype i = report.indexOf(prompt); i >= 0; i = report.indexOf(prompt, i + 1)) {
        if (i == 0 || isLineEnd(report.at(i - 1))) {
            return true;
        }
    }
    return false;
}

}  // namespace

SmsCall::SmsCall(Clock &clock, const MonitorSettings &settings, EventLog &log,
                 std::function<void()> resetAlertsInStreak, QObject *parent)
    : ModemCall(clock, settings, log, std::move(resetAlertsInStreak), parent) {}

SmsCall::~SmsCall() = default;

QString SmsCall::gsmSafe(const QString &text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString safe;
    safe.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c.isLowSurrogate()) {
            continue;
        }
        const bool printable = c.unicode() >= 0x20 && c.unicode() < 0x7f;
        safe += printable && !OutsideBasicSet.contains(c) ? c : QLatin1Char('?');
    }
    return safe;
}

QString SmsCall::messageText(const QStringList &hosts) {
    const qsizetype count = hosts.size();
    QString text = Subject + QStringLiteral(": ") + QString::number(count) +
                   (count == 1 ? QStringLiteral(" host failing") : QStringLiteral(" hosts failing"));
    const auto more = [](qsizetype left) {
        return left > 0 ? QStringLiteral(" +") + QString::number(left) + QStringLiteral(" more") : QString();
    };
    qsizetype shown = 0;
    for (const QString &host : hosts) {
        const QString item = (shown == 0 ? QStringLiteral(": ") : QStringLiteral(", ")) + gsmSafe(host);
        // Room stays for the count of the hosts after this one.
        if (text.size() + item.size() + more(count - shown - 1).size() > MaxText) {
            break;
        }
        text += item;
        ++shown;
    }
    if (shown > 0) {
        text += more(count - shown);
    }
    return text;
}

ScanResult SmsCall::resultRow(int code, const MonitorSettings &settings, const QString &detail) {
    switch (code) {
        case SmsSent: return callRow(settings, true, QStringLiteral("SMS Sent"));
        case SmsFailed: return callRow(settings, false, QStringLiteral("SMS Failed: ") + detail);
        default: return callRow(settings, false, QStringLiteral("Port Error"));
    }
}

QCoro::Task<int> SmsCall::Calling() {
    if (!beginCall(QStringLiteral("Initializing the Modem"))) {
        co_return PortError;
    }
    m_detail.clear();
    const RunToken alive = m_life.token();
    const int code = co_await sendMessage(alive);
    if (!alive) {
        co_return PortError;
    }
    const ScanResult row = resultRow(code, m_settings, m_detail);
    setDisplay(row.Description);
    finishCall(row, code != SmsSent);
    co_return code;
}

QCoro::Task<int> SmsCall::sendMessage(RunToken alive) {
    const QString number = phoneText();
    // A quote would end the number's argument and a control character the
    // command: the rest of the setting would reach the modem as commands.
    if (!isDialable(number) || number.contains(QLatin1Char('"'))) {
        m_detail = QStringLiteral("number refused");
        co_return SmsFailed;
    }
    if (!openPort()) {
        co_return PortError;
    }
    EventWait wait(m_clock, alive);
    // From the event loop, as the port's own signals are not to be re-entered.
    wait.postOn(this, &SmsCall::wakeRequested);
    const Deadline overall(m_clock, m_timeouts.overall);

    const QByteArray attention = "AT";
    const QString initializing = QStringLiteral("Initializing the Modem");
    Millis limit = std::min(m_timeouts.ok, overall.remaining());
    int code = co_await command(wait, attention, initializing, limit);
    if (!alive || code != GoOn) {
        co_return alive ? code : PortError;
    }
    const QByteArray textMode = "AT+CMGF=1";
    const QString selecting = QStringLiteral("Selecting text mode");
    limit = std::min(m_timeouts.ok, overall.remaining());
    code = co_await command(wait, textMode, selecting, limit);
    if (!alive || code != GoOn) {
        co_return alive ? code : PortError;
    }

    setDisplay(QStringLiteral("Addressing the message"));
    if (!send("AT+CMGS=\"" + number.toLatin1() + "\"\r")) {
        co_return PortError;
    }
    const std::function<bool()> promptSeen = [this] {
        return promptIn(m_report) || verdict(false) == Verdict::Refused;
    };
    limit = std::min(m_timeouts.ok, overall.remaining());
    const bool prompted = co_await waitForAnswer(wait, promptSeen, limit);
    if (!alive) {
        co_return PortError;
    }
    if (!prompted) {
        // The modem may still be waiting for a text: a prompt that comes late
        // must not take what follows as one.
        send(Escape);
        co_return failure(QStringLiteral("no answer to AT+CMGS"));
    }
    if (!promptIn(m_report)) {
        co_return SmsFailed;  // refused, in the modem's words
    }

    setDisplay(QStringLiteral("Sending the message"));
    if (!send(messageText(m_hosts).toLatin1() + CtrlZ)) {
        co_return PortError;
    }
    const std::function<bool()> confirmed = [this] { return verdict(true) != Verdict::None; };
    limit = std::min(m_timeouts.silence, overall.remaining());
    const bool answered = co_await waitForAnswer(wait, confirmed, limit);
    if (!alive) {
        co_return PortError;
    }
    if (!answered) {
        co_return failure(QStringLiteral("no confirmation"));
    }
    co_return verdict(true) == Verdict::Ok ? SmsSent : SmsFailed;
}

QCoro::Task<int> SmsCall::command(EventWait &wait, const QByteArray &command, const QString &display,
                                  Millis limit) {
    setDisplay(display);
    if (!send(command + "\r")) {
        co_return PortError;
    }
    const std::function<bool()> answered = [this] { return verdict(false) != Verdict::None; };
    const bool held = co_await waitForAnswer(wait, answered, limit);
    if (!wait.token()) {
        co_return PortError;
    }
    if (!held) {
        co_return failure(QStringLiteral("no answer to ") + QString::fromLatin1(command));
    }
    co_return verdict(false) == Verdict::Ok ? GoOn : SmsFailed;
}

SmsCall::Verdict SmsCall::verdict(bool afterMessageReference) {
    bool referenced = false;
    for (const QString &line : completeLines(m_report)) {
        if (line == QLatin1String("ERROR") || line.startsWith(QLatin1String("+CMS ERROR:")) ||
            line.startsWith(QLatin1String("+CME ERROR:"))) {
            m_detail = gsmSafe(line).left(MaxDetail);
            return Verdict::Refused;
        }
        if (line.startsWith(QLatin1String("+CMGS:"))) {
            referenced = true;
        } else if (line == QLatin1String("OK") && (referenced || !afterMessageReference)) {
            return Verdict::Ok;
        }
    }
    return Verdict::None;
}

int SmsCall::failure(const QString &what) {
    if (portFailed()) {
        return PortError;
    }
    m_detail = cancelled() ? QStringLiteral("cancelled") : what;
    return SmsFailed;
}

}  // namespace kox
