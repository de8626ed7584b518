#pragma once
// The rows a pass reads about its auto-responders: the list of them, one
// auto-responder's settings, its extraction rules, its sequence messages,
// and its list table opened for the pass.
#include "ListTable.h"
#include "RowView.h"

#include <QList>
#include <QString>

#include <optional>

namespace mox {

class Database;
class Transaction;

struct AutoResponderItem {
    QString title; // TITLE without blanks at either end
    qint64 id = 0;
};

// Every auto-responder, sorted by title (letter case ignored), as the pass
// walks them.
QList<AutoResponderItem> LoadAutoResponderItems(Database& db, Transaction& t);

// The auto-responder's row as it is now; nothing when it has been deleted.
std::optional<RowView> ReadAutoResponderRow(Database& db, Transaction& t, qint64 id);

struct ExtractionRule {
    QString emailTxt; // label or token, as stored
    QString fieldName;
};
// The extraction rules of an auto-responder, in the order the database
// returns them.
QList<ExtractionRule> LoadExtractionRules(Database& db, Transaction& t, qint64 responderId);

// The sequence messages (FOLLOWUP above 0) in sequence order.
QList<RowView> LoadSequenceMessages(Database& db, Transaction& t, qint64 responderId);

// The auto-responder's list table, checked against the catalogue with its
// FLD* columns and the columns its extraction rules fill, with those rules.
// Every statement the pass runs on the list is prepared through the table;
// one that does not check out raises ListTableError.
struct ResponderList {
    QList<ExtractionRule> rules;
    ListTable table;
};
// rulesTransaction reads the rules, listTransaction the catalogue (and
// later the list).
ResponderList openResponderList(Transaction& rulesTransaction, Transaction& listTransaction,
                                const RowView& autoResponder);

} // namespace mox
