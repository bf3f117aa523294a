#include "monitor/HostListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kox {
namespace {

HostEntry entry(int i) {
    return {QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256), QStringLiteral("host %1").arg(i)};
}

// Views relayout every row on each insertion, so a fill of many rows reaches
// them in a number of batches that grows far slower than the rows; the first
// rows, those a window shows, still appear one at a time.
TEST(HostListBatches, AFillReachesTheViewsInFewBatchesAndTheFirstRowsOneByOne) {
    HostListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    constexpr int kRows = 20000;
    for (int i = 0; i < kRows; ++i) {
        model.appendEntry(entry(i));
        if (i < 32) {
            ASSERT_EQ(model.rowCount(), i + 1);
        }
        ASSERT_GE(model.rowCount(), (i + 1) * 8 / 9 - 1) << "rows held back too long";
    }
    EXPECT_LT(inserted.count(), 150);
    EXPECT_EQ(model.size(), kRows);

    model.setAllTicked(true);
    EXPECT_EQ(model.rowCount(), kRows);
    EXPECT_EQ(model.index(kRows - 1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

// A row not shown yet keeps what happens to it and shows it when it appears;
// the views hear of no change to a row they do not have.
TEST(HostListBatches, ARowNotShownYetAppearsWithItsTickAndResult) {
    HostListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int i = 0; i < 200; ++i) {
        model.appendEntry(entry(i));
    }
    const int last = model.size() - 1;
    ASSERT_LT(model.rowCount(), model.size()) << "the last row should be waiting";
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setTicked(last, true);
    model.setResult(last, QStringLiteral("> 2000"), QStringLiteral("t"), RowColour::Red);
    model.setIcon(last, 1);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model.isTicked(last));
    EXPECT_EQ(model.at(last).Delay, QStringLiteral("> 2000"));

    model.showAllRows();
    const QModelIndex host = model.index(last, 0);
    EXPECT_EQ(host.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(model.index(last, 2).data().toString(), QStringLiteral("> 2000"));
    EXPECT_EQ(host.data(HostListModel::IconRole).toInt(), 1);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.appendEntry(entry(1));
    EXPECT_EQ(model.rowCount(), 1);
}

}  // namespace
}  // namespace kox
