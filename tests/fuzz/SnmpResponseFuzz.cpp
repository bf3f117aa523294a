// SNMP reply decoder: any datagram must be decoded without fault into a
// result that keeps the decoder's promises (every binding described, the
// preset used up, no rows when quiet). The input also makes a request, whose
// encoding the decoder must read back as the OID and request-id it was made of.
// Version 2c and 3 messages go the same ways: a version 3 datagram is read
// as the reply to requests at each security level (digest, decryption, scoped
// PDU), and a version 3 request made from the input must read back whole.
#include "snmp/SnmpMessage.h"
#include "snmp/SnmpOid.h"
#include "snmp/SnmpResponse.h"
#include "snmp/SnmpV3Message.h"
#include "snmp/UsmEngine.h"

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

void roundTripVersion3(const kox::SnmpMessage &message, quint8 choice);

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
    roundTripVersion3(message, data[4]);
}

kox::SnmpSecurity securityAt(kox::SnmpSecurityLevel level, quint8 choice) {
    kox::SnmpSecurity security;
    security.User = QStringLiteral("fuzz");
    security.Level = level;
    security.Auth = static_cast<kox::SnmpAuthProtocol>(choice % 6);
    security.Priv = static_cast<kox::SnmpPrivProtocol>((choice / 6) % 6);
    security.AuthPassword = QStringLiteral("authpass123");
    security.PrivPassword = QStringLiteral("privpass123");
    return security;
}

// One engine for the whole run: its keys are made once, and what one input
// teaches it (an engine's boots and time) stays for the next, as in a session.
kox::UsmEngine &engine() {
    static kox::UsmEngine instance;
    return instance;
}

void decodeAsVersion3(const QByteArray &datagram, quint8 choice) {
    const QString host = QStringLiteral("10.77.0.2");
    for (const kox::SnmpSecurityLevel level :
         {kox::SnmpSecurityLevel::NoAuthNoPriv, kox::SnmpSecurityLevel::AuthNoPriv,
          kox::SnmpSecurityLevel::AuthPriv}) {
        const kox::UsmEngine::Incoming in = engine().decode(host, securityAt(level, choice), datagram,
                                                            QStringLiteral("1.3.6.1"), {}, false, 0);
        if (in.Kind != kox::UsmEngine::Incoming::Kind::Undecodable) {
            check(in.MsgId.has_value());
            check(in.Response.ok());
            check(!in.Response.Bindings.isEmpty());
            check((in.Kind == kox::UsmEngine::Incoming::Kind::Report) ==
                  (in.Response.PduType == kox::SnmpReport));
            check(!kox::SnmpReportText(in.Report, in.ReportOid).isEmpty());
        }
    }
    const kox::SnmpResponse scoped = kox::DecodeSnmpScopedPdu(datagram, QStringLiteral("1.3.6.1"));
    check(scoped.ok() == scoped.errorText().isEmpty());
    check(!scoped.ok() || !scoped.Bindings.isEmpty());
}

// A version 3 request under every level, once the engine is known, reads
// back as the request it was made from.
void roundTripVersion3(const kox::SnmpMessage &asked, quint8 choice) {
    // Message IDs are 0 to 2^31 - 1; the session's count from 1.
    kox::SnmpMessage message = asked;
    message.RequestId &= 0x7FFFFFFF;
    const QString host = QStringLiteral("10.77.0.3");
    if (!engine().engine(host)) {
        kox::SnmpV3Message report;
        report.MsgId = 1;
        report.EngineId = QByteArray::fromHex("80001f888059dc486145a26322");
        report.Boots = 2;
        report.Time = 100;
        kox::SnmpMessage counter;
        counter.PduType = kox::SnmpReport;
        counter.Oid = {1, 3, 6, 1, 6, 3, 15, 1, 1, 4, 0};
        report.ScopedPdu = kox::EncodeSnmpScopedPdu(report.EngineId, {}, kox::EncodeSnmpPdu(counter));
        engine().decode(host, {}, kox::EncodeSnmpV3Message(report), {}, {}, false, 0);
        check(engine().engine(host) != nullptr);
    }
    const auto level = static_cast<kox::SnmpSecurityLevel>(choice % 3);
    const kox::SnmpSecurity security = securityAt(level, static_cast<quint8>(choice / 3));
    const kox::UsmEngine::Outgoing out = engine().encode(host, security, message, 0);
    if (!out.Error.isEmpty()) {
        return;  // DES may be missing from the system's library
    }
    const kox::UsmEngine::Incoming back = engine().decode(host, security, out.Datagram, {}, {}, false, 0);
    check(back.Kind == kox::UsmEngine::Incoming::Kind::Response);
    check(back.MsgId == message.RequestId);
    check(back.Response.RequestId == message.RequestId);
    check(back.Response.Oid == kox::SnmpOidText(message.Oid));
    check(back.Response.PduType == message.PduType);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const QByteArray datagram(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    decodeAnyDatagram(datagram, (data[0] & 1) != 0, (data[0] & 2) != 0);
    decodeAsVersion3(datagram, data[0]);
    roundTrip(data, size);
    return 0;
}
