// Routines that read their input from rows: the client set-up, the merge
// with the company details, and the attachment lookup.
#include "Attachments.h"
#include "ClientSetup.h"
#include "MergeRows.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace mox;

namespace {

// QVariantMap sorts its keys, and keys() and the value iterators follow that order, so names and
// values stay paired.
RowView row(const QVariantMap& values)
{
    return RowView(values.keys(), QVector<QVariant>(values.cbegin(), values.cend()));
}

} // namespace

TEST(ClientSetup, RowValuesSelectTheModesAndBlankPaddingIsDropped)
{
    // Column names are found in any case ("pop3server"), blank padding is trimmed, POP3AUTH 2
    // selects Apop, POP3SSL 3 requires TLS, a null SSLVERSION gives TlsV1, and SMTPSSL 9, outside
    // the known values, leaves SMTP without TLS.
    const RowView r = row({{"pop3server", "127.0.0.1      "}, {"POP3PORTNO", 10110}, {"POP3USERNAME", "ann   "},
                           {"POP3PWD", "pw  "}, {"POP3AUTH", 2}, {"POP3SSL", 3}, {"SSLVERSION", QVariant()},
                           {"SMTPSERVER", "   "}, {"SMTPPORTNO", QVariant()}, {"SMTPUSERNAME", QVariant()},
                           {"SMTPPWD", QVariant()}, {"SMTPAUTH", 0}, {"SMTPSSL", 9}});
    Pop3Settings pop3;
    TlsSettings tls;
    SetupPop3Client(r, pop3, tls);
    EXPECT_EQ(pop3.host, "127.0.0.1");
    EXPECT_EQ(pop3.port, 10110);
    EXPECT_EQ(pop3.userName, "ann");
    EXPECT_EQ(pop3.password, "pw");
    EXPECT_EQ(pop3.authType, Pop3AuthType::Apop);
    EXPECT_EQ(pop3.tlsUse, TlsUse::UseRequireTls);
    // The TLS destination is the trimmed host and the port joined by a colon.
    EXPECT_EQ(tls.destination, "127.0.0.1:10110");
    EXPECT_EQ(tls.method, SslMethod::TlsV1);

    SmtpSettings smtp;
    // The same TLS settings object is filled again; a null SMTPPORTNO leaves port 0 in both.
    SetupSmtpClient(r, smtp, tls);
    EXPECT_TRUE(smtp.host.trimmed().isEmpty()); // the caller reports the missing settings
    EXPECT_EQ(smtp.port, 0);
    EXPECT_EQ(smtp.authType, SmtpAuthType::None);
    EXPECT_EQ(smtp.tlsUse, TlsUse::NoTlsSupport);
    EXPECT_EQ(tls.port, 0); // the shared TLS settings now describe the SMTP server

    // A row lacking the other columns makes the set-up raise DatabaseError.
    EXPECT_THROW(SetupPop3Client(row({{"POP3SERVER", "x"}}), pop3, tls), DatabaseError);
}

TEST(MergeRows, CompanyDetailsListColumnsAndMessageTitleAreMerged)
{
    test::TestDatabase db;
    // The company name is padded on both sides in the table and must be merged trimmed.
    db.exec("UPDATE TBLSETUP SET COMPANYNAME = '  Mox & Co  ', EMAIL = 'info@rig.test'");
    const RowView responder = row({{"SUBRULE", "subscribe   "}, {"USUBRULE", "remove"}, {"FROMEMAIL", "from@rig.test"}});
    const RowView message = row({{"TITLE", "Welcome   "}});
    const RowView list = row({{"ID", "K1"}, {"EMAIL", "ann@rig.test    "}, {"FOLLOWUP", 2},
                              {"FIRST_NAME", "<b>Ann</b>"}, {"JOINED", QDate(2026, 6, 10)}});
    // Plain-text merge: field names are found in any case, row values are trimmed, a date comes
    // out as year-month-day, and a value holding HTML is left as is.
    EXPECT_EQ(MergeFields(responder, message, list, false,
                          "[*Your Company Name] [*your company email] [EMAIL] [first_name] [FOLLOWUP] [JOINED] "
                          "[*Responder Title] [*Subscribe Text]"),
              "Mox & Co info@rig.test ann@rig.test <b>Ann</b> 2 2026-06-10 Welcome subscribe");
    // HTML merge: fields written with escaped brackets are still found, and each value is escaped,
    // "&" and the tags included.
    EXPECT_EQ(MergeFields(responder, message, list, true, "&lt;*Your Company Name&gt; &lt;FIRST_NAME&gt;"),
              "Mox &amp; Co &lt;b&gt;Ann&lt;/b&gt;");
}

TEST(Attachments, ExistingFilesOfTheMessageAreFound)
{
    test::TestDatabase db;
    QTemporaryDir dir;
    const QString present = dir.filePath("price list.pdf");
    QFile f(present);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();
    db.exec("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) VALUES ('A1', 2, 1, '" + present + "')");
    db.exec("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) VALUES ('A2', 2, 1, '" +
            dir.filePath("deleted.pdf") + "')");
    // A3 names an existing file but belongs to follow-up 2, so only A1 qualifies: A2's file does
    // not exist.
    db.exec("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) VALUES ('A3', 2, 2, '" + present + "')");
    QStringList paths;
    EXPECT_TRUE(AddAttachments(2, 1, paths));
    EXPECT_EQ(paths, QStringList({present}));
}
