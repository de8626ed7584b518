/*
 * Test helpers that build responder configurations, seed the database with list tables,
 * responders, follow-up messages, extraction rules and subscribers, then run one processing pass
 * and read rows back for assertions. ResponderSetup is filled by chained use* calls that point
 * POP3 and SMTP at the shared mail rig or at loopback fakes, and addResponder turns it into a
 * TBLAUTORESPONSE row. runPass calls RunProcessingPass on the fixture's program folder and keeps
 * the log text in a PassRun. Seeding goes through db.exec or the write transaction, while rows
 * reads on the read transaction and rolls it back afterwards.
 */
#include "PassTestSupport.h"

#include "MailRig.h"
#include "ProcessingPass.h"
#include "Query.h"
#include "SqlText.h"

#include <QDateTime>
#include <QUuid>

namespace mox::test {

// Takes the mailbox's login and password plus the rig's host and both ports, so one call sets up
// POP3 and SMTP; returns *this for chaining.
ResponderSetup& ResponderSetup::useRig(const QString& mailbox)
{
    const MailRig& rig = MailRig::instance();
    const RigUser user = rig.user(mailbox);
    pop3Server = rig.host();
    pop3Port = rig.pop3Port();
    pop3User = user.login;
    pop3Password = user.password;
    smtpServer = rig.host();
    smtpPort = rig.smtpPort();
    return *this;
}

// Points only POP3 at a loopback server with fixed credentials; the SMTP fields keep their earlier
// values.
ResponderSetup& ResponderSetup::useFakePop3(int port)
{
    pop3Server = QStringLiteral("127.0.0.1");
    pop3Port = port;
    pop3User = QStringLiteral("alice");
    pop3Password = QStringLiteral("s3cret-Pa55");
    return *this;
}

ResponderSetup& ResponderSetup::useFakeSmtp(int port)
{
    smtpServer = QStringLiteral("127.0.0.1");
    smtpPort = port;
    return *this;
}

// Both protocols end up on the same loopback port.
ResponderSetup& ResponderSetup::useFakeClients(int port)
{
    useFakePop3(port);
    return useFakeSmtp(port);
}

// Every line is stored, but the callback runs only when both onLine and pass_ are set, so lines
// that arrive before pass_ is attached are kept without being forwarded.
void RecordingObserver::lineAdded(const LogLine& line)
{
    lines.append(line);
    if (onLine && pass_)
        onLine(line, *pass_);
}

// For example, the lines "Sent a", "Sent b" and "Error" with the prefix "Sent" give 2.
int PassRun::countStartingWith(const QString& prefix) const
{
    int n = 0;
    for (const QString& line : lines)
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

// A new subscriber starts with status and follow-up at 0 and a follow-up date of today; 36
// characters is the length of a hyphenated UUID without braces.
void expectNewSubscriberFromMoscow(const QVariantMap& row)
{
    EXPECT_EQ(row.value("STATUS").toInt(), 0);
    EXPECT_EQ(row.value("FOLLOWUP").toInt(), 0);
    EXPECT_EQ(row.value("EMAIL").toString(), QStringLiteral("subscriber@rig.test"));
    EXPECT_EQ(row.value("FIRSTNAME").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(row.value("CITY").toString(), QString::fromUtf8("Москва"));
    EXPECT_EQ(row.value("SUBJ").toString(), QStringLiteral("Please subscribe me"));
    EXPECT_EQ(row.value("FOLLOWUPDATE").toDate(), QDate::currentDate());
    EXPECT_EQ(row.value("ID").toString().size(), 36);
}

QString Sql(const QString& text)
{
    return QuoteLiteral(text);
}

// The five base columns match the field names that addResponder writes into FLDSTATUS, FLDEMAIL,
// FLDFOLLOWUPDATE and FLDFOLLOWUP; extraColumns are full definitions appended in order, such as
// "CITY VARCHAR(60)".
void PassFixture::createListTable(const QString& name, const QStringList& extraColumns)
{
    QString columns = QStringLiteral("ID RECID NOT NULL, STATUS INTEGERVALUE, EMAIL EMAILADDR, "
                                     "FOLLOWUPDATE DATEVALUE, FOLLOWUP INTEGERVALUE");
    for (const QString& column : extraColumns)
        columns += QStringLiteral(", ") + column;
    db.exec(QStringLiteral("CREATE TABLE %1 (%2, CONSTRAINT PK_%1 PRIMARY KEY (ID))").arg(name, columns));
}

void PassFixture::addResponder(const ResponderSetup& s)
{
    // Each arg call fills the lowest remaining placeholders in turn: id goes to %1, the seven
    // strings to %2 through %8, the port to %9, and so on up to the separator at %15. POP3MSG is 1
    // when leaveOnServer is set.
    db.exec(QStringLiteral(
                "INSERT INTO TBLAUTORESPONSE (ID, TITLE, FROMEMAIL, FROMNAME, TBLNAME, FLDSTATUS, FLDEMAIL, "
                "FLDFOLLOWUPDATE, FLDFOLLOWUP, SUBRULE, USUBRULE, SSLVERSION, POP3SERVER, POP3PORTNO, POP3USERNAME, "
                "POP3PWD, POP3AUTH, POP3SSL, POP3MSG, SMTPSERVER, SMTPPORTNO, SMTPAUTH, SMTPSSL, EMAILFLDSEP) VALUES "
                "(%1, %2, %3, %4, %5, 'STATUS', 'EMAIL', 'FOLLOWUPDATE', 'FOLLOWUP', %6, %7, 3, %8, %9, %10, %11, 1, 1, "
                "%12, %13, %14, 1, 1, %15)")
                .arg(s.id)
                .arg(Sql(s.title), Sql(s.fromEmail), Sql(s.fromName), Sql(s.table), Sql(s.subRule), Sql(s.usubRule),
                     Sql(s.pop3Server))
                .arg(s.pop3Port)
                .arg(Sql(s.pop3User), Sql(s.pop3Password))
                .arg(s.leaveOnServer ? 1 : 0)
                .arg(Sql(s.smtpServer))
                .arg(s.smtpPort)
                .arg(Sql(s.separator)));
}

void PassFixture::addFakePop3Responder(qint64 id, const QString& title, int pop3Port, const QString& table)
{
    // Fields not set here keep the ResponderSetup defaults.
    ResponderSetup setup;
    setup.id = id;
    setup.title = title;
    setup.table = table;
    addResponder(setup.useFakePop3(pop3Port));
}

void PassFixture::addMessage(qint64 responderId, const SequenceMessage& m)
{
    // Bound parameters carry subjects and bodies unquoted, and GEN_RESPONDER supplies the ID. On
    // any exception the insert is rolled back and the exception rethrown, so the write transaction
    // is not left open.
    Transaction& t = db.dm().TransWrite;
    t.ensureStarted();
    try {
        Query q(db.dm().dbFBAuto, t);
        q.setSql(QStringLiteral("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE, FOLLOWWHEN, SUBJECT, "
                                "TXTHTML, TXTPLAIN, DELAY) VALUES (GEN_ID(GEN_RESPONDER, 1), :IDRESPONSE, :FOLLOWUP, "
                                ":TITLE, :FOLLOWWHEN, :SUBJECT, :TXTHTML, :TXTPLAIN, :DELAY)"));
        q.setParam(QStringLiteral("IDRESPONSE"), responderId);
        q.setParam(QStringLiteral("FOLLOWUP"), m.followUp);
        q.setParam(QStringLiteral("TITLE"), m.title);
        q.setParam(QStringLiteral("FOLLOWWHEN"), m.followWhen);
        q.setParam(QStringLiteral("SUBJECT"), m.subject);
        q.setParam(QStringLiteral("TXTHTML"), m.html);
        q.setParam(QStringLiteral("TXTPLAIN"), m.plain);
        q.setParam(QStringLiteral("DELAY"), m.delay);
        q.exec();
        t.commit();
    } catch (...) {
        t.rollbackQuietly();
        throw;
    }
}

void PassFixture::addRule(qint64 responderId, const QString& emailTxt, const QString& fieldName)
{
    db.exec(QStringLiteral("INSERT INTO TBLAUTOEXTRACT (ID, IDRESPONSE, EMAILTXT, FLDNAME, INCLUDE) "
                           "VALUES (GEN_ID(GEN_AUTOEXTRACT, 1), %1, %2, %3, 1)")
                .arg(responderId)
                .arg(Sql(emailTxt), Sql(fieldName)));
}

void PassFixture::addSubscriber(const QString& table, const QString& email, int followUp, std::optional<QDate> due)
{
    // The ID is a new uppercase UUID; an empty due writes SQL NULL, otherwise the date is quoted
    // in ISO yyyy-MM-dd form.
    db.exec(QStringLiteral("INSERT INTO %1 (ID, STATUS, EMAIL, FOLLOWUP, FOLLOWUPDATE) VALUES (%2, 0, %3, %4, %5)")
                .arg(table, Sql(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()), Sql(email))
                .arg(followUp)
                .arg(due ? Sql(due->toString(Qt::ISODate)) : QStringLiteral("NULL")));
}

PassRun PassFixture::runPass(RecordingObserver* observer)
{
    // own stands in only when no observer is passed, and it outlives the RunProcessingPass call.
    RecordingObserver own;
    ProcessingOptions options;
    // A zero pause and 3-second timeouts keep each pass short.
    options.pause = std::chrono::milliseconds(0);
    options.timeouts = {std::chrono::milliseconds(3000), std::chrono::milliseconds(3000)};
    options.mailClients = mailClients;
    PassRun run;
    run.result = RunProcessingPass(db.programFolder(), observer ? *observer : own, options);
    // Only the text is copied into run.lines; the full LogLine values stay in run.result.lines.
    for (const LogLine& line : run.result.lines)
        run.lines.append(line.text);
    return run;
}

QList<QVariantMap> PassFixture::rows(const QString& sql)
{
    // The inner scope destroys the Query before the rollback, and the rollback means no read
    // transaction stays open between calls.
    Transaction& t = db.dm().TransRead;
    t.ensureStarted();
    QList<QVariantMap> result;
    {
        Query q(db.dm().dbFBAuto, t);
        q.setSql(sql);
        q.exec();
        while (q.next()) {
            QVariantMap row;
            for (int i = 0; i < q.fieldCount(); ++i) {
                QVariant v = q.field(i).value();
                // Trailing blanks, such as the padding of fixed-width columns, are trimmed so
                // values compare equal to plain literals.
                if (v.typeId() == QMetaType::QString)
                    v = v.toString().trimmed();
                row.insert(q.fieldName(i), v);
            }
            result.append(row);
        }
    }
    t.rollbackQuietly();
    return result;
}

// Fresh Date and Message-ID headers make each message distinct. Bare newlines in the body become
// CRLF, so the body "a\nb" ends up as "a\r\nb\r\n".
QByteArray PersonalMessage(const QString& from, const QString& to, const QString& subject, const QString& body)
{
    QByteArray raw;
    raw += "From: " + from.toUtf8() + "\r\n";
    raw += "To: " + to.toUtf8() + "\r\n";
    raw += "Subject: " + subject.toUtf8() + "\r\n";
    raw += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8() + "\r\n";
    raw += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "@rig.test>\r\n";
    raw += "MIME-Version: 1.0\r\n";
    raw += "Content-Type: text/plain; charset=UTF-8\r\n";
    raw += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    raw += QString(body).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8();
    raw += "\r\n";
    return raw;
}

} // namespace mox::test
