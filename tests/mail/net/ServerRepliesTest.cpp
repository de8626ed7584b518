// The reply follower on its own: a multi-line SMTP reply is bounded in total,
// not only per line, so a server that never ends its reply cannot grow the
// client's memory.
#include "ServerReplies.h"

#include <gtest/gtest.h>

namespace mox {
namespace {

// Feeds "250-" continuation lines of lineLength bytes each until either the
// fault comes or `lines` were sent, then the final "250 end" line. Returns
// the fault text, empty when the reply was accepted.
QString FeedReply(ServerReplies& replies, qsizetype lineLength, int lines, int* linesTaken = nullptr)
{
    replies.commandSent("EHLO client.test\r\n");
    replies.startTransfer();
    const QByteArray line = "250-" + QByteArray(lineLength - 4, 'x') + "\r\n";
    for (int i = 0; i < lines; ++i) {
        const QString fault = replies.lineReceived(line);
        if (!fault.isEmpty()) {
            if (linesTaken)
                *linesTaken = i;
            return fault;
        }
    }
    if (linesTaken)
        *linesTaken = lines;
    return replies.lineReceived("250 end\r\n");
}

TEST(ServerReplies, MultiLineSmtpReplyIsCappedInTotal)
{
    constexpr qsizetype Cap = ServerReplies::MaxReplySize;
    struct Row {
        const char* what;
        qsizetype lineLength;
        int lines;
        bool accepted;
    };
    const Row table[] = {
        {"an ordinary EHLO reply", 40, 12, true},
        {"just under the cap", 1000, static_cast<int>(Cap / 1000) - 1, true},
        {"just over the cap", 1000, static_cast<int>(Cap / 1000) + 1, false},
        // 200,000 lines of 2 KB: 400 MB if it were all kept.
        {"a reply that never ends", 2000, 200000, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.what);
        ServerReplies replies(MailProtocol::Smtp);
        int taken = 0;
        const QString fault = FeedReply(replies, row.lineLength, row.lines, &taken);
        if (row.accepted) {
            EXPECT_EQ(fault, QString());
            EXPECT_TRUE(replies.lastReply().startsWith(QLatin1String("250 xxx")));
            EXPECT_TRUE(replies.lastReply().endsWith(QLatin1String(" end")));
        } else {
            EXPECT_TRUE(fault.contains(QLatin1String("over-long reply"))) << fault.toStdString();
            // The fault comes as soon as the cap is passed, not at the end.
            EXPECT_LE(taken * row.lineLength, Cap + row.lineLength);
            EXPECT_EQ(replies.lastReply(), QString());
        }
    }
}

TEST(ServerReplies, CapAppliesToEachReplyOnItsOwn)
{
    // Many replies of a long session each stay under the cap: nothing adds up.
    ServerReplies replies(MailProtocol::Smtp);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FeedReply(replies, 1000, 50), QString()) << "reply " << i;
}

} // namespace
} // namespace mox
