#include "tools/gui/SnmpV3Box.h"

#include "snmp/SnmpSecurity.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace kox {

namespace {

const QString kFromStore = QStringLiteral("(kept in the secret store)");

QComboBox *choices(QWidget *parent, const QString &name, const QString &accessible,
                   const QStringList &items) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessible);
    box->addItems(items);
    return box;
}

QLineEdit *edit(QWidget *parent, const QString &name, const QString &accessible, bool secret) {
    auto *line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setAccessibleName(accessible);
    if (secret) {
        line->setEchoMode(QLineEdit::Password);
        line->setPlaceholderText(kFromStore);
    }
    return line;
}

}  // namespace

SnmpV3Box::SnmpV3Box(const QString &prefix, QWidget *parent) : QWidget(parent) {
    setObjectName(prefix + QStringLiteral("SnmpV3Controls"));
    m_user = edit(this, QStringLiteral("txt%1V3User").arg(prefix), QStringLiteral("SNMPv3 User Name"), false);
    m_user->setToolTip(QStringLiteral(" Enter the SNMPv3 user name "));
    m_level = choices(this, QStringLiteral("cbo%1V3Level").arg(prefix), QStringLiteral("Security Level"),
                      SnmpSecurityLevelTexts());
    m_auth = choices(this, QStringLiteral("cbo%1V3Auth").arg(prefix),
                     QStringLiteral("Authentication Protocol"), SnmpAuthProtocolTexts());
    m_authPassword = edit(this, QStringLiteral("txt%1V3AuthPass").arg(prefix),
                          QStringLiteral("Authentication Password"), true);
    m_priv = new QComboBox(this);
    m_priv->setObjectName(QStringLiteral("cbo%1V3Priv").arg(prefix));
    m_priv->setAccessibleName(QStringLiteral("Privacy Protocol"));
    for (const QString &text : SnmpPrivProtocolTexts()) {
        m_priv->addItem(SnmpPrivProtocolCaption(SnmpPrivProtocolFromText(text)), text);
    }
    m_privPassword =
        edit(this, QStringLiteral("txt%1V3PrivPass").arg(prefix), QStringLiteral("Privacy Password"), true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    const struct {
        const char *caption;
        QWidget *control;
        int row;
        int column;
    } cells[] = {
        {"User Name", m_user, 0, 0},        {"Security Level", m_level, 1, 0},
        {"Auth Protocol", m_auth, 0, 2},    {"Auth Password", m_authPassword, 1, 2},
        {"Privacy Protocol", m_priv, 0, 4}, {"Privacy Password", m_privPassword, 1, 4},
    };
    for (const auto &cell : cells) {
        auto *label = new QLabel(QString::fromLatin1(cell.caption), this);
        label->setBuddy(cell.control);
        grid->addWidget(label, cell.row, cell.column);
        grid->addWidget(cell.control, cell.row, cell.column + 1);
    }
    for (int column : {1, 3, 5}) {
        grid->setColumnStretch(column, 1);
    }
    connect(m_level, &QComboBox::currentIndexChanged, this, &SnmpV3Box::levelChanged);
    setFields(SnmpV3Fields{QString(), SnmpSecurityLevelText(SnmpSecurityLevel::NoAuthNoPriv),
                           SnmpAuthProtocolText(SnmpAuthProtocol::Sha1), QString(),
                           SnmpPrivProtocolText(SnmpPrivProtocol::Aes128), QString()});
}

SnmpV3Fields SnmpV3Box::fields() const {
    return {m_user->text(),         m_level->currentText(),           m_auth->currentText(),
            m_authPassword->text(), m_priv->currentData().toString(), m_privPassword->text()};
}

void SnmpV3Box::setFields(const SnmpV3Fields &fields) {
    m_user->setText(fields.User);
    m_level->setCurrentIndex(
        std::max(0, m_level->findText(SnmpSecurityLevelText(SnmpSecurityLevelFromText(fields.Level)))));
    m_auth->setCurrentIndex(
        std::max(0, m_auth->findText(SnmpAuthProtocolText(SnmpAuthProtocolFromText(fields.Auth)))));
    m_priv->setCurrentIndex(
        std::max(0, m_priv->findData(SnmpPrivProtocolText(SnmpPrivProtocolFromText(fields.Priv)))));
    m_authPassword->setText(fields.AuthPassword);
    m_privPassword->setText(fields.PrivPassword);
    levelChanged();
}

void SnmpV3Box::levelChanged() {
    const SnmpSecurityLevel level = SnmpSecurityLevelFromText(m_level->currentText());
    const bool auth = level != SnmpSecurityLevel::NoAuthNoPriv;
    const bool priv = level == SnmpSecurityLevel::AuthPriv;
    m_auth->setEnabled(auth);
    m_authPassword->setEnabled(auth);
    m_priv->setEnabled(priv);
    m_privPassword->setEnabled(priv);
}

}  // namespace kox
