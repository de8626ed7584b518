#pragma once
// The two ways a routine uses the data module's shared transactions:
// reads start TransRead and always roll it back; writes start TransWrite,
// commit, and roll back on any failure.
#include "Transaction.h"

namespace mox {

class ReadScope {
public:
    explicit ReadScope(Transaction& t) : t_(t), started_(!t.active())
    {
        if (started_)
            t_.start();
    }
    ~ReadScope()
    {
        if (started_)
            t_.rollbackQuietly();
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

private:
    Transaction& t_;
    bool started_;
};

class WriteScope {
public:
    explicit WriteScope(Transaction& t) : t_(t) { t_.ensureStarted(); }
    void commit() { t_.commit(); }
    ~WriteScope() { t_.rollbackQuietly(); } // a no-op after commit
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

private:
    Transaction& t_;
};

} // namespace mox
