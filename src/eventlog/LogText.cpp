#include "eventlog/LogText.h"

#include "eventlog/LogTable.h"

#include <QFile>

#include <algorithm>

namespace kox {

namespace {

constexpr qsizetype kZoneWidth = 14;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QByteArray headingBytes(const LogSchema &schema) {
    if (schema.savedHeadings.isEmpty()) {
        return {};
    }
    return kLineEnd + savedLogHeading(schema).toUtf8() + kLineEnd + savedLogRuler(schema).toUtf8() + kLineEnd;
}

QByteArray rowBytes(const LogTable &log) {
    QByteArray out;
    for (int i = 0; i < log.size(); ++i) {
        out += savedLogLine(log.row(i).cells).toUtf8() + kLineEnd;
    }
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | mode)) {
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

QString savedLogHeading(const LogSchema &schema) {
    return zonedLine(schema.savedHeadings);
}

QString savedLogRuler(const LogSchema &schema) {
    QStringList rulers;
    for (int length : schema.savedRulerLengths) {
        rulers << QString(length, QLatin1Char('_'));
    }
    return zonedLine(rulers);
}

QString visibleText(const QString &text) {
    const auto isControl = [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F);
    };
    if (std::none_of(text.begin(), text.end(), isControl)) {
        return text;
    }
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (isControl(c)) {
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        } else {
            out += c;
        }
    }
    return out;
}

QString savedLogLine(const QStringList &cells) {
    QString line = visibleText(cells.value(0)) + QLatin1Char('\t') + QString(4, QLatin1Char(' '));
    const QString gap(10, QLatin1Char(' '));
    for (qsizetype i = 1; i < cells.size(); ++i) {
        line += (i > 1 ? gap : QString()) + visibleText(cells[i]);
    }
    return line;
}

QByteArray savedLogBlock(const LogTable &log) {
    return headingBytes(log.schema()) + rowBytes(log);
}

bool saveLogToFile(const QString &path, const LogTable &log) {
    if (path.isEmpty()) {
        return false;
    }
    if (!log.schema().saveAppends) {
        return writeFile(path, rowBytes(log), QIODevice::Truncate);
    }
    return writeFile(path, headingBytes(log.schema()), QIODevice::Append) &&
           writeFile(path, rowBytes(log), QIODevice::Append);
}

QString printedLogLine(const QStringList &cells, int gap) {
    QString line = QString(10, QLatin1Char(' ')) + visibleText(cells.value(0));
    for (qsizetype i = 1; i < cells.size(); ++i) {
        line += QString(gap, QLatin1Char(' ')) + visibleText(cells[i]);
    }
    return line;
}

QStringList printedLogLines(const LogTable &log) {
    QStringList lines;
    lines.reserve(log.size());
    for (int i = 0; i < log.size(); ++i) {
        lines.append(printedLogLine(log.row(i).cells, log.schema().printGap));
    }
    return lines;
}

}  // namespace kox
