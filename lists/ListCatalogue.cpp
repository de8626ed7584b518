/*
 * Reads Firebird's system tables for the list designers: a responder's table name, a table's key
 * columns, whether a field is indexed, the next free index number, column descriptions, stored
 * column names, and whether a domain exists. The lower-case functions take the transaction to use,
 * and all but domainExists hold a ReadScope on it; the capitalised wrappers pass the data module's
 * TransRead. Catalogue names come back padded with blanks, so read values and table and field name
 * parameters are trimmed.
 */
#include "ListCatalogue.h"

#include "DataModuleAccess.h"

namespace mox {

QString GetResponderTableName(qint64 responderId)
{
    SharedReadQuery q(QStringLiteral("SELECT TBLNAME FROM TBLAUTORESPONSE WHERE ID = :ID"));
    q->setParam(QStringLiteral("ID"), responderId);
    q->exec();
    // An ID with no row gives an empty name.
    return q->next() ? q->field(0).asString().trimmed() : QString();
}

QStringList tablePrimaryKey(Transaction& transaction, const QString& tableName)
{
    ReadScope scope(transaction);
    Query q(transaction.database(), transaction);
    // Lists the fields of the table's index whose RDB$INDEX_ID is 1, in segment order, one name
    // per segment.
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
    // Several key columns are joined with semicolons, for example "ID;CODE"; a table with no such
    // index gives an empty string.
    return tablePrimaryKey(RequireDataModule().TransRead, tableName).join(QLatin1Char(';'));
}

bool findFieldIndex(Transaction& transaction, const QString& tableName, const QString& fieldName, bool& unique)
{
    ReadScope scope(transaction);
    Query q(transaction.database(), transaction);
    q.setSql(QStringLiteral(
        "SELECT f.RDB$INDEX_NAME, f.RDB$RELATION_NAME, f.RDB$INDEX_ID, f.RDB$UNIQUE_FLAG, i.RDB$FIELD_NAME "
        "FROM RDB$INDICES f LEFT OUTER JOIN RDB$INDEX_SEGMENTS i on f.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
        "where f.RDB$RELATION_NAME = :tablename and i.RDB$FIELD_NAME = :fieldname ORDER BY f.RDB$INDEX_ID"));
    q.setParam(QStringLiteral("tablename"), tableName.trimmed());
    q.setParam(QStringLiteral("fieldname"), fieldName.trimmed());
    q.exec();
    // unique is cleared first, so it reads false whenever no index is found.
    unique = false;
    if (!q.next())
        return false;
    // The lowest-numbered index holding the field decides; unique is set only when its
    // RDB$UNIQUE_FLAG is 1.
    unique = q.field(3).asInteger() == 1;
    return true;
}

bool FindFieldIndex(const QString& tableName, const QString& fieldName, bool& unique)
{
    return findFieldIndex(RequireDataModule().TransRead, tableName, fieldName, unique);
}

int nextIndexId(Transaction& transaction, const QString& tableName)
{
    ReadScope scope(transaction);
    Query q(transaction.database(), transaction);
    q.setSql(QStringLiteral("SELECT * FROM RDB$INDICES WHERE RDB$RELATION_NAME=:tblname ORDER BY RDB$INDEX_ID DESC "));
    q.setParam(QStringLiteral("tblname"), tableName.trimmed());
    q.exec();
    // The highest RDB$INDEX_ID comes first, so ids 1, 2 and 3 give 4; a table without indices
    // gives 1.
    return q.next() ? q.fieldByName(QStringLiteral("RDB$INDEX_ID")).asInteger() + 1 : 1;
}

int GetNextIndexId(const QString& tableName)
{
    return nextIndexId(RequireDataModule().TransRead, tableName);
}

QList<CatalogueColumn> tableColumns(Transaction& transaction, const QString& tableName)
{
    ReadScope scope(transaction);
    Query q(transaction.database(), transaction);
    q.setSql(QStringLiteral(
        "SELECT r.RDB$FIELD_NAME AS FIELD_NAME, r.RDB$DESCRIPTION AS field_description, "
        "r.RDB$DEFAULT_VALUE AS field_default_value, r.RDB$NULL_FLAG AS field_not_null_constraint, "
        "f.RDB$FIELD_LENGTH AS field_length, f.RDB$FIELD_PRECISION AS field_precision, "
        "f.RDB$FIELD_SCALE AS field_scale, f.RDB$FIELD_NAME as Domain_Name, "
        "CASE f.RDB$FIELD_TYPE  WHEN 261 THEN 'BLOB'  WHEN 14 THEN 'CHAR'  WHEN 40 THEN 'CSTRING'  "
        "WHEN 11 THEN 'D_FLOAT'  WHEN 27 THEN 'DOUBLE'  WHEN 10 THEN 'FLOAT'  WHEN 16 THEN 'INT64'  "
        "WHEN 8 THEN 'INTEGER'  WHEN 9 THEN 'QUAD'  WHEN 7 THEN 'SMALLINT'  WHEN 12 THEN 'DATE'  "
        "WHEN 13 THEN 'TIME'  WHEN 35 THEN 'TIMESTAMP'  WHEN 37 THEN 'VARCHAR'  ELSE 'UNKNOWN' END AS field_type, "
        "f.RDB$FIELD_SUB_TYPE AS field_subtype, cset.RDB$CHARACTER_SET_NAME AS field_charset "
        "FROM RDB$RELATION_FIELDS r LEFT JOIN RDB$FIELDS f ON r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME "
        "LEFT JOIN RDB$CHARACTER_SETS cset ON f.RDB$CHARACTER_SET_ID = cset.RDB$CHARACTER_SET_ID "
        "WHERE r.RDB$RELATION_NAME=:tablename ORDER BY r.RDB$FIELD_POSITION; "));
    q.setParam(QStringLiteral("tablename"), tableName.trimmed());
    q.exec();
    QList<CatalogueColumn> columns;
    while (q.next()) {
        CatalogueColumn c;
        // The query's aliases are unquoted, which Firebird folds to upper case, so they are looked
        // up as FIELD_NAME, DOMAIN_NAME and so on.
        c.name = q.fieldByName(QStringLiteral("FIELD_NAME")).asString().trimmed();
        c.domain = q.fieldByName(QStringLiteral("DOMAIN_NAME")).asString().trimmed();
        // fieldType is the name the CASE gives, or UNKNOWN for a type it does not list.
        c.fieldType = q.fieldByName(QStringLiteral("FIELD_TYPE")).asString().trimmed();
        c.length = q.fieldByName(QStringLiteral("FIELD_LENGTH")).asInteger();
        c.precision = q.fieldByName(QStringLiteral("FIELD_PRECISION")).asInteger();
        c.scale = q.fieldByName(QStringLiteral("FIELD_SCALE")).asInteger();
        columns.append(c);
    }
    return columns;
}

QStringList storedColumnNames(Transaction& transaction, const QString& tableName)
{
    ReadScope scope(transaction);
    Query q(transaction.database(), transaction);
    // Computed columns, those with RDB$COMPUTED_BLR set, are left out, so only stored columns are
    // listed, in position order.
    q.setSql(QStringLiteral("SELECT r.RDB$FIELD_NAME FROM RDB$RELATION_FIELDS r "
                            "JOIN RDB$FIELDS f ON r.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME "
                            "WHERE r.RDB$RELATION_NAME = :tablename AND f.RDB$COMPUTED_BLR IS NULL "
                            "ORDER BY r.RDB$FIELD_POSITION"));
    q.setParam(QStringLiteral("tablename"), tableName.trimmed());
    q.exec();
    QStringList names;
    while (q.next())
        names.append(q.field(0).asString().trimmed());
    return names;
}

bool domainExists(Transaction& transaction, const QString& domainName)
{
    try {
        // Starts the transaction itself rather than through a ReadScope.
        transaction.ensureStarted();
        Query q(transaction.database(), transaction);
        q.setSql(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$FIELDS WHERE RDB$FIELD_NAME = :DOMAIN"));
        // The domain name is matched exactly as given, without trimming.
        q.setParam(QStringLiteral("DOMAIN"), domainName);
        q.exec();
        return q.next();
    } catch (const DatabaseError&) {
        // Any DatabaseError, such as a failed query, reads as no domain.
        return false;
    }
}

} // namespace mox
