/*
 * Turns transaction parameter names into engine TPB tags and holds at most one running engine
 * transaction per object, registered with its Database for the object's lifetime. Names are
 * checked once in the constructor, yet the TPB is built afresh from parameters_ on every start.
 * commit and rollback clear handle_, so active() turns false and start may be called again;
 * commitRetaining keeps it. The destructor rolls back whatever still runs, errors ignored, before
 * leaving the database's set.
 */
#include "Transaction.h"

#include "Database.h"

#include <ibase.h>

namespace mox {

using namespace Firebird;

namespace {

// Case and surrounding spaces are ignored and an optional "isc_tpb_" prefix is dropped, so "
// ISC_TPB_Read " and "read" both give isc_tpb_read; any other name throws, quoting the parameter
// as given.
unsigned char tpbTag(const QString& parameter)
{
    QString name = parameter.trimmed().toLower();
    // 8 is the length of "isc_tpb_".
    if (name.startsWith(QLatin1String("isc_tpb_")))
        name = name.mid(8);
    static const std::pair<const char*, unsigned char> tags[] = {
        {"read", isc_tpb_read},
        {"write", isc_tpb_write},
        {"wait", isc_tpb_wait},
        {"nowait", isc_tpb_nowait},
        {"read_committed", isc_tpb_read_committed},
        {"rec_version", isc_tpb_rec_version},
        {"no_rec_version", isc_tpb_no_rec_version},
        {"concurrency", isc_tpb_concurrency},
        {"consistency", isc_tpb_consistency},
    };
    for (const auto& [text, tag] : tags)
        if (name == QLatin1String(text))
            return tag;
    throw DatabaseError("Unknown transaction parameter: " + parameter.toStdString());
}

} // namespace

// The order of each list is the order the tags go into the TPB.
QStringList TransactionKindParameters(TransactionKind kind)
{
    switch (kind) {
    case TransactionKind::ReadCommittedNoWait:
        return {QStringLiteral("write"), QStringLiteral("nowait"), QStringLiteral("read_committed"),
                QStringLiteral("rec_version")};
    case TransactionKind::ReadCommittedWait:
        return {QStringLiteral("write"), QStringLiteral("read_committed"), QStringLiteral("wait"),
                QStringLiteral("no_rec_version")};
    }
    // Reached only by a value outside the two named kinds, since the switch returns for both.
    throw DatabaseError("Unknown transaction kind");
}

Transaction::Transaction(Database& database, TransactionKind kind)
    : Transaction(database, TransactionKindParameters(kind))
{
}

Transaction::Transaction(Database& database, const QStringList& parameters)
    : database_(database), parameters_(parameters)
{
    for (const QString& p : parameters_)
        tpbTag(p); // reject unknown names at once, not at the first start
    // The reference member ties this object to database_, so the Database must outlive it; the
    // destructor erases the same pointer.
    database_.transactions_.insert(this);
}

Transaction::~Transaction()
{
    rollbackQuietly();
    database_.transactions_.erase(this);
}

ITransaction* Transaction::handle() const
{
    if (!handle_)
        throw DatabaseError("Transaction is not active");
    return handle_;
}

void Transaction::start()
{
    if (handle_)
        throw DatabaseError("Transaction is already active");
    IAttachment* att = database_.attachment();
    fb::Status status;
    IXpbBuilder* tpb = nullptr;
    try {
        tpb = fb::util()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        for (const QString& p : parameters_)
            tpb->insertTag(&status, tpbTag(p));
        // One tag per parameter, in list order, from the same builder that is disposed on success
        // and on a thrown FbException alike.
        handle_ = att->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
        tpb->dispose();
    } catch (const FbException& e) {
        if (tpb)
            tpb->dispose();
        fb::rethrow(e);
    }
}

void Transaction::ensureStarted()
{
    if (!handle_)
        start();
}

void Transaction::commit()
{
    // handle() throws when nothing is running, so commit on an inactive transaction fails before
    // touching the engine; a failed commit leaves handle_ set, so rollback is still possible.
    ITransaction* t = handle();
    fb::Status status;
    fb::guarded([&] { t->commit(&status); });
    handle_ = nullptr; // a successful commit releases the interface
}

void Transaction::commitRetaining()
{
    ITransaction* t = handle();
    fb::Status status;
    // handle_ is kept: the same transaction goes on after this.
    fb::guarded([&] { t->commitRetaining(&status); });
}

void Transaction::rollback()
{
    ITransaction* t = handle();
    fb::Status status;
    // Either way handle_ ends null: a successful rollback releases the interface, a failed one is
    // released here before the error goes on.
    try {
        t->rollback(&status);
        handle_ = nullptr;
    } catch (const FbException& e) {
        // The transaction cannot be used after a failed rollback either.
        t->release();
        handle_ = nullptr;
        fb::rethrow(e);
    }
}

void Transaction::rollbackQuietly() noexcept
{
    if (!handle_)
        return;
    try {
        rollback();
    } catch (...) {
    }
}

} // namespace mox
