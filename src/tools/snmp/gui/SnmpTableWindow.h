#pragma once

#include "tools/snmp/SnmpTable.h"

#include <QWidget>

#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTableView;

namespace kox {

class SnmpTableModel;

// The window of the SNMP browser's Table button: the walked table as a grid,
// "Index" and then one column per object, with the table's entry and size
// above it. Ctrl+C in the grid copies the selected cells (the rows and
// columns they lie in, under their headings) as comma-separated values, the
// whole grid when none is selected; "Copy as CSV" copies the whole grid.
// Tab goes from the grid to the buttons, Escape closes the window.
class SnmpTableWindow : public QWidget {
    Q_OBJECT
public:
    explicit SnmpTableWindow(QWidget *parent = nullptr);
    ~SnmpTableWindow() override;

    // Shows `table`, each column under the name `namer` gives it (its
    // sub-identifier without one).
    void showTable(SnmpTable table, SnmpTable::ColumnNamer namer = {});

    // What Ctrl+C and "Copy as CSV" put on the clipboard.
    QString selectionCsv() const;
    QString tableCsv() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape closes the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    SnmpTableModel *m_model;
    QLabel *m_caption;
    QTableView *m_grid;
    QPushButton *m_copy;
    QPushButton *m_close;
};

}  // namespace kox
