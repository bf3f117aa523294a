// INI layer: any bytes must parse; the content written back must read the
// same; a value set must read back (without line breaks and outer blanks)
// while the other keys keep theirs. The same holds for a file's content in the
// encoding the file came in (UTF-16 with its byte order mark).
#include "store/IniFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

const QString kSection = QStringLiteral("Setup");
const QString kKeys[] = {QStringLiteral("RunInt"), QStringLiteral("HostFile"), QStringLiteral("dial#"),
                         QStringLiteral("MyName")};

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool sameKeys(const kox::IniFile &a, const kox::IniFile &b, const QString &except) {
    for (const QString &key : kKeys) {
        if (key != except && a.value(kSection, key) != b.value(kSection, key)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray content(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    kox::IniFile ini = kox::IniFile::fromBytes(content);
    for (const QString &key : kKeys) {
        check(ini.readString(kSection, key, QStringLiteral("default"), 127).toUcs4().size() <= 127);
        ini.readInt(kSection, key, 5);
    }
    const kox::IniFile rewritten = kox::IniFile::fromBytes(ini.toBytes());
    check(sameKeys(ini, rewritten, {}));

    const QString value = QString::fromUtf8(content.left(64));
    ini.setValue(kSection, QStringLiteral("MyName"), value);
    const kox::IniFile changed = kox::IniFile::fromBytes(ini.toBytes());
    QString expected = value;
    expected.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (expected.startsWith(QLatin1Char(' ')) || expected.startsWith(QLatin1Char('\t'))) {
        expected.remove(0, 1);
    }
    while (expected.endsWith(QLatin1Char(' ')) || expected.endsWith(QLatin1Char('\t'))) {
        expected.chop(1);
    }
    check(changed.value(kSection, QStringLiteral("myname")) == expected);
    check(sameKeys(rewritten, changed, QStringLiteral("MyName")));

    if (std::optional<kox::IniFile> file = kox::IniFile::fromFileBytes(content)) {
        const std::optional<kox::IniFile> again = kox::IniFile::fromFileBytes(file->toBytes());
        check(again && sameKeys(*file, *again, {}));
        file->setValue(kSection, QStringLiteral("MyName"), value);
        const std::optional<kox::IniFile> changedFile = kox::IniFile::fromFileBytes(file->toBytes());
        check(changedFile && changedFile->value(kSection, QStringLiteral("myname")) == expected);
        check(sameKeys(*again, *changedFile, QStringLiteral("MyName")));
    }
    return 0;
}
