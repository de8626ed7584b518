#pragma once
// A statement with named parameters (":NAME"), run in one transaction.
#include "FbApi.h"
#include "Field.h"
#include "ValueCodec.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace mox {

class Database;
class Transaction;

class Query {
public:
    Query(Database& database, Transaction& transaction);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Replaces the statement; parameters and results are cleared.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }

    // Sets every occurrence of :NAME (case-insensitive). An invalid QVariant
    // is NULL. Text goes to the engine as WIN1251.
    void setParam(const QString& name, const QVariant& value);
    bool hasParam(const QString& name) const;
    QStringList parameterNames() const { return positional_.parameters; }

    // Prepares (once per text) and executes. A select opens a cursor that
    // next() walks; other statements run to completion.
    void exec();
    bool next();
    void close();
    bool isOpen() const;
    long long rowsAffected() const { return rowsAffected_; }

    int fieldCount() const { return static_cast<int>(columns_.size()); }
    const QList<ColumnInfo>& columns() const { return columns_; }
    QString fieldName(int index) const { return columns_.at(index).name; }
    int fieldIndex(const QString& name) const; // -1 when absent
    Field field(int index) const;
    // Throws DatabaseError when the statement has no such column.
    Field fieldByName(const QString& name) const;
    const QVector<QVariant>& rowValues() const { return row_; }

    // Runs a statement without parameters at once.
    static void ExecuteImmediate(Transaction& transaction, const QString& sql);

    Transaction& transaction() const { return transaction_; }

private:
    struct Impl;
    void prepare();
    void releaseStatement() noexcept;

    Database& database_;
    Transaction& transaction_;
    QString sql_;
    struct {
        QString sql;
        QStringList parameters;
    } positional_;
    QList<QVariant> paramValues_;
    QList<ColumnInfo> columns_;
    QVector<QVariant> row_;
    long long rowsAffected_ = 0;
    std::unique_ptr<Impl> impl_;
};

} // namespace mox
