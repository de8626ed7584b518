/*
 * Helpers through which the pass benchmarks build their database on a TdmFIB. Writes go through
 * the data module's write transaction and are committed as each call ends, while counts use its
 * read transaction and roll it back afterwards. A setup creates a list table, adds an
 * auto-responder naming it with a welcome message, then fills the table with due rows.
 * quickOptions supplies the processing options with no pause and an optional mail client factory.
 */
#include "PassBenchSetup.h"

#include "Query.h"

#include <QUuid>

#include <cstdio>

namespace mox::bench {

DataModuleDialogs quietDialogs()
{
    DataModuleDialogs dialogs;
    // Every question gets the same fixed answer whatever its text; only informs whose instruction
    // is "ERROR" are printed.
    dialogs.ask = [](const QString&, const QString&) { return 6; };
    dialogs.inform = [](const QString& instruction, const QString& content) {
        if (instruction == QLatin1String("ERROR"))
            std::printf("%s\n", qPrintable(content));
    };
    return dialogs;
}

void exec(TdmFIB& dm, const QString& sql)
{
    Transaction& t = dm.TransWrite;
    t.ensureStarted();
    Query q(dm.dbFBAuto, t);
    q.setSql(sql);
    q.exec();
    t.commit();
}

// Only the first field of the first row is read, which suits a single-row COUNT(*). Rolling back
// after each count means the next call starts its own read transaction.
int countOf(TdmFIB& dm, const QString& sql)
{
    dm.TransRead.ensureStarted();
    Query q(dm.dbFBAuto, dm.TransRead);
    q.setSql(sql);
    q.exec();
    q.next();
    const int n = q.field(0).asInteger();
    q.close();
    dm.TransRead.rollbackQuietly();
    return n;
}

QString newId()
{
    // 36 characters: the UUID's hex digits and hyphens in upper case.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void createList(TdmFIB& dm, const QString& name)
{
    // The name is used for the table and its key, so "EMLMAILING" gets the constraint
    // PK_EMLMAILING.
    exec(dm, QStringLiteral("CREATE TABLE %1 (ID RECID NOT NULL, STATUS INTEGERVALUE, EMAIL EMAILADDR, "
                            "FOLLOWUPDATE DATEVALUE, FOLLOWUP INTEGERVALUE, FIRSTNAME STR40, CITY STR40, "
                            "CONSTRAINT PK_%1 PRIMARY KEY (ID))")
                  .arg(name));
}

void addResponder(TdmFIB& dm, const BenchResponder& r)
{
    Transaction& t = dm.TransWrite;
    t.ensureStarted();
    Query q(dm.dbFBAuto, t);
    // The field names STATUS, EMAIL, FOLLOWUPDATE and FOLLOWUP match the columns createList makes.
    // Sender, credentials and flags are fixed here; only the id, title, table, servers and ports
    // come from the responder.
    q.setSql("INSERT INTO TBLAUTORESPONSE (ID, TITLE, FROMEMAIL, FROMNAME, TBLNAME, FLDSTATUS, FLDEMAIL, "
             "FLDFOLLOWUPDATE, FLDFOLLOWUP, SUBRULE, USUBRULE, SSLVERSION, POP3SERVER, POP3PORTNO, POP3USERNAME, "
             "POP3PWD, POP3AUTH, POP3SSL, POP3MSG, SMTPSERVER, SMTPPORTNO, SMTPAUTH, SMTPSSL, EMAILFLDSEP) VALUES "
             "(:ID, :TITLE, 'responder@rig.test', 'Mox Bench', :TBLNAME, 'STATUS', 'EMAIL', 'FOLLOWUPDATE', "
             "'FOLLOWUP', 'subscribe', 'unsubscribe', 3, :POP3SERVER, :POP3PORTNO, 'responder@rig.test', "
             "'responder-secret', 1, 1, 0, :SMTPSERVER, :SMTPPORTNO, 1, 1, ':')");
    q.setParam("ID", r.id);
    q.setParam("TITLE", r.title);
    q.setParam("TBLNAME", r.table);
    q.setParam("POP3SERVER", r.pop3Server);
    q.setParam("POP3PORTNO", r.pop3Port);
    q.setParam("SMTPSERVER", r.smtpServer);
    q.setParam("SMTPPORTNO", r.smtpPort);
    q.exec();
    t.commit();
}

void addWelcome(TdmFIB& dm, qint64 messageId, qint64 responderId, const QString& html, const QString& plain)
{
    Transaction& t = dm.TransWrite;
    t.ensureStarted();
    Query q(dm.dbFBAuto, t);
    q.setSql("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE, FOLLOWWHEN, SUBJECT, TXTHTML, TXTPLAIN, DELAY) "
             "VALUES (:ID, :IDRESPONSE, 1, 'Welcome', 7, 'Welcome to the bench', :HTML, :PLAIN, 0)");
    q.setParam("ID", messageId);
    q.setParam("IDRESPONSE", responderId);
    q.setParam("HTML", html);
    q.setParam("PLAIN", plain);
    q.exec();
    t.commit();
}

void addDueRows(TdmFIB& dm, const QString& table, int count)
{
    Transaction& t = dm.TransWrite;
    t.ensureStarted();
    Query q(dm.dbFBAuto, t);
    // Every row has the same address and name; only the ID differs. FOLLOWUP 0 with today's date
    // makes each row due for message 1.
    q.setSql(QStringLiteral("INSERT INTO %1 (ID, STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP, FIRSTNAME, CITY) "
                            "VALUES (:ID, 0, 'bob@rig.test', CURRENT_DATE, 0, 'Bob', 'Springfield')")
                 .arg(table));
    // All count rows share one transaction and one commit; a count of 0 just commits.
    for (int n = 0; n < count; ++n) {
        q.setParam("ID", newId());
        q.exec();
    }
    t.commit();
}

ProcessingOptions quickOptions(MailClientFactory* clients)
{
    ProcessingOptions options;
    options.mailClients = clients;
    // A zero pause removes the fixed wait, and mailClients is left as passed, which may be null.
    options.pause = std::chrono::milliseconds(0);
    return options;
}

} // namespace mox::bench
