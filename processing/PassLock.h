#pragma once
// Only one processing pass runs on a database at a time, whichever process
// (the desktop copy or a pass started by a timer) starts it. The pass holds
// the one row of TBLPASSLOCK locked, in a transaction that does not wait,
// for as long as it runs. The engine ends the lock with the transaction or
// with its process, so a pass that is killed leaves no lock behind.
#include "Database.h"
#include "Transaction.h"

#include <QString>

namespace mox {

class PassLock {
public:
    explicit PassLock(Database& database);
    // Releases the lock (the transaction is rolled back: nothing changes).
    ~PassLock();
    PassLock(const PassLock&) = delete;
    PassLock& operator=(const PassLock&) = delete;

    // True when this pass now holds the lock; false when another pass
    // holds it. Other database errors are thrown.
    bool tryAcquire();
    bool held() const { return held_; }

private:
    bool lockRow();

    Database& database_;
    Transaction trans_;
    bool held_ = false;
};

// What a pass says instead of running while another one runs.
QString PassAlreadyRunningText();

} // namespace mox
