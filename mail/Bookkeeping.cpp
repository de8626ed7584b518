/*
 * Holds short single-statement database routines. Each goes through the shared read or write query
 * wrappers. The write routines commit themselves. Some catch DatabaseError and turn it into a
 * quiet default or a returned text. Others let it reach the caller: the follow-up date, the
 * history lookups, the settle update, the bounce phrase search and the mailing number.
 */
#include "Bookkeeping.h"

#include "DataModuleAccess.h"
#include "FollowUpDate.h"
#include "RecordId.h"

#include <QDateTime>

namespace mox {

QDate GetFollowUpDate(qint64 responderId, int sequenceNo, QDate baseDate, QDate today)
{
    SharedReadQuery q(QStringLiteral("SELECT FOLLOWWHEN, DELAY FROM TBLRESPONDER WHERE IDRESPONSE = :IDRESPONSE AND FOLLOWUP = :FOLLOWUP"));
    q->setParam(QStringLiteral("IDRESPONSE"), responderId);
    q->setParam(QStringLiteral("FOLLOWUP"), sequenceNo);
    q->exec();
    // When no row matches the responder and sequence, the result is today.
    if (!q->next())
        return today;
    // The stored FOLLOWWHEN and DELAY values are passed with the base date to FollowUpDateFrom,
    // which computes the date.
    return FollowUpDateFrom(today, baseDate, true, q->field(0).asInteger(), q->field(1).asInteger());
}

void AddEmailHistory(qint64 responderId, int sequenceNo, const QString& email, const QString& result)
{
    try {
        SharedWriteQuery q(QStringLiteral("INSERT INTO TBLEMAILHISTORY( ID, EMAIL, DATESENT, RESPONSEID, FOLLOWUP, SENDRESULT ) "
                                "VALUES( :ID, :EMAIL, :DATESENT, :RESPONSEID, :FOLLOWUP, :SENDRESULT )"));
        q->setParam(QStringLiteral("ID"), NewRecordId());
        // The address is cut to 80 characters and the result to 40 before storing.
        q->setParam(QStringLiteral("EMAIL"), email.left(80));
        q->setParam(QStringLiteral("DATESENT"), QDateTime::currentDateTime());
        q->setParam(QStringLiteral("RESPONSEID"), responderId);
        q->setParam(QStringLiteral("FOLLOWUP"), sequenceNo);
        q->setParam(QStringLiteral("SENDRESULT"), result.left(40));
        q->exec();
        q.commit();
    } catch (const DatabaseError&) {
        // The history is a record of attempts; failing to write it must not
        // stop the sending.
    }
}

QSet<QString> AddressesAcceptedWithRowNotMovedOn(qint64 responderId, int sequenceNo)
{
    SharedReadQuery q(QStringLiteral("SELECT EMAIL FROM TBLEMAILHISTORY WHERE RESPONSEID = :RESPONSEID AND "
                                     "FOLLOWUP = :FOLLOWUP AND SENDRESULT = :SENDRESULT"));
    q->setParam(QStringLiteral("RESPONSEID"), responderId);
    q->setParam(QStringLiteral("FOLLOWUP"), sequenceNo);
    // The marker text is bound as a parameter, so it is compared exactly as defined.
    q->setParam(QStringLiteral("SENDRESULT"), QString::fromLatin1(AcceptedRowNotMovedOn));
    q->exec();
    QSet<QString> addresses;
    while (q->next())
        addresses.insert(q->field(0).asString().trimmed());
    return addresses;
}

void SettleAcceptedWithRowNotMovedOn(qint64 responderId, int sequenceNo, const QString& email)
{
    SharedWriteQuery q(QStringLiteral("UPDATE TBLEMAILHISTORY SET SENDRESULT = 'OK' WHERE RESPONSEID = :RESPONSEID AND "
                                      "FOLLOWUP = :FOLLOWUP AND EMAIL = :EMAIL AND SENDRESULT = :SENDRESULT"));
    q->setParam(QStringLiteral("RESPONSEID"), responderId);
    q->setParam(QStringLiteral("FOLLOWUP"), sequenceNo);
    // Cut to 80 characters, the same as in AddEmailHistory, so an address longer than that still
    // matches its stored row.
    q->setParam(QStringLiteral("EMAIL"), email.left(80));
    q->setParam(QStringLiteral("SENDRESULT"), QString::fromLatin1(AcceptedRowNotMovedOn));
    q->exec();
    q.commit();
}

bool IsEmailAlreadySent(qint64 responderId, int sequenceNo, const QString& email)
{
    SharedReadQuery q(QStringLiteral("SELECT SENDRESULT FROM TBLEMAILHISTORY WHERE RESPONSEID = :RESPONSEID AND FOLLOWUP = "
                            ":FOLLOWUP AND EMAIL = :EMAIL "));
    q->setParam(QStringLiteral("RESPONSEID"), responderId);
    q->setParam(QStringLiteral("FOLLOWUP"), sequenceNo);
    q->setParam(QStringLiteral("EMAIL"), email);
    q->exec();
    // Any row counts, whatever its SENDRESULT.
    return q->next();
}

QString AddBouncedEmail(const QString& email, const QString& bounceId, const QString& bounceResult, bool* added)
{
    // Reset first, so a blank address or a failed insert leaves added false.
    if (added)
        *added = false;
    if (email.trimmed().isEmpty())
        return QStringLiteral("No Email address");
    try {
        SharedWriteQuery q(QStringLiteral("INSERT INTO TBLBOUNCEEMAIL( EMAIL, BOUNCEID, BOUNCEDATE , BOUNCERESULT ) "
                                "VALUES( :EMAIL, :BOUNCEID, :BOUNCEDATE, :BOUNCERESULT )"));
        q->setParam(QStringLiteral("EMAIL"), email);
        q->setParam(QStringLiteral("BOUNCEID"), bounceId);
        q->setParam(QStringLiteral("BOUNCEDATE"), QDateTime::currentDateTime());
        q->setParam(QStringLiteral("BOUNCERESULT"), bounceResult);
        q->exec();
        q.commit();
        if (added)
            *added = true;
        return QStringLiteral("Email added");
    } catch (const DatabaseError& e) {
        // The text of the DatabaseError is handed back in place of the success text.
        return e.message();
    }
}

BounceLookup::BounceLookup(Database& db, Transaction& t) : query_(std::make_unique<Query>(db, t))
{
    query_->setSql(QStringLiteral("SELECT BOUNCEID FROM TBLBOUNCEEMAIL WHERE EMAIL = :EMAIL"));
}

BounceLookup::~BounceLookup() = default;

bool BounceLookup::isBounced(const QString& email)
{
    try {
        query_->setParam(QStringLiteral("EMAIL"), email);
        query_->exec();
        const bool found = query_->next();
        // The query is closed after each lookup so that the same prepared statement can be run
        // again for the next address.
        query_->close();
        return found;
    } catch (const DatabaseError&) {
        return false;
    }
}

bool IsEmailBounced(const QString& email)
{
    try {
        TdmFIB& dm = RequireDataModule();
        ReadScope scope(dm.TransRead);
        // A BounceLookup is built for this single question on the data module's read transaction,
        // within a ReadScope on that transaction.
        return BounceLookup(dm.dbFBAuto, dm.TransRead).isBounced(email);
    } catch (const DatabaseError&) {
        return false;
    }
}

BounceMatch FindBounceMessage(const QString& subject)
{
    BounceMatch match;
    if (subject.trimmed().isEmpty())
        return match;
    // The subject is bound, never written into the statement; CONTAINING
    // ignores letter case.
    SharedReadQuery q(QStringLiteral("SELECT ID FROM TBLBOUNCEMSG WHERE TRIM(BOUNCEMSG) <> '' "
                            "AND CAST(:SUBJECT AS VARCHAR(32000)) CONTAINING TRIM(BOUNCEMSG) ORDER BY ID"));
    q->setParam(QStringLiteral("SUBJECT"), subject);
    q->exec();
    // ORDER BY ID makes the first matching phrase, by ID, the one reported.
    if (q->next()) {
        match.found = true;
        match.id = q->field(0).asString().trimmed();
    }
    return match;
}

void AddRemoval(const QString& email, const QString& responderTitle)
{
    try {
        SharedWriteQuery q(QStringLiteral("INSERT INTO TBLREMOVAL( ID, EMAIL, RESPONDER ) VALUES( :ID, :EMAIL, :RESPONDER ) "));
        q->setParam(QStringLiteral("ID"), NewRecordId());
        q->setParam(QStringLiteral("EMAIL"), email);
        q->setParam(QStringLiteral("RESPONDER"), responderTitle);
        q->exec();
        q.commit();
    } catch (const DatabaseError&) {
        // The register is informational; the removal itself has happened.
    }
}

int GetNextSpecialMailingNo(qint64 responderId)
{
    SharedReadQuery q(QStringLiteral("SELECT FOLLOWUP FROM TBLRESPONDER WHERE IDRESPONSE = :IDRESPONSE  AND FOLLOWUP < 0 "
                            "ORDER BY FOLLOWUP"));
    q->setParam(QStringLiteral("IDRESPONSE"), responderId);
    q->exec();
    // Follow-ups are sorted upward, so the first row is the lowest negative number. With -1 and -3
    // present, the next number is -4; with none, it is -1.
    return q->next() ? q->field(0).asInteger() - 1 : -1;
}

} // namespace mox
