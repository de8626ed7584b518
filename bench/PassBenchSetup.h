#pragma once
// Database setup shared by the benchmarks of the processing pass: a data
// module that answers its own questions, statements run one commit each,
// list tables as the designer makes them (with two merge columns),
// auto-responders, their welcome message and list rows due for it.
#include "ProcessingOptions.h"
#include "TdmFIB.h"

#include <QString>

namespace mox::bench {

// Yes to every question; errors printed.
DataModuleDialogs quietDialogs();

// One statement in its own committed transaction.
void exec(TdmFIB& dm, const QString& sql);
// The first column of the first row of a count.
int countOf(TdmFIB& dm, const QString& sql);

QString newId();

// A list table with FIRSTNAME and CITY besides the working columns.
void createList(TdmFIB& dm, const QString& name);

struct BenchResponder {
    qint64 id = 0;
    QString title;
    QString table;
    QString pop3Server; // blank: no mailbox
    int pop3Port = 0;
    QString smtpServer; // blank: no sending
    int smtpPort = 0;
};
void addResponder(TdmFIB& dm, const BenchResponder& responder);

// Sequence message 1, due on the day of subscription.
void addWelcome(TdmFIB& dm, qint64 messageId, qint64 responderId, const QString& html, const QString& plain = QString());

// Rows for bob@rig.test (Bob, Springfield), due today for message 1.
void addDueRows(TdmFIB& dm, const QString& table, int count);

// No pause between auto-responders: the fixed pause is not what is measured.
ProcessingOptions quickOptions(MailClientFactory* clients = nullptr);

} // namespace mox::bench
