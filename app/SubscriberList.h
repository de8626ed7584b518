#pragma once
// The subscriber list of the main window, without the window: its
// transaction, its dataset over the selected auto-responder's list table
// (reached through ListTable: every column, ordered by address, each change
// committed as it is posted, new rows keyed with a new record id in the
// table's key column, dates as dd/mm/yyyy) and the model a grid shows.
#include <QObject>
#include <QString>

#include <memory>

namespace mox {

class Database;
class Dataset;
class DatasetModel;
class Transaction;

class SubscriberList : public QObject {
    Q_OBJECT
public:
    explicit SubscriberList(Database& database, QObject* parent = nullptr);
    ~SubscriberList() override;

    DatasetModel* model() const { return model_; }
    // The address column, which every list table has (opening checks it)
    // and a new subscriber needs first.
    static QString addressField();

    // Shows the list table; false when it does not check out as a list
    // table (the ListTableError's sentence is reported) or its rows cannot
    // be read (reported too).
    bool open(const QString& tableName);
    // Commits, or rolls back when the commit fails.
    void close();
    // Shows only the rows of the table opened last whose address or another
    // text column contains text, ignoring case (every row for an empty
    // text); the database searches. False (reported) when the rows cannot
    // be read.
    bool setFilter(const QString& text);
    // The list table opened last once it checked out (also when its rows
    // then failed to read); "" before, and after one that did not check out.
    QString tableName() const;

signals:
    void databaseError(const QString& message);

private:
    std::unique_ptr<Transaction> transaction_;
    std::unique_ptr<Dataset> dataset_;
    DatasetModel* model_;
    QString tableName_;
    QString keyField_;
};

} // namespace mox
