#include "snmp/SnmpMibFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <mutex>

// The parser's C header names a parameter `class`; it is renamed for the
// compiler here and nowhere else.
#define class smiClass
#include <smi.h>
#undef class

namespace kox {

namespace {

// The modules nearly every MIB imports from, for folders that do not bring
// their own: the structure of management information, its textual
// conventions and conformance macros, and the few textual conventions that
// vendors' modules take from HCNUM-TC and SNMP-FRAMEWORK-MIB. They come last
// on the search path, so a folder's own copies (and the system's) win.
struct BaseModule {
    const char *name;
    const char *text;
};
const BaseModule kBaseModules[] = {
    {"SNMPv2-SMI", R"mib(SNMPv2-SMI DEFINITIONS ::= BEGIN

-- the path to the root

org            OBJECT IDENTIFIER ::= { iso 3 }
dod            OBJECT IDENTIFIER ::= { org 6 }
internet       OBJECT IDENTIFIER ::= { dod 1 }
directory      OBJECT IDENTIFIER ::= { internet 1 }
mgmt           OBJECT IDENTIFIER ::= { internet 2 }
mib-2          OBJECT IDENTIFIER ::= { mgmt 1 }
transmission   OBJECT IDENTIFIER ::= { mib-2 10 }
experimental   OBJECT IDENTIFIER ::= { internet 3 }
private        OBJECT IDENTIFIER ::= { internet 4 }
enterprises    OBJECT IDENTIFIER ::= { private 1 }
security       OBJECT IDENTIFIER ::= { internet 5 }
snmpV2         OBJECT IDENTIFIER ::= { internet 6 }
snmpDomains    OBJECT IDENTIFIER ::= { snmpV2 1 }
snmpProxys     OBJECT IDENTIFIER ::= { snmpV2 2 }
snmpModules    OBJECT IDENTIFIER ::= { snmpV2 3 }
zeroDotZero    OBJECT IDENTIFIER ::= { 0 0 }

MODULE-IDENTITY MACRO ::= BEGIN
    TYPE NOTATION ::= "LAST-UPDATED" value(Update ExtUTCTime)
    VALUE NOTATION ::= value(VALUE OBJECT IDENTIFIER)
END

OBJECT-IDENTITY MACRO ::= BEGIN
    TYPE NOTATION ::= "STATUS" Status
    VALUE NOTATION ::= value(VALUE OBJECT IDENTIFIER)
END

ObjectName ::= OBJECT IDENTIFIER
NotificationName ::= OBJECT IDENTIFIER

ObjectSyntax ::= CHOICE {
    simple SimpleSyntax,
    application-wide ApplicationSyntax
}

SimpleSyntax ::= CHOICE {
    integer-value INTEGER (-2147483648..2147483647),
    string-value OCTET STRING (SIZE (0..65535)),
    objectID-value OBJECT IDENTIFIER
}

Integer32 ::= INTEGER (-2147483648..2147483647)

ApplicationSyntax ::= CHOICE {
    ipAddress-value IpAddress,
    counter-value Counter32,
    timeticks-value TimeTicks,
    arbitrary-value Opaque,
    big-counter-value Counter64,
    unsigned-integer-value Unsigned32
}

IpAddress ::= [APPLICATION 0] IMPLICIT OCTET STRING (SIZE (4))
Counter32 ::= [APPLICATION 1] IMPLICIT INTEGER
Gauge32 ::= [APPLICATION 2] IMPLICIT INTEGER
Unsigned32 ::= [APPLICATION 2] IMPLICIT INTEGER
TimeTicks ::= [APPLICATION 3] IMPLICIT INTEGER
Opaque ::= [APPLICATION 4] IMPLICIT OCTET STRING
Counter64 ::= [APPLICATION 6] IMPLICIT INTEGER

OBJECT-TYPE MACRO ::= BEGIN
    TYPE NOTATION ::= "SYNTAX" Syntax
    VALUE NOTATION ::= value(VALUE ObjectName)
END

NOTIFICATION-TYPE MACRO ::= BEGIN
    TYPE NOTATION ::= "STATUS" Status
    VALUE NOTATION ::= value(VALUE NotificationName)
END

END
)mib"},
    {"SNMPv2-TC", R"mib(SNMPv2-TC DEFINITIONS ::= BEGIN

IMPORTS
    TimeTicks FROM SNMPv2-SMI;

TEXTUAL-CONVENTION MACRO ::= BEGIN
    TYPE NOTATION ::= "STATUS" Status
    VALUE NOTATION ::= value(VALUE Syntax)
END

DisplayString ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "255a"
    STATUS       current
    DESCRIPTION  "Text of the NVT ASCII character set."
    SYNTAX       OCTET STRING (SIZE (0..255))

PhysAddress ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "1x:"
    STATUS       current
    DESCRIPTION  "A media- or physical-level address."
    SYNTAX       OCTET STRING

MacAddress ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "1x:"
    STATUS       current
    DESCRIPTION  "An 802 MAC address."
    SYNTAX       OCTET STRING (SIZE (6))

TruthValue ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A boolean value."
    SYNTAX       INTEGER { true(1), false(2) }

TestAndIncr ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "An advisory lock."
    SYNTAX       INTEGER (0..2147483647)

AutonomousType ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "An independently extensible type identification value."
    SYNTAX       OBJECT IDENTIFIER

InstancePointer ::= TEXTUAL-CONVENTION
    STATUS       obsolete
    DESCRIPTION  "A pointer to a specific instance of an object."
    SYNTAX       OBJECT IDENTIFIER

VariablePointer ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A pointer to a specific object instance."
    SYNTAX       OBJECT IDENTIFIER

RowPointer ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A pointer to a conceptual row."
    SYNTAX       OBJECT IDENTIFIER

RowStatus ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "The status of a conceptual row."
    SYNTAX       INTEGER { active(1), notInService(2), notReady(3),
                           createAndGo(4), createAndWait(5), destroy(6) }

TimeStamp ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "The value of sysUpTime at which a specific occurrence happened."
    SYNTAX       TimeTicks

TimeInterval ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A period of time, in hundredths of a second."
    SYNTAX       INTEGER (0..2147483647)

DateAndTime ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "2d-1d-1d,1d:1d:1d.1d,1a1d:1d"
    STATUS       current
    DESCRIPTION  "A date and time, local or with its offset from UTC."
    SYNTAX       OCTET STRING (SIZE (8 | 11))

StorageType ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "Describes the memory realization of a conceptual row."
    SYNTAX       INTEGER { other(1), volatile(2), nonVolatile(3),
                           permanent(4), readOnly(5) }

TDomain ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "Denotes a kind of transport service."
    SYNTAX       OBJECT IDENTIFIER

TAddress ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "Denotes a transport service address."
    SYNTAX       OCTET STRING (SIZE (1..255))

END
)mib"},
    {"SNMPv2-CONF", R"mib(SNMPv2-CONF DEFINITIONS ::= BEGIN

IMPORTS ObjectName, NotificationName FROM SNMPv2-SMI;

OBJECT-GROUP MACRO ::= BEGIN
    TYPE NOTATION ::= ObjectsPart "STATUS" Status
    VALUE NOTATION ::= value(VALUE OBJECT IDENTIFIER)
END

NOTIFICATION-GROUP MACRO ::= BEGIN
    TYPE NOTATION ::= NotificationsPart "STATUS" Status
    VALUE NOTATION ::= value(VALUE OBJECT IDENTIFIER)
END

MODULE-COMPLIANCE MACRO ::= BEGIN
    TYPE NOTATION ::= "STATUS" Status
    VALUE NOTATION ::= value(VALUE OBJECT IDENTIFIER)
END

AGENT-CAPABILITIES MACRO ::= BEGIN
    TYPE NOTATION ::= "PRODUCT-RELEASE" Text "STATUS" Status
    VALUE NOTATION ::= value(VALUE OBJECT IDENTIFIER)
END

END
)mib"},
    {"HCNUM-TC", R"mib(HCNUM-TC DEFINITIONS ::= BEGIN

IMPORTS
    MODULE-IDENTITY, mib-2, Counter64 FROM SNMPv2-SMI
    TEXTUAL-CONVENTION FROM SNMPv2-TC;

hcnumTC MODULE-IDENTITY
    LAST-UPDATED "200006080000Z"
    ORGANIZATION "IETF OPS Area"
    CONTACT-INFO "IETF"
    DESCRIPTION  "Textual conventions for high capacity data types."
    REVISION     "200006080000Z"
    DESCRIPTION  "Initial version."
    ::= { mib-2 78 }

CounterBasedGauge64 ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A 64-bit gauge."
    SYNTAX       Counter64

ZeroBasedCounter64 ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A 64-bit counter that starts at zero."
    SYNTAX       Counter64

END
)mib"},
    {"SNMP-FRAMEWORK-MIB", R"mib(SNMP-FRAMEWORK-MIB DEFINITIONS ::= BEGIN

IMPORTS
    MODULE-IDENTITY, snmpModules FROM SNMPv2-SMI
    TEXTUAL-CONVENTION FROM SNMPv2-TC;

snmpFrameworkMIB MODULE-IDENTITY
    LAST-UPDATED "200210140000Z"
    ORGANIZATION "SNMPv3 Working Group"
    CONTACT-INFO "IETF"
    DESCRIPTION  "The SNMP Management Architecture MIB."
    REVISION     "200210140000Z"
    DESCRIPTION  "Published as RFC 3411."
    ::= { snmpModules 10 }

SnmpEngineID ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "An SNMP engine's administratively-unique identifier."
    SYNTAX       OCTET STRING (SIZE(5..32))

SnmpSecurityModel ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "An identifier that uniquely identifies a Security Model."
    SYNTAX       INTEGER (0 .. 2147483647)

SnmpMessageProcessingModel ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "An identifier of a Message Processing Model."
    SYNTAX       INTEGER (0 .. 2147483647)

SnmpSecurityLevel ::= TEXTUAL-CONVENTION
    STATUS       current
    DESCRIPTION  "A level of security."
    SYNTAX       INTEGER { noAuthNoPriv(1), authNoPriv(2), authPriv(3) }

SnmpAdminString ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "255t"
    STATUS       current
    DESCRIPTION  "Administrative information, in UTF-8."
    SYNTAX       OCTET STRING (SIZE (0..255))

END
)mib"},
};

// Parser messages up to this severity mean the module was not read as
// written: internal errors, syntax errors, an import that cannot be found, a
// name that is defined nowhere. Lesser faults, common in vendors' modules
// (a missing clause, a style remark), pass.
constexpr int kProblemSeverity = 1;

// The parser keeps one state for the process; one folder is read at a time.
std::mutex &parserMutex() {
    static std::mutex mutex;
    return mutex;
}

struct ParserMessage {
    QString file;
    int line = 0;
    QString text;
};
// The messages of the folder being read (under the parser's mutex).
QList<ParserMessage> *g_messages = nullptr;

void collectMessage(char *path, int line, int severity, char *msg, char * /*tag*/) {
    if (!g_messages || severity > kProblemSeverity) {
        return;
    }
    g_messages->append({path ? QFile::decodeName(path) : QString(), line, QString::fromUtf8(msg)});
}

// A module's text says so near its beginning; files of other kinds (notes,
// archives) are passed over.
bool looksLikeModule(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return true;  // its problem shows when the parser tries it
    }
    return file.read(256 * 1024).contains("DEFINITIONS");
}

QString pathList(const QStringList &folders) {
    QStringList existing;
    for (const QString &folder : folders) {
        if (QFileInfo(folder).isDir()) {
            existing << folder;
        }
    }
    return existing.join(QLatin1Char(':'));
}

}  // namespace

