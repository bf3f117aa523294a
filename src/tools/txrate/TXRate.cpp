#include "tools/txrate/TXRate.h"

#include "common/TextNumbers.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace kox::TXRate {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString &text) {
    return fs::path(QFile::encodeName(text).toStdString());
}

// Rates beyond this many kilobits per second are no measurement.
constexpr double kLargestRate = 1e15;

}  // namespace

QString TrimAtNull(const QString &text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

std::optional<int> FindFilesBySize(const QString &directory, const QString &pattern, int mask, double minKb,
                                   double maxKb, const std::function<void(const QString &name)> &list,
                                   const std::function<bool()> &stopped) {
    if (directory.isEmpty()) {
        return std::nullopt;
    }
    std::error_code error;
    fs::directory_iterator entries(toPath(directory), error);
    if (error) {
        return std::nullopt;
    }
    // "*.*" is every name, with or without a dot.
    const bool everyName = pattern == QLatin1String("*.*") || pattern == QLatin1String("*");
    const QRegularExpression match = QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive);

    QStringList names;
    for (; !error && entries != fs::directory_iterator() && !(stopped && stopped());
         entries.increment(error)) {
        const fs::directory_entry &entry = *entries;
        const QString name = TrimAtNull(QFile::decodeName(entry.path().filename().c_str()));
        if (name.startsWith(QLatin1Char('.'))) {
            continue;
        }
        if (!everyName && !match.match(name).hasMatch()) {
            continue;
        }
        std::error_code statusError;
        const fs::file_status status = entry.status(statusError);
        int attributes = 0;
        std::optional<std::uintmax_t> length;
        if (!statusError) {
            if (fs::is_directory(status) || !fs::is_regular_file(status)) {
                continue;
            }
            attributes = Archive;
            if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
                attributes |= ReadOnly;
            }
            std::error_code sizeError;
            const std::uintmax_t size = entry.file_size(sizeError);
            if (!sizeError) {
                length = size;
            }
        }
        if ((attributes & mask) != mask) {
            continue;
        }
        if (length) {
            const double bytes = static_cast<double>(*length);
            if (!(minKb * 1000.0 < bytes && bytes <= maxKb * 1000.0)) {
                continue;
            }
        }
        names << name;
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    for (const QString &name : names) {
        list(name);
    }
    return static_cast<int>(names.size());
}

QString sizeLabel(qint64 bytes) {
    if (bytes < 0) {
        bytes = 0;
    }
    // Tenths of a kilobyte, the half going to the even tenth.
    qint64 tenths = bytes / 100;
    const qint64 rest = bytes % 100;
    if (rest > 50 || (rest == 50 && tenths % 2 != 0)) {
        ++tenths;
    }
    QString text = QString::number(tenths / 10);
    if (tenths % 10 != 0) {
        text += QLatin1Char('.') + QString::number(tenths % 10);
    }
    return text;
}

std::optional<QString> sizeLabelOf(const QString &path) {
    std::error_code error;
    const fs::path file = toPath(path);
    if (path.isEmpty() || !fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) {
        return std::nullopt;
    }
    return sizeLabel(static_cast<qint64>(size));
}

std::optional<QString> rateText(double kilobytes, double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(kilobytes)) {
        return std::nullopt;
    }
    const double kilobits = kilobytes * 8000.0 / seconds / 1000.0;
    if (!std::isfinite(kilobits) || std::fabs(kilobits) > kLargestRate) {
        return std::nullopt;
    }
    return QString::number(roundHalfEven(roundHalfEven(kilobits, 0))) + QStringLiteral(" Kbps");
}

std::optional<std::chrono::nanoseconds> timedCopy(const QString &from, const QString &to) {
    const fs::path source = toPath(from);
    const fs::path target = toPath(to);
    std::error_code error;
    // A pipe or device would never end; a directory is no file to copy.
    if (from.isEmpty() || to.isEmpty() || !fs::is_regular_file(source, error)) {
        return std::nullopt;
    }
    const auto start = std::chrono::steady_clock::now();
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (error) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed);
}

}  // namespace kox::TXRate
