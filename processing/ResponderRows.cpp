/*
 * Reads the auto-responder tables through the transaction it is given, each reader under a
 * ReadScope; openResponderList combines the extraction rules with the auto-responder's columns to
 * open its list table.
 */
#include "ResponderRows.h"

#include "Query.h"
#include "Transaction.h"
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
    // Field 1 is the title, trimmed, and field 0 the id.
    while (q.next())
        items.append({q.field(1).asString().trimmed(), q.field(0).asInt64()});
    // The list of the window keeps its items sorted by caption.
    std::stable_sort(items.begin(), items.end(), [](const AutoResponderItem& a, const AutoResponderItem& b) {
        // Case-insensitive, and the sort is stable, so titles that differ only in case keep the
        // database's order.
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
    // No row with this id gives nothing rather than an error.
    if (!q.next())
        return std::nullopt;
    return RowView::fromQuery(q);
}

QList<ExtractionRule> LoadExtractionRules(Database& db, Transaction& t, qint64 responderId)
{
    ReadScope scope(t);
    Query q(db, t);
    q.setSql(QStringLiteral("SELECT EMAILTXT, FLDNAME FROM TBLAUTOEXTRACT WHERE IDRESPONSE = :IDRESPONSE"));
    q.setParam(QStringLiteral("IDRESPONSE"), responderId);
    q.exec();
    QList<ExtractionRule> rules;
    // The mail text stays as stored; only the field name is trimmed, since it is compared with the
    // extracted column names.
    while (q.next())
        rules.append({q.field(0).asString(), q.field(1).asString().trimmed()});
    return rules;
}

QList<RowView> LoadSequenceMessages(Database& db, Transaction& t, qint64 responderId)
{
    ReadScope scope(t);
    Query q(db, t);
    // Only FOLLOWUP above zero, ascending: rows with zero or less are left out.
    q.setSql(QStringLiteral("SELECT * FROM TBLRESPONDER WHERE IDRESPONSE = :IDRESPONSE AND FOLLOWUP > 0 "
                            "ORDER BY FOLLOWUP"));
    q.setParam(QStringLiteral("IDRESPONSE"), responderId);
    q.exec();
    QList<RowView> messages;
    while (q.next())
        messages.append(RowView::fromQuery(q));
    return messages;
}

ResponderList openResponderList(Transaction& rulesTransaction, Transaction& listTransaction,
                                const RowView& autoResponder)
{
    // The rules are read first, so a database error there stops before the list table is opened.
    QList<ExtractionRule> rules = LoadExtractionRules(rulesTransaction.database(), rulesTransaction,
                                                      autoResponder.value(QStringLiteral("ID")).toLongLong());
    ListColumns columns = ListColumns::ofAutoResponder(autoResponder);
    // Each rule's field is added once: extracted NAME with rules for NAME and CITY gives NAME,
    // CITY.
    for (const ExtractionRule& rule : rules)
        if (!columns.extracted.contains(rule.fieldName))
            columns.extracted.append(rule.fieldName);
    ListTable table = ListTable::open(listTransaction, autoResponder.text(QStringLiteral("TBLNAME")), columns);
    return {std::move(rules), std::move(table)};
}

} // namespace mox
