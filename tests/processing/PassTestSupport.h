#pragma once
// A database with auto-responders, list tables, sequence messages and
// extraction rules, and a way to run one pass over it without a window and
// read what it logged.
#include "PassObserver.h"
#include "ProcessingOptions.h"
#include "RunProcessingPass.h"
#include "FakeMailClients.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace mox::test {

// One auto-responder row. The defaults describe the rig's "responder"
// mailbox and plain SMTP on the rig; the address columns are set by
// UseRig() / UseFakePop3() and friends.
struct ResponderSetup {
    qint64 id = 2;
    QString title = QStringLiteral("News");
    QString table = QStringLiteral("EMLNEWS");
    QString fromEmail = QStringLiteral("responder@rig.test");
    QString fromName = QStringLiteral("Mox News");
    QString subRule = QStringLiteral("subscribe");
    QString usubRule = QStringLiteral("unsubscribe");
    QString separator = QStringLiteral(":");
    QString pop3Server;
    int pop3Port = 0;
    QString pop3User;
    QString pop3Password;
    bool leaveOnServer = false;
    QString smtpServer;
    int smtpPort = 0;

    // The rig's mailbox of the user and its plain SMTP port.
    ResponderSetup& useRig(const QString& mailbox = QStringLiteral("responder"));
    ResponderSetup& useFakePop3(int port);
    ResponderSetup& useFakeSmtp(int port);
    // The in-process mailbox of this port (FakeMailClients) and its sender.
    ResponderSetup& useFakeClients(int port);
};

struct SequenceMessage {
    int followUp = 1;
    QString title = QStringLiteral("Welcome");
    QString subject = QStringLiteral("Welcome to the news");
    QString html;
    QString plain;
    int followWhen = 0;
    int delay = 0;
};

// What an observer saw of a pass.
class RecordingObserver : public PassObserver {
public:
    void passStarted(ProcessingPass& pass) override { pass_ = &pass; }
    void lineAdded(const LogLine& line) override;

    QList<LogLine> lines;
    // Called after each line, with the pass (for abort requests).
    std::function<void(const LogLine&, ProcessingPass&)> onLine;

private:
    ProcessingPass* pass_ = nullptr;
};

struct PassRun {
    PassResult result;
    QStringList lines; // as the log file holds them

    bool has(const QString& line) const { return lines.contains(line); }
    int indexOf(const QString& line) const { return lines.indexOf(line); }
    int countStartingWith(const QString& prefix) const;
    QString joined() const { return lines.join(QLatin1Char('\n')); }
};

class PassFixture : public ::testing::Test {
protected:
    // A list table as the designer makes it, plus extra columns.
    void createListTable(const QString& name, const QStringList& extraColumns = {});
    void addResponder(const ResponderSetup& setup);
    // An auto-responder of this id and title that reads the fake POP3 server
    // on this port; the rest as ResponderSetup has it.
    void addFakePop3Responder(qint64 id, const QString& title, int pop3Port,
                              const QString& table = QStringLiteral("EMLNEWS"));
    void addMessage(qint64 responderId, const SequenceMessage& message);
    void addRule(qint64 responderId, const QString& emailTxt, const QString& fieldName);
    void addSubscriber(const QString& table, const QString& email, int followUp, std::optional<QDate> due);

    // One pass over the database without a window, with no pause between
    // auto-responders and short mail time-outs; its mail sessions come from
    // mailClients when set, from the real clients otherwise.
    PassRun runPass(RecordingObserver* observer = nullptr);

    QList<QVariantMap> rows(const QString& sql);

    TestDatabase db;
    FakeMailClients* mailClients = nullptr;
};

// A message as a person's mail program sends it: UTF-8 plain text.
QByteArray PersonalMessage(const QString& from, const QString& to, const QString& subject, const QString& body);

// The list row made today by a subscription request from
// subscriber@rig.test, subject "Please subscribe me", whose body gives the
// first name Ann and the city Москва (into FIRSTNAME, CITY and SUBJ).
void expectNewSubscriberFromMoscow(const QVariantMap& row);

// Text to put into a statement as a literal.
QString Sql(const QString& text);

} // namespace mox::test
