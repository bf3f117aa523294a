#include "monitor/AboutTexts.h"

#include <QStringList>

namespace kox {

const QString AboutTexts::kCaption = QStringLiteral("About Korvane");
const QString AboutTexts::kProductName = QStringLiteral("Korvane-OX ");
const QString AboutTexts::kSubtitle = QStringLiteral("Network Managment Tool");
const QString AboutTexts::kDate = QStringLiteral("May 2008");
const QString AboutTexts::kMaker = QStringLiteral("The Korvane-OX developers");
const QString AboutTexts::kSupport = QStringLiteral(
    "Technical support: https://korvane-ox.example.org/support\n"
    "or by e-mail: support@korvane-ox.example.org");
const QString AboutTexts::kDisclaimer = QStringLiteral(
    "Warning: this program is protected by copyright law. Unauthorised reproduction or "
    "distribution of this program, or of any part of it, may result in civil and criminal "
    "penalties.");

QString AboutTexts::versionText(const QString &version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    auto number = [&](int i) {
        bool ok = false;
        const uint n = i < parts.size() ? parts.at(i).trimmed().toUInt(&ok) : 0;
        return QString::number(ok ? n : 0);
    };
    const int revision = parts.size() >= 4 ? 3 : 2;
    return number(0) + QLatin1Char('.') + number(1) + QLatin1Char('.') + number(revision);
}

}  // namespace kox
