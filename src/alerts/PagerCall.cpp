#include "alerts/PagerCall.h"

#include "alerts/BoundedText.h"
#include "common/EventWait.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

#include <QSerialPort>

#include <utility>

namespace kox {

namespace {

constexpr Millis CounterTick{1000};
const QString OkLine = QStringLiteral("OK\r\n");

// A control character in the number would end the dial command early and let
// the rest of the setting reach the modem as a command of its own.
bool isDialable(const QString &number) {
    for (const QChar c : number) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

}  // namespace

PagerCall::PagerCall(Clock &clock, const MonitorSettings &settings, EventLog &log,
                     std::function<void()> resetAlertsInStreak, QObject *parent)
    : QObject(parent),
      m_clock(clock),
      m_settings(settings),
      m_log(log),
      m_resetAlertsInStreak(std::move(resetAlertsInStreak)),
      m_port(new QSerialPort(this)) {
    connect(m_port, &QSerialPort::readyRead, this, &PagerCall::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        // Pin and DTR requests fail on ports without modem lines (pseudo-terminals);
        // only a port that stops reading or writing ends the call.
        if (m_port->isOpen() && (error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
                                 error == QSerialPort::WriteError)) {
            m_portFailed = true;
            Q_EMIT wakeRequested();
        }
    });
}

PagerCall::~PagerCall() = default;

QString PagerCall::deviceFor(int comPort, const QString &comDevice) {
    if (!comDevice.isEmpty()) {
        return comDevice;
    }
    if (comPort < 1) {
        return {};
    }
    return QStringLiteral("/dev/ttyS") + QString::number(comPort - 1);
}

ScanResult PagerCall::resultRow(int code, const MonitorSettings &settings) {
    ScanResult row;
    row.Host = settings.Dial;
    row.Delay = QStringLiteral("Com ") + QString::number(settings.ComP);
    switch (code) {
        case LineBusy:
            row.Description = QStringLiteral("Line Busy");
            row.Status = QStringLiteral("XP Page Error");
            break;
        case CallCompleted:
            row.Description = QStringLiteral("Call Completed");
            row.Status = QStringLiteral("P Page Alert");
            break;
        case CallSent:
            row.Description = QStringLiteral("Call Sent");
            row.Status = QStringLiteral("P Page Alert");
            break;
        default:
            row.Description = QStringLiteral("Port Error");
            row.Status = QStringLiteral("XP Page Error");
            break;
    }
    return row;
}

QCoro::Task<int> PagerCall::Calling() {
    if (m_calling) {
        co_return PortError;
    }
    m_calling = true;
    m_cancelRequested = false;
    m_portFailed = false;
    m_input.clear();
    m_report.clear();
    m_com = QString::number(m_settings.ComP);
    m_phone = m_settings.Dial;
    setCounter(0);
    setDisplay(QStringLiteral("Initializing the Modem"));

    const RunToken alive = m_life.token();
    const int code = co_await placeCall(alive);
    if (!alive) {
        co_return PortError;
    }
    FinishCall(code);
    m_calling = false;
    co_return code;
}

void PagerCall::Cancel() {
    m_cancelRequested = true;
    Q_EMIT wakeRequested();
}

QCoro::Task<int> PagerCall::placeCall(RunToken alive) {
    bool numeric = false;
    const int com = m_com.toInt(&numeric);
    const QString device = deviceFor(numeric ? com : 0, m_settings.ComDevice);
    if (device.isEmpty() || !isDialable(m_phone)) {
        co_return PortError;
    }
    m_port->setPortName(device);
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        co_return PortError;
    }
    m_port->setDataTerminalReady(true);
    m_port->clearError();
    if (!send("ATV1Q0\r")) {
        co_return PortError;
    }

    EventWait wait(m_clock, alive);
    // From the event loop, as the port's own signals are not to be re-entered.
    wait.postOn(this, &PagerCall::wakeRequested);

    m_report.clear();
    const Millis okStart = m_clock.monotonic();
    const std::function<bool()> okSeen = [&] {
        m_report += m_input.take();
        if (m_report.contains(OkLine)) {
            return true;
        }
        // A modem that talks on without its "OK" keeps only its newest output,
        // where the answer can still begin.
        appendNewest(m_report, {}, ModemLineReader::MaxPending, ModemLineReader::MaxLine);
        return broken();
    };
    const std::function<void()> okCounter = [&] {
        setCounter(static_cast<int>((m_clock.monotonic() - okStart) / CounterTick));
    };
    const bool ok = co_await wait.until(okSeen, m_timeouts.ok, CounterTick, okCounter);
    if (!alive || !ok || broken()) {
        co_return PortError;
    }
    setDisplay(QString::number(m_report.indexOf(OkLine) + 1));

    if (!send("ATDT" + m_phone.toLatin1() + "\r")) {
        co_return PortError;
    }
    co_return co_await WaitForCallResult(wait);
}

QCoro::Task<int> PagerCall::WaitForCallResult(EventWait &wait) {
    const RunToken &alive = wait.token();
    // A modem that keeps talking without a result still ends the call in time.
    const Deadline overall(m_clock, m_timeouts.overall);
    const std::function<bool()> hasInput = [this] { return broken() || !m_input.isEmpty(); };
    while (true) {
        // A fresh wait for each report: the echo of the dial command or any
        // other answer starts the wait again.
        const Millis start = m_clock.monotonic();
        setCounter(0);
        const std::function<void()> counter = [&] {
            setCounter(static_cast<int>((m_clock.monotonic() - start) / CounterTick));
        };
        co_await wait.until(hasInput, std::min(m_timeouts.silence, overall.remaining()), CounterTick,
                            counter);
        if (!alive || broken()) {
            co_return PortError;
        }
        m_report = m_input.take();
        // A report can arrive in pieces; read on to its line end so that a
        // result word is never split between two waits. A line too long for a
        // report, or output without end, is read no further than a report.
        while (!m_report.isEmpty() && !m_input.atLineEnd() && m_report.size() < ModemLineReader::MaxPending &&
               !overall.expired()) {
            const bool more =
                co_await wait.until(hasInput, std::min(m_timeouts.lineGather, overall.remaining()));
            if (!alive || broken()) {
                co_return PortError;
            }
            if (!more) {
                break;
            }
            m_report += m_input.take();
        }
        setDisplay(m_report);
        if (m_report.contains(QStringLiteral("BUSY"))) {
            co_return LineBusy;
        }
        if (m_report.contains(QStringLiteral("NO CARRIER"))) {
            co_return CallCompleted;
        }
        if (m_clock.monotonic() - start > m_timeouts.answer || overall.expired()) {
            co_return CallSent;
        }
    }
}

void PagerCall::FinishCall(int code) {
    const ScanResult row = resultRow(code, m_settings);
    m_port->close();
    m_log.Errorlog(row);
    if (code < CallCompleted && m_resetAlertsInStreak) {
        m_resetAlertsInStreak();
    }
}

bool PagerCall::send(const QByteArray &bytes) {
    return m_port->write(bytes) == bytes.size();
}

void PagerCall::onReadyRead() {
    m_input.append(m_port->readAll());
    Q_EMIT wakeRequested();
}

void PagerCall::setDisplay(const QString &text) {
    m_display = text;
    Q_EMIT textsChanged();
}

void PagerCall::setCounter(int value) {
    m_counter = value;
    Q_EMIT textsChanged();
}

}  // namespace kox
