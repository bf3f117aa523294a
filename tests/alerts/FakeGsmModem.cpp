#include "FakeGsmModem.h"

#include <QRegularExpression>

#include <utility>

namespace kox::test {

void FakeGsmModem::received(const QByteArray &chunk) {
    bytes += chunk;
    send(chunk);  // the echo
    for (const char c : chunk) {
        if (m_entering) {
            if (c == '\x1a') {
                texts << m_pending;
                m_pending.clear();
                m_entering = false;
                answer(sentReplies);
            } else if (c == '\x1b') {
                ++escapes;
                m_pending.clear();
                m_entering = false;
            } else {
                m_pending += c;
            }
        } else if (c == '\r') {
            command(std::exchange(m_pending, {}));
        } else {
            m_pending += c;
        }
    }
}

void FakeGsmModem::command(const QByteArray &line) {
    commands << line;
    static const QRegularExpression sendCommand(QStringLiteral(R"(^AT\+CMGS="\+?[0-9]+"$)"));
    if (line == "AT") {
        answer(atReplies);
    } else if (line == "AT+CMGF=1") {
        m_textMode = true;
        answer(textModeReplies);
    } else if (sendCommand.match(QString::fromLatin1(line)).hasMatch()) {
        if (!m_textMode) {
            send("\r\n+CMS ERROR: 302\r\n");  // operation not allowed: still in PDU mode
            return;
        }
        m_entering = true;
        answer(promptReplies);
    } else {
        send("\r\nERROR\r\n");
    }
}

void FakeGsmModem::answer(const std::vector<Reply> &replies) {
    for (const Reply &r : replies) {
        send(r.text, r.after);
    }
}

}  // namespace kox::test
