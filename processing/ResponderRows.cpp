#include "ResponderRows.h"

#include "Bookkeeping.h"
#include "Dataset.h"
#include "Query.h"
#include "SharedTransactions.h"

#include <algorithm>

namespace mox {

QList<AutoResponderItem> LoadAutoResponderItems(Database& db, Transaction& t)
{
    ReadScope scope(t);
    Query q(db, t);
    q.setSql(QStringLiteral("SELECT ID, TITLE FROM TBLAUTORESPONSE ORDER BY TITLE"));
    q.exec();
    QList<AutoResponderItem> items;
    while (q.next())
        items.append({q.field(1).asString().trimmed(), q.field(0).asInt64()});
    // The list of the window keeps its items sorted by caption.
    std::stable_sort(items.begin(), items.end(), [](const AutoResponderItem& a, const AutoResponderItem& b) {
        return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    });
    return items;
}

std::optional<RowView> ReadAutoResponderRow(Database& db, Transaction& t, qint64 id)
{
    ReadScope scope(t);
    Query q(db, t);
    q.setSql(QStringLiteral("SELECT * FROM TBLAUTORESPONSE WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), id);
    q.exec();
    if (!q.next())
        return std::nullopt;
    return RowView::fromQuery(q);
}

std::optional<int> TextColumnLength(Database& db, Transaction& t, const QString& tableName, const QString& column)
{
    ReadScope scope(t);
    Query q(db, t);
    // 14: CHAR, 37: VARCHAR. The character length is missing for columns of
    // a single-byte set made before it was recorded: the byte length then.
    q.setSql(QStringLiteral("SELECT COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) FROM RDB$RELATION_FIELDS RF "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$RELATION_NAME = :TABLENAME AND RF.RDB$FIELD_NAME = :FIELDNAME "
                            "AND F.RDB$FIELD_TYPE IN (14, 37)"));
    q.setParam(QStringLiteral("TABLENAME"), tableName.trimmed());
    q.setParam(QStringLiteral("FIELDNAME"), column.trimmed());
    q.exec();
    if (!q.next())
        return std::nullopt;
    return q.field(0).asInteger();
}

QList<ExtractionRule> LoadExtractionRules(Database& db, Transaction& t, qint64 responderId)
{
    ReadScope scope(t);
    Query q(db, t);
    q.setSql(QStringLiteral("SELECT EMAILTXT, FLDNAME FROM TBLAUTOEXTRACT WHERE IDRESPONSE = :IDRESPONSE"));
    q.setParam(QStringLiteral("IDRESPONSE"), responderId);
    q.exec();
    QList<ExtractionRule> rules;
    while (q.next())
        rules.append({q.field(0).asString(), q.field(1).asString().trimmed()});
    return rules;
}

QList<RowView> LoadSequenceMessages(Database& db, Transaction& t, qint64 responderId)
{
    ReadScope scope(t);
    Query q(db, t);
    q.setSql(QStringLiteral("SELECT * FROM TBLRESPONDER WHERE IDRESPONSE = :IDRESPONSE AND FOLLOWUP > 0 "
                            "ORDER BY FOLLOWUP"));
    q.setParam(QStringLiteral("IDRESPONSE"), responderId);
    q.exec();
    QList<RowView> messages;
    while (q.next())
        messages.append(RowView::fromQuery(q));
    return messages;
}

void PrepareListDataset(Dataset& list, const QString& tableName, const QString& selectSql)
{
    list.setSelectSql(selectSql);
    list.setUpdateTable(tableName);
    list.setKeyFields(GetTablePrimaryKey(tableName));
    list.setAutoCommit(true);
}

} // namespace mox
