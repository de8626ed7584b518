// Access to the loopback mail rig (Dovecot POP3 + Postfix SMTP) that
// scripts/mailrig/start.sh starts for the end-to-end tests.
//
// The rig describes itself in $MOX_RIG_DIR/rig.env (default
// /tmp/mox-mailrig). Each user's mailbox is a Maildir the tests read and
// fill directly. The rig is one shared set of mailboxes: give the tests that
// use it the CTest property RESOURCE_LOCK mox_mailrig so that `ctest -j`
// never runs two of them at once.
//
// Messages delivered by Postfix are stored by Dovecot with LF line ends;
// deliver() stores the bytes it is given unchanged (POP3 sends CRLF either
// way).
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>

namespace mox::test {

struct RigUser {
    QString name;
    QString address;
    QString login;
    QString password;
};

class MailRig {
public:
    // rig.env is readable and the SMTP port answers.
    static bool available();
    // Reads rig.env once.
    static const MailRig& instance();

    QString host() const { return host_; }
    QString domain() const { return domain_; }
    int pop3Port() const { return pop3Port_; }
    int pop3sPort() const { return pop3sPort_; }
    int smtpPort() const { return smtpPort_; }
    int smtpAuthPort() const { return smtpAuthPort_; }
    int smtpSecurePort() const { return smtpSecurePort_; }
    int smtpsPort() const { return smtpsPort_; }
    int untrustedTlsPort() const { return untrustedTlsPort_; }

    // "responder", "subscriber", "alice", "bob"; throws for other names.
    RigUser user(const QString& name) const;

    // Removes every message of the user's maildir.
    void clearMailbox(const QString& name) const;
    // Raw messages, oldest first (by delivery time, then file name).
    QList<QByteArray> messages(const QString& name) const;
    // Polls until the mailbox holds at least count messages.
    bool waitForMessages(const QString& name, int count, int timeoutMs = 20000) const;
    // Drops a message straight into the maildir's new/ folder, owned and
    // readable like one Dovecot delivered; the next POP3 session sees it.
    void deliver(const QString& name, const QByteArray& rawMessage) const;

private:
    MailRig();
    QString maildir(const QString& name) const;

    QString host_;
    QString domain_;
    int pop3Port_ = 0;
    int pop3sPort_ = 0;
    int smtpPort_ = 0;
    int smtpAuthPort_ = 0;
    int smtpSecurePort_ = 0;
    int smtpsPort_ = 0;
    int untrustedTlsPort_ = 0;
    QString maildirPattern_;
    QStringList users_;
    QString passwordSuffix_;
};

namespace detail {
// Why the rig cannot be used, for the skip or failure message.
std::string rigUnavailableMessage();
// A run that must exercise the mail paths (CI=true) fails instead of skipping.
bool rigRequired();
} // namespace detail

} // namespace mox::test

// First statement of a test body that needs the rig: skips the test with a
// clear message when the rig is not running, but fails it when the
// environment variable CI is "true" (a green CI must mean the mail paths ran).
#define MOX_REQUIRE_RIG()                                                          \
    do {                                                                           \
        if (!::mox::test::MailRig::available()) {                                  \
            if (::mox::test::detail::rigRequired())                                \
                FAIL() << ::mox::test::detail::rigUnavailableMessage();            \
            else                                                                   \
                GTEST_SKIP() << ::mox::test::detail::rigUnavailableMessage();      \
        }                                                                          \
    } while (false)
