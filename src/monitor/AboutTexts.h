#pragma once

#include <QString>

namespace kox {

// The texts of the About box.
struct AboutTexts {
    static const QString kCaption;
    static const QString kProductName;
    static const QString kSubtitle;
    static const QString kDate;
    static const QString kMaker;
    static const QString kSupport;
    static const QString kDisclaimer;

    // "major.minor.revision" of a build version: "2.3.0.2" (major, minor,
    // build, revision) shows as "2.3.2", a three-part "0.1.0" as it is.
    static QString versionText(const QString &version);
};

}  // namespace kox
