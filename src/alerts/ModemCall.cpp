#include "alerts/ModemCall.h"

#include "alerts/BoundedText.h"
#include "common/EventWait.h"
#include "eventlog/EventLog.h"
#include "store/MonitorSettings.h"

#include <QSerialPort>

#include <utility>

namespace kox {

namespace {
constexpr Millis CounterTick{1000};
}

ModemCall::ModemCall(Clock &clock, const MonitorSettings &settings, EventLog &log,
                     std::function<void()> resetAlertsInStreak, QObject *parent)
    : QObject(parent),
      m_clock(clock),
      m_settings(settings),
      m_log(log),
      m_resetAlertsInStreak(std::move(resetAlertsInStreak)),
      m_port(new QSerialPort(this)) {
    connect(m_port, &QSerialPort::readyRead, this, &ModemCall::onReadyRead);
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

ModemCall::~ModemCall() = default;

QString ModemCall::deviceFor(int comPort, const QString &comDevice) {
    if (!comDevice.isEmpty()) {
        return comDevice;
    }
    if (comPort < 1) {
        return {};
    }
    return QStringLiteral("/dev/ttyS") + QString::number(comPort - 1);
}

ScanResult ModemCall::callRow(const MonitorSettings &settings, bool delivered, const QString &description) {
    ScanResult row;
    row.Host = settings.Dial;
    row.Delay = QStringLiteral("Com ") + QString::number(settings.ComP);
    row.Description = description;
    row.Status = delivered ? QStringLiteral("P Page Alert") : QStringLiteral("XP Page Error");
    return row;
}

bool ModemCall::isDialable(const QString &number) {
    for (const QChar c : number) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return false;
        }
    }
    return true;
}

void ModemCall::Cancel() {
    m_cancelRequested = true;
    Q_EMIT wakeRequested();
}

bool ModemCall::beginCall(const QString &display) {
    if (m_calling) {
        return false;
    }
    m_calling = true;
    m_cancelRequested = false;
    m_portFailed = false;
    m_input.clear();
    m_report.clear();
    m_com = QString::number(m_settings.ComP);
    m_phone = m_settings.Dial;
    setCounter(0);
    setDisplay(display);
    return true;
}

void ModemCall::finishCall(const ScanResult &row, bool failed) {
    // What was written last (an Esc that drops an unfinished message) goes
    // out before the port closes.
    if (m_port->isOpen()) {
        m_port->flush();
    }
    m_port->close();
    m_log.Errorlog(row);
    if (failed && m_resetAlertsInStreak) {
        m_resetAlertsInStreak();
    }
    m_calling = false;
}

bool ModemCall::openPort() {
    bool numeric = false;
    const int com = m_com.toInt(&numeric);
    const QString device = deviceFor(numeric ? com : 0, m_settings.ComDevice);
    if (device.isEmpty()) {
        return false;
    }
    m_port->setPortName(device);
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite)) {
        return false;
    }
    m_port->setDataTerminalReady(true);
    m_port->clearError();
    return true;
}

bool ModemCall::send(const QByteArray &bytes) {
    return m_port->write(bytes) == bytes.size();
}

QCoro::Task<bool> ModemCall::waitForAnswer(EventWait &wait, const std::function<bool()> &answered,
                                           Millis limit) {
    m_report.clear();
    const Millis start = m_clock.monotonic();
    const std::function<bool()> seen = [&] {
        m_report += m_input.take();
        if (answered()) {
            return true;
        }
        appendNewest(m_report, {}, ModemLineReader::MaxPending, ModemLineReader::MaxLine);
        return broken();
    };
    const std::function<void()> counter = [&] {
        setCounter(static_cast<int>((m_clock.monotonic() - start) / CounterTick));
    };
    const bool held = co_await wait.until(seen, limit, CounterTick, counter);
    co_return held &&wait.token() && !broken();
}

void ModemCall::onReadyRead() {
    m_input.append(m_port->readAll());
    Q_EMIT wakeRequested();
}

void ModemCall::setDisplay(const QString &text) {
    m_display = text;
    Q_EMIT textsChanged();
}

void ModemCall::setCounter(int value) {
    m_counter = value;
    Q_EMIT textsChanged();
}

}  // namespace kox
