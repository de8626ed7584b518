/*
 * Wraps one TBLAUTORESPONSE row in a dataset with its own read-committed transaction. open() loads
 * a row by ID. createNew() inserts a row with a generated ID and mail settings copied from the
 * first TBLSETUP row, then posts it. setValue() switches the row into edit mode on the first
 * change, and saveQuietly() posts and reports success. close(), which the destructor also calls,
 * cancels unsaved edits and then ends the transaction, committing it or rolling it back if the
 * commit fails.
 */
#include "ResponderRecord.h"

#include "Generators.h"
#include "Query.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"

namespace mox {

namespace {

// The settings row's columns a new auto-responder starts from.
const char* const kCopiedSettings[] = {"SSLVERSION", "POP3SERVER", "POP3PORTNO", "POP3USERNAME", "POP3PWD",
                                       "POP3AUTH",   "POP3SSL",    "POP3MSG",    "SMTPSERVER",   "SMTPPORTNO",
                                       "SMTPUSERNAME", "SMTPPWD",  "SMTPAUTH",   "SMTPSSL"};

// The first row of the settings, or nothing when it cannot be read.
QList<std::pair<QString, QVariant>> readMailDefaults(TdmFIB& dm)
{
    // The query's field names are used as the column names on the auto-responder row, so both
    // tables must share those names.
    QList<std::pair<QString, QVariant>> values;
    try {
        ReadScope scope(dm.TransRead);
        Query q(dm.dbFBAuto, dm.TransRead);
        q.setSql(QStringLiteral("SELECT SSLVERSION, POP3SERVER, POP3PORTNO, POP3USERNAME, POP3PWD, POP3AUTH, "
                                "POP3SSL, POP3MSG, SMTPSERVER, SMTPPORTNO, SMTPUSERNAME, SMTPPWD, SMTPAUTH, "
                                "SMTPSSL FROM TBLSETUP"));
        q.exec();
        if (q.next())
            for (int i = 0; i < q.fieldCount(); ++i)
                values.append({q.fieldName(i), q.field(i).value()});
    } catch (const std::exception&) {
        // A new auto-responder then starts without mail settings.
    }
    return values;
}

} // namespace

ResponderRecord::ResponderRecord(TdmFIB& dm)
    : dm_(dm), transaction_(dm.dbFBAuto, TransactionKind::ReadCommittedWait), row_(dm.dbFBAuto, transaction_)
{
    row_.setSelectSql(QStringLiteral("Select * from tblautoresponse where ID = :ID"));
    row_.setUpdateTable(QStringLiteral("TBLAUTORESPONSE"));
    row_.setKeyFields(QStringLiteral("ID"));
    row_.setAutoCommit(true);
}

ResponderRecord::~ResponderRecord()
{
    close();
}

void ResponderRecord::createNew()
{
    // No row has ID NULL: the query opens empty and gives the columns.
    row_.setParam(QStringLiteral("ID"), QVariant());
    row_.open();
    row_.append();
    row_.setFieldValue(QStringLiteral("TITLE"), QStringLiteral("<New Auto Responder>"));
    // Each column is set on its own, so one that fails does not keep the rest from being copied.
    for (const auto& [column, value] : readMailDefaults(dm_)) {
        try {
            row_.setFieldValue(column, value);
        } catch (const std::exception&) {
            // A column the auto-responder row lacks is left out.
        }
    }
    try {
        // The ID comes from the generator through the row's own transaction. If that fails, the
        // appended row is cancelled and nothing is posted.
        row_.setFieldValue(QStringLiteral("ID"), GenId(transaction_, QStringLiteral("GEN_AUTORESPONSE")));
    } catch (const std::exception&) {
        row_.cancel();
        return;
    }
    // The outcome of the post is not checked here.
    saveQuietly();
}

bool ResponderRecord::open(int id)
{
    // A failed query and an ID with no row both return false after close(), so no transaction is
    // left open.
    try {
        row_.setParam(QStringLiteral("ID"), id);
        row_.open();
    } catch (const std::exception&) {
        close();
        return false;
    }
    if (row_.rowCount() == 0) {
        close();
        return false;
    }
    return true;
}

void ResponderRecord::close()
{
    // Unsaved edits are thrown away, not posted, before the transaction ends.
    row_.cancel();
    row_.close();
    if (transaction_.active()) {
        try {
            transaction_.commit();
        } catch (const std::exception&) {
            transaction_.rollbackQuietly();
        }
    }
}

bool ResponderRecord::isLoaded() const
{
    return row_.active() && row_.rowCount() > 0;
}

QVariant ResponderRecord::id() const
{
    return isLoaded() ? row_.value(0, QStringLiteral("ID")) : QVariant();
}

// While the row is being edited or inserted, the field buffer is read, so unsaved changes show.
// Otherwise the stored value of row 0 is read. The result is trimmed, and it is empty when nothing
// is loaded.
QString ResponderRecord::text(const QString& column) const
{
    if (!isLoaded())
        return {};
    const bool editing = row_.state() == Dataset::State::Edit || row_.state() == Dataset::State::Insert;
    return (editing ? row_.fieldValue(column) : row_.value(0, column)).toString().trimmed();
}

void ResponderRecord::setValue(const QString& column, const QVariant& value)
{
    if (!isLoaded())
        return;
    // The first change moves a browsed row into edit mode. A row being inserted stays in insert
    // mode.
    if (row_.state() == Dataset::State::Browse)
        row_.edit(0);
    row_.setFieldValue(column, value);
}

bool ResponderRecord::saveQuietly()
{
    // With nothing pending there is nothing to post, so the answer is just whether a row is
    // loaded.
    if (row_.state() != Dataset::State::Edit && row_.state() != Dataset::State::Insert)
        return isLoaded();
    try {
        row_.post();
        return true;
    } catch (const std::exception&) {
        // A failed post cancels the edits, so every unsaved change is lost.
        row_.cancel();
        return false;
    }
}

void ResponderRecord::discardEdits()
{
    row_.cancel();
}

void ResponderRecord::linkNewListTable(const QString& tableName)
{
    // The values are only set here. They stay unsaved until saveQuietly or a later store posts
    // them.
    setValue(QStringLiteral("TBLNAME"), tableName);
    setValue(QStringLiteral("FLDEMAIL"), QStringLiteral("EMAIL"));
    setValue(QStringLiteral("FLDSTATUS"), QStringLiteral("STATUS"));
    setValue(QStringLiteral("FLDFOLLOWUPDATE"), QStringLiteral("FOLLOWUPDATE"));
    setValue(QStringLiteral("FLDFOLLOWUP"), QStringLiteral("FOLLOWUP"));
}

void ResponderRecord::storeDelimiter(const QString& delimiter)
{
    // An empty delimiter is stored as NULL. The post also saves any other pending edits.
    setValue(QStringLiteral("EMAILFLDSEP"), delimiter.isEmpty() ? QVariant() : QVariant(delimiter));
    saveQuietly();
}

} // namespace mox
