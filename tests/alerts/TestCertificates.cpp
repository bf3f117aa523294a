#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace kox::test {

const TestCertificates &TestCertificates::get() {
    static const TestCertificates certificates;
    return certificates;
}

QString TestCertificates::path(const char *name) const {
    return QDir(m_dir).filePath(QString::fromLatin1(name));
}

bool TestCertificates::run(const QStringList &args) {
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), args);
    if (!openssl.waitForFinished(20000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl ") + args.join(' ') + QStringLiteral(": ") +
                  QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString();
        return false;
    }
    return true;
}

TestCertificates::TestCertificates() {
    // Lives as long as the test program.
    static QTemporaryDir dir;
    m_dir = dir.path();
    const QStringList key{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const bool made =
        run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + key +
            QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                        QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=Korvane test CA"),
                        QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                        QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
    if (!made) {
        return;
    }
    const struct {
        const char *name;
        const char *altNames;
    } servers[] = {
        {"server", "DNS:localhost,IP:127.0.0.1,IP:::1"},
        {"other", "DNS:mail.example.org"},
    };
    for (const auto &server : servers) {
        const QString name = QString::fromLatin1(server.name);
        QFile extensions(path(server.name) + QStringLiteral(".ext"));
        if (!extensions.open(QIODevice::WriteOnly)) {
            m_error = extensions.errorString();
            return;
        }
        extensions.write(QByteArray("subjectAltName=") + server.altNames +
                         "\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                         "extendedKeyUsage=serverAuth\n");
        extensions.close();
        const bool signedOk =
            run(QStringList{QStringLiteral("req")} + key +
                QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                            name + QStringLiteral(".csr"), QStringLiteral("-subj"),
                            QStringLiteral("/CN=") + name}) &&
            run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                 name + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                 QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                 name + QStringLiteral(".ext"), QStringLiteral("-out"), name + QStringLiteral(".crt")});
        if (!signedOk) {
            return;
        }
    }
    m_ca = QSslCertificate::fromPath(path("ca.crt"));
    if (m_ca.isEmpty()) {
        m_error = QStringLiteral("the test CA cannot be read");
    }
}

}  // namespace kox::test
