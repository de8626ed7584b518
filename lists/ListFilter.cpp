/*
 * Builds the text search over a list table. The catalogue query lists the table's text columns,
 * and filteredRowsSql turns each into a CONTAINING test on one shared parameter.
 * prepareFilteredRows then swaps that SELECT into a dataset ListTable has already prepared and
 * binds the searched text.
 */
#include "ListFilter.h"

#include "Dataset.h"
#include "ListTable.h"
#include "Query.h"
#include "SharedTransactions.h"
#include "Transaction.h"

namespace mox {

QString quotedIdentifier(const QString& name)
{
    QString inner = name;
    // Doubling inner quotes keeps the name one identifier: a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QStringList textColumnNames(Transaction& transaction, const QString& tableName)
{
    ReadScope scope(transaction);
    Query q(transaction.database(), transaction);
    // 14 CHAR, 37 VARCHAR, 261 BLOB of sub type 1 (text).
    q.setSql(QStringLiteral("SELECT RF.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS RF "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$RELATION_NAME = :TABLENAME AND (F.RDB$FIELD_TYPE IN (14, 37) "
                            "OR (F.RDB$FIELD_TYPE = 261 AND F.RDB$FIELD_SUB_TYPE = 1)) "
                            "ORDER BY RF.RDB$FIELD_POSITION"));
    // The compared name is trimmed here, and each returned catalogue name is trimmed below, so
    // blank padding never reaches the SQL.
    q.setParam(QStringLiteral("TABLENAME"), tableName.trimmed());
    q.exec();
    QStringList names;
    while (q.next())
        names.append(q.field(0).asString().trimmed());
    return names;
}

QString filterParameter()
{
    return QStringLiteral("FILTERTEXT");
}

QString filteredRowsSql(const QString& table, const QStringList& textColumns)
{
    QStringList tests;
    for (const QString& column : textColumns)
        tests.append(quotedIdentifier(column) + QStringLiteral(" CONTAINING :") + filterParameter());
    // A table without text columns has nothing that could contain the text.
    const QString where = tests.isEmpty() ? QStringLiteral("1 = 0") : tests.join(QStringLiteral(" OR "));
    // With columns EMAIL and NAME and table T the result is SELECT * FROM T WHERE "EMAIL"
    // CONTAINING :FILTERTEXT OR "NAME" CONTAINING :FILTERTEXT ORDER BY EMAIL.
    return QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY EMAIL").arg(table, where);
}

void prepareFilteredRows(const ListTable& table, Transaction& transaction, Dataset& dataset, const QString& text)
{
    table.prepareAllRows(dataset);
    // An empty text keeps the unfiltered select that prepareAllRows set, and no parameter is
    // bound.
    if (text.isEmpty())
        return;
    // The catalogue keeps names upper-case unless they were created quoted;
    // ListTable has checked that this one is plain.
    const QStringList columns = textColumnNames(transaction, table.name().toUpper());
    dataset.setSelectSql(filteredRowsSql(table.name(), columns));
    dataset.setParam(filterParameter(), text);
}

} // namespace mox
