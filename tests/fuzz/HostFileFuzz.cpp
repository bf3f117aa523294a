// Host file reader: any bytes must parse, and every entry it yields must come
// back unchanged through the writer, apart from the characters the format
// cannot carry inside a field.
#include "store/HostFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

QString storable(QString text) {
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray content(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<kox::HostEntry> entries = kox::parseHostEntries(content);

    QByteArray written;
    for (const kox::HostEntry &entry : entries) {
        written += kox::hostEntryLine(entry);
    }
    const QList<kox::HostEntry> reread = kox::parseHostEntries(written);
    if (reread.size() != entries.size()) {
        std::abort();
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (reread[i].Host != storable(entries[i].Host) ||
            reread[i].Description != storable(entries[i].Description)) {
            std::abort();
        }
    }
    return 0;
}
