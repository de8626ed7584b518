#include "MailingTestSupport.h"

#include "MailError.h"
#include "ProgramFolder.h"

#include <QDateTime>

namespace mox::test {

namespace {

class FaultySender : public MailSender {
public:
    FaultySender(FaultyMailClients& clients, std::unique_ptr<MailSender> inner)
        : clients_(clients), inner_(std::move(inner))
    {
    }

    void connect() override
    {
        if (++clients_.connects == clients_.refuseConnection)
            throw MailError(MailError::Kind::Connection, QStringLiteral("Could not connect to 127.0.0.1:2525."));
        inner_->connect();
    }
    bool connected() const override { return inner_->connected(); }
    void send(const QString& envelopeFrom, const QStringList& recipients, const QByteArray& rawMessage) override
    {
        if (clients_.duringSend)
            clients_.duringSend();
        inner_->send(envelopeFrom, recipients, rawMessage);
        if (clients_.endAfterAccepting > 0 && clients_.outbox().sent.size() >= clients_.endAfterAccepting) {
            clients_.endAfterAccepting = 0;
            throw ProgramEnded{};
        }
    }
    void end() override { inner_->end(); }

private:
    FaultyMailClients& clients_;
    std::unique_ptr<MailSender> inner_;
};

} // namespace

std::unique_ptr<MailboxReader> FaultyMailClients::mailboxReader(const Pop3Settings& settings, const TlsSettings& tls,
                                                                const MailSessionHooks& hooks)
{
    return inner.mailboxReader(settings, tls, hooks);
}

std::unique_ptr<MailSender> FaultyMailClients::mailSender(const SmtpSettings& settings, const TlsSettings& tls,
                                                          const MailSessionHooks& hooks)
{
    return std::make_unique<FaultySender>(*this, inner.mailSender(settings, tls, hooks));
}

void MailingRecorder::lineAdded(const LogLine& line)
{
    lines.append(line.text);
    if (onLine)
        onLine(line.text);
}

int MailingRun::countStartingWith(const QString& prefix) const
{
    int n = 0;
    for (const QString& line : lines)
        n += line.startsWith(prefix) ? 1 : 0;
    return n;
}

MailingFixture::MailingFixture()
{
    SetProgramFolder(db.programFolder());
}

void MailingFixture::addNewsResponder(const ResponderSetup& setup)
{
    createListTable(setup.table, {QStringLiteral("FIRSTNAME VARCHAR(40)")});
    addResponder(setup);
    SequenceMessage special;
    special.followUp = -1;
    special.title = QStringLiteral("Spring sale");
    special.subject = QStringLiteral("Our spring sale");
    special.html = QStringLiteral("<p>Dear [FIRSTNAME], the sale starts on Monday.</p>");
    special.plain = QStringLiteral("Dear [FIRSTNAME], the sale starts on Monday.");
    addMessage(setup.id, special);
}

void MailingFixture::addSubscriberNamed(const QString& email, const QString& firstName)
{
    addSubscriber(QStringLiteral("EMLNEWS"), email, 0, QDate::currentDate());
    db.exec(QStringLiteral("UPDATE EMLNEWS SET FIRSTNAME = %1 WHERE EMAIL = %2").arg(Sql(firstName), Sql(email)));
}

void MailingFixture::addBounced(const QString& email)
{
    db.exec(QStringLiteral("INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID, BOUNCEDATE) VALUES (%1, '1', CURRENT_TIMESTAMP)")
                .arg(Sql(email)));
}

MailingRun MailingFixture::runMailing(const MailingTarget& target, MailClientFactory* mailClients,
                                      MailingRecorder* recorder)
{
    MailingRecorder own;
    MailingRecorder& observer = recorder ? *recorder : own;
    ProcessingOptions options;
    options.timeouts = {std::chrono::milliseconds(5000), std::chrono::milliseconds(5000)};
    options.mailClients = mailClients;
    ListMailing mailing(db.dm(), observer, options);
    mailing.Open(target);
    mailing.OpenList();
    observer.mailing = &mailing;
    MailingRun run;
    run.result = mailing.Run(db.programFolder());
    for (const LogLine& line : run.result.lines)
        run.lines.append(line.text);
    run.failures = observer.failures;
    return run;
}

QList<std::pair<QString, QString>> MailingFixture::history(int followUpNo)
{
    QList<std::pair<QString, QString>> result;
    for (const QVariantMap& row : rows(QStringLiteral("SELECT EMAIL, SENDRESULT FROM TBLEMAILHISTORY WHERE "
                                                      "RESPONSEID = 2 AND FOLLOWUP = %1 ORDER BY DATESENT, EMAIL")
                                           .arg(followUpNo)))
        result.append({row.value("EMAIL").toString(), row.value("SENDRESULT").toString()});
    return result;
}

QStringList MailingFixture::recipients(const FakeOutbox& outbox)
{
    QStringList to;
    for (const SentMessage& message : outbox.sent)
        to.append(message.recipients.join(QLatin1Char(',')));
    return to;
}

} // namespace mox::test
