#include "monitor/HostListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kox {
namespace {

TEST(HostListModel, KeepsTicksResultsAndColoursPerRow) {
    HostListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy colours(&model, &HostListModel::rowColourChanged);

    model.appendEntry({QStringLiteral("alpha"), QStringLiteral("first")});
    model.appendEntry({QStringLiteral("beta"), QStringLiteral("second")});
    EXPECT_FALSE(model.isTicked(0));
    model.setAllTicked(true);
    EXPECT_TRUE(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(model.isTicked(1));
    EXPECT_FALSE(model.setData(model.index(1, 1), Qt::Checked, Qt::CheckStateRole));
    model.toggleTicked(1);
    EXPECT_TRUE(model.isTicked(1));

    model.setResult(0, QStringLiteral("12"), QStringLiteral("t1"), RowColour::Amber);
    model.setResult(0, QStringLiteral("12"), QStringLiteral("t1"), RowColour::Amber);
    model.setResult(0, QStringLiteral("> 2000"), QStringLiteral("t2"), RowColour::Red);
    model.setIcon(0, 1);
    EXPECT_EQ(colours.count(), 2);
    EXPECT_EQ(model.data(model.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("> 2000"));
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("t2"));
    EXPECT_EQ(model.data(model.index(0, 3), HostListModel::ColourRole).toInt(),
              static_cast<int>(RowColour::Red));
    EXPECT_EQ(model.at(0).icon, 1);
    EXPECT_EQ(model.at(1).colour, RowColour::Default);

    // Rows that do not exist are left alone: a pass may run past the list's end.
    model.setResult(5, QStringLiteral("1"), QStringLiteral("t"), RowColour::Green);
    model.setTicked(-1, true);
    EXPECT_FALSE(model.isTicked(7));
    EXPECT_EQ(model.size(), 2);

    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

}  // namespace
}  // namespace kox
