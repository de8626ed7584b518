// The tray's report of a real pass run while the main window is hidden:
// subscription requests in the auto-responder's mailbox on the loopback
// mail rig, counted by the pass, named in one notification.
#include "MailRig.h"
#include "MenuFixture.h"

#include "ufrmProcessAR.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace mox::test {
namespace {

class HiddenPassReport : public MenuFixture {
protected:
    void SetUp() override
    {
        MOX_REQUIRE_RIG();
        rig().clearMailbox(QStringLiteral("responder"));
    }
    void TearDown() override
    {
        if (MailRig::available())
            rig().clearMailbox(QStringLiteral("responder"));
    }
    static const MailRig& rig() { return MailRig::instance(); }

    void addRigResponder()
    {
        const RigUser user = rig().user(QStringLiteral("responder"));
        exec("CREATE TABLE EMLNEWS (ID RECID NOT NULL, STATUS INTEGERVALUE, EMAIL EMAILADDR, "
             "FOLLOWUPDATE DATEVALUE, FOLLOWUP INTEGERVALUE, CONSTRAINT PK_EMLNEWS PRIMARY KEY (ID))");
        exec(QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE, FROMEMAIL, FROMNAME, TBLNAME, FLDSTATUS, FLDEMAIL, "
                            "FLDFOLLOWUPDATE, FLDFOLLOWUP, SUBRULE, USUBRULE, SSLVERSION, POP3SERVER, POP3PORTNO, "
                            "POP3USERNAME, POP3PWD, POP3AUTH, POP3SSL, POP3MSG, SMTPSERVER, SMTPPORTNO, SMTPAUTH, "
                            "SMTPSSL, EMAILFLDSEP) VALUES (2, 'News', 'responder@rig.test', 'Mox News', 'EMLNEWS', "
                            "'STATUS', 'EMAIL', 'FOLLOWUPDATE', 'FOLLOWUP', 'subscribe', 'unsubscribe', 3, '%1', %2, "
                            "'%3', '%4', 1, 1, 0, '%1', %5, 1, 1, ':')")
                 .arg(rig().host())
                 .arg(rig().pop3Port())
                 .arg(user.login, user.password)
                 .arg(rig().smtpPort()));
    }
    void deliverRequest(const QByteArray& from, const QByteArray& subject)
    {
        rig().deliver(QStringLiteral("responder"),
                      "From: " + from + "\r\nTo: responder@rig.test\r\nSubject: " + subject +
                          "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHello\r\n");
    }
    void runManualPass()
    {
        // The pass runs inside the window's own event handling: the test
        // only looks in now and then, and closes the window once it is done.
        WhenWindowShows<TfrmProcessAR> pass(
            [](TfrmProcessAR& window) {
                auto* poll = new QTimer(&window);
                QObject::connect(poll, &QTimer::timeout, &window, [&window, poll] {
                    if (!window.logFile().isEmpty() && !window.running()) {
                        poll->stop();
                        window.close();
                    }
                });
                poll->start(50);
            },
            60000);
        menu->RunManualCheck();
        EXPECT_TRUE(pass.happened());
    }
};

TEST_F(HiddenPassReport, SubscriptionsOfAPassRunWhileHiddenAreReportedOnce)
{
    ASSERT_TRUE(startProgram());
    showAndWaitForStart();
    addRigResponder();
    menu->ReloadResponderList();
    QStringList shown;
    menu->setTrayNotifier([&](const QString& title, const QString& text) { shown << title + " | " + text; });

    deliverRequest("Ann <ann@rig.test>", "subscribe");
    deliverRequest("Bob <bob@rig.test>", "Please subscribe me");
    menu->hide();
    runManualPass();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM EMLNEWS").toInt(), 2);
    EXPECT_EQ(shown, QStringList({"Mox Auto Responder | 2 new subscribers"}));

    // The same requests again change nothing: nothing to report.
    shown.clear();
    deliverRequest("Ann <ann@rig.test>", "subscribe");
    runManualPass();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM EMLNEWS").toInt(), 2);
    EXPECT_TRUE(shown.isEmpty()) << shown.join('\n').toStdString();
}

} // namespace
} // namespace mox::test
