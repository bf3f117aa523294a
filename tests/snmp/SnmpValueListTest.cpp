#include "snmp/SnmpNamedValues.h"
#include "snmp/SnmpPrint.h"
#include "snmp/SnmpValueList.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace kox {
namespace {

SnmpRow reply(int n) {
    return SnmpRow{QString::number(n), QStringLiteral("1.3.6.1.2.1.1.1.0"), QStringLiteral("STRING"),
                   QStringLiteral("10.0.0.1")};
}

TEST(SnmpValueList, RepliesKeepTheListAtMostOneThousandAndOneRowsNewestOnTop) {
    SnmpValueList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 1001; ++i) {
        list.AddSnmpRow(reply(i));
    }
    ASSERT_EQ(list.size(), 1001);
    EXPECT_EQ(list.row(0).Value, QStringLiteral("1000"));
    EXPECT_EQ(list.row(1000).Value, QStringLiteral("0"));

    list.AddSnmpRow(reply(1001));
    ASSERT_EQ(list.size(), 1001);
    EXPECT_EQ(list.row(0).Value, QStringLiteral("1001"));
    EXPECT_EQ(list.row(1000).Value, QStringLiteral("1"));

    // The commands' own rows go on top without a cap; the next reply takes
    // the list back by one row only.
    list.insertOnTop(QStringLiteral("***"));
    list.insertOnTop(QStringLiteral("Error"));
    ASSERT_EQ(list.size(), 1003);
    list.AddSnmpRow(reply(1002));
    ASSERT_EQ(list.size(), 1003);
    EXPECT_EQ(list.row(0).Value, QStringLiteral("1002"));
    EXPECT_EQ(list.row(1).Value, QStringLiteral("Error"));
    EXPECT_EQ(list.row(1002).Value, QStringLiteral("2"));
}

TEST(SnmpValueList, ShowsItsFourColumns) {
    SnmpValueList list;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.AddSnmpRow(reply(7));
    list.insertOnTop(QStringLiteral("***"));
    ASSERT_EQ(list.columnCount(), 4);
    QStringList headers;
    for (int c = 0; c < 4; ++c) {
        headers << list.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    EXPECT_EQ(headers, (QStringList{"Value", "OID", "Description", "Host"}));
    EXPECT_EQ(list.data(list.index(1, SnmpValueList::OidColumn), Qt::DisplayRole).toString(),
              QStringLiteral("1.3.6.1.2.1.1.1.0"));
    EXPECT_EQ(list.data(list.index(0, SnmpValueList::HostColumn), Qt::DisplayRole).toString(), QString());

    list.removeTop();
    EXPECT_EQ(list.row(0).Value, QStringLiteral("7"));
    SnmpBinding binding;
    binding.Oid = QStringLiteral("1.3.6.1.2.1.1.3.0");
    binding.Value = QStringLiteral("261");
    binding.Shown = QStringLiteral("261 (0 days 00:00:02.61)");
    binding.Description = QStringLiteral("TIMETICKS");
    list.AddSnmpRow(binding, QStringLiteral("router"));
    EXPECT_EQ(list.row(0).Value, binding.Shown);
    EXPECT_EQ(list.row(0).Oid, binding.Oid);
    EXPECT_EQ(list.row(0).Description, QStringLiteral("TIMETICKS"));
    EXPECT_EQ(list.row(0).Host, QStringLiteral("router"));
    list.clear();
    list.removeTop();
    EXPECT_EQ(list.rowCount(), 0);
}

// The screen's list: the four columns as they are, then each row's name.
TEST(SnmpNamedValues, ShowsTheNameOfEachRowsOidInAColumnOfItsOwn) {
    SnmpValueList list;
    SnmpMibNames names;
    SnmpNamedValues shown(list, names);
    QAbstractItemModelTester tester(&shown, QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.insertOnTop(QStringLiteral("***"));
    list.AddSnmpRow(reply(7));
    list.AddSnmpRow(SnmpRow{QStringLiteral("10.77.3.200"), QStringLiteral("1.3.6.1.2.1.4.20.1.1.10.77.3.200"),
                            QStringLiteral("IP ADDRESS"), QStringLiteral("router")});
    list.AddSnmpRow(SnmpRow{QStringLiteral("1.3.6.1.4.1.99999.7"),
                            QStringLiteral("1.3.6.1.4.1.99999.1.300.0"), QStringLiteral("OBJECT ID"),
                            QStringLiteral("router")});
    list.AddSnmpRow(SnmpRow{QStringLiteral("1.3.6.1.4.1.8072.3.2.10"), QStringLiteral("1.3.6.1.2.1.1.2.0"),
                            QStringLiteral("OBJECT ID"), QStringLiteral("router")});

    ASSERT_EQ(shown.columnCount(), 5);
    EXPECT_EQ(shown.headerData(SnmpNamedValues::NameColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("Name"));
    EXPECT_EQ(shown.headerData(SnmpValueList::OidColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("OID"));
    QStringList column;
    for (int r = 0; r < shown.rowCount(); ++r) {
        column << shown.index(r, SnmpNamedValues::NameColumn).data().toString();
        EXPECT_EQ(shown.index(r, SnmpValueList::OidColumn).data().toString(), list.row(r).Oid);
    }
    EXPECT_EQ(column, QStringList({"sysObjectID.0", "enterprises.99999.1.300.0", "ipAdEntAddr.10.77.3.200",
                                   "sysDescr.0", ""}));
    // A value that is an OID, named after its numbers; the list keeps the numbers.
    EXPECT_EQ(shown.index(0, SnmpValueList::ValueColumn).data().toString(),
              QStringLiteral("1.3.6.1.4.1.8072.3.2.10 (linux)"));
    EXPECT_EQ(list.row(0).Value, QStringLiteral("1.3.6.1.4.1.8072.3.2.10"));
    EXPECT_EQ(shown.index(1, SnmpValueList::ValueColumn).data().toString(),
              QStringLiteral("1.3.6.1.4.1.99999.7 (enterprises.99999.7)"));
    EXPECT_EQ(shown.index(2, SnmpValueList::ValueColumn).data().toString(), QStringLiteral("10.77.3.200"));

    // A MIB folder read later names what had no name before.
    names.setLoaded(
        {{QStringLiteral("1.3.6.1.4.1.99999.1.300"), QStringLiteral("goodBig"), QStringLiteral("GOOD-MIB")},
         {QStringLiteral("1.3.6.1.4.1.99999"), QStringLiteral("goodMib"), QStringLiteral("GOOD-MIB")}});
    int changes = 0;
    QObject::connect(&shown, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &to) {
                         ++changes;
                         EXPECT_EQ(from.column(), SnmpValueList::ValueColumn);
                         EXPECT_EQ(to.row(), shown.rowCount() - 1);
                     });
    shown.namesChanged();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shown.index(1, SnmpNamedValues::NameColumn).data().toString(), QStringLiteral("goodBig.0"));
    EXPECT_EQ(shown.index(1, SnmpValueList::ValueColumn).data().toString(),
              QStringLiteral("1.3.6.1.4.1.99999.7 (goodMib.7)"));
    list.clear();
    EXPECT_EQ(shown.rowCount(), 0);
}

}  // namespace
}  // namespace kox
