// An auto-responder whose list table does not check out costs that
// auto-responder's phase one ERR line and nothing else: its mailbox is not
// read (every message stays on the server), nothing is sent to its list,
// and the next auto-responder is handled as usual.
#include "PassTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

using namespace mox;
using namespace mox::test;

namespace {

enum class AlphaTable { None, WithKey, WithoutKey };

struct ListFault {
    const char* what;
    const char* tableName;    // TBLNAME of the faulty auto-responder
    AlphaTable table;         // what exists under that name
    const char* followUpName; // its FLDFOLLOWUP
    const char* ruleColumn;   // the column an extraction rule fills, if any
    const char* sentence;     // part of the one ERR line of each phase
};

const ListFault Faults[] = {
    {"table name with a quote", "EML'ALPHA", AlphaTable::None, "FOLLOWUP", nullptr,
     "\"EML'ALPHA\" is not a plain table name"},
    {"missing table", "EMLGONE", AlphaTable::None, "FOLLOWUP", nullptr, "The list table EMLGONE does not exist."},
    {"missing follow-up column", "EMLALPHA", AlphaTable::WithKey, "NEXTMSG", nullptr,
     "The list table EMLALPHA has no column NEXTMSG (its follow-up column)."},
    {"extraction rule naming a missing column", "EMLALPHA", AlphaTable::WithKey, "FOLLOWUP", "PHONE",
     "The list table EMLALPHA has no column PHONE (its extraction rule column)."},
    {"table without a primary key", "EMLALPHA", AlphaTable::WithoutKey, "FOLLOWUP", nullptr,
     "The list table EMLALPHA has no primary key"},
};

// Cases print as their description.
void PrintTo(const ListFault& fault, std::ostream* out)
{
    *out << fault.what;
}

constexpr int AlphaPort = 1102;
constexpr int BetaPort = 1103;

class ListTableFaults : public PassFixture, public ::testing::WithParamInterface<ListFault> {
protected:
    void SetUp() override
    {
        mailClients = &fakes;
        const ListFault& fault = GetParam();
        if (fault.table == AlphaTable::WithKey)
            createListTable(QString::fromLatin1(fault.tableName));
        else if (fault.table == AlphaTable::WithoutKey)
            db.exec(QStringLiteral("CREATE TABLE %1 (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, "
                                   "FOLLOWUPDATE DATEVALUE, FOLLOWUP INTEGERVALUE)")
                        .arg(QString::fromLatin1(fault.tableName)));
        if (fault.table != AlphaTable::None)
            addSubscriber(QString::fromLatin1(fault.tableName), QStringLiteral("ann@example.test"), 0,
                          QDate::currentDate());
        addAutoResponder(2, QStringLiteral("Alpha"), QString::fromLatin1(fault.tableName), AlphaPort,
                         QStringLiteral("dave@example.test"));
        db.exec(QStringLiteral("UPDATE TBLAUTORESPONSE SET FLDFOLLOWUP = %1 WHERE ID = 2")
                    .arg(Sql(QString::fromLatin1(fault.followUpName))));
        if (fault.ruleColumn)
            addRule(2, QStringLiteral("Phone"), QString::fromLatin1(fault.ruleColumn));

        createListTable(QStringLiteral("EMLBETA"));
        addAutoResponder(3, QStringLiteral("Beta"), QStringLiteral("EMLBETA"), BetaPort,
                         QStringLiteral("carol@example.test"));
    }

    // An auto-responder with a subscription request waiting in its mailbox
    // and a welcome message due on the day of subscription.
    void addAutoResponder(qint64 id, const QString& title, const QString& table, int port, const QString& requester)
    {
        ResponderSetup setup;
        setup.id = id;
        setup.title = title;
        setup.table = table;
        setup.useFakeClients(port);
        addResponder(setup);
        SequenceMessage welcome;
        welcome.plain = QStringLiteral("Hello");
        addMessage(id, welcome);
        fakes.mailbox(port).messages.append(
            PersonalMessage(requester, QStringLiteral("responder@rig.test"), QStringLiteral("subscribe"), QString()));
    }

    FakeMailClients fakes;
};

// The lines from the heading with this text up to the next heading.
QStringList Section(const PassRun& run, const QString& heading)
{
    const int start = run.indexOf(heading);
    if (start < 0)
        return {};
    int end = start + 1;
    while (end < run.lines.size() && !run.lines.at(end).startsWith(QStringLiteral("AR: ")))
        ++end;
    return run.lines.mid(start, end - start);
}

} // namespace

TEST_P(ListTableFaults, CostTheirAutoRespondersPhasesOneErrorLineEachAndNothingElse)
{
    const QString sentence = QString::fromLatin1(GetParam().sentence);
    const PassRun run = runPass();
    SCOPED_TRACE(run.joined().toStdString());

    const QStringList reading = Section(run, QStringLiteral("AR: Auto responder <b>Alpha</b>")).filter(QStringLiteral("ERR: "));
    ASSERT_EQ(reading.size(), 1);
    EXPECT_TRUE(reading.first().contains(sentence));
    EXPECT_TRUE(reading.first().contains(QStringLiteral("The mailbox is not read")));
    const QStringList sending =
        Section(run, QStringLiteral("AR: Processing Follow-ups <b>Alpha</b>")).filter(QStringLiteral("ERR: "));
    ASSERT_EQ(sending.size(), 1);
    EXPECT_TRUE(sending.first().contains(sentence));
    EXPECT_TRUE(sending.first().contains(QStringLiteral("Nothing is sent")));
    EXPECT_EQ(run.countStartingWith(QStringLiteral("ERR: ")), 2);

    // Alpha's mailbox is left alone, its list sent nothing.
    const FakeMailbox& alpha = fakes.mailbox(AlphaPort);
    EXPECT_EQ(alpha.sessions, 0);
    EXPECT_EQ(alpha.messages.size(), 1);
    EXPECT_TRUE(alpha.removed.isEmpty());
    // Beta's request is stored and answered.
    EXPECT_EQ(rows(QStringLiteral("SELECT EMAIL FROM EMLBETA")).size(), 1);
    EXPECT_TRUE(fakes.mailbox(BetaPort).messages.isEmpty());
    ASSERT_EQ(fakes.outbox.sent.size(), 1);
    EXPECT_EQ(fakes.outbox.sent.first().recipients, QStringList{QStringLiteral("carol@example.test")});
}

INSTANTIATE_TEST_SUITE_P(Faults, ListTableFaults, ::testing::ValuesIn(Faults),
                         [](const ::testing::TestParamInfo<ListFault>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });
