/*
 * Reads names from the database catalogue for the list link. firstColumn runs one statement in a
 * read scope on the shared read transaction and returns its first column, trimmed.
 * listTableChoices filters the table names it gets, and listTableColumns asks for the columns of
 * one table.
 */
#include "ListTableChoices.h"

#include "ListTableName.h"
#include "Query.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"

namespace mox {

namespace {

QStringList firstColumn(TdmFIB& dm, const QString& sql, const QString& tableName = {})
{
    ReadScope scope(dm.TransRead);
    Query q(dm.dbFBAuto, dm.TransRead);
    q.setSql(sql);
    // The table name goes in only as the TABLENAME parameter, never into the statement text.
    if (q.hasParam(QStringLiteral("TABLENAME")))
        q.setParam(QStringLiteral("TABLENAME"), tableName);
    q.exec();
    QStringList names;
    while (q.next())
        names.append(q.field(0).asString().trimmed());
    return names;
}

} // namespace

QStringList listTableChoices(TdmFIB& dm)
{
    const QStringList tables = firstColumn(
        dm, QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NULL "
                           "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME"));
    QStringList choices;
    for (const QString& table : tables)
        if (table.startsWith(QLatin1String("EML")) && IsPlainTableName(table))
            choices.append(table);
    return choices;
}

QStringList listTableColumns(TdmFIB& dm, const QString& tableName)
{
    // The name is compared exactly with the catalogue's, so " EMLUSERS " finds EMLUSERS, but a
    // name in another case finds only a table stored in that case.
    const QString table = tableName.trimmed();
    if (table.isEmpty())
        return {};
    return firstColumn(dm,
                       QStringLiteral("SELECT RF.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS RF "
                                      "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                      "WHERE RF.RDB$RELATION_NAME = :TABLENAME AND F.RDB$COMPUTED_BLR IS NULL "
                                      "ORDER BY RF.RDB$FIELD_POSITION"),
                       table);
}

} // namespace mox
