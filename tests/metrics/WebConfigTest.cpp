#include "metrics/WebConfig.h"

#include <crypt.h>

#include <gtest/gtest.h>

namespace kox::test {
namespace {

// A bcrypt hash of `password` at the lowest cost, made by the system's crypt.
QByteArray bcryptHash(const char *prefix, const QByteArray &password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn(prefix, 4, nullptr, 0, setting, sizeof setting)) {
        return {};
    }
    crypt_data data{};
    const char *hash = crypt_rn(password.constData(), setting, &data, sizeof data);
    return hash ? QByteArray(hash) : QByteArray();
}

TEST(WebConfigTest, ReadsTheExportersFormWithPathsFromItsFolder) {
    const QByteArray hash = bcryptHash("$2b$", "s3cret");
    ASSERT_TRUE(hash.startsWith("$2b$04$")) << hash.constData();
    const QByteArray text =
        "---\n# the endpoint's TLS and logins\n"
        "tls_server_config:\n"
        "  cert_file: :server.crt   # beside this file, not one of Qt's resources\n"
        "  key_file: \"/etc/keys/server key.pem\"\n"
        "\r\n"
        "basic_auth_users:\n"
        "    prometheus: " +
        hash +
        "\n"
        "    'we: ird': '$2y$10$" +
        QByteArray(53, 'a') + "'\n";
    QString error;
    const std::optional<WebConfig> config = parseWebConfig(text, QStringLiteral("/srv/kox"), &error);
    ASSERT_TRUE(config) << error.toStdString();
    EXPECT_EQ(config->certFile, QStringLiteral("/srv/kox/:server.crt"));
    EXPECT_EQ(config->keyFile, QStringLiteral("/etc/keys/server key.pem"));
    ASSERT_EQ(config->users.size(), 2);
    EXPECT_EQ(config->users.at(0).first, QStringLiteral("prometheus"));
    EXPECT_EQ(config->users.at(0).second, hash);
    EXPECT_EQ(config->users.at(1).first, QStringLiteral("we: ird"));
    EXPECT_TRUE(config->tls());
    EXPECT_TRUE(config->basicAuth());

    const std::optional<WebConfig> empty =
        parseWebConfig("# nothing set\n\n", QStringLiteral("/srv"), &error);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->tls());
    EXPECT_FALSE(empty->basicAuth());
}

// What the file cannot say is refused with its line, never silently dropped;
// no message repeats a value.
TEST(WebConfigTest, RefusesWhatItDoesNotHonourWithTheLine) {
    const QByteArray hash = "$2y$10$" + QByteArray(53, 'x');
    const struct {
        const char *name;
        QByteArray text;
        const char *message;
    } cases[] = {
        {"unknown section", "http_server_config:\n  http2: false\n",
         "line 1: \"http_server_config\" is not a setting"},
        {"client certificates",
         "tls_server_config:\n  cert_file: a\n  key_file: b\n  client_auth_type: "
         "RequireAndVerifyClientCert\n",
         "line 4: \"client_auth_type\" is not supported"},
        {"key without cert", "tls_server_config:\n  key_file: b\n", "needs both cert_file and key_file"},
        {"empty tls section", "tls_server_config:\n", "needs both cert_file and key_file"},
        {"plain password", "basic_auth_users:\n  alice: hunter2\n",
         "line 2: the password of \"alice\" is not a bcrypt hash"},
        {"md5 crypt", "basic_auth_users:\n  alice: $1$abc$defghijklmnopqrstuvwx\n", "not a bcrypt hash"},
        {"user twice", "basic_auth_users:\n  alice: " + hash + "\n  alice: " + hash + "\n",
         "line 3: \"alice\" is given twice"},
        {"section twice", "basic_auth_users:\n  a: " + hash + "\nbasic_auth_users:\n  b: " + hash + "\n",
         "line 3:"},
        {"tab", "basic_auth_users:\n\talice: " + hash + "\n", "line 2: tabs cannot indent"},
        {"uneven indent", "basic_auth_users:\n  a: " + hash + "\n    b: " + hash + "\n",
         "line 3: the indentation"},
        {"value on section line", "basic_auth_users: {}\n", "line 1:"},
        {"flow value", "tls_server_config:\n  cert_file: [a, b]\n", "line 2: only plain or quoted"},
        {"open quote", "tls_server_config:\n  cert_file: \"a\n", "line 2: a quoted text does not end"},
        {"no colon", "basic_auth_users\n", "line 1: a \"key: value\" line is expected"},
        {"orphan line", "  alice: x\n", "line 1: an indented line belongs to no section"},
        {"not utf-8", "basic_auth_users:\n  \xff\xfe: x\n", "not UTF-8"},
        {"empty value", "tls_server_config:\n  cert_file:\n  key_file: b\n",
         "line 2: \"cert_file\" has no value"},
        {"control character", QByteArray("basic_auth_users:\n  a\0b: ", 24) + hash + "\n",
         "line 2: control characters"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(parseWebConfig(c.text, QStringLiteral("/srv"), &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.message))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("hunter2")) || error.contains(QStringLiteral("xxxx")))
            << error.toStdString();
    }
}

TEST(WebConfigTest, BcryptMatchesOnlyTheRightPassword) {
    for (const char *prefix : {"$2b$", "$2y$"}) {
        SCOPED_TRACE(prefix);
        const QByteArray hash = bcryptHash(prefix, "correct horse");
        ASSERT_FALSE(hash.isEmpty());
        EXPECT_TRUE(bcryptMatches("correct horse", hash));
        EXPECT_FALSE(bcryptMatches("correct hors", hash));
        EXPECT_FALSE(bcryptMatches("", hash));
        EXPECT_FALSE(bcryptMatches(QByteArray("correct horse\0x", 15), hash)) << "a NUL byte never matches";
        QByteArray other = hash;
        other[other.size() - 1] = other.at(other.size() - 1) == 'a' ? 'b' : 'a';
        EXPECT_FALSE(bcryptMatches("correct horse", other));
    }
    EXPECT_FALSE(bcryptMatches("x", "not a hash"));
}

}  // namespace
}  // namespace kox::test
