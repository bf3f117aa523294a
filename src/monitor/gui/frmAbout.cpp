#include "monitor/gui/frmAbout.h"

#include "common/gui/Twips.h"
#include "desktop/SystemInfo.h"
#include "monitor/AboutTexts.h"
#include "monitor/gui/AppIcon.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kox {

namespace {

const QString kValueStyle = QStringLiteral(
    "QLabel { color: black; background-color: rgb(192, 192, 192); border: 1px solid rgb(64, 64, 64); "
    "padding: 1px 4px; }");
const QString kCaptionStyle = QStringLiteral("QLabel { color: white; background: transparent; }");

QFont fontOf(const QString &family, qreal points, bool italic = false) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setItalic(italic);
    return f;
}

}  // namespace

frmAbout::frmAbout(Dialogs &dialogs, QWidget *owner, const QString &version)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      m_dialogs(dialogs) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(AboutTexts::kCaption);
    setModal(false);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QDialog#frmAbout { background-color: rgb(0, 0, 192); }"));

    auto *picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    const QIcon ownerIcon = owner ? owner->windowIcon() : QIcon();
    picIcon->setPixmap((ownerIcon.isNull() ? applicationIcon() : ownerIcon).pixmap(32, 32));
    picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QLabel *title =
        label(QStringLiteral("Label1"), AboutTexts::kProductName,
              QStringLiteral("QLabel { color: rgb(0, 0, 128); background-color: rgb(192, 192, 192); "
                             "border: 2px solid rgb(64, 64, 64); padding: 2px 8px; }"));
    title->setFont(fontOf(QStringLiteral("Comic Sans MS"), 19.5, true));
    QLabel *subtitle = label(QStringLiteral("Label3"), AboutTexts::kSubtitle, kValueStyle);
    subtitle->setFont(fontOf(QStringLiteral("MS Sans Serif"), 9.75));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const struct {
        const char *captionName;
        QString caption;
        const char *valueName;
        QString value;
        qreal points;
    } rows[] = {
        {"Label4", QStringLiteral("Version:"), "lblVersion", AboutTexts::versionText(version), 10.5},
        {"Label8", QStringLiteral("Date:"), "Label9", AboutTexts::kDate, 10.5},
        {"Label7", QStringLiteral("By:"), "Label2", AboutTexts::kMaker, 9},
    };
    int row = 0;
    for (const auto &r : rows) {
        QLabel *caption = label(QString::fromLatin1(r.captionName), r.caption, kCaptionStyle);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLabel *value = label(QString::fromLatin1(r.valueName), r.value, kValueStyle);
        value->setFont(fontOf(QStringLiteral("Arial"), r.points));
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    QLabel *support = label(QStringLiteral("Label6"), AboutTexts::kSupport, kCaptionStyle);
    support->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFixedHeight(2);
    line1->setStyleSheet(QStringLiteral("QFrame { background-color: white; border: none; }"));

    QLabel *disclaimer = label(QStringLiteral("lblDisclaimer"), AboutTexts::kDisclaimer,
                               QStringLiteral("QLabel { color: black; background-color: rgb(255, 192, 192); "
                                              "border: 1px solid rgb(64, 64, 64); padding: 3px; }"));
    disclaimer->setWordWrap(true);

    auto *cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    // Enter presses Exit even while this button has the focus.
    cmdSysInfo->setAutoDefault(false);
    auto *cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setDefault(true);

    auto *head = new QHBoxLayout;
    head->addWidget(picIcon, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->addWidget(title);
    names->addWidget(subtitle);
    head->addLayout(names, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdSysInfo);
    buttons->addWidget(cmdExit);
    buttons->addStretch();
    auto *foot = new QHBoxLayout;
    foot->addWidget(disclaimer, 1);
    foot->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(grid);
    layout->addWidget(support);
    layout->addWidget(line1);
    layout->addLayout(foot);

    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(m_dialogs, this); });
    // Escape, Exit and the close box all end here.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);

    // About 5730 x 4020 twips, grown if the fonts need more.
    const QSize design = twipsToPixels(QSize(5730, 4020), *this);
    resize(design);
    setFixedSize(sizeHint().expandedTo(design));
    cmdExit->setFocus();
}

frmAbout *frmAbout::showAbout(Dialogs &dialogs, QWidget *owner) {
    // One box per owner: "About" again brings the open one to the front. A
    // closed box is on its way out (deleted later) and is never reused.
    frmAbout *about = nullptr;
    if (owner) {
        for (frmAbout *open : owner->findChildren<frmAbout *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (open->isVisible()) {
                about = open;
            }
        }
    }
    if (!about) {
        about = new frmAbout(dialogs, owner);
    }
    about->show();
    about->raise();
    about->activateWindow();
    return about;
}

QLabel *frmAbout::label(const QString &name, const QString &text, const QString &style) {
    auto *l = new QLabel(text, this);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(style);
    return l;
}

}  // namespace kox
