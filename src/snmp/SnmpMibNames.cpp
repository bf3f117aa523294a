#include "snmp/SnmpMibNames.h"

#include "snmp/SnmpOid.h"

namespace kox {

namespace {

const QString kModuleMark = QStringLiteral("::");

// A descriptor as the modules write them: a letter first, then letters,
// digits and hyphens.
bool isDescriptor(QStringView text) {
    if (text.isEmpty() || !text[0].isLetter() || text[0].unicode() > 0x7F) {
        return false;
    }
    for (const QChar c : text) {
        if (c.unicode() > 0x7F || !(c.isLetterOrNumber() || c == QLatin1Char('-'))) {
            return false;
        }
    }
    return true;
}

// Dotted decimal sub-identifiers ("2", "1.3"), each of at most ten digits.
bool isIndex(QStringView text) {
    if (text.isEmpty()) {
        return false;
    }
    qsizetype digits = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('.')) {
            if (digits == 0) {
                return false;
            }
            digits = 0;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits < 10) {
            ++digits;
        } else {
            return false;
        }
    }
    return digits > 0;
}

}  // namespace

QString SnmpOidName::text() const {
    if (!known()) {
        return {};
    }
    return Index.isEmpty() ? Name : Name + QLatin1Char('.') + Index;
}

QString SnmpOidName::qualifiedText() const {
    return known() ? Module + kModuleMark + text() : QString();
}

SnmpMibNames::SnmpMibNames() = default;

void SnmpMibNames::addTo(Index &index, const QList<SnmpMibEntry> &entries) {
    for (int i = 0; i < entries.size(); ++i) {
        const SnmpMibEntry &entry = entries[i];
        index.byOid.insert(entry.Oid, i);
        if (!index.byName.contains(entry.Name)) {
            index.byName.insert(entry.Name, i);
        }
        index.byQualified.insert(entry.Module + kModuleMark + entry.Name, i);
    }
}

const SnmpMibNames::Index &SnmpMibNames::builtInIndex() {
    static const Index index = [] {
        Index built;
        addTo(built, builtIn());
        return built;
    }();
    return index;
}

void SnmpMibNames::setLoaded(const QList<SnmpMibEntry> &entries) {
    m_loaded = entries;
    // Of two files that name one OID, the first read keeps it.
    Index index;
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
        const SnmpMibEntry &entry = entries[i];
        index.byOid.insert(entry.Oid, i);
        index.byName.insert(entry.Name, i);
        index.byQualified.insert(entry.Module + kModuleMark + entry.Name, i);
    }
    m_loadedIndex = std::move(index);
}

const SnmpMibEntry *SnmpMibNames::findOid(const QString &oid) const {
    const Index &builtInNames = builtInIndex();
    if (const auto it = builtInNames.byOid.constFind(oid); it != builtInNames.byOid.cend()) {
        return &builtIn()[*it];
    }
    if (const auto it = m_loadedIndex.byOid.constFind(oid); it != m_loadedIndex.byOid.cend()) {
        return &m_loaded[*it];
    }
    return nullptr;
}

const SnmpMibEntry *SnmpMibNames::findName(const QString &module, const QString &name) const {
    const Index &builtInNames = builtInIndex();
    const QHash<QString, int> &inBuiltIn = module.isEmpty() ? builtInNames.byName : builtInNames.byQualified;
    const QHash<QString, int> &inLoaded = module.isEmpty() ? m_loadedIndex.byName : m_loadedIndex.byQualified;
    const QString key = module.isEmpty() ? name : module + kModuleMark + name;
    if (const auto it = inBuiltIn.constFind(key); it != inBuiltIn.cend()) {
        return &builtIn()[*it];
    }
    if (const auto it = inLoaded.constFind(key); it != inLoaded.cend()) {
        return &m_loaded[*it];
    }
    return nullptr;
}

SnmpOidName SnmpMibNames::nameOf(const QString &oid) const {
    QString text = oid.trimmed();
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    if (!SnmpOidWithin(text, text)) {
        return {};
    }
    // The longest prefix that has a name: the whole OID first, then one
    // sub-identifier fewer at a time.
    for (qsizetype end = text.size();;) {
        if (const SnmpMibEntry *entry = findOid(text.left(end))) {
            return {entry->Module, entry->Name, text.mid(end + 1)};
        }
        end = text.lastIndexOf(QLatin1Char('.'), end - 1);
        if (end <= 0) {
            break;
        }
    }
    return {};
}

std::optional<QString> SnmpMibNames::resolve(const QString &typed) const {
    const QString text = typed.trimmed();
    QStringView rest(text);
    QString module;
    if (const qsizetype mark = rest.indexOf(kModuleMark); mark >= 0) {
        module = rest.left(mark).toString();
        rest = rest.sliced(mark + kModuleMark.size());
        if (module.isEmpty()) {
            return std::nullopt;
        }
    }
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    const QStringView name = dot < 0 ? rest : rest.left(dot);
    if (!isDescriptor(name)) {
        return std::nullopt;
    }
    QStringView index = dot < 0 ? QStringView() : rest.sliced(dot + 1);
    const bool trailingDot = index.endsWith(QLatin1Char('.')) || (dot >= 0 && index.isEmpty());
    if (trailingDot && !index.isEmpty()) {
        index.chop(1);
    }
    if (!index.isEmpty() && !isIndex(index)) {
        return std::nullopt;
    }
    const SnmpMibEntry *entry = findName(module, name.toString());
    if (!entry) {
        return std::nullopt;
    }
    QString oid = entry->Oid;
    if (!index.isEmpty()) {
        oid += QLatin1Char('.') + index.toString();
    }
    if (trailingDot) {
        oid += QLatin1Char('.');
    }
    return oid;
}

}  // namespace kox
