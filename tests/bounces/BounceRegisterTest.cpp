// The bounced-address register without a window: what it lists, and that an
// address taken out of it is sent to again by the next pass and is no longer
// purged from lists.
#include "BounceRegister.h"
#include "BouncePurge.h"
#include "PassTestSupport.h"

#include "Bookkeeping.h"
#include "Dataset.h"
#include "DatasetModel.h"

#include <gtest/gtest.h>

namespace mox::test {
namespace {

// Passed to useFakeClients when the responder is set up in the pass test.
constexpr int MailboxPort = 1110;

// Builds on PassFixture, which supplies db and the pass helpers; the register object is bound to
// that database.
class BounceRegisterTest : public PassFixture {
protected:
    void SetUp() override
    {
        // Points the pass at the fake clients held by this fixture, so sent mail lands in
        // fakes.outbox.
        mailClients = &fakes;
        // The list table the subscribers and the purge use.
        createListTable(QStringLiteral("EMLNEWS"));
    }
    // Values are trimmed because the stored text may carry padding.
    QString field(int row, const char* name) const
    {
        return bounces.dataset().value(row, QLatin1String(name)).toString().trimmed();
    }
    int rowOf(const QString& email) const
    {
        for (int row = 0; row < bounces.rowCount(); ++row)
            if (bounces.email(row) == email)
                return row;
        return -1;
    }
    // Flattens the recipients of every sent message, in send order.
    QStringList sentTo() const
    {
        QStringList addresses;
        for (const SentMessage& sent : fakes.outbox.sent)
            addresses += sent.recipients;
        return addresses;
    }

    FakeMailClients fakes;
    BounceRegister bounces{db.dm()};
};

TEST_F(BounceRegisterTest, ListsEveryAddressInOrderWithTheTextOfItsPhrase)
{
    db.exec("INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('P1', 'undelivered mail')");
    // AddBouncedEmail reports "Email added" on success; the third argument becomes the
    // BOUNCERESULT text.
    EXPECT_EQ(AddBouncedEmail("zed@example.test", "P1", "mox_Dest_Email: zed@example.test"), "Email added");
    EXPECT_EQ(AddBouncedEmail("amy@example.test", "P1", "mox_Dest_Email: amy@example.test"), "Email added");
    // Its phrase has been removed since.
    EXPECT_EQ(AddBouncedEmail("max@example.test", "GONE", "mox_Dest_Email: max@example.test"), "Email added");

    // Rows come back ordered by address: amy, max, zed, not the order they were added.
    bounces.open();
    ASSERT_EQ(bounces.rowCount(), 3);
    EXPECT_EQ(bounces.email(0), "amy@example.test");
    EXPECT_EQ(bounces.email(1), "max@example.test");
    EXPECT_EQ(bounces.email(2), "zed@example.test");
    EXPECT_EQ(field(0, "BOUNCEMSG"), "undelivered mail");
    // max names a phrase id with no row, so its phrase text is empty rather than the row being
    // dropped.
    EXPECT_TRUE(field(1, "BOUNCEMSG").isEmpty());
    EXPECT_EQ(field(2, "BOUNCERESULT"), "mox_Dest_Email: zed@example.test");
    // The date is filled even though AddBouncedEmail is given none.
    EXPECT_TRUE(bounces.dataset().value(0, QStringLiteral("BOUNCEDATE")).toDateTime().isValid());

    // Read-only, but for the viewer of the long text.
    DatasetModel& model = bounces.model();
    for (const char* name : {"EMAIL", "BOUNCEMSG", "BOUNCEDATE"}) {
        const QModelIndex cell = model.index(0, bounces.dataset().fieldIndex(QLatin1String(name)));
        EXPECT_FALSE(model.flags(cell).testFlag(Qt::ItemIsEditable)) << name;
        EXPECT_FALSE(model.setData(cell, QStringLiteral("changed"))) << name;
    }
    // BOUNCERESULT is flagged editable so its long text can be opened, but setData still refuses
    // and the table keeps its value.
    const QModelIndex longText = model.index(0, bounces.dataset().fieldIndex(QStringLiteral("BOUNCERESULT")));
    EXPECT_TRUE(model.flags(longText).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(longText, QStringLiteral("changed")));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLBOUNCEEMAIL WHERE BOUNCERESULT = 'changed'").toInt(), 0);
}

TEST_F(BounceRegisterTest, EmptyRegisterListsNothingAndRemovesNothing)
{
    bounces.open();
    EXPECT_EQ(bounces.rowCount(), 0);
    // Removing an out-of-range row, including -1, reports false on an empty register.
    EXPECT_FALSE(bounces.remove(0));
    EXPECT_FALSE(bounces.remove(-1));
}

// The whole road: a bounced subscriber is skipped; once the address is taken
// out of the register the next pass sends to it, and the purge leaves it.
TEST_F(BounceRegisterTest, AddressTakenOutIsSentToAgainAndNoLongerPurged)
{
    ResponderSetup responder;
    responder.useFakeClients(MailboxPort);
    addResponder(responder);
    SequenceMessage welcome;
    welcome.plain = QStringLiteral("Hello");
    addMessage(2, welcome);
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("back@example.test"), 0, QDate::currentDate());
    addSubscriber(QStringLiteral("EMLNEWS"), QStringLiteral("still@example.test"), 0, QDate::currentDate());
    // Both subscribers are in the register before the first pass, so neither is mailed.
    AddBouncedEmail("back@example.test", "P1", "mox_Dest_Email: back@example.test");
    AddBouncedEmail("still@example.test", "P1", "mox_Dest_Email: still@example.test");

    PassRun run = runPass();
    EXPECT_TRUE(run.has("SMTP: Email previously bounced back@example.test email will not be sent"))
        << run.joined().toStdString();
    EXPECT_TRUE(sentTo().isEmpty());

    bounces.open();
    // remove returns true once the register row is deleted, and the listing no longer has it.
    ASSERT_TRUE(bounces.remove(rowOf("back@example.test")));
    EXPECT_EQ(rowOf("back@example.test"), -1);
    EXPECT_FALSE(IsEmailBounced("back@example.test"));
    EXPECT_TRUE(IsEmailBounced("still@example.test"));

    // Second pass: only the address taken out is mailed; the other is still skipped.
    run = runPass();
    SCOPED_TRACE(run.joined().toStdString());
    EXPECT_EQ(sentTo(), QStringList({"back@example.test"}));
    EXPECT_TRUE(run.has("SMTP: Email previously bounced still@example.test email will not be sent"));

    EXPECT_EQ(DeleteBouncedFromList(db.dm(), "EMLNEWS"), 1);
    const QList<QVariantMap> left = rows("SELECT EMAIL FROM EMLNEWS");
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().value("EMAIL").toString().trimmed(), "back@example.test");
}

} // namespace
} // namespace mox::test
