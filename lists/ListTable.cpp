/*
 * Opens a list table by checking its name, columns and primary key against the catalogue, and from
 * then on writes every statement on it from those checked names only. open reads the column widths
 * first, and that read is also the test that the table exists. It then checks EMAIL and each
 * working column the caller names, and last requires a one-column primary key; any failure throws
 * ListTableError. The prepare methods share one private prepare that sets the statement, update
 * table, key and auto-commit on the caller's dataset.
 */
#include "ListTable.h"

#include "Dataset.h"
#include "ListCatalogue.h"
#include "ListTableName.h"
#include "Query.h"
#include "RecordId.h"
#include "RowView.h"
#include "SharedTransactions.h"
#include "Transaction.h"

namespace mox {

namespace {

// The column every list table must have; rows are ordered by it, and prepareRowsOfAddress and
// deleteBouncedRows match on it.
const QString EmailColumn = QStringLiteral("EMAIL");

[[noreturn]] void fail(const QString& sentence)
{
    throw ListTableError(sentence.toStdString());
}

// Text columns with their width in characters, other columns with 0;
// nothing when the table does not exist.
QHash<QString, int> readColumnWidths(Transaction& transaction, const QString& table)
{
    ReadScope scope(transaction);
    Query q(transaction.database(), transaction);
    q.setSql(QStringLiteral("SELECT RF.RDB$FIELD_NAME, F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$RELATION_NAME = :TABLENAME"));
    q.setParam(QStringLiteral("TABLENAME"), table);
    q.exec();
    QHash<QString, int> widths;
    while (q.next())
        widths.insert(q.field(0).asString().trimmed(), q.field(1).isNull() ? 0 : q.field(1).asInteger());
    return widths;
}

} // namespace

ListColumns ListColumns::ofAutoResponder(const RowView& autoResponder)
{
    ListColumns c;
    c.email = autoResponder.text(QStringLiteral("FLDEMAIL"));
    c.status = autoResponder.text(QStringLiteral("FLDSTATUS"));
    c.followUp = autoResponder.text(QStringLiteral("FLDFOLLOWUP"));
    c.followUpDate = autoResponder.text(QStringLiteral("FLDFOLLOWUPDATE"));
    return c;
}

ListTable ListTable::open(Transaction& transaction, const QString& tableName)
{
    return open(transaction, tableName, ListColumns());
}

ListTable ListTable::open(Transaction& transaction, const QString& tableName, const ListColumns& columns)
{
    // The trimmed name is kept and written into statements as given; only the catalogue lookups
    // below use its upper-case form, as the catalogue keeps unquoted names in capitals.
    const QString name = tableName.trimmed();
    if (!IsPlainTableName(name))
        fail(QStringLiteral("The list table name \"%1\" is not a plain table name (a letter, then letters, digits, "
                            "_ or $).")
                 .arg(name));
    ListTable table;
    table.name_ = name;
    table.columns_ = columns;
    table.widths_ = readColumnWidths(transaction, name.toUpper());
    // No columns found means no such table, so the width read doubles as the existence check.
    if (table.widths_.isEmpty())
        fail(QStringLiteral("The list table %1 does not exist.").arg(name));

    // EMAIL is always required; a working column is added only when the caller named it, so the
    // two-argument open, with empty ListColumns, checks EMAIL alone.
    QList<std::pair<QString, QString>> required{{EmailColumn, QStringLiteral("e-mail address")}};
    const std::pair<const QString*, const char*> working[] = {
        {&columns.email, "e-mail"},
        {&columns.status, "status"},
        {&columns.followUp, "follow-up"},
        {&columns.followUpDate, "follow-up date"},
    };
    for (const auto& [column, role] : working)
        if (!column->isEmpty())
            required.append({*column, QStringLiteral("%1 column").arg(QLatin1String(role))});
    for (const QString& column : columns.extracted)
        required.append({column, QStringLiteral("extraction rule column")});
    // Each required column is checked for a plain name first and then looked up in capitals, so a
    // configured fldemail finds a column kept as FLDEMAIL.
    for (const auto& [column, role] : required) {
        if (!IsPlainTableName(column))
            fail(QStringLiteral("The list table %1 is given \"%2\" as its %3, which is not a plain column name.")
                     .arg(name, column, role));
        if (!table.widths_.contains(column.toUpper()))
            fail(QStringLiteral("The list table %1 has no column %2 (its %3).").arg(name, column, role));
    }

    const QStringList key = tablePrimaryKey(transaction, name.toUpper());
    if (key.isEmpty())
        fail(QStringLiteral("The list table %1 has no primary key, so its rows cannot be updated or removed.").arg(name));
    if (key.size() > 1)
        fail(QStringLiteral("The list table %1 has a primary key of several columns (%2) where one is needed.")
                 .arg(name, key.join(QStringLiteral(", "))));
    table.keyField_ = key.first();
    return table;
}

int ListTable::width(const QString& column) const
{
    // Trims and upper-cases the name before the lookup, so " email" finds EMAIL; an unknown column
    // gives 0.
    return widths_.value(column.trimmed().toUpper(), 0);
}

QString ListTable::clipped(const QString& column, const QString& value) const
{
    const int characters = width(column);
    // Width 80 and a 100-character value give its first 80 characters; width 0 (not text, or
    // unknown) leaves the value whole.
    return characters > 0 ? value.left(characters) : value;
}

void ListTable::prepare(Dataset& dataset, const QString& selectSql) const
{
    dataset.setSelectSql(selectSql);
    dataset.setUpdateTable(name_);
    dataset.setKeyFields(keyField_);
    dataset.setAutoCommit(true);
}

void ListTable::prepareAllRows(Dataset& dataset) const
{
    prepare(dataset, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(name_, EmailColumn));
}

void ListTable::prepareRowsOfAddress(Dataset& dataset, const QString& address) const
{
    prepare(dataset, QStringLiteral("SELECT * FROM %1 WHERE %2 = :EMAIL").arg(name_, EmailColumn));
    dataset.setParam(QStringLiteral("EMAIL"), address);
}

void ListTable::prepareRowsOfSubscriber(Dataset& dataset, const QString& address) const
{
    const QString column = columns_.email.isEmpty() ? EmailColumn : columns_.email;
    prepare(dataset, QStringLiteral("SELECT * FROM %1 WHERE %2 = :ADDRESS").arg(name_, column));
    dataset.setParam(QStringLiteral("ADDRESS"), address);
}

void ListTable::prepareForAppending(Dataset& dataset) const
{
    // WHERE 1 = 0 selects nothing yet still gives the dataset the table's columns, so rows can be
    // appended and posted.
    prepare(dataset, QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(name_));
}

QString ListTable::dueRowsSql() const
{
    // The status column is not needed here; if any of the other three is missing, it throws before
    // any text is written.
    if (columns_.followUp.isEmpty() || columns_.followUpDate.isEmpty() || columns_.email.isEmpty())
        throw ListTableError(QStringLiteral("The list table %1 was opened without the follow-up columns, so no due "
                                            "rows can be selected.")
                                 .arg(name_)
                                 .toStdString());
    // Each parameter takes its column's name: with FOLLOWUP, FOLLOWUPDATE and EMAIL this reads
    // "SELECT * FROM T WHERE FOLLOWUP = :FOLLOWUP and FOLLOWUPDATE <= :FOLLOWUPDATE ORDER BY
    // EMAIL".
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2 and %3 <= :%3 ORDER BY %4")
        .arg(name_, columns_.followUp, columns_.followUpDate, columns_.email);
}

void ListTable::prepareDueRows(Dataset& dataset, int sentCount, const QDate& today) const
{
    prepare(dataset, dueRowsSql());
    // These parameter names must match the ones dueRowsSql wrote, which is why both use the column
    // names.
    dataset.setParam(columns_.followUp, sentCount);
    dataset.setParam(columns_.followUpDate, today);
}

QString ListTable::newRowId()
{
    return NewRecordId();
}

long long ListTable::deleteBouncedRows(Transaction& transaction) const
{
    Query q(transaction.database(), transaction);
    q.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT EMAIL FROM TBLBOUNCEEMAIL )").arg(name_, EmailColumn));
    q.exec();
    return q.rowsAffected();
}

} // namespace mox
