// Figures of the mail routines: merging, building a message, sending over
// SMTP with one connection per message (next to Postfix's own smtp-source),
// and reading a mailbox over POP3 on one connection.
#include "BenchSupport.h"
#include "ClientSettings.h"
#include "MailRig.h"
#include "MergeFields.h"
#include "OutgoingMessage.h"
#include "Pop3Client.h"
#include "SmtpClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace mox;
using namespace mox::bench;

namespace {

// Builds HTML of at least bytes characters (QString length, not encoded bytes) by appending
// paragraphs until the limit is passed, so the result runs up to one paragraph plus the closing
// tags over it.
QString sampleHtml(int bytes, int columns)
{
    QString html = "<html><body><h1>[*Your Company Name]</h1>";
    int c = 0;
    while (html.size() < bytes) {
        // Placeholders cycle through FIELD0 to FIELD(columns-1): with 5 columns the sixth
        // paragraph uses FIELD0 again. The company email placeholder is written with escaped angle
        // brackets.
        html += QString("<p>Dear [FIELD%1], thank you for writing to [*Your Company Name] at "
                        "&lt;*Your Company Email&gt;. Lorem ipsum dolor sit amet.</p>\n")
                    .arg(c % columns);
        ++c;
    }
    return html + "</body></html>";
}

OutgoingMessageFields messageFields(const QString& to, const QString& html, const QString& plain)
{
    OutgoingMessageFields f;
    f.fromEmail = "responder@rig.test";
    f.fromName = "Mox Bench";
    f.recipient = to;
    f.returnPath = to;
    f.destEmail = to;
    f.subject = "Benchmark message";
    f.html = html;
    f.plain = plain;
    return f;
}

void mergeAndBuild()
{
    TMergeValues values;
    values.Company.CompanyName = "Mox & Co";
    values.Company.Email = "info@rig.test";
    // Thirty list columns FIELD0 to FIELD29, the same count sampleHtml is asked for, so every
    // placeholder in the text has a value.
    for (int i = 0; i < 30; ++i)
        values.ListRow.append({QString("FIELD%1").arg(i), QString("value %1").arg(i)});
    const QString html = sampleHtml(50 * 1024, 30);
    Stopwatch clock;
    const int merges = 100;
    int size = 0;
    for (int i = 0; i < merges; ++i)
        size += static_cast<int>(MergeFields(values, true, html).size());
    // Total over 100 merges: 250 ms gives 2.5 ms each.
    figure("merge of a 50 KB HTML text with 30 list columns", clock.ms() / merges, "ms each");

    QTemporaryDir dir;
    QFile attachment(dir.filePath("brochure.pdf"));
    attachment.open(QIODevice::WriteOnly);
    QByteArray bytes(1024 * 1024, '\0');
    // Each byte comes from its index, so the attachment is 1 MiB of varied data rather than one
    // repeated value.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7919) & 0xff);
    attachment.write(bytes);
    attachment.close();
    OutgoingMessageFields f = messageFields("alice@rig.test", html, "Plain text body");
    f.attachmentPaths = {attachment.fileName()};
    clock.restart();
    const int builds = 20;
    for (int i = 0; i < builds; ++i)
        size += static_cast<int>(OutgoingMessage(f).serialise().size());
    figure("assembly and serialisation with a 1 MB attachment", clock.ms() / builds, "ms each");
    if (size == 0)
        std::printf("unexpected empty output\n");
}

void smtpAndPop3()
{
    if (!test::MailRig::available()) {
        std::printf("mail rig not running: SMTP and POP3 figures skipped (bash scripts/mailrig/start.sh)\n");
        return;
    }
    const auto& rig = test::MailRig::instance();
    const int count = 500;
    rig.clearMailbox("alice");
    // Serialised once and reused, so the loop below times only connecting, sending and
    // disconnecting.
    const QByteArray raw = OutgoingMessage(messageFields("alice@rig.test", sampleHtml(2000, 5), "Plain text body"))
                               .serialise();
    SmtpSettings smtp;
    smtp.host = rig.host();
    smtp.port = rig.smtpPort();
    const TlsSettings tls = TlsSettingsFor(smtp.host, smtp.port, 1);
    Stopwatch clock;
    // A new client per message, matching smtp-source's one connection per message.
    for (int i = 0; i < count; ++i) {
        SmtpClient client;
        client.configure(smtp, tls);
        client.connect();
        client.send("responder@rig.test", {"alice@rig.test"}, raw);
        client.disconnect();
    }
    // Messages over seconds: 500 in 2500 ms is 200 msg/s.
    const double ours = count / (clock.ms() / 1000);
    figure("SMTP: 500 messages, one connection each", ours, "msg/s");
    // Waits for all 500 to arrive (up to 120 s) and empties the mailbox, so smtp-source's run
    // starts from an empty box.
    rig.waitForMessages("alice", count, 120000);
    rig.clearMailbox("alice");

    QProcess source;
    clock.restart();
    // Same count and message length as ours, to the same mailbox through the same host and port.
    source.start("/usr/sbin/smtp-source",
                 {"-m", QString::number(count), "-l", QString::number(raw.size()), "-f", "responder@rig.test", "-t",
                  "alice@rig.test", QString("%1:%2").arg(rig.host()).arg(rig.smtpPort())});
    source.waitForFinished(300000);
    const double theirs = count / (clock.ms() / 1000);
    figure("smtp-source: 500 messages, one connection each", theirs, "msg/s");
    // Above 1 means our client sent faster.
    figure("  ratio ours / smtp-source", ours / theirs, "");
    rig.waitForMessages("alice", count, 120000);
    rig.clearMailbox("alice");

    rig.clearMailbox("bob");
    // Messages go straight into the mailbox through the rig, so the POP3 timing includes no SMTP
    // sending.
    for (int i = 0; i < count; ++i)
        rig.deliver("bob", raw);
    Pop3Settings pop3;
    pop3.host = rig.host();
    pop3.port = rig.pop3Port();
    pop3.userName = rig.user("bob").login;
    pop3.password = rig.user("bob").password;
    Pop3Client client;
    client.configure(pop3, TlsSettingsFor(pop3.host, pop3.port, 1));
    clock.restart();
    client.connect();
    const int n = client.messageCount();
    qsizetype bytes = 0;
    // POP3 numbers messages from 1; the rate uses the server's count n rather than count.
    for (int i = 1; i <= n; ++i) {
        bytes += client.retrieveHeader(i).size();
        bytes += client.retrieve(i).size();
    }
    client.disconnect();
    figure("POP3: header and full retrieve of 500 messages, one connection", n / (clock.ms() / 1000), "msg/s");
    rig.clearMailbox("bob");
    // Summed sizes show the retrieves returned data.
    if (bytes == 0)
        std::printf("unexpected empty mailbox\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    mergeAndBuild();
    smtpAndPop3();
    // The peak covers both parts, including the builds with the 1 MiB attachment.
    figure("peak resident memory of the benchmark", peakResidentKiB() / 1024.0, "MiB");
    return 0;
}
