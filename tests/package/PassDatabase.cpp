// Test tool: prepares a program folder for one pass of the installed program
// against the loopback mail rig. It creates the database as the desktop
// program does on first start, adds one auto-responder on the rig's
// "responder" mailbox with a welcome message, and puts a subscription
// request from subscriber@rig.test into that mailbox; the pass is then
// expected to add the subscriber and send the welcome.
// Usage: mox_package_pass_database <program folder>
// Exit status: 0 ready, 1 failed, 2 wrong usage, 3 the rig does not answer.
#include "MailRig.h"
#include "PassTestSupport.h"
#include "TdmFIB.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

namespace {

using namespace mox;
using namespace mox::test;

void Prepare(TdmFIB& dm)
{
    ExecCommitted(dm, QStringLiteral("CREATE TABLE EMLNEWS (ID RECID NOT NULL, STATUS INTEGERVALUE, EMAIL EMAILADDR, "
                                     "FOLLOWUPDATE DATEVALUE, FOLLOWUP INTEGERVALUE, "
                                     "CONSTRAINT PK_EMLNEWS PRIMARY KEY (ID))"));
    ResponderSetup s;
    s.useRig();
    ExecCommitted(dm, QStringLiteral(
                          "INSERT INTO TBLAUTORESPONSE (ID, TITLE, FROMEMAIL, FROMNAME, TBLNAME, FLDSTATUS, FLDEMAIL, "
                          "FLDFOLLOWUPDATE, FLDFOLLOWUP, SUBRULE, USUBRULE, SSLVERSION, POP3SERVER, POP3PORTNO, "
                          "POP3USERNAME, POP3PWD, POP3AUTH, POP3SSL, POP3MSG, SMTPSERVER, SMTPPORTNO, SMTPAUTH, SMTPSSL, "
                          "EMAILFLDSEP) VALUES (%1, %2, %3, %4, %5, 'STATUS', 'EMAIL', 'FOLLOWUPDATE', 'FOLLOWUP', %6, "
                          "%7, 3, %8, %9, %10, %11, 1, 1, 0, %12, %13, 1, 1, %14)")
                          .arg(s.id)
                          .arg(Sql(s.title), Sql(s.fromEmail), Sql(s.fromName), Sql(s.table), Sql(s.subRule),
                               Sql(s.usubRule), Sql(s.pop3Server))
                          .arg(s.pop3Port)
                          .arg(Sql(s.pop3User), Sql(s.pop3Password), Sql(s.smtpServer))
                          .arg(s.smtpPort)
                          .arg(Sql(s.separator)));
    ExecCommitted(dm, QStringLiteral("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE, FOLLOWWHEN, SUBJECT, "
                                     "TXTHTML, TXTPLAIN, DELAY) VALUES (GEN_ID(GEN_RESPONDER, 1), %1, 1, 'Welcome', 0, "
                                     "'Welcome to the news', '<p>Welcome</p>', 'Welcome', 0)")
                          .arg(s.id));

    const MailRig& rig = MailRig::instance();
    rig.clearMailbox(QStringLiteral("responder"));
    rig.clearMailbox(QStringLiteral("subscriber"));
    rig.deliver(QStringLiteral("responder"),
                PersonalMessage(QStringLiteral("Sub Scriber <subscriber@rig.test>"), s.fromEmail,
                                QStringLiteral("Please subscribe me"), QStringLiteral("Hello\n")));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: mox_package_pass_database <program folder>\n");
        return 2;
    }
    if (!MailRig::available()) {
        std::fprintf(stderr, "the mail rig does not answer\n");
        return 3;
    }
    const QString folder = QDir(app.arguments().at(1)).absolutePath() + QLatin1Char('/');
    QString problem;
    DataModuleDialogs dialogs;
    dialogs.ask = [](const QString&, const QString&) { return 6; };
    dialogs.inform = [&problem](const QString&, const QString& content) { problem = content; };
    try {
        TdmFIB dm(folder, dialogs);
        if (!dm.DataModuleCreate()) {
            std::fprintf(stderr, "the database could not be created: %s\n", qPrintable(problem));
            return 1;
        }
        Prepare(dm);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
