#pragma once
// The rows a pass reads about its auto-responders: the list of them, one
// auto-responder's settings, its extraction rules and its sequence messages.
#include "RowView.h"

#include <QList>
#include <QString>

#include <optional>

namespace mox {

class Database;
class Dataset;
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

// How many characters a text column of a table holds; nothing for a column
// that is not text or not there. Values longer than this never reach a
// statement: the engine would refuse the statement.
std::optional<int> TextColumnLength(Database& db, Transaction& t, const QString& tableName, const QString& column);

// Points a dataset at a list table: the select, the table for updates and
// the key columns read from the table's primary key; rows committed as they
// are posted or deleted.
void PrepareListDataset(Dataset& list, const QString& tableName, const QString& selectSql);

} // namespace mox
