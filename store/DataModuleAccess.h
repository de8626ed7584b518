#pragma once
// The data module every shared routine works through, and one statement in
// each of its two shared transactions.
#include "Query.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"

namespace mox {

inline TdmFIB& RequireDataModule()
{
    TdmFIB* dm = dmFIB();
    if (!dm || !dm->dbFBAuto.isOpen())
        throw DatabaseError("Database is not connected");
    return *dm;
}

// A statement in TransRead; the transaction is rolled back when it ends.
class SharedReadQuery {
public:
    explicit SharedReadQuery(const QString& sql)
        : dm_(RequireDataModule()), scope_(dm_.TransRead), query_(dm_.dbFBAuto, dm_.TransRead)
    {
        query_.setSql(sql);
    }
    Query& operator*() { return query_; }
    Query* operator->() { return &query_; }

private:
    TdmFIB& dm_;
    ReadScope scope_;
    Query query_;
};

// A statement in TransWrite; commit() ends it, anything else rolls back.
class SharedWriteQuery {
public:
    explicit SharedWriteQuery(const QString& sql)
        : dm_(RequireDataModule()), scope_(dm_.TransWrite), query_(dm_.dbFBAuto, dm_.TransWrite)
    {
        query_.setSql(sql);
    }
    Query* operator->() { return &query_; }
    void commit() { scope_.commit(); }

private:
    TdmFIB& dm_;
    WriteScope scope_;
    Query query_;
};

} // namespace mox
