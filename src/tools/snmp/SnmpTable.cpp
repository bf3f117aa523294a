#include "tools/snmp/SnmpTable.h"

#include "snmp/SnmpOid.h"

#include <algorithm>
#include <map>
#include <set>

namespace kox {

namespace {

const QString kIndexHeading = QStringLiteral("Index");
const QString kLineEnd = QStringLiteral("\r\n");

// The sub-identifiers of a dotted name as decimal texts without leading
// zeros, of any size (an agent may send components above 2^32); none when the
// text is not a name.
QStringList components(const QString &oid) {
    QString text = oid.trimmed();
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    QStringList pieces = text.split(QLatin1Char('.'));
    for (QString &piece : pieces) {
        if (piece.isEmpty() || !std::all_of(piece.cbegin(), piece.cend(),
                                            [](QChar c) { return c.isDigit() && c.unicode() < 128; })) {
            return {};
        }
        qsizetype zeros = 0;
        while (zeros < piece.size() - 1 && piece[zeros] == QLatin1Char('0')) {
            ++zeros;
        }
        piece.remove(0, zeros);
    }
    return pieces;
}

// Sub-identifiers compared as the numbers they are.
struct NumberLess {
    bool operator()(const QString &a, const QString &b) const {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};

struct ComponentsLess {
    bool operator()(const QStringList &a, const QStringList &b) const {
        return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend(), NumberLess{});
    }
};

struct Walked {
    QStringList Components;
    QString Shown;
};

using Cells = std::map<QStringList, std::map<QString, QString, NumberLess>, ComponentsLess>;

// The shortest entry: a table lies at least two levels below the root of its
// module (1.3.6.1.2.1.<group>.<table>.1, 1.3.6.1.4.1.<enterprise>.<table>.1,
// 1.3.6.1.3.<module>.<table>.1), so that a group's walk does not read as a
// column of the tree above it.
constexpr qsizetype kShortestEntry = 8;

// The walk read with its entry the first `entryLength` sub-identifiers of
// every name; nothing when a name does not fit that form.
std::optional<Cells> readAs(const QList<Walked> &walked, qsizetype entryLength) {
    if (entryLength < kShortestEntry || walked.isEmpty()) {
        return std::nullopt;
    }
    const QStringList entry = walked.first().Components.mid(0, entryLength);
    if (entry.size() != entryLength || entry.last() != QLatin1String("1")) {
        return std::nullopt;
    }
    Cells cells;
    for (const Walked &object : walked) {
        const QStringList &name = object.Components;
        if (name.size() < entryLength + 2 || !std::equal(entry.cbegin(), entry.cend(), name.cbegin())) {
            return std::nullopt;
        }
        cells[name.mid(entryLength + 1)].try_emplace(name.at(entryLength), object.Shown);
    }
    return cells;
}

// One column, or more than half of the rows hold objects of two columns or
// more: a table's rows each hold several of its columns, while the parts of
// an index read as columns rarely meet under the same rest.
bool readsAsTable(const Cells &cells) {
    std::set<QString, NumberLess> columns;
    qsizetype fuller = 0;
    for (const auto &[index, row] : cells) {
        fuller += row.size() > 1 ? 1 : 0;
        columns.insert(row.begin()->first);
    }
    return columns.size() == 1 || fuller * 2 > static_cast<qsizetype>(cells.size());
}

}  // namespace

std::optional<SnmpTable> SnmpTable::fromWalk(const QString &branch, const QList<SnmpBinding> &bindings) {
    const QStringList walkedBranch = components(branch);
    if (walkedBranch.isEmpty()) {
        return std::nullopt;
    }
    QList<Walked> walked;
    for (const SnmpBinding &binding : bindings) {
        if (binding.isMissing() || !SnmpOidWithin(binding.Oid, branch)) {
            continue;
        }
        const QStringList name = components(binding.Oid);
        if (!name.isEmpty()) {
            walked.append({name, binding.Shown});
        }
    }
    // The branch as a table, as an entry, as a column: the first reading
    // that looks like a table.
    const qsizetype length = walkedBranch.size();
    std::optional<Cells> chosen;
    qsizetype entryLength = 0;
    for (const qsizetype reading : {length + 1, length, length - 1}) {
        chosen = readAs(walked, reading);
        if (chosen && readsAsTable(*chosen)) {
            entryLength = reading;
            break;
        }
        chosen.reset();
    }
    if (!chosen) {
        return std::nullopt;
    }

    SnmpTable table;
    table.m_entry = walked.first().Components.mid(0, entryLength).join(QLatin1Char('.'));
    std::set<QString, NumberLess> columns;
    for (const auto &[index, row] : *chosen) {
        for (const auto &[column, value] : row) {
            columns.insert(column);
        }
    }
    table.m_columns = QStringList(columns.cbegin(), columns.cend());
    for (const auto &[index, row] : *chosen) {
        Row shown{index.join(QLatin1Char('.')), {}};
        shown.Cells.reserve(table.m_columns.size());
        for (const QString &column : std::as_const(table.m_columns)) {
            const auto cell = row.find(column);
            shown.Cells.append(cell == row.end() ? std::nullopt : std::optional<QString>(cell->second));
        }
        table.m_rows.append(std::move(shown));
    }
    return table;
}

QStringList SnmpTable::headings(const ColumnNamer &namer) const {
    QStringList texts{kIndexHeading};
    for (int c = 0; c < columnCount(); ++c) {
        const QString name = namer ? namer(columnOid(c)) : QString();
        texts << (name.isEmpty() ? m_columns.at(c) : name);
    }
    return texts;
}

QString SnmpTable::csv(const ColumnNamer &namer, const QList<int> &rows, const QList<int> &fields) const {
    const auto chosen = [](const QList<int> &wanted, int count) {
        QList<int> picked;
        for (int i = 0; i < count; ++i) {
            if (wanted.isEmpty() || wanted.contains(i)) {
                picked << i;
            }
        }
        return picked;
    };
    const QList<int> rowList = chosen(rows, rowCount());
    const QList<int> fieldList = chosen(fields, columnCount() + 1);
    const QStringList titles = headings(namer);

    QString text;
    QStringList line;
    for (const int field : fieldList) {
        line << CsvField(titles.at(field));
    }
    text += line.join(QLatin1Char(',')) + kLineEnd;
    for (const int row : rowList) {
        line.clear();
        for (const int field : fieldList) {
            if (field == 0) {
                line << CsvField(index(row));
                continue;
            }
            const std::optional<QString> &cell = value(row, field - 1);
            line << (!cell ? QString() : cell->isEmpty() ? QStringLiteral("\"\"") : CsvField(*cell));
        }
        text += line.join(QLatin1Char(',')) + kLineEnd;
    }
    return text;
}

QString CsvField(const QString &text) {
    const bool quoted = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n');
    });
    if (!quoted) {
        return text;
    }
    QString field = text;
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

}  // namespace kox
