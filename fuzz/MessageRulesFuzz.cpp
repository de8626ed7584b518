// The subscription rules. Input: a label line, a separator line, a subject
// rule line, then a mail message.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "MessageRules.h"
#include "TextLines.h"

namespace mox::fuzz {

void fuzzMessageRules(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const QString label = input.takeTextLine();
    const QString separator = input.takeTextLine();
    const QString subjectRule = input.takeTextLine();
    const QByteArray raw = input.rest();

    // The raw rest is also checked as plain text, so the rule helpers see input that need not
    // parse as mail.
    const QString text = QString::fromUtf8(raw);
    (void)SubjectContainsRule(text, subjectRule);
    // The checked rule is that upper-casing neither adds nor drops UTF-16 units.
    fuzzCheck(AsciiUpper(text).size() == text.size(), "upper-casing keeps every position");
    if (const std::optional<QString> value = FindLabelValue(SplitLines(text), label, separator))
        fuzzCheck(*value == value->trimmed(), "a label value is trimmed");

    try {
        // Only input the message parser accepts reaches the message-based helpers; a MessageError
        // ends the run without a check.
        const IncomingMessage message(raw);
        (void)SubjectContainsRule(message.subject(), subjectRule);
        (void)RequestTextLines(message);
        (void)ExtractRuleValue(label, separator, message);
        // These four tokens must yield a value whatever the message holds, unlike an ordinary
        // label, which may find nothing.
        for (const char* token : {"*email subject", "*email address", "*email date", "*email text"})
            fuzzCheck(ExtractRuleValue(QString::fromLatin1(token), separator, message).has_value(),
                      "a token always gives a value");
    } catch (const MessageError&) {
    }
}

} // namespace mox::fuzz
