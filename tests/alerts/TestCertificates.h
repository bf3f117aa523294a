#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace kox::test {

// Certificates made with openssl for the TLS tests, once per test program: a
// test CA, a server certificate it signed for localhost, 127.0.0.1 and ::1, and one
// it signed for another name only.
class TestCertificates {
public:
    static const TestCertificates &get();

    bool isReady() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QList<QSslCertificate> trustStore() const { return m_ca; }  // the test CA alone
    QString serverCertificate() const { return path("server.crt"); }
    QString serverKey() const { return path("server.key"); }
    QString otherNameCertificate() const { return path("other.crt"); }
    QString otherNameKey() const { return path("other.key"); }

private:
    TestCertificates();
    QString path(const char *name) const;
    bool run(const QStringList &args);

    QString m_dir;
    QString m_error;
    QList<QSslCertificate> m_ca;
};

}  // namespace kox::test
