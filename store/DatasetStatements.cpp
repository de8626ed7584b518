/*
 * Builds the insert, update, delete and refresh texts as plain strings. Table and key names are
 * upper-cased and quoted, while field names from StatementColumn are quoted as given. Every value
 * and old key appears only as a named parameter, and the caller binds it.
 */
#include "DatasetStatements.h"

#include "SqlText.h"

namespace mox {

namespace {

QString quotedTable(const QString& table)
{
    // Table names are upper-cased before quoting, unlike field names, which keep the case the
    // engine reported.
    return QuoteIdentifier(table.toUpper());
}

QString keyCondition(const QStringList& keyFields)
{
    // Keys id and line give the quoted ID = :OLD_KEY0 AND the quoted LINE = :OLD_KEY1, so the k-th
    // key binds to the k-th OLD_KEY parameter.
    QStringList parts;
    for (int k = 0; k < keyFields.size(); ++k)
        parts.append(QuoteIdentifier(keyFields.at(k).toUpper()) + QStringLiteral(" = :") + keyParameter(k));
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

QString valueParameter(int column)
{
    // The name follows the dataset column index, not the position in the statement: column 3 binds
    // as :P3 wherever it appears.
    return QStringLiteral("P%1").arg(column);
}

QString keyParameter(int k)
{
    return QStringLiteral("OLD_KEY%1").arg(k);
}

QString insertStatement(const QString& table, const QList<StatementColumn>& values)
{
    if (values.isEmpty())
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable(table));
    QStringList names, markers;
    for (const StatementColumn& c : values) {
        names.append(QuoteIdentifier(c.field));
        markers.append(QLatin1Char(':') + valueParameter(c.column));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quotedTable(table), names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
}

QString updateStatement(const QString& table, const QList<StatementColumn>& changed, const QStringList& keyFields)
{
    QStringList sets;
    for (const StatementColumn& c : changed)
        sets.append(QuoteIdentifier(c.field) + QStringLiteral(" = :") + valueParameter(c.column));
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(quotedTable(table), sets.join(QStringLiteral(", ")), keyCondition(keyFields));
}

QString deleteStatement(const QString& table, const QStringList& keyFields)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedTable(table), keyCondition(keyFields));
}

QString refreshStatement(const QString& table, const QList<StatementColumn>& fields, const QStringList& keyFields)
{
    QStringList names;
    for (const StatementColumn& c : fields)
        names.append(QuoteIdentifier(c.field));
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
        .arg(names.join(QStringLiteral(", ")), quotedTable(table), keyCondition(keyFields));
}

} // namespace mox
