/*
 * Builds a real data module in a temporary program folder and gives tests two one-statement
 * helpers. ExecCommitted runs a statement in the write transaction and commits it. Scalar reads
 * one value in the read transaction and then ends it. The constructor's dialog callbacks stand in
 * for the user: questions always get 6, and each information message is kept in informed, whose
 * last entry becomes the exception text when creation fails.
 */
#include "TestDatabase.h"

#include "Query.h"

#include <stdexcept>

namespace mox::test {

TestDatabase::TestDatabase()
{
    DataModuleDialogs dialogs;
    dialogs.ask = [](const QString&, const QString&) { return 6; };
    dialogs.inform = [this](const QString& instruction, const QString& content) {
        informed.append({instruction, content});
    };
    dm_ = std::make_unique<TdmFIB>(programFolder(), dialogs);
    if (!dm_->DataModuleCreate())
        throw std::runtime_error("test database could not be created: "
                                 + (informed.isEmpty() ? std::string() : informed.last().content.toStdString()));
}

TestDatabase::~TestDatabase() = default;

void ExecCommitted(TdmFIB& dm, const QString& sql)
{
    Transaction& t = dm.TransWrite;
    t.ensureStarted();
    try {
        Query q(dm.dbFBAuto, t);
        q.setSql(sql);
        q.exec();
        t.commit();
    } catch (...) {
        t.rollbackQuietly();
        throw;
    }
}

QVariant Scalar(TdmFIB& dm, const QString& sql)
{
    Transaction& t = dm.TransRead;
    t.ensureStarted();
    QVariant result;
    {
        Query q(dm.dbFBAuto, t);
        q.setSql(sql);
        q.exec();
        if (q.next())
            result = q.field(0).value();
    }
    // The inner scope has already destroyed the query, and the read transaction ends whether or
    // not a row came back.
    t.rollbackQuietly();
    return result;
}

} // namespace mox::test
