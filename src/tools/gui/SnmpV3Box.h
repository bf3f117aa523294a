#pragma once

#include "tools/SnmpV3Keeper.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace kox {

// The version 3 boxes of the SNMP browser's and the graph's tabs: user name,
// security level, authentication protocol and password, privacy protocol and
// password. A tab shows them while its version box holds "3". The protocol
// and password boxes a level does not use are disabled; the password boxes
// show dots, and when empty the secret store's password is used.
class SnmpV3Box : public QWidget {
    Q_OBJECT
public:
    // `prefix` begins each control's object name ("" for the browser's
    // txtV3User, "Graph" for the graph's txtGraphV3User, ...).
    SnmpV3Box(const QString &prefix, QWidget *parent = nullptr);

    SnmpV3Fields fields() const;
    void setFields(const SnmpV3Fields &fields);

private:
    void levelChanged();

    QLineEdit *m_user;
    QComboBox *m_level;
    QComboBox *m_auth;
    QLineEdit *m_authPassword;
    QComboBox *m_priv;
    QLineEdit *m_privPassword;
};

}  // namespace kox
