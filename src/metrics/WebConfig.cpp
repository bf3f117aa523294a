#include "metrics/WebConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <crypt.h>

#include <string.h>
#include <cstring>
#include <memory>

namespace kox {

namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024;

QString lineError(int line, const QString &what) {
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

struct Scalar {
    QString text;
    qsizetype end = 0;  // index after the scalar in the line
};

// A scalar starting at `from`: quoted, or plain up to `stop` (":" for keys,
// the end of the line for values, where a " #" starts a comment).
std::optional<Scalar> readScalar(const QString &line, qsizetype from, bool key, QString *why) {
    if (from < line.size() && (line.at(from) == QLatin1Char('"') || line.at(from) == QLatin1Char('\''))) {
        const QChar quote = line.at(from);
        QString text;
        qsizetype i = from + 1;
        while (true) {
            if (i >= line.size()) {
                *why = QStringLiteral("a quoted text does not end on its line");
                return std::nullopt;
            }
            const QChar c = line.at(i);
            if (quote == QLatin1Char('\'') && c == quote) {
                if (i + 1 < line.size() && line.at(i + 1) == quote) {
                    text += quote;
                    i += 2;
                    continue;
                }
                break;
            }
            if (quote == QLatin1Char('"') && c == quote) {
                break;
            }
            if (quote == QLatin1Char('"') && c == QLatin1Char('\\')) {
                if (i + 1 >= line.size() ||
                    (line.at(i + 1) != QLatin1Char('"') && line.at(i + 1) != QLatin1Char('\\'))) {
                    *why = QStringLiteral("only \\\" and \\\\ may be escaped in a double-quoted text");
                    return std::nullopt;
                }
                text += line.at(i + 1);
                i += 2;
                continue;
            }
            text += c;
            ++i;
        }
        return Scalar{text, i + 1};
    }
    qsizetype i = from;
    if (key) {
        while (i < line.size() && !(line.at(i) == QLatin1Char(':') &&
                                    (i + 1 == line.size() || line.at(i + 1) == QLatin1Char(' ')))) {
            ++i;
        }
    } else {
        while (i < line.size() &&
               !(line.at(i) == QLatin1Char('#') && i > from && line.at(i - 1) == QLatin1Char(' '))) {
            ++i;
        }
    }
    const QString text = line.mid(from, i - from).trimmed();
    static const QString indicators = QStringLiteral("{[&*!|>%@`");
    if (!text.isEmpty() && indicators.contains(text.at(0))) {
        *why = QStringLiteral("only plain or quoted texts are read here");
        return std::nullopt;
    }
    return Scalar{text, i};
}

// What is left of a line after a scalar: blanks and maybe a comment.
bool onlyCommentAfter(const QString &line, qsizetype from) {
    const QString rest = line.mid(from).trimmed();
    return rest.isEmpty() || rest.startsWith(QLatin1Char('#'));
}

// A path from the file: absolute when it starts with "/", else in `folder`
// (never a path of Qt's own resources, which start with ":").
QString inFolder(const QString &folder, const QString &path) {
    if (path.startsWith(QLatin1Char('/'))) {
        return path;
    }
    return folder.endsWith(QLatin1Char('/')) ? folder + path : folder + QLatin1Char('/') + path;
}

bool hasControlCharacter(const QString &line) {
    for (const QChar c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<WebConfig> parseWebConfig(const QByteArray &bytes, const QString &folder, QString *error) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("the file is not UTF-8 text");
        return std::nullopt;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    enum class Section { None, Tls, Users };
    Section section = Section::None;
    qsizetype childIndent = -1;
    QSet<QString> topKeys;
    QSet<QString> sectionKeys;
    WebConfig config;
    QString certFile;
    QString keyFile;
    static const QRegularExpression bcryptForm(QStringLiteral("^\\$2[aby]\\$[0-9]{2}\\$[./A-Za-z0-9]{53}$"));

    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNo = int(n) + 1;
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')) ||
            (n == 0 && trimmed == QLatin1String("---"))) {
            continue;
        }
        qsizetype indent = 0;
        while (indent < line.size() && line.at(indent) == QLatin1Char(' ')) {
            ++indent;
        }
        if (indent < line.size() && line.at(indent) == QLatin1Char('\t')) {
            *error = lineError(lineNo, QStringLiteral("tabs cannot indent"));
            return std::nullopt;
        }
        if (hasControlCharacter(line)) {
            *error = lineError(lineNo, QStringLiteral("control characters cannot be part of it"));
            return std::nullopt;
        }
        QString why;
        const std::optional<Scalar> key = readScalar(line, indent, true, &why);
        if (!key) {
            *error = lineError(lineNo, why);
            return std::nullopt;
        }
        if (key->end >= line.size() || line.at(key->end) != QLatin1Char(':') || key->text.isEmpty()) {
            *error = lineError(lineNo, QStringLiteral("a \"key: value\" line is expected"));
            return std::nullopt;
        }
        const qsizetype valueStart = key->end + 1;

        if (indent == 0) {
            if (!onlyCommentAfter(line, valueStart)) {
                *error = lineError(
                    lineNo, QStringLiteral("\"%1\" takes its values on the lines below it").arg(key->text));
                return std::nullopt;
            }
            if (key->text == QLatin1String("tls_server_config")) {
                section = Section::Tls;
            } else if (key->text == QLatin1String("basic_auth_users")) {
                section = Section::Users;
            } else {
                *error =
                    lineError(lineNo, QStringLiteral("\"%1\" is not a setting of this file").arg(key->text));
                return std::nullopt;
            }
            if (topKeys.contains(key->text)) {
                *error = lineError(lineNo, QStringLiteral("\"%1\" is given twice").arg(key->text));
                return std::nullopt;
            }
            topKeys.insert(key->text);
            sectionKeys.clear();
            childIndent = -1;
            continue;
        }
        if (section == Section::None) {
            *error = lineError(lineNo, QStringLiteral("an indented line belongs to no section"));
            return std::nullopt;
        }
        if (childIndent < 0) {
            childIndent = indent;
        } else if (indent != childIndent) {
            *error = lineError(lineNo, QStringLiteral("the indentation differs from the lines above"));
            return std::nullopt;
        }
        qsizetype at = valueStart;
        while (at < line.size() && line.at(at) == QLatin1Char(' ')) {
            ++at;
        }
        const std::optional<Scalar> value = readScalar(line, at, false, &why);
        if (!value) {
            *error = lineError(lineNo, why);
            return std::nullopt;
        }
        if (!onlyCommentAfter(line, value->end)) {
            *error = lineError(lineNo, QStringLiteral("unexpected text after the value"));
            return std::nullopt;
        }
        if (value->text.isEmpty()) {
            *error = lineError(lineNo, QStringLiteral("\"%1\" has no value").arg(key->text));
            return std::nullopt;
        }
        if (sectionKeys.contains(key->text)) {
            *error = lineError(lineNo, QStringLiteral("\"%1\" is given twice").arg(key->text));
            return std::nullopt;
        }
        sectionKeys.insert(key->text);
        if (section == Section::Tls) {
            if (key->text == QLatin1String("cert_file")) {
                certFile = inFolder(folder, value->text);
            } else if (key->text == QLatin1String("key_file")) {
                keyFile = inFolder(folder, value->text);
            } else {
                *error = lineError(
                    lineNo, QStringLiteral("\"%1\" is not supported in tls_server_config").arg(key->text));
                return std::nullopt;
            }
        } else {
            if (!bcryptForm.match(value->text).hasMatch()) {
                *error = lineError(
                    lineNo, QStringLiteral("the password of \"%1\" is not a bcrypt hash").arg(key->text));
                return std::nullopt;
            }
            config.users.append({key->text, value->text.toLatin1()});
        }
    }
    if (certFile.isEmpty() != keyFile.isEmpty()) {
        *error = QStringLiteral("tls_server_config needs both cert_file and key_file");
        return std::nullopt;
    }
    if (topKeys.contains(QStringLiteral("tls_server_config")) && certFile.isEmpty()) {
        *error = QStringLiteral("tls_server_config needs both cert_file and key_file");
        return std::nullopt;
    }
    config.certFile = certFile;
    config.keyFile = keyFile;
    return config;
}

QString metricsWebConfigIn(const QString &folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("MetricsWeb.yml"));
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink() ? path : QString();
}

std::optional<WebConfig> readWebConfig(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes) {
        *error = QStringLiteral("%1 is larger than 64 KiB").arg(path);
        return std::nullopt;
    }
    QString why;
    std::optional<WebConfig> config = parseWebConfig(bytes, QFileInfo(path).absolutePath(), &why);
    if (!config) {
        *error = QStringLiteral("%1, %2").arg(path, why);
    }
    return config;
}

bool bcryptMatches(const QByteArray &password, const QByteArray &hash) {
    if (password.contains('\0') || hash.contains('\0') || !hash.startsWith("$2")) {
        return false;
    }
    // crypt_data is some 32 KiB: kept off the stack.
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char *result =
        crypt_rn(password.constData(), hash.constData(), data.get(), int(sizeof(crypt_data)));
    bool same = result != nullptr && std::strlen(result) == std::size_t(hash.size());
    unsigned char difference = same ? 0 : 1;
    if (same) {
        for (qsizetype i = 0; i < hash.size(); ++i) {
            difference |= static_cast<unsigned char>(result[i] ^ hash.at(i));
        }
    }
    // The phrase's traces go with the work area.
    explicit_bzero(data.get(), sizeof(crypt_data));
    return difference == 0;
}

}  // namespace kox
