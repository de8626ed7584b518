// The Message-ID of a follow-up: one per auto-responder, message, subscriber
// row and day, the same for the same inputs, and well-formed whatever the
// row id and the From address hold.
#include "OutgoingMessage.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

using namespace mox;

// Each of the four others changes one input of base (responder, sequence number, row id, day). A
// repeat of base equals it, and five distinct ids show that every one of these inputs changes the
// result.
TEST(FollowUpMessageId, SameInputsGiveTheSameIdAndEachInputMatters)
{
    const QDate day(2026, 12, 12);
    const QString base = FollowUpMessageId(2, 1, QStringLiteral("ROW-1"), day, QStringLiteral("news@shop.example"));
    EXPECT_EQ(base, FollowUpMessageId(2, 1, QStringLiteral("ROW-1"), day, QStringLiteral("news@shop.example")));
    const QString others[] = {
        FollowUpMessageId(3, 1, QStringLiteral("ROW-1"), day, QStringLiteral("news@shop.example")),
        FollowUpMessageId(2, 2, QStringLiteral("ROW-1"), day, QStringLiteral("news@shop.example")),
        FollowUpMessageId(2, 1, QStringLiteral("ROW-2"), day, QStringLiteral("news@shop.example")),
        FollowUpMessageId(2, 1, QStringLiteral("ROW-1"), day.addDays(1), QStringLiteral("news@shop.example")),
    };
    QSet<QString> distinct{base};
    for (const QString& other : others)
        distinct.insert(other);
    EXPECT_EQ(distinct.size(), 5);
}

TEST(FollowUpMessageId, IsWellFormedWhateverTheInputsHold)
{
    // Expected shape: "mox.", digits, an optional n before the next digits (the case with sequence
    // number -2 needs it), 24 lower-case hex digits, an eight-digit date, then @ and lower-case
    // dot-separated labels.
    static const QRegularExpression wellFormed(
        QStringLiteral("^mox\\.\\d+\\.n?\\d+\\.[0-9a-f]{24}\\.\\d{8}@[a-z0-9-]+(\\.[a-z0-9-]+)*$"));
    // Each case pairs a row id and From address with the domain expected after @. A valid From
    // domain is lower-cased; no @, two @, a bracketed address or an empty label falls back to
    // localhost. Row ids with brackets and line breaks must still give a matching id.
    struct Case {
        const char* rowId;
        const char* from;
        int sequenceNo;
        const char* domain;
    } const cases[] = {
        {"6F9619FF-8B86-D011-B42D-00C04FC964FF", "news@Shop.Example", 1, "shop.example"},
        {"id with <angle> brackets\r\nX-Injected: yes", "news@shop.example", 3, "shop.example"},
        {"", "no-at-sign", 1, "localhost"},
        {"R", "a@b@evil>.example", -2, "localhost"},
        {"R", "news@[127.0.0.1]", 1, "localhost"},
        {"R", "news@shop..example", 1, "localhost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowId);
        const QString id = FollowUpMessageId(7, c.sequenceNo, QString::fromLatin1(c.rowId), QDate(2026, 1, 31),
                                             QString::fromLatin1(c.from));
        EXPECT_TRUE(wellFormed.match(id).hasMatch()) << id.toStdString();
        EXPECT_TRUE(id.endsWith(QLatin1Char('@') + QString::fromLatin1(c.domain))) << id.toStdString();
        // 31 January 2026 appears as 20260131 right before the @.
        EXPECT_TRUE(id.contains(QStringLiteral(".20260131@")));
    }
}

TEST(FollowUpMessageId, IsTheMessageIdOfTheBuiltMessage)
{
    OutgoingMessageFields fields;
    fields.fromEmail = QStringLiteral("news@shop.example");
    fields.recipient = fields.returnPath = fields.destEmail = QStringLiteral("ann@example.test");
    fields.subject = QStringLiteral("Hello");
    fields.plain = QStringLiteral("Text");
    fields.messageId = FollowUpMessageId(2, 1, QStringLiteral("ROW-1"), QDate(2026, 12, 12), fields.fromEmail);
    const QByteArray raw = OutgoingMessage(fields).serialise();
    // The id is written between angle brackets at the end of a header line.
    EXPECT_TRUE(raw.contains(": <" + fields.messageId.toUtf8() + ">\r\n")) << raw.constData();
    // "Message-" occurs once in the whole message, so no second Message-ID is added beside the
    // given one.
    EXPECT_EQ(raw.count("Message-"), 1) << raw.constData();
}
