#pragma once
// A transaction on a connection, started with one of the named kinds the
// program uses (or, rarely, an explicit parameter list).
#include "FbApi.h"

#include <QStringList>

namespace mox {

class Database;

// The two ways the program isolates its work. Both may write.
enum class TransactionKind {
    // Read committed with record versions, no wait: sees the latest committed
    // rows and fails at once on a row another transaction is changing. For
    // browsing grids and the shared short reads, which must never hang.
    ReadCommittedNoWait,
    // Read committed without record versions, wait: waits for a concurrent
    // writer to finish instead of failing. For statements that must land
    // (the shared writes, the pass, settings windows, subscriber edits).
    ReadCommittedWait,
};

// The parameter names a kind stands for, in the order they are sent.
QStringList TransactionKindParameters(TransactionKind kind);

class Transaction {
public:
    // Parameters by name, with or without the "isc_tpb_" prefix:
    // read, write, wait, nowait, read_committed, rec_version,
    // no_rec_version, concurrency, consistency.
    Transaction(Database& database, const QStringList& parameters);
    Transaction(Database& database, TransactionKind kind);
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
