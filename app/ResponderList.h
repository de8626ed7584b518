#pragma once
// The auto-responder list of the main window, without the window: its
// transaction, its dataset over TBLAUTORESPONSE and the models a view shows
// (the title column, sorted by title without regard to case). Rows are
// addressed in title order, as the list shows them.
#include <QObject>
#include <QVariant>

#include <memory>

class QAbstractItemModel;

namespace mox {

class Database;
class Dataset;
class DatasetModel;
class ResponderTitleModel;
class Transaction;

class ResponderList : public QObject {
    Q_OBJECT
public:
    explicit ResponderList(Database& database, QObject* parent = nullptr);
    ~ResponderList() override;

    // The model a view shows: one column of titles, sorted.
    QAbstractItemModel* titles() const;

    // Opens the list; returns the row of the auto-responder keepId, the
    // first row when it is gone, -1 when opening failed (reported).
    int open(const QVariant& keepId = {});
    // Closes and opens again, keeping keepId's auto-responder.
    int reload(const QVariant& keepId);
    // Commits (a row still being edited is saved first), or rolls back
    // when the commit fails.
    void close();
    bool isOpen() const;

    int count() const;
    QVariant id(int row) const;
    QString title(int row) const;
    QString tableName(int row) const;

signals:
    void databaseError(const QString& message);

private:
    QVariant value(int row, const QString& field) const;

    std::unique_ptr<Transaction> transaction_;
    std::unique_ptr<Dataset> dataset_;
    DatasetModel* model_;
    ResponderTitleModel* titles_;
};

} // namespace mox
