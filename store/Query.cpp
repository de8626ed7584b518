/*
 * Runs one SQL statement through the Firebird object interface. setSql turns :NAME markers into
 * positional '?' slots and empties their values; setParam fills every slot of a name; exec
 * prepares the text once, encodes the values into an input message and either opens a cursor for a
 * select or runs the statement to completion; next decodes each fetched row into row_ for field()
 * and rowValues(). Impl owns the engine handles, and the prepared statement survives repeated exec
 * calls until setSql or destruction, so a query can be rerun with new values without preparing
 * again.
 */
#include "Query.h"

#include "Database.h"
#include "SqlText.h"
#include "Transaction.h"
#include "Win1251.h"

#include <ibase.h>

namespace mox {

using namespace Firebird;

// Keeps the engine handles out of the header; outBuffer is the output message that fetches and
// singleton executes write into, and decoding reads from.
struct Query::Impl {
    IStatement* statement = nullptr;
    FbOwned<IMessageMetadata> outMeta;
    IResultSet* cursor = nullptr;
    std::vector<unsigned char> outBuffer;
    bool pendingSingleton = false; // a non-select statement that returned one row

    // close() frees the cursor on success; if the engine refuses, release() drops the local handle
    // without a server call, so the cursor is cleared either way and nothing escapes this noexcept
    // method.
    void closeCursor() noexcept
    {
        if (!cursor)
            return;
        fb::Status status;
        try {
            cursor->close(&status);
        } catch (const FbException&) {
            // Its transaction has ended already.
            cursor->release();
        }
        cursor = nullptr;
    }
};

Query::Query(Database& database, Transaction& transaction)
    : database_(database), transaction_(transaction), impl_(std::make_unique<Impl>())
{
}

Query::~Query()
{
    releaseStatement();
}

// The cursor and output metadata go before the statement they came from; the same free-or-release
// fallback as closeCursor applies.
void Query::releaseStatement() noexcept
{
    impl_->closeCursor();
    impl_->outMeta.reset();
    if (impl_->statement) {
        fb::Status status;
        try {
            impl_->statement->free(&status);
        } catch (const FbException&) {
            impl_->statement->release();
        }
        impl_->statement = nullptr;
    }
    impl_->pendingSingleton = false;
}

void Query::setSql(const QString& sql)
{
    releaseStatement();
    sql_ = sql;
    const PositionalSql p = ToPositionalParameters(sql);
    positional_.sql = p.sql;
    positional_.parameters = p.parameters;
    // One invalid QVariant, meaning NULL, per positional slot: "A = :ID OR B = :id" becomes "A = ?
    // OR B = ?" with parameters ID, ID and two NULL values.
    paramValues_ = QList<QVariant>(p.parameters.size());
    columns_.clear();
    row_.clear();
    rowsAffected_ = 0;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // A leading colon is optional and case is ignored, so ":id" and "ID" reach the same slots;
    // values persist across exec calls until setSql.
    const QString upper = name.startsWith(QLatin1Char(':')) ? name.mid(1).toUpper() : name.toUpper();
    bool found = false;
    for (int i = 0; i < positional_.parameters.size(); ++i) {
        if (positional_.parameters.at(i) == upper) {
            paramValues_[i] = value;
            found = true;
        }
    }
    if (!found)
        throw DatabaseError("Parameter " + upper.toStdString() + " not found in statement");
}

bool Query::hasParam(const QString& name) const
{
    // Unlike setParam, no leading colon is stripped here, so the bare name must be given.
    return positional_.parameters.contains(name.toUpper());
}

bool Query::isOpen() const
{
    return impl_->cursor != nullptr || impl_->pendingSingleton;
}

int Query::fieldIndex(const QString& name) const
{
    // Linear scan; with duplicate column names the first match wins.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Query::field(int index) const
{
    // Before the first next(), or after the cursor is exhausted, row_ is empty and the field reads
    // as NULL.
    return Field(columns_.at(index).name, index < row_.size() ? row_.at(index) : QVariant());
}

Field Query::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError("Field \"" + name.toStdString() + "\" not found");
    return field(i);
}

void Query::prepare()
{
    if (impl_->statement)
        return;
    IAttachment* att = database_.attachment();
    ITransaction* tr = transaction_.handle();
    fb::Status status;
    const QByteArray text = ToWin1251(positional_.sql);
    fb::guarded([&] {
        // Dialect 3; metadata is fetched with the prepare, and the output buffer is sized from it
        // once for every later fetch.
        impl_->statement = att->prepare(&status, tr, static_cast<unsigned>(text.size()), text.constData(), 3,
                                        IStatement::PREPARE_PREFETCH_METADATA);
        impl_->outMeta.reset(impl_->statement->getOutputMetadata(&status));
        columns_ = describeColumns(*impl_->outMeta, status);
        impl_->outBuffer.assign(impl_->outMeta->getMessageLength(&status), 0);
    });
}

void Query::exec()
{
    // Closing the old cursor first lets the same prepared statement run again.
    impl_->closeCursor();
    impl_->pendingSingleton = false;
    row_.clear();
    prepare();
    IAttachment* att = database_.attachment();
    ITransaction* tr = transaction_.handle();
    fb::Status status;
    const BlobAccess blobs{att, tr};
    fb::guarded([&] {
        FbOwned<IMessageMetadata> declared(impl_->statement->getInputMetadata(&status));
        // The message actually sent is derived from the declared input metadata and the current
        // values; parameter i lines up with positional_.parameters[i].
        FbOwned<IMessageMetadata> inMeta = describeParameters(*declared, status, paramValues_);
        std::vector<unsigned char> inBuffer(inMeta->getMessageLength(&status), 0);
        const unsigned count = inMeta->getCount(&status);
        for (unsigned i = 0; i < count; ++i)
            if (!encodeParameter(*inMeta, status, i, paramValues_.at(static_cast<int>(i)), inBuffer.data(), blobs))
                throw DatabaseError("Unsupported parameter type for "
                                    + positional_.parameters.at(static_cast<int>(i)).toStdString());

        const unsigned statementType = impl_->statement->getType(&status);
        if (statementType == isc_info_sql_stmt_select || statementType == isc_info_sql_stmt_select_for_upd) {
            impl_->cursor = impl_->statement->openCursor(&status, tr, inMeta.get(), inBuffer.data(),
                                                         impl_->outMeta.get(), 0);
            rowsAffected_ = 0;
        } else {
            // A non-select with output columns returns one row at execute time, held in outBuffer
            // until next() decodes it.
            const bool returnsRow = !columns_.isEmpty();
            impl_->statement->execute(&status, tr, inMeta.get(), inBuffer.data(),
                                      returnsRow ? impl_->outMeta.get() : nullptr,
                                      returnsRow ? impl_->outBuffer.data() : nullptr);
            // For a select the count stays 0, since rows are only known as they are fetched.
            rowsAffected_ = static_cast<long long>(impl_->statement->getAffectedRecords(&status));
            impl_->pendingSingleton = returnsRow;
        }
    });
}

bool Query::next()
{
    fb::Status status;
    // The singleton row is already in outBuffer; clearing the flag makes the second next() return
    // false, as the cursor is null.
    if (impl_->pendingSingleton) {
        impl_->pendingSingleton = false;
    } else {
        if (!impl_->cursor)
            return false;
        const int result = fb::guarded([&] { return impl_->cursor->fetchNext(&status, impl_->outBuffer.data()); });
        // End of data or failure both close the cursor, so isOpen() turns false and field() reads
        // NULL.
        if (result != IStatus::RESULT_OK) {
            impl_->closeCursor();
            row_.clear();
            return false;
        }
    }
    const BlobAccess blobs{database_.attachment(), transaction_.handle()};
    // Blob columns are read through the attachment and transaction at decode time, so the
    // transaction must still be active.
    row_.resize(columns_.size());
    fb::guarded([&] {
        for (int i = 0; i < columns_.size(); ++i)
            row_[i] = decodeColumn(*impl_->outMeta, status, static_cast<unsigned>(i), columns_.at(i),
                                   impl_->outBuffer.data(), blobs);
    });
    return true;
}

void Query::close()
{
    impl_->closeCursor();
    impl_->pendingSingleton = false;
    row_.clear();
}

// Nothing is prepared or kept, no parameters or output are used; the statement runs once in the
// given transaction.
void Query::ExecuteImmediate(Transaction& transaction, const QString& sql)
{
    IAttachment* att = transaction.database().attachment();
    ITransaction* tr = transaction.handle();
    fb::Status status;
    const QByteArray text = ToWin1251(sql);
    fb::guarded([&] {
        att->execute(&status, tr, static_cast<unsigned>(text.size()), text.constData(), 3, nullptr, nullptr, nullptr,
                     nullptr);
    });
}

} // namespace mox
