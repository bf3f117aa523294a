#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace kox {

// Dotted object identifiers, as the user types them and as agents name their
// objects ("1.3.6.1.2.1.1.1.0").

// The components of an OID text. The text is taken without its leading and
// trailing blanks and split at every "."; when it ends with ".", that one empty
// last piece is dropped ("1.3.6.1.2.1." is 1.3.6.1.2.1). Nothing when fewer than
// two pieces remain, or when a piece is empty, holds anything but the digits
// 0 to 9 (so no sign: "-1" is refused) or is above 4294967295, and when the
// first two components are not an OID's root: the first is 0, 1 or 2, and
// under 0 and 1 the second is below 40 ("3.1" and "1.40.1" are refused: their
// encoding would read back as another OID).
std::optional<QList<quint32>> ParseSnmpOid(const QString &text);

// The dotted text of components ("1.3.6.1"); empty for none.
QString SnmpOidText(const QList<quint32> &components);

// True when `answered` comes after `asked` in the agent's order of objects
// (component by component, a longer OID after its own prefix). False when
// either text is not an OID that ParseSnmpOid takes. A get-next walk whose
// answer does not follow its question has reached the end of the agent's
// objects, or an agent that loops.
bool SnmpOidFollows(const QString &answered, const QString &asked);

// True when `oid` lies in the subtree of `branch`: it begins with every
// component of the branch, whole components compared (1.3.6.1.2.1.10 is not
// under 1.3.6.1.2.1.1), the branch itself included. Components of any size
// count, as an agent may name them (a name with a component above
// 4294967295 lies in its branch, though it cannot be asked for). False when
// either text is not an OID that ParseSnmpOid would take but for the size of
// its components.
bool SnmpOidWithin(const QString &oid, const QString &branch);

}  // namespace kox
