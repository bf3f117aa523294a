#pragma once

#include "tools/SnmpV3Keeper.h"

#include <QString>

#include <optional>

class QWidget;

namespace kox {

// The SNMP tab as the browser sees it. The page implements it; tests
// implement it with plain fields.
class SnmpPanel {
public:
    virtual ~SnmpPanel() = default;

    // `CboSNMP`: the host's name or address (its edit text).
    virtual QString hostText() const = 0;
    virtual void setHostText(const QString &text) = 0;
    // `txtCoName`: the community name.
    virtual QString communityText() const = 0;
    virtual void setCommunityText(const QString &text) = 0;
    // `cboSnmpVer`: the SNMP version, "1", "2c" or "3".
    virtual QString versionText() const = 0;
    virtual void setVersionText(const QString &text) = 0;
    // The version 3 boxes (user, level, protocols, passwords), shown for "3".
    virtual SnmpV3Fields v3Fields() const { return {}; }
    virtual void setV3Fields(const SnmpV3Fields &) {}
    // `TxtOID`: the current OID. Every reply writes the name it answered into
    // it, and get-next walks send what it holds.
    virtual QString oidText() const = 0;
    virtual void setOidText(const QString &text) = 0;
    // The "OID" cell of the value list's selected row; nothing when no row is
    // selected.
    virtual std::optional<QString> selectedOid() const = 0;
    // The busy mouse pointer over the tab while a command runs.
    virtual void setBusy(bool busy) = 0;
    // Parent of the browser's message boxes; may be null.
    virtual QWidget *dialogParent() = 0;
};

}  // namespace kox
