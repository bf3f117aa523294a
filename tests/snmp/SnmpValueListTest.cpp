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

}  // namespace
}  // namespace kox
