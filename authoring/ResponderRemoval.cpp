/*
 * Removes an auto-responder's dependent rows and then its own row under one scope of the shared
 * write transaction. It checks through the shared read transaction whether any row still names a
 * list table, and drops a list table only after its name passes a check. IDs and names are bound
 * as parameters, except the dropped table's name.
 */
#include "ResponderRemoval.h"

#include "ListTableName.h"
#include "Query.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"

namespace mox {

void removeResponderRows(TdmFIB& dm, int responderId)
{
    // TBLAUTORESPONSE is deleted last, after every table that refers to it by ID; all four
    // statements are stored by the one commit.
    static const char* const statements[] = {
        "DELETE FROM TBLAUTOEXTRACT WHERE IDRESPONSE = :ID",
        "DELETE FROM TBLEMAILHISTORY WHERE RESPONSEID = :ID",
        "DELETE FROM TBLRESPONDER WHERE IDRESPONSE = :ID",
        "DELETE FROM TBLAUTORESPONSE WHERE ID = :ID",
    };
    WriteScope scope(dm.TransWrite);
    Query q(dm.dbFBAuto, dm.TransWrite);
    for (const char* statement : statements) {
        q.setSql(QLatin1String(statement));
        q.setParam(QStringLiteral("ID"), responderId);
        q.exec();
    }
    scope.commit();
}

bool listTableInUse(TdmFIB& dm, const QString& tableName)
{
    ReadScope scope(dm.TransRead);
    Query q(dm.dbFBAuto, dm.TransRead);
    q.setSql(QStringLiteral("SELECT COUNT(*) FROM TBLAUTORESPONSE WHERE UPPER(TRIM(TBLNAME)) = :TABLENAME"));
    // Both sides are trimmed and upper-cased, so " eml1 " matches a stored "EML1".
    q.setParam(QStringLiteral("TABLENAME"), tableName.trimmed().toUpper());
    q.exec();
    return q.next() && q.field(0).asInteger() > 0;
}

void dropListTable(TdmFIB& dm, const QString& tableName)
{
    const QString table = tableName.trimmed();
    // The name comes from a stored row; only a list table may be dropped
    // from here, and only a plain name is written into the statement.
    if (!IsPlainTableName(table) || !table.toUpper().startsWith(QLatin1String("EML")))
        throw ResponderRemovalError("The table " + table.toStdString() + " is not a list table and was kept");
    WriteScope scope(dm.TransWrite);
    Query::ExecuteImmediate(dm.TransWrite, QStringLiteral("DROP TABLE %1").arg(table));
    scope.commit();
}

} // namespace mox
