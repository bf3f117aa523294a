#pragma once

#include "snmp/SnmpMibNames.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace kox {

// A MIB file that could not be read, and why ("line 12: syntax error, ...").
struct SnmpMibProblem {
    QString File;  // the file's path
    QString Text;
};

// What the files of a MIB folder hold.
struct SnmpMibFolder {
    QString Folder;
    QStringList Modules;  // the modules the folder's files define, in the order read
    QList<SnmpMibEntry> Entries;
    QList<SnmpMibProblem> Problems;
    // The folder is missing or cannot be listed.
    bool Unreadable = false;
};

// Reads every MIB module of `folder` (each regular file whose text holds a
// module's "DEFINITIONS"; other files are passed over) with the MIB parser,
// and returns the names they define: their own and those of the modules they
// import. Imports are looked for in the folder, then in the system's MIB
// folders, then among SNMPv2-SMI, SNMPv2-TC, SNMPv2-CONF, HCNUM-TC and the
// textual conventions of SNMP-FRAMEWORK-MIB, which come built in. A file that
// does not parse, or whose imports are not found, gives one problem naming it,
// and its module's names are not taken.
//
// Blocking (a large folder takes a moment): run it off the user-interface
// thread. Calls from several threads take their turns, as the parser keeps one
// state for the process.
SnmpMibFolder LoadSnmpMibFolder(const QString &folder);

// The built-in modules that imports fall back on: each module's name (its
// file's name) and its text.
QList<std::pair<QString, QByteArray>> SnmpMibBaseModules();

}  // namespace kox
