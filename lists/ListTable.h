#pragma once
// THE way to reach a list table (a subscriber list such as EMLPEOPLE). Every
// user of list tables - the main window's subscriber grid, the processing
// pass, and later the designers, maintenance, import/export and mailings -
// opens a ListTable first and builds nothing from a table or column name
// itself. Opening checks against the catalogue, once, that the name is
// plain, the table exists, it has EMAIL, a single-column primary key and
// every working column the auto-responder names (e-mail, status, follow-up,
// follow-up date, extraction-rule columns), each a plain name. Only then are
// statements written from those names. A table that does not check out
// raises ListTableError with one sentence naming the table and the fault.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace mox {

class Dataset;
class RowView;
class Transaction;

class ListTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

// The columns an auto-responder works with in its list table.
struct ListColumns {
    QString email;        // FLDEMAIL
    QString status;       // FLDSTATUS
    QString followUp;     // FLDFOLLOWUP
    QString followUpDate; // FLDFOLLOWUPDATE
    QStringList extracted; // FLDNAME of each extraction rule

    // The FLD* columns of an auto-responder row (blanks trimmed).
    static ListColumns ofAutoResponder(const RowView& autoResponder);
};

class ListTable {
public:
    // A list table as the subscriber grid shows it: name, table, EMAIL, key.
    static ListTable open(Transaction& transaction, const QString& tableName);
    // A list table with the working columns of an auto-responder as well.
    static ListTable open(Transaction& transaction, const QString& tableName, const ListColumns& columns);

    // The checked name, exactly as the auto-responder gives it.
    const QString& name() const { return name_; }
    // The single primary key column.
    const QString& keyField() const { return keyField_; }
    const ListColumns& columns() const { return columns_; }

    // The column's width in characters; 0 for a column that is not text
    // or not in the table.
    int width(const QString& column) const;
    // The value cut to the column's width, as the engine would store it
    // without a truncation error.
    QString clipped(const QString& column, const QString& value) const;

    // Each prepares (does not open) a dataset on the table: updatable by the
    // key, committing every post and delete.
    // All rows, ordered by EMAIL, for a grid.
    void prepareAllRows(Dataset& dataset) const;
    // The rows of one address (EMAIL), bound, never written into the text.
    void prepareRowsOfAddress(Dataset& dataset, const QString& address) const;
    // The rows whose working e-mail column (FLDEMAIL, where a subscription
    // writes the sender) holds the address; EMAIL when the table was opened
    // without working columns.
    void prepareRowsOfSubscriber(Dataset& dataset, const QString& address) const;
    // No rows, ready for appending.
    void prepareForAppending(Dataset& dataset) const;
    // The rows that have had sentCount messages and are due by today,
    // ordered by the e-mail column. Needs the working columns.
    void prepareDueRows(Dataset& dataset, int sentCount, const QDate& today) const;
    // The statement prepareDueRows runs: its parameters are named after the
    // follow-up and follow-up date columns.
    QString dueRowsSql() const;

    // A fresh value for the key column of a new row.
    static QString newRowId();

    // Deletes every row whose EMAIL is in the bounced-address register (the
    // engine's comparison of the values: case counts, trailing blanks do
    // not) in the caller's transaction, which it neither starts nor ends.
    // Returns the number of rows deleted.
    long long deleteBouncedRows(Transaction& transaction) const;

private:
    ListTable() = default;
    void prepare(Dataset& dataset, const QString& selectSql) const;

    QString name_;
    QString keyField_;
    ListColumns columns_;
    QHash<QString, int> widths_; // upper-case column name -> characters
};

} // namespace mox
