#include "tools/snmp/gui/SnmpTableWindow.h"

#include "common/gui/ControlBuilders.h"
#include "tools/gui/LvCopyToClipboard.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <set>
#include <utility>

namespace kox {

// The grid's cells: column 0 the index, column c + 1 the table's column c.
class SnmpTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(SnmpTable table, SnmpTable::ColumnNamer namer) {
        beginResetModel();
        m_table = std::move(table);
        m_namer = std::move(namer);
        m_headings = m_table.headings(m_namer);
        endResetModel();
    }
    const SnmpTable &table() const { return m_table; }
    const SnmpTable::ColumnNamer &namer() const { return m_namer; }

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : m_table.rowCount();
    }
    int columnCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() || m_headings.isEmpty() ? 0 : m_table.columnCount() + 1;
    }
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
            return {};
        }
        const int row = index.row();
        if (index.column() == 0) {
            return role == Qt::DisplayRole || role == Qt::ToolTipRole ? m_table.index(row) : QVariant();
        }
        const int column = index.column() - 1;
        const std::optional<QString> &value = m_table.value(row, column);
        switch (role) {
            case Qt::DisplayRole: return value.value_or(QString());
            // Where the value came from; a cell without one says so.
            case Qt::ToolTipRole:
                return m_table.columnOid(column) + QLatin1Char('.') + m_table.index(row) +
                       (value ? QString() : QStringLiteral(": no object"));
            case Qt::AccessibleTextRole: return value ? *value : QStringLiteral("no object");
            default: return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_headings.size()) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return m_headings.at(section);
        }
        if (role == Qt::ToolTipRole) {
            return section == 0 ? m_table.entryOid() : m_table.columnOid(section - 1);
        }
        return {};
    }

private:
    SnmpTable m_table;
    SnmpTable::ColumnNamer m_namer;
    QStringList m_headings;
};

SnmpTableWindow::SnmpTableWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("SnmpTable"));
    setWindowTitle(QStringLiteral("SNMP Table"));
    m_model = new SnmpTableModel(this);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("TableGrid"));
    m_grid->setAccessibleName(QStringLiteral("Walked table"));
    m_grid->setToolTip(QStringLiteral(" One row per index, one column per object "));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setWordWrap(false);
    // Tab leaves the grid for the buttons; the arrows move between cells.
    m_grid->setTabKeyNavigation(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->installEventFilter(this);

    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblTable"));
    m_caption->setBuddy(m_grid);

    m_copy = setupButton(this, QStringLiteral("cmdTableCsv"), QStringLiteral("Copy as &CSV"),
                         QStringLiteral(" Copy the whole table as comma-separated values "));
    m_copy->setAccessibleName(QStringLiteral("Copy as CSV"));
    m_close = setupButton(this, QStringLiteral("cmdTableClose"), QStringLiteral("C&lose"),
                          QStringLiteral(" Close the table "));
    m_close->setAccessibleName(QStringLiteral("Close"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_close);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_caption);
    column->addWidget(m_grid, 1);
    column->addLayout(buttons);
    setTabOrder(m_grid, m_copy);
    setTabOrder(m_copy, m_close);
    resize(760, 420);

    connect(m_copy, &QPushButton::clicked, this, [this] { CopyTextToClipboard(tableCsv()); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

SnmpTableWindow::~SnmpTableWindow() = default;

void SnmpTableWindow::showTable(SnmpTable table, SnmpTable::ColumnNamer namer) {
    m_model->setTable(std::move(table), std::move(namer));
    const SnmpTable &shown = m_model->table();
    m_caption->setText(QStringLiteral("Table %1: %2 rows, %3 columns")
                           .arg(shown.entryOid())
                           .arg(shown.rowCount())
                           .arg(shown.columnCount()));
    m_grid->resizeColumnsToContents();
    m_grid->setCurrentIndex(m_model->index(0, 0));
    m_grid->clearSelection();
    m_grid->setFocus();
}

QString SnmpTableWindow::tableCsv() const {
    return m_model->table().csv(m_model->namer());
}

QString SnmpTableWindow::selectionCsv() const {
    std::set<int> rows;
    std::set<int> fields;
    for (const QModelIndex &cell : m_grid->selectionModel()->selectedIndexes()) {
        rows.insert(cell.row());
        fields.insert(cell.column());
    }
    if (rows.empty()) {
        return tableCsv();
    }
    return m_model->table().csv(m_model->namer(), QList<int>(rows.cbegin(), rows.cend()),
                                QList<int>(fields.cbegin(), fields.cend()));
}

void SnmpTableWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SnmpTableWindow::eventFilter(QObject *watched, QEvent *event) {
    // The grid's own Ctrl+C would copy the current cell's text alone.
    if (watched == m_grid &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            if (event->type() == QEvent::KeyPress) {
                CopyTextToClipboard(selectionCsv());
            }
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kox
