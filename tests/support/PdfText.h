#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace kox::test {

// Reads a PDF back with poppler's tools.
inline QString runPoppler(const QString &program, const QStringList &arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(20000) || p.exitCode() != 0) {
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The non-empty text lines of the whole document, laid out as printed.
inline QStringList pdfLines(const QString &path) {
    const QString text =
        runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && line.trimmed() != QStringLiteral("\f")) {
            lines << line.trimmed().remove(QLatin1Char('\f'));
        }
    }
    return lines;
}

inline int pdfPages(const QString &path) {
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Page width and height in points.
inline QSizeF pdfPageSize(const QString &path) {
    const QString info = runPoppler(QStringLiteral("pdfinfo"), {path});
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// The top edge (points from the top of the page) of the first word on page 1.
inline double pdfFirstWordTop(const QString &path) {
    const QString html =
        runPoppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    const auto m =
        QRegularExpression(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\"")).match(html);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

}  // namespace kox::test
