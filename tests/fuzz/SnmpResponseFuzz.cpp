// SNMP reply decoder: any datagram must be decoded without fault into a
// result that keeps the decoder's promises (every binding described, the
// preset used up, no rows when quiet). The input also makes a request, whose
// encoding the decoder must read back as the OID and request-id it was made of.
#include "snmp/SnmpMessage.h"
#include "snmp/SnmpOid.h"
#include "snmp/SnmpResponse.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Names the broken promise before the abort that libFuzzer reports.
#define check(condition) checkAt((condition), #condition)

void checkAt(bool condition, const char *what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

void decodeAnyDatagram(const QByteArray &datagram, bool quiet, bool preset) {
    const QString before = QStringLiteral("1.3.6.1.2.1.2.2.1.6.1");
    const kox::SnmpResponse r =
        kox::DecodeSnmpResponse(datagram, before, preset ? QStringLiteral("MTU") : QString(), quiet);
    check(r.Description.isEmpty());
    check(r.Quiet == quiet);
    check(r.rows().size() == (quiet ? 0 : r.Bindings.size()));
    check(r.ok() == r.errorText().isEmpty());
    if (r.ok()) {
        check(!r.Bindings.isEmpty());
        check(r.Oid == r.Bindings.last().Oid);
    }
    check(r.ValueText == (r.Bindings.isEmpty() ? QString() : r.Bindings.last().Value));
    for (qsizetype i = 0; i < r.Bindings.size(); ++i) {
        const kox::SnmpBinding &b = r.Bindings[i];
        check(!b.Description.isEmpty());
        check(b.Description != QStringLiteral("MTU") || (preset && i == 0));
        check(b.Value.size() <= datagram.size() * 4 + 32);
        // The row shows the value, a TimeTicks with its days and clock beside it.
        check(b.Shown.startsWith(b.Value) && b.Shown.size() <= b.Value.size() + 48);
        // A string shown as text holds no control character but TAB and line ends.
        if (b.Type == 0x04) {
            for (const QChar c : b.Value) {
                check(c.unicode() >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r');
                check(c.unicode() < 0x7F || c.unicode() >= 0xA0);
            }
        }
    }
}

void roundTrip(const uint8_t *data, size_t size) {
    if (size < 6) {
        return;
    }
    QList<quint32> oid;
    oid << data[0] % 3u << data[1] % 40u;
    for (size_t i = 2; i + 4 <= size && oid.size() < 80; i += 4) {
        quint32 v = 0;
        std::memcpy(&v, data + i, 4);
        oid << (v >> (data[i] % 32));  // small and large components alike
    }
    qint32 id = 0;
    std::memcpy(&id, data + size - 4, 4);
    const QString community =
        QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<int>(size % 64)).trimmed();
    kox::SnmpMessage message;
    // Version 1 get and get-next; version 2c get, get-next and bulk.
    const bool v2c = (data[2] & 2) != 0;
    const quint8 type = v2c && (data[2] & 4) != 0 ? kox::SnmpGetBulkRequest
                        : data[2] & 1             ? kox::SnmpGetNextRequest
                                                  : kox::SnmpGetRequest;
    const qint32 repetitions = data[3];
    const kox::SnmpBuildError built =
        kox::BuildSnmpMessage(community, kox::SnmpOidText(oid), type, id, message,
                              v2c ? kox::SnmpVersion::V2c : kox::SnmpVersion::V1, repetitions);
    if (built != kox::SnmpBuildError::None) {
        check(kox::SnmpOidContentLength(oid) + community.toLatin1().size() > 230);
        return;
    }
    const QByteArray bytes = kox::EncodeSnmpMessage(message);
    check(bytes.size() <= 230 + 36);  // the longest request with every length in its long form
    const kox::SnmpResponse back = kox::DecodeSnmpResponse(bytes);
    check(back.ok());
    check(back.RequestId == id);
    check(back.Oid == kox::SnmpOidText(oid));
    check(back.ValueText == kox::SnmpNullValue);
    check(back.PduType == message.PduType);
    check(message.Version == (v2c ? 1 : 0));
    check(back.ErrorIndex == (type == kox::SnmpGetBulkRequest ? std::max<qint32>(repetitions, 1) : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray datagram(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    decodeAnyDatagram(datagram, (data[0] & 1) != 0, (data[0] & 2) != 0);
    roundTrip(data, size);
    return 0;
}
