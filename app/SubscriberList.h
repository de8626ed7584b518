#pragma once
// The subscriber list of the main window, without the window: its
// transaction, its dataset over the selected auto-responder's list table
// (every column, ordered by address, each change committed as it is posted,
// new rows keyed with a new record id) and the model a grid shows.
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

    // Shows the list table; false when the name is not a plain table name
    // or the table cannot be read (both reported).
    bool open(const QString& tableName);
    // Commits, or rolls back when the commit fails.
    void close();
    // The list table shown last (also when opening it failed), "" before.
    QString tableName() const;

signals:
    void databaseError(const QString& message);

private:
    std::unique_ptr<Transaction> transaction_;
    std::unique_ptr<Dataset> dataset_;
    DatasetModel* model_;
};

} // namespace mox
