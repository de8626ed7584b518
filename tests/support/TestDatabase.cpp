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

void TestDatabase::exec(const QString& sql)
{
    Transaction& t = dm_->TransWrite;
    t.ensureStarted();
    try {
        Query q(dm_->dbFBAuto, t);
        q.setSql(sql);
        q.exec();
        t.commit();
    } catch (...) {
        t.rollbackQuietly();
        throw;
    }
}

QVariant TestDatabase::scalar(const QString& sql)
{
    Transaction& t = dm_->TransRead;
    t.ensureStarted();
    QVariant result;
    {
        Query q(dm_->dbFBAuto, t);
        q.setSql(sql);
        q.exec();
        if (q.next())
            result = q.field(0).value();
    }
    t.rollbackQuietly();
    return result;
}

} // namespace mox::test