QList<std::pair<QString, QByteArray>> SnmpMibBaseModules() {
    QList<std::pair<QString, QByteArray>> modules;
    for (const BaseModule &module : kBaseModules) {
        modules.append({QLatin1String(module.name), QByteArray(module.text)});
    }
    return modules;
}

SnmpMibFolder LoadSnmpMibFolder(const QString &folder) {
    SnmpMibFolder result;
    result.Folder = folder;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists() || !dir.isReadable()) {
        result.Unreadable = true;
        return result;
    }
    QStringList files;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        if (looksLikeModule(info.absoluteFilePath())) {
            files << info.absoluteFilePath();
        }
    }

    QTemporaryDir base;
    if (base.isValid()) {
        for (const auto &[name, text] : SnmpMibBaseModules()) {
            QFile file(base.filePath(name));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(text);
            }
        }
    }

    const std::lock_guard lock(parserMutex());
    QList<ParserMessage> messages;
    g_messages = &messages;
    // No configuration files: the search path and the messages are the
    // folder's alone.
    smiInit(nullptr);
    smiSetErrorHandler(collectMessage);
    smiSetErrorLevel(kProblemSeverity);
    // Messages of modules read as imports count too: a file of the folder may
    // be read first as another's import.
    smiSetFlags(SMI_FLAG_NODESCR | SMI_FLAG_ERRORS | SMI_FLAG_RECURSIVE);
    const QString path = pathList(
        {dir.absolutePath(), QStringLiteral("/usr/share/snmp/mibs"), QStringLiteral("/usr/share/mibs/ietf"),
         QStringLiteral("/usr/share/mibs/iana"), QStringLiteral("/usr/share/mibs/irtf"),
         QStringLiteral("/usr/share/mibs/site"), base.path()});
    smiSetPath(QFile::encodeName(path).constData());

    QStringList loaded;
    for (const QString &file : files) {
        const char *module = smiLoadModule(QFile::encodeName(file).constData());
        loaded << (module ? QString::fromUtf8(module) : QString());
    }
    // A file's first message says what went wrong with it, whether it was
    // read in its own turn or before, as another file's import.
    QStringList failed;
    for (qsizetype f = 0; f < files.size(); ++f) {
        const QString &file = files[f];
        const QFileInfo info(file);
        QString problem;
        for (const ParserMessage &message : messages) {
            if (QFileInfo(message.file) == info) {
                problem = message.line > 0 ? QStringLiteral("line %1: %2").arg(message.line).arg(message.text)
                                           : message.text;
                break;
            }
        }
        if (problem.isEmpty() && loaded[f].isEmpty()) {
            problem = QStringLiteral("no MIB module found in it");
        }
        if (!problem.isEmpty()) {
            result.Problems.append({file, problem});
            failed << info.canonicalFilePath();
        } else if (!result.Modules.contains(loaded[f])) {
            result.Modules << loaded[f];
        }
    }

    for (SmiModule *module = smiGetFirstModule(); module; module = smiGetNextModule(module)) {
        if (module->path && failed.contains(QFileInfo(QFile::decodeName(module->path)).canonicalFilePath())) {
            continue;
        }
        const QString moduleName = QString::fromUtf8(module->name);
        for (SmiNode *node = smiGetFirstNode(module, SMI_NODEKIND_ANY); node;
             node = smiGetNextNode(node, SMI_NODEKIND_ANY)) {
            if (!node->name || node->oidlen < 1) {
                continue;
            }
            QString oid;
            for (unsigned int i = 0; i < node->oidlen; ++i) {
                if (i > 0) {
                    oid += QLatin1Char('.');
                }
                oid += QString::number(node->oid[i]);
            }
            result.Entries.append({oid, QString::fromUtf8(node->name), moduleName});
        }
    }
    smiExit();
    g_messages = nullptr;
    return result;
}

}  // namespace kox
