// The send window offscreen: the count on opening, a run's lines in the
// progress list, Start again, the "ERROR" box when the list cannot be opened
// or a run has to end, Abort and closing during a run, and the window
// closing by itself without SMTP settings.
#include "EventWait.h"
#include "MailingTestSupport.h"
#include "MessageBox.h"
#include "ufrmsendmailing.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace mox::test {
namespace {

class SendWindow : public MailingFixture {
protected:
    SendWindow()
    {
        previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.append(request);
            return int(MsgResult::Ok);
        });
        ResponderSetup setup;
        addNewsResponder(setup.useFakeSmtp(2525));
        addSubscriberNamed("ann@example.com", "Ann");
        addSubscriberNamed("bob@example.com", "Bob");
        addSubscriberNamed("zoe@example.com", "Zoe");
        options.mailClients = &clients;
    }
    ~SendWindow() override { SetMessageBoxResponder(previous_); }

    std::unique_ptr<TfrmSendMailing> openWindow(bool skipAlreadySent = false)
    {
        auto window = std::make_unique<TfrmSendMailing>(db.dm(), nullptr, options);
        window->ResponderId = 2;
        window->FollowUpNo = -1;
        window->SkipAlreadySent = skipAlreadySent;
        window->show();
        WaitUntil([&] { return window->lblTotal->text() != "Total emails to send: 0" || !boxes.isEmpty()
                               || !window->isVisible(); },
                  5000);
        return window;
    }

    static QStringList shownLines(const TfrmSendMailing& window)
    {
        const QAbstractItemModel* model = window.ProgStatus->model();
        QStringList lines;
        for (int row = 0; row < model->rowCount(); ++row)
            lines << model->index(row, 0).data().toString();
        return lines;
    }

    ProcessingOptions options;
    QList<MessageBoxRequest> boxes;

private:
    MessageBoxResponder previous_;
};

TEST_F(SendWindow, ShowsTheCountRunsOnStartAndCanRunAgain)
{
    addBounced("bob@example.com");
    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), "Sending Special Mailing");
    EXPECT_EQ(window->lblTotal->text(), "Total emails to send: 3") << "bounced addresses are counted";

    window->btnStart->click();
    EXPECT_EQ(shownLines(*window),
              (QStringList{"SMTP: Setting SMTP connection details", "SMTP: Email sent to ann@example.com",
                           "SMTP: Email previously bounced bob@example.com email will not be sent",
                           "SMTP: Email sent to zoe@example.com", "FINISH: Operation complete"}));
    EXPECT_EQ(window->ProgStatus->currentIndex().row(), 4) << "the newest line is selected";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->btnStart->isEnabled());
    EXPECT_FALSE(window->logFile().isEmpty());
    EXPECT_TRUE(boxes.isEmpty());

    // A second run starts from an empty progress list and, on a first run,
    // sends again.
    window->btnStart->click();
    EXPECT_EQ(shownLines(*window).size(), 5);
    EXPECT_EQ(clients.outbox().sent.size(), 4);
}

TEST_F(SendWindow, RestartSkipsThoseAlreadySent)
{
    runMailing(false, &clients);
    clients.outbox().sent.clear();
    auto window = openWindow(true);
    window->btnStart->click();
    EXPECT_TRUE(clients.outbox().sent.isEmpty());
    EXPECT_EQ(shownLines(*window).count("SMTP: Email has already been sent to email address bob@example.com Skipping"), 1);
}

TEST_F(SendWindow, ListThatCannotBeOpenedIsAnErrorAndTheWindowCloses)
{
    db.exec("UPDATE TBLAUTORESPONSE SET TBLNAME = '' WHERE ID = 2");
    auto window = openWindow();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().instruction, "ERROR");
    EXPECT_TRUE(boxes.first().content.contains("not a plain table name")) << boxes.first().content.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !window->isVisible(); }, 5000));
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(SendWindow, FailureThatEndsARunIsShownUnderErrorAndTheRunStillFinishes)
{
    clients.refuseConnection = 2;
    auto window = openWindow();
    window->btnStart->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.first().instruction, "ERROR");
    EXPECT_EQ(boxes.first().content, "Could not connect to 127.0.0.1:2525.");
    EXPECT_EQ(shownLines(*window).last(), "FINISH: Operation complete");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SendWindow, AbortFinishesTheSubscriberInHandThenCloses)
{
    auto window = openWindow();
    clients.duringSend = [&] {
        if (clients.outbox().sent.size() == 1)
            window->btnAbort->click();
    };
    window->btnStart->click();
    EXPECT_EQ(recipients(clients.outbox()), (QStringList{"ann@example.com", "bob@example.com"}));
    EXPECT_EQ(history().size(), 2);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->logFile().isEmpty());
}

TEST_F(SendWindow, ClosingDuringARunWaitsForItsEnd)
{
    auto window = openWindow();
    clients.duringSend = [&] {
        if (clients.outbox().sent.isEmpty()) {
            window->close();
            EXPECT_TRUE(window->isVisible());
        }
    };
    window->btnStart->click();
    EXPECT_EQ(clients.outbox().sent.size(), 3) << "closing does not stop the run";
    EXPECT_FALSE(window->isVisible());
}

TEST_F(SendWindow, WithoutSmtpSettingsTheWindowClosesAtStart)
{
    db.exec("UPDATE TBLAUTORESPONSE SET SMTPSERVER = '' WHERE ID = 2");
    auto window = openWindow();
    window->btnStart->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->logFile().isEmpty());
    EXPECT_TRUE(clients.outbox().sent.isEmpty());
}

TEST_F(SendWindow, AbortWithoutARunCloses)
{
    auto window = openWindow();
    window->btnAbort->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(clients.outbox().sent.isEmpty());
}

} // namespace
} // namespace mox::test
