#include "ListCatalogue.h"

#include "DataModuleAccess.h"

namespace mox {

QString GetResponderTableName(qint64 responderId)
{
    SharedReadQuery q(QStringLiteral("SELECT TBLNAME FROM TBLAUTORESPONSE WHERE ID = :ID"));
    q->setParam(QStringLiteral("ID"), responderId);
    q->exec();
    return q->next() ? q->field(0).asString().trimmed() : QString();
}

QStringList tablePrimaryKey(Transaction& transaction, const QString& tableName)
{
    ReadScope scope(transaction);
    Query q(transaction.database(), transaction);
    q.setSql(QStringLiteral("SELECT B.RDB$FIELD_NAME FROM RDB$INDICES A, RDB$INDEX_SEGMENTS B "
                            "WHERE (B.RDB$INDEX_NAME = A.RDB$INDEX_NAME ) AND A.RDB$RELATION_NAME = :TABLENAME "
                            "AND A.RDB$INDEX_ID = 1 ORDER BY B.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("TABLENAME"), tableName.trimmed());
    q.exec();
    QStringList keys;
    while (q.next())
        keys.append(q.field(0).asString().trimmed());
    return keys;
}

QString GetTablePrimaryKey(const QString& tableName)
{
    return tablePrimaryKey(RequireDataModule().TransRead, tableName).join(QLatin1Char(';'));
}

bool FindFieldIndex(const QString& tableName, const QString& fieldName, bool& unique)
{
    SharedReadQuery q(QStringLiteral(
        "SELECT f.RDB$INDEX_NAME, f.RDB$RELATION_NAME, f.RDB$INDEX_ID, f.RDB$UNIQUE_FLAG, i.RDB$FIELD_NAME "
        "FROM RDB$INDICES f LEFT OUTER JOIN RDB$INDEX_SEGMENTS i on f.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
        "where f.RDB$RELATION_NAME = :tablename and i.RDB$FIELD_NAME = :fieldname "));
    q->setParam(QStringLiteral("tablename"), tableName.trimmed());
    q->setParam(QStringLiteral("fieldname"), fieldName.trimmed());
    q->exec();
    unique = false;
    if (!q->next())
        return false;
    unique = q->field(3).asInteger() == 1;
    return true;
}

int GetNextIndexId(const QString& tableName)
{
    SharedReadQuery q(
        QStringLiteral("SELECT * FROM RDB$INDICES WHERE RDB$RELATION_NAME=:tblname ORDER BY RDB$INDEX_ID DESC "));
    q->setParam(QStringLiteral("tblname"), tableName.trimmed());
    q->exec();
    return q->next() ? q->fieldByName(QStringLiteral("RDB$INDEX_ID")).asInteger() + 1 : 1;
}

} // namespace mox
