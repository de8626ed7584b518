#pragma once
// A transaction on a connection, with its parameter list.
#include "FbApi.h"

#include <QStringList>

namespace mox {

class Database;

class Transaction {
public:
    // Parameters by name, with or without the "isc_tpb_" prefix:
    // read, write, wait, nowait, read_committed, rec_version,
    // no_rec_version, concurrency, consistency.
    Transaction(Database& database, const QStringList& parameters);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    // Commits and keeps the transaction (and its open cursors) going.
    void commitRetaining();
    void rollback();
    void rollbackQuietly() noexcept;
    bool active() const { return handle_ != nullptr; }

    // Starts the transaction unless it is running already.
    void ensureStarted();

    Database& database() const { return database_; }
    Firebird::ITransaction* handle() const;
    const QStringList& parameters() const { return parameters_; }

private:
    Database& database_;
    QStringList parameters_;
    Firebird::ITransaction* handle_ = nullptr;
};

} // namespace mox
