#pragma once
// Keeps one of the pass's own transactions for the length of a piece of
// work: started when it is not running, ended when the scope ends. The
// datasets commit their changes as they post, so what is left at the end is
// rolled back (nothing, normally; an unfinished change after an error).
#include "Transaction.h"

namespace mox {

class TransactionScope {
public:
    explicit TransactionScope(Transaction& t) : t_(t), started_(!t.active())
    {
        if (started_)
            t_.start();
    }
    ~TransactionScope()
    {
        if (started_)
            t_.rollbackQuietly();
    }
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

private:
    Transaction& t_;
    bool started_;
};

} // namespace mox
