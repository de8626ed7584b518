#include "MailingHistory.h"

#include "Query.h"
#include "RecordId.h"
#include "SharedTransactions.h"
#include "Transaction.h"

#include <QDateTime>
#include <QFile>

#include <stdexcept>

#include <unistd.h>

namespace mox {

namespace {

// The widths of TBLEMAILHISTORY's EMAIL and SENDRESULT.
constexpr int EmailWidth = 80;
constexpr int ResultWidth = 40;
// Results are committed this many at a time.
constexpr int SettleCommitEvery = 25;

[[noreturn]] void inFlightFailed(const QFile& file, const char* what)
{
    throw std::runtime_error(QStringLiteral("The mailing's record %1 could not be %2: %3")
                                 .arg(file.fileName(), QLatin1String(what), file.errorString())
                                 .toStdString());
}

// On the disk, not only with the system: the record must outlive a power cut
// as well as the program.
void syncToDisk(QFile& file)
{
    if (!file.flush() || ::fdatasync(file.handle()) != 0)
        inFlightFailed(file, "written");
}

} // namespace

MailingHistory::MailingHistory(Database& db, qint64 responderId, int followUpNo, const QString& inFlightFile)
    : responderId_(responderId),
      followUpNo_(followUpNo),
      // Record versions: a lookup reads the last committed rows and never
      // waits for another writer of the history.
      read_(std::make_unique<Transaction>(db, TransactionKind::ReadCommittedNoWait)),
      write_(std::make_unique<Transaction>(db, TransactionKind::ReadCommittedWait)),
      lookup_(std::make_unique<Query>(db, *read_)),
      insert_(std::make_unique<Query>(db, *write_)),
      settle_(std::make_unique<Query>(db, *write_)),
      inFlight_(std::make_unique<QFile>(inFlightFile))
{
    lookup_->setSql(QStringLiteral("SELECT FIRST 1 SENDRESULT FROM TBLEMAILHISTORY WHERE RESPONSEID = :RESPONSEID "
                                   "AND FOLLOWUP = :FOLLOWUP AND EMAIL = :EMAIL"));
    insert_->setSql(QStringLiteral("INSERT INTO TBLEMAILHISTORY (ID, EMAIL, DATESENT, RESPONSEID, FOLLOWUP, SENDRESULT) "
                                   "VALUES (:ID, :EMAIL, :DATESENT, :RESPONSEID, :FOLLOWUP, :SENDRESULT)"));
    settle_->setSql(QStringLiteral("UPDATE TBLEMAILHISTORY SET SENDRESULT = :SENDRESULT, DATESENT = :DATESENT "
                                   "WHERE ID = :ID"));
}

MailingHistory::~MailingHistory()
{
    // The statements go before their transactions. Nothing uncommitted is
    // kept and the in-flight file stays as it is, as after the program's
    // end: the next run recovers from it.
    lookup_.reset();
    insert_.reset();
    settle_.reset();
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

void MailingHistory::recover()
{
    if (inFlight_->exists()) {
        if (!inFlight_->open(QIODevice::ReadOnly))
            inFlightFailed(*inFlight_, "read");
        const QList<QByteArray> lines = inFlight_->readAll().split('\n');
        inFlight_->close();
        // An ID alone: offered to a server, answer unknown. An ID with a
        // tab and a result: answered, the result not yet committed.
        QList<std::pair<QString, QString>> results;
        for (const QByteArray& line : lines) {
            const qsizetype tab = line.indexOf('\t');
            const QString id = QString::fromLatin1(line.left(tab < 0 ? line.size() : tab)).trimmed();
            if (id.isEmpty())
                continue;
            const QString result = tab < 0 ? QString() : QString::fromUtf8(line.mid(tab + 1)).left(ResultWidth);
            bool known = false;
            for (auto& [knownId, knownResult] : results)
                if (knownId == id) {
                    knownResult = result.isEmpty() ? knownResult : result;
                    known = true;
                }
            if (!known)
                results.append({id, result.isEmpty() ? QString::fromLatin1(SendNotConfirmed) : result});
        }
        WriteScope scope(*write_);
        Query settled(write_->database(), *write_);
        settled.setSql(QStringLiteral("UPDATE TBLEMAILHISTORY SET SENDRESULT = :SENDRESULT WHERE ID = :ID AND "
                                      "SENDRESULT IN (:UNSENT, :OFFERED)"));
        for (const auto& [id, result] : results) {
            settled.setParam(QStringLiteral("SENDRESULT"), result);
            settled.setParam(QStringLiteral("ID"), id);
            settled.setParam(QStringLiteral("UNSENT"), QString::fromLatin1(NotSentYet));
            settled.setParam(QStringLiteral("OFFERED"), QString::fromLatin1(SendNotConfirmed));
            settled.exec();
        }
        scope.commit();
        if (!inFlight_->remove())
            inFlightFailed(*inFlight_, "removed");
    }
    discardUnsent();
}

QStringList MailingHistory::queue(const QStringList& emails)
{
    QStringList ids;
    if (emails.isEmpty())
        return ids;
    WriteScope scope(*write_);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& email : emails) {
        const QString id = NewRecordId();
        insert_->setParam(QStringLiteral("ID"), id);
        insert_->setParam(QStringLiteral("EMAIL"), email.left(EmailWidth));
        insert_->setParam(QStringLiteral("DATESENT"), now);
        insert_->setParam(QStringLiteral("RESPONSEID"), responderId_);
        insert_->setParam(QStringLiteral("FOLLOWUP"), followUpNo_);
        insert_->setParam(QStringLiteral("SENDRESULT"), QString::fromLatin1(NotSentYet));
        insert_->exec();
        ids.append(id);
    }
    writePending();
    scope.commit();
    pendingCommitted();
    return ids;
}

void MailingHistory::begin(const QString& id)
{
    if (!inFlight_->isOpen() && !inFlight_->open(QIODevice::WriteOnly | QIODevice::Append))
        inFlightFailed(*inFlight_, "opened");
    const QByteArray line = id.toLatin1() + '\n';
    if (inFlight_->write(line) != line.size())
        inFlightFailed(*inFlight_, "written");
    syncToDisk(*inFlight_);
    offered_.insert(id, QDateTime::currentDateTime());
}

void MailingHistory::settle(const QString& id, const QString& result) noexcept
{
    try {
        // Kept beside the ID for the next run, should the program end before
        // the commit; a lost result only leaves the row "not confirmed", so
        // it is not synced.
        QString text = result.left(ResultWidth);
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        if (inFlight_->isOpen()) {
            const QByteArray line = id.toLatin1() + '\t' + text.toUtf8() + '\n';
            inFlight_->write(line);
            inFlight_->flush();
        }
        pending_.append({id, result.left(ResultWidth), offered_.take(id)});
        if (pending_.size() >= SettleCommitEvery)
            commitPending();
    } catch (const std::exception&) {
        // The in-flight file still names the row: it counts as attempted.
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
        writePending();
        scope.commit();
        pendingCommitted();
    } catch (const std::exception&) {
        // A record of attempts; failing to write it must not stop the mailing.
    }
}

void MailingHistory::flush() noexcept
{
    try {
        commitPending();
        if (offered_.isEmpty()) {
            inFlight_->close();
            if (inFlight_->exists())
                inFlight_->remove();
        }
    } catch (const std::exception&) {
        // What is not written stays named by the file for the next run.
    }
}

void MailingHistory::writePending()
{
    for (const Settled& settled : pending_) {
        settle_->setParam(QStringLiteral("SENDRESULT"), settled.result);
        settle_->setParam(QStringLiteral("DATESENT"), settled.sentAt.isValid() ? settled.sentAt
                                                                               : QDateTime::currentDateTime());
        settle_->setParam(QStringLiteral("ID"), settled.id);
        settle_->exec();
    }
}

void MailingHistory::pendingCommitted()
{
    pending_.clear();
    // Every row the file names is settled in the database now, unless one
    // is on its way to the server.
    if (offered_.isEmpty() && inFlight_->isOpen() && inFlight_->size() > 0) {
        inFlight_->resize(0);
        syncToDisk(*inFlight_);
    }
}

void MailingHistory::commitPending()
{
    if (pending_.isEmpty())
        return;
    WriteScope scope(*write_);
    writePending();
    scope.commit();
    pendingCommitted();
}

void MailingHistory::discardUnsent()
{
    WriteScope scope(*write_);
    Query remove(write_->database(), *write_);
    remove.setSql(QStringLiteral("DELETE FROM TBLEMAILHISTORY WHERE RESPONSEID = :RESPONSEID AND FOLLOWUP = :FOLLOWUP "
                                 "AND SENDRESULT = :SENDRESULT"));
    remove.setParam(QStringLiteral("RESPONSEID"), responderId_);
    remove.setParam(QStringLiteral("FOLLOWUP"), followUpNo_);
    remove.setParam(QStringLiteral("SENDRESULT"), QString::fromLatin1(NotSentYet));
    remove.exec();
    writePending();
    scope.commit();
    pendingCommitted();
}

} // namespace mox
