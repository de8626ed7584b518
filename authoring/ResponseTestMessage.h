#pragma once
// The response editor's test message: the message being edited, laid out as
// every sequence message is, sent through the auto-responder's SMTP account
// to one typed address. The bodies go out as stored, placeholders and all;
// the Return-Path line carries the auto-responder's own address.
#include <QString>

#include <stdexcept>

namespace mox {

class MailClientFactory;
class TdmFIB;

struct ResponseTestContent {
    QString subject; // as now in the subject box
    QString html;
    QString plain;
};

class ResponseTestError : public std::runtime_error {
public:
    // Before: reading the auto-responder, building the message or
    // connecting. While: the server refused or lost the message itself.
    enum class Stage { BeforeSending, WhileSending };
    ResponseTestError(Stage stage, const QString& text)
        : std::runtime_error(text.toStdString()), stage_(stage)
    {
    }
    Stage stage() const { return stage_; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    Stage stage_;
};

// Sends the message (with the attachments of message followUpNo that
// exist) to address. False, with nothing sent, when the auto-responder has
// no SMTP server; throws ResponseTestError when it fails. The session is
// always ended.
bool SendResponseTestMessage(TdmFIB& dm, MailClientFactory& clients, int responderId, int followUpNo,
                             const ResponseTestContent& content, const QString& address);

} // namespace mox
