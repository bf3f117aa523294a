#pragma once

#include <QString>

namespace kox::test {

// A self-signed server certificate for localhost, 127.0.0.1 and ::1 made with
// openssl in `folder` as server.crt and server.key (EC, not encrypted); a
// client trusts it as its own CA. False, with the reason in *error, when
// openssl fails.
bool makeSelfSignedCertificate(const QString &folder, QString *error);

}  // namespace kox::test
