#pragma once
// A database with an auto-responder, its list and a special mailing, a way
// to run one mailing without a window and read what it did, and a mail
// factory that adds the faults a real server will not produce on request:
// a connection refused, and the program ending right after the server
// accepted a message.
#include "ListMailing.h"
#include "PassTestSupport.h"

#include <functional>

namespace mox::test {

// Thrown out of a send to stand for the program's end: nothing of the
// program catches it, and only what was committed before remains.
struct ProgramEnded {};

class FaultyMailClients : public MailClientFactory {
public:
    FakeOutbox& outbox() { return inner.outbox; }

    // The connection of this session (1-based, counted over all) is refused.
    int refuseConnection = 0;
    // The program ends right after the server accepted this many messages
    // (counted over all).
    int endAfterAccepting = 0;
    // Called in every send before the server answers.
    std::function<void()> duringSend;

    std::unique_ptr<MailboxReader> mailboxReader(const Pop3Settings& settings, const TlsSettings& tls,
                                                 const MailSessionHooks& hooks) override;
    std::unique_ptr<MailSender> mailSender(const SmtpSettings& settings, const TlsSettings& tls,
                                           const MailSessionHooks& hooks) override;

    FakeMailClients inner;
    int connects = 0;
};

// What an observer saw of a mailing.
class MailingRecorder : public MailingObserver {
public:
    void lineAdded(const LogLine& line) override;
    void runFailed(const QString& message) override { failures.append(message); }

    QStringList lines;
    QStringList failures;
    std::function<void(const QString& line)> onLine;
    // The mailing being run, for abort requests.
    ListMailing* mailing = nullptr;
};

struct MailingRun {
    MailingResult result;
    QStringList lines; // as the log file holds them
    QStringList failures;

    int countStartingWith(const QString& prefix) const;
};

class MailingFixture : public PassFixture {
protected:
    MailingFixture();

    // The auto-responder 2 "News" with list EMLNEWS, which has a FIRSTNAME
    // column, and its special mailing -1; SMTP on the fake clients' port.
    void addNewsResponder(const ResponderSetup& setup);
    void addSubscriberNamed(const QString& email, const QString& firstName);
    void addBounced(const QString& email);

    // One run without a window; the mail sessions come from clients (the
    // real clients when null).
    MailingRun runMailing(const MailingTarget& target, MailClientFactory* clients,
                          MailingRecorder* recorder = nullptr);
    MailingRun runMailing(bool skipAlreadySent, MailClientFactory* clients, MailingRecorder* recorder = nullptr)
    {
        return runMailing({2, -1, skipAlreadySent}, clients, recorder);
    }

    // (EMAIL, SENDRESULT) of the mailing's history, oldest first.
    QList<std::pair<QString, QString>> history(int followUpNo = -1);
    // The addresses each accepted message went to, in sending order.
    static QStringList recipients(const FakeOutbox& outbox);

    FaultyMailClients clients;
};

} // namespace mox::test
