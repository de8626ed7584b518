/*
 * Reads the database catalogue to describe a table for import and export. It lists the user tables
 * and maps each column's system field type to a kind. It also finds the primary key and decides
 * how the key gets its values: from a named generator, as a fresh identifier, or from the file.
 * describeTransferTable runs these steps in order. It first refuses a table that userTableNames
 * does not list, then reads the columns, asks tablePrimaryKey, picks the key source, and last
 * judges whether the table is a list table.
 */
#include "TransferTable.h"

#include "ListCatalogue.h"
#include "Query.h"
#include "SharedTransactions.h"
#include "SqlText.h"
#include "Transaction.h"

namespace mox {

namespace {

// Field type codes of RDB$FIELDS.RDB$FIELD_TYPE.
ColumnKind kindOf(int type, int subType, int scale, const QString& domain)
{
    // The BOOLEAN domain is checked before the type code, so a Boolean domain over an integer type
    // counts as Boolean and not Integer.
    if (domain == QLatin1String("BOOLEAN") || type == 23)
        return ColumnKind::Boolean;
    switch (type) {
    case 7:  // SMALLINT
    case 8:  // INTEGER
    case 16: // BIGINT, NUMERIC, DECIMAL
        // A negative scale means digits after the point: an INTEGER with scale -2 is Decimal, and
        // with scale 0 it is Integer.
        return scale < 0 ? ColumnKind::Decimal : ColumnKind::Integer;
    case 10: // FLOAT
    case 27: // DOUBLE
        return ColumnKind::Float;
    case 12:
        return ColumnKind::Date;
    case 13:
        return ColumnKind::Time;
    case 35:
        return ColumnKind::Timestamp;
    case 14: // CHAR
    case 37: // VARCHAR
        return ColumnKind::Text;
    case 261:
        // Only sub-type 1 is Memo. Other sub-types, like any code not listed, are Binary.
        return subType == 1 ? ColumnKind::Memo : ColumnKind::Binary;
    default:
        return ColumnKind::Binary;
    }
}

bool namedByAnAutoResponder(Transaction& transaction, const QString& table)
{
    // A failing query returns false, so listTable then rests on the "EML" prefix alone. The match
    // trims each stored name and ignores case.
    Query q(transaction.database(), transaction);
    q.setSql(QStringLiteral("SELECT TBLNAME FROM TBLAUTORESPONSE"));
    try {
        q.exec();
    } catch (const DatabaseError&) {
        return false; // a database without the fixed tables
    }
    while (q.next())
        if (q.field(0).asString().trimmed().compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

int TransferTable::columnIndex(const QString& name) const
{
    // A linear search that ignores case; the first match wins, and -1 means no such column.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TransferTable::generatedKeyColumn() const
{
    // key.value(0) is empty when there is no key, so such a table gets -1 unless a column has an
    // empty name.
    return keySource == KeySource::FromFile ? -1 : columnIndex(key.value(0));
}

QStringList TransferTable::columnNames() const
{
    QStringList names;
    for (const TransferColumn& c : columns)
        names.append(c.name);
    return names;
}

QString TransferTable::quotedName() const
{
    return QuoteIdentifier(name);
}

QStringList userTableNames(Transaction& transaction)
{
    ReadScope scope(transaction);
    Query q(transaction.database(), transaction);
    // A null system flag counts as 0, and views are left out. Names are trimmed so that they
    // compare with trimmed input.
    q.setSql(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                            "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                            "ORDER BY RDB$RELATION_NAME"));
    q.exec();
    QStringList names;
    while (q.next())
        names.append(q.field(0).asString().trimmed());
    return names;
}

QString generatorOfTable(const QString& tableName)
{
    const QString name = tableName.trimmed();
    // Only these three fixed tables have a generator, matched exactly and with case. Any other
    // table gets an empty name, meaning none.
    if (name == QLatin1String("TBLAUTOEXTRACT"))
        return QStringLiteral("GEN_AUTOEXTRACT");
    if (name == QLatin1String("TBLAUTORESPONSE"))
        return QStringLiteral("GEN_AUTORESPONSE");
    if (name == QLatin1String("TBLRESPONDER"))
        return QStringLiteral("GEN_RESPONDER");
    return QString();
}

TransferTable describeTransferTable(Transaction& transaction, const QString& tableName)
{
    const QString wanted = tableName.trimmed();
    // The check is exact and case-sensitive against the listed names. Only the first 80 characters
    // of the name go into the message.
    if (!userTableNames(transaction).contains(wanted))
        throw TransferError(QStringLiteral("There is no table named \"%1\" in the database.")
                                .arg(wanted.left(80))
                                .toStdString());
    ReadScope scope(transaction);
    TransferTable table;
    table.name = wanted;
    Query q(transaction.database(), transaction);
    // Computed columns are left out, and ordering by position keeps columns in the table's order.
    q.setSql(QStringLiteral("SELECT r.RDB$FIELD_NAME, r.RDB$FIELD_SOURCE, f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, "
                            "f.RDB$FIELD_SCALE, f.RDB$CHARACTER_LENGTH "
                            "FROM RDB$RELATION_FIELDS r JOIN RDB$FIELDS f ON r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME "
                            "WHERE r.RDB$RELATION_NAME = :TABLENAME AND f.RDB$COMPUTED_BLR IS NULL "
                            "ORDER BY r.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("TABLENAME"), wanted);
    q.exec();
    while (q.next()) {
        TransferColumn c;
        c.name = q.field(0).asString().trimmed();
        c.domain = q.field(1).asString().trimmed();
        c.kind = kindOf(q.field(2).asInteger(), q.field(3).asInteger(), q.field(4).asInteger(), c.domain);
        c.width = q.field(5).asInteger();
        // Only the native type counts here, so a BOOLEAN domain over another type has Boolean kind
        // but nativeBoolean false.
        c.nativeBoolean = q.field(2).asInteger() == 23;
        table.columns.append(c);
    }
    table.key = tablePrimaryKey(transaction, wanted);

    table.generator = generatorOfTable(wanted);
    // Only a one-column key that names a present column counts. A composite key or no key leaves
    // keySource as the struct sets it.
    const int keyColumn = table.key.size() == 1 ? table.columnIndex(table.key.first()) : -1;
    if (!table.generator.isEmpty() && keyColumn >= 0) {
        table.keySource = KeySource::Generator;
    } else if (keyColumn >= 0) {
        // Only a record identifier column takes a fresh identifier: a key
        // that carries data (the bounced register's address) keeps the
        // file's value.
        const TransferColumn& k = table.columns[keyColumn];
        // An ID or RECID column must be text at least 36 wide: VARCHAR(36) takes a fresh
        // identifier, while a 30-wide ID keeps the file's value.
        if (k.kind == ColumnKind::Text && k.width >= 36 &&
            (k.domain == QLatin1String("RECID") || k.name == QLatin1String("ID")))
            table.keySource = KeySource::FreshId;
    }
    // The && chain means the auto-responder query runs only for a FreshId table with an EMAIL
    // column whose name lacks the "EML" prefix.
    table.listTable = table.keySource == KeySource::FreshId && table.columnIndex(QStringLiteral("EMAIL")) >= 0 &&
                      (wanted.startsWith(QLatin1String("EML")) || namedByAnAutoResponder(transaction, wanted));
    return table;
}

} // namespace mox
