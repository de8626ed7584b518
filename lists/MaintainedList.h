#pragma once
// What the list maintenance window runs, without the window: the list
// tables it offers, and the one it shows - its own transaction (committed
// after every posted or deleted row), its dataset over every row in
// address order, narrowed by a filter text when one is set, and the model
// the grid shows (proper-cased captions, dates as dd/mm/yyyy). Rows are
// fetched as the grid scrolls, so a list of any size opens at once.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace mox {

class Database;
class Dataset;
class DatasetModel;
class ListTable;
class Transaction;

// The user tables (no views, no system tables) whose name begins with
// "EML" in any letter case, in name order.
QStringList maintainableListTables(Transaction& transaction);

class MaintainedList : public QObject {
    Q_OBJECT
public:
    explicit MaintainedList(Database& database, QObject* parent = nullptr);
    ~MaintainedList() override;

    DatasetModel* model() const { return model_; }
    Dataset& dataset() const { return *dataset_; }
    Transaction& transaction() const { return *transaction_; }

    // Shows the list table with every row; false (and nothing shown) when
    // it does not check out as a list table or its rows cannot be read.
    // The reason is kept in lastError().
    bool open(const QString& tableName);
    // Shows nothing; the transaction ends, committed (rolled back when the
    // commit fails). A row still being edited is the window's to settle.
    void close();
    bool isOpen() const;
    // The table shown; "" when none.
    QString tableName() const;
    QString lastError() const { return lastError_; }

    // Shows only the rows whose address or another text column contains
    // text (ignoring case); an empty text shows every row again. False
    // (the error is reported through databaseError) when the rows cannot
    // be read; nothing is shown then.
    bool setFilter(const QString& text);
    QString filter() const { return filter_; }

signals:
    // The dataset opened (true) or closed (false).
    void openChanged(bool open);
    void databaseError(const QString& message);

private:
    bool reopen();

    std::unique_ptr<Transaction> transaction_;
    std::unique_ptr<Dataset> dataset_;
    DatasetModel* model_;
    std::unique_ptr<ListTable> table_;
    QString filter_;
    QString lastError_;
};

} // namespace mox
