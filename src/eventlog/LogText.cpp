#include "eventlog/LogText.h"

#include "eventlog/EventLog.h"

#include <QFile>

namespace kox {

namespace {

constexpr qsizetype kZoneWidth = 14;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QByteArray headingBytes() {
    return kLineEnd + savedLogHeading().toUtf8() + kLineEnd + savedLogRuler().toUtf8() + kLineEnd;
}

QByteArray rowBytes(const EventLog &log) {
    QByteArray out;
    for (int i = 0; i < log.size(); ++i) {
        out += savedLogRow(log.at(i)).toUtf8() + kLineEnd;
    }
    return out;
}

bool appendToFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

}  // namespace

QString zonedLine(const QStringList &texts) {
    QString line;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            const qsizetype next = (line.size() / kZoneWidth + 1) * kZoneWidth;
            line = line.leftJustified(next, QLatin1Char(' '));
        }
        line += texts[i];
    }
    return line;
}

QString savedLogHeading() {
    return zonedLine({QStringLiteral("* Connection Status"), QStringLiteral("Host"),
                      QStringLiteral("Description"), QString(), QStringLiteral("Response Time"), QString(),
                      QStringLiteral("Test Time")});
}

QString savedLogRuler() {
    const auto ruler = [](int n) { return QString(n, QLatin1Char('_')); };
    return zonedLine({ruler(19), ruler(4), ruler(11), QString(), ruler(13), QString(), ruler(12)});
}

QString savedLogRow(const EventRow &row) {
    const QString gap(10, QLatin1Char(' '));
    return row.Status + QLatin1Char('\t') + QString(4, QLatin1Char(' ')) + row.Host + gap + row.Description +
           gap + row.Delay + gap + row.TestTime;
}

QByteArray savedLogBlock(const EventLog &log) {
    return headingBytes() + rowBytes(log);
}

bool appendSavedLog(const QString &path, const EventLog &log) {
    if (path.isEmpty()) {
        return false;
    }
    return appendToFile(path, headingBytes()) && appendToFile(path, rowBytes(log));
}

QString printedLogLine(const EventRow &row) {
    QString line = QString(10, QLatin1Char(' ')) + row.Status;
    for (int cell = EventLog::HostColumn; cell <= EventLog::TimeColumn; ++cell) {
        line += QString(8, QLatin1Char(' ')) + row.cell(cell);
    }
    return line;
}

QStringList printedLogLines(const EventLog &log) {
    QStringList lines;
    lines.reserve(log.size());
    for (int i = 0; i < log.size(); ++i) {
        lines.append(printedLogLine(log.at(i)));
    }
    return lines;
}

}  // namespace kox
