#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kox {

// The endpoint's web configuration file, in the form scrapers' exporters use:
//
//   tls_server_config:
//     cert_file: server.crt      # PEM; further certificates after the first are its chain
//     key_file: server.key       # PEM, RSA or EC, not encrypted
//   basic_auth_users:
//     alice: $2y$10$...          # bcrypt hash ($2a$, $2b$ or $2y$)
//
// Only this small subset of YAML is read: "#" comments, blank lines, the two
// sections as block mappings indented by spaces, plain, '...' or "..." scalars
// (keys too, for user names with a ":"). Anything else (another key, a tab,
// a flow or nested value, a key given twice, a hash that is not bcrypt) is
// refused with the line it is on, since a setting the endpoint silently
// ignored could leave it open. Relative paths are taken from the file's own
// folder. No value is ever part of a message.
struct WebConfig {
    QString certFile;  // both or neither
    QString keyFile;
    QList<std::pair<QString, QByteArray>> users;  // user, bcrypt hash

    bool tls() const { return !certFile.isEmpty(); }
    bool basicAuth() const { return !users.isEmpty(); }
};

// The web configuration file of a program directory, "MetricsWeb.yml" beside
// the settings file, when it is there (even unreadable: the endpoint then
// refuses to start rather than serve without it); "" when it is not.
QString metricsWebConfigIn(const QString &folder);

// Reads the file (at most 64 KiB of UTF-8). On failure, *error says why.
std::optional<WebConfig> readWebConfig(const QString &path, QString *error);
// The same from text; relative paths are taken from `folder`.
std::optional<WebConfig> parseWebConfig(const QByteArray &text, const QString &folder, QString *error);

// Whether `password` matches the bcrypt `hash` (by the system's crypt), the
// result compared in constant time. A password with a NUL byte never matches.
bool bcryptMatches(const QByteArray &password, const QByteArray &hash);

}  // namespace kox
