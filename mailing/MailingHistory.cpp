#include "MailingHistory.h"

#include "Query.h"
#include "RecordId.h"
#include "SharedTransactions.h"
#include "Transaction.h"

#include <QDateTime>

namespace mox {

namespace {

// The widths of TBLEMAILHISTORY's EMAIL and SENDRESULT.
constexpr int EmailWidth = 80;
constexpr int ResultWidth = 40;

} // namespace

MailingHistory::MailingHistory(Database& db, qint64 responderId, int followUpNo)
    : responderId_(responderId),
      followUpNo_(followUpNo),
      read_(std::make_unique<Transaction>(db, TransactionKind::ReadCommittedWait)),
      write_(std::make_unique<Transaction>(db, TransactionKind::ReadCommittedWait)),
      lookup_(std::make_unique<Query>(db, *read_)),
      insert_(std::make_unique<Query>(db, *write_)),
      update_(std::make_unique<Query>(db, *write_))
{
    lookup_->setSql(QStringLiteral("SELECT FIRST 1 SENDRESULT FROM TBLEMAILHISTORY WHERE RESPONSEID = :RESPONSEID "
                                   "AND FOLLOWUP = :FOLLOWUP AND EMAIL = :EMAIL"));
    insert_->setSql(QStringLiteral("INSERT INTO TBLEMAILHISTORY (ID, EMAIL, DATESENT, RESPONSEID, FOLLOWUP, SENDRESULT) "
                                   "VALUES (:ID, :EMAIL, :DATESENT, :RESPONSEID, :FOLLOWUP, :SENDRESULT)"));
    update_->setSql(QStringLiteral("UPDATE TBLEMAILHISTORY SET SENDRESULT = :SENDRESULT WHERE ID = :ID"));
}

MailingHistory::~MailingHistory()
{
    // The statements go before their transactions.
    lookup_.reset();
    insert_.reset();
    update_.reset();
    read_->rollbackQuietly();
    write_->rollbackQuietly();
}

bool MailingHistory::attempted(const QString& email)
{
    // Read committed and kept running: rows committed meanwhile are seen.
    read_->ensureStarted();
    lookup_->setParam(QStringLiteral("RESPONSEID"), responderId_);
    lookup_->setParam(QStringLiteral("FOLLOWUP"), followUpNo_);
    lookup_->setParam(QStringLiteral("EMAIL"), email.left(EmailWidth));
    lookup_->exec();
    const bool found = lookup_->next();
    lookup_->close();
    return found;
}

QString MailingHistory::begin(const QString& email)
{
    const QString id = NewRecordId();
    WriteScope scope(*write_);
    insert_->setParam(QStringLiteral("ID"), id);
    insert_->setParam(QStringLiteral("EMAIL"), email.left(EmailWidth));
    insert_->setParam(QStringLiteral("DATESENT"), QDateTime::currentDateTime());
    insert_->setParam(QStringLiteral("RESPONSEID"), responderId_);
    insert_->setParam(QStringLiteral("FOLLOWUP"), followUpNo_);
    insert_->setParam(QStringLiteral("SENDRESULT"), QString::fromLatin1(SendNotConfirmed));
    insert_->exec();
    scope.commit();
    return id;
}

void MailingHistory::settle(const QString& id, const QString& result) noexcept
{
    try {
        WriteScope scope(*write_);
        update_->setParam(QStringLiteral("SENDRESULT"), result.left(ResultWidth));
        update_->setParam(QStringLiteral("ID"), id);
        update_->exec();
        scope.commit();
    } catch (const std::exception&) {
        // The row says the outcome is unknown, and the address is still
        // never sent to again by a restart.
    }
}

void MailingHistory::record(const QString& email, const QString& result) noexcept
{
    try {
        WriteScope scope(*write_);
        insert_->setParam(QStringLiteral("ID"), NewRecordId());
        insert_->setParam(QStringLiteral("EMAIL"), email.left(EmailWidth));
        insert_->setParam(QStringLiteral("DATESENT"), QDateTime::currentDateTime());
        insert_->setParam(QStringLiteral("RESPONSEID"), responderId_);
        insert_->setParam(QStringLiteral("FOLLOWUP"), followUpNo_);
        insert_->setParam(QStringLiteral("SENDRESULT"), result.left(ResultWidth));
        insert_->exec();
        scope.commit();
    } catch (const std::exception&) {
        // A record of attempts; failing to write it must not stop the mailing.
    }
}

} // namespace mox
