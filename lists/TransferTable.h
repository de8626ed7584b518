#pragma once
// A table as the import and export see it: any user table of the database
// (views and system tables excluded), its columns with their kinds, and
// where a new row's key comes from. The name is taken only from the
// catalogue's own list, so it is safe to quote into a statement.
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace mox {

class Transaction;

class TransferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

enum class ColumnKind { Text, Integer, Decimal, Float, Boolean, Date, Time, Timestamp, Memo, Binary };

struct TransferColumn {
    QString name;
    QString domain;
    ColumnKind kind = ColumnKind::Text;
    int width = 0; // characters, for Text
    bool nativeBoolean = false; // the engine's own BOOLEAN type, not the domain
};

enum class KeySource {
    FromFile,  // the key is whatever the file gives
    FreshId,   // a new NewRecordId for every row
    Generator, // the next value of the table's generator for every row
};

struct TransferTable {
    QString name;
    QList<TransferColumn> columns; // stored columns, in column order
    QStringList key;
    KeySource keySource = KeySource::FromFile;
    QString generator;      // for KeySource::Generator
    bool listTable = false; // a subscriber list: addresses are checked

    // The index of the column, without regard to case; -1 when absent.
    int columnIndex(const QString& name) const;
    // The key column a fresh value goes into; -1 for KeySource::FromFile.
    int generatedKeyColumn() const;
    QStringList columnNames() const;
    // The name quoted for a statement.
    QString quotedName() const;
};

// The user tables, in name order.
QStringList userTableNames(Transaction& transaction);

// The generator that numbers the table's rows, for the three tables that
// have one: GEN_AUTOEXTRACT, GEN_AUTORESPONSE, GEN_RESPONDER; "" otherwise.
// The name is compared trimmed and exactly.
QString generatorOfTable(const QString& tableName);

// Describes a user table. Throws TransferError when there is none of that
// name, DatabaseError when the catalogue cannot be read.
TransferTable describeTransferTable(Transaction& transaction, const QString& tableName);

} // namespace mox
