#pragma once

#include "FakeModem.h"

#include <QByteArray>
#include <QList>

#include <vector>

namespace kox::test {

// A GSM modem in text mode on a pseudo-terminal. It echoes what it receives,
// as modems do by default, answers "AT" and "AT+CMGF=1", and takes
// AT+CMGS="<number>" only after text mode was chosen and with a number of
// digits and an optional leading "+"; then it prompts and reads the message
// up to Ctrl-Z (sent) or Esc (dropped). Any other command gets "ERROR". Each
// answer can be replaced, or left out for a modem that stays silent.
class FakeGsmModem : public FakeModem {
public:
    explicit FakeGsmModem(Clock &clock) : FakeModem(clock) {}

    std::vector<Reply> atReplies{{Millis{0}, "\r\nOK\r\n"}};
    std::vector<Reply> textModeReplies{{Millis{0}, "\r\nOK\r\n"}};
    std::vector<Reply> promptReplies{{Millis{0}, "\r\n> "}};
    std::vector<Reply> sentReplies{{Millis{0}, "\r\n+CMGS: 7\r\n\r\nOK\r\n"}};

    QByteArray bytes;         // everything the program wrote, in order
    QList<QByteArray> texts;  // the messages ended by Ctrl-Z
    int escapes = 0;          // messages dropped by Esc

protected:
    void received(const QByteArray &chunk) override;

private:
    void command(const QByteArray &line);
    void answer(const std::vector<Reply> &replies);

    bool m_textMode = false;
    bool m_entering = false;  // reading a message
    QByteArray m_pending;
};

}  // namespace kox::test
