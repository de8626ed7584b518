// Subject rules and field extraction, on messages as they arrive.
#include "MessageRules.h"

#include <gtest/gtest.h>

using namespace mox;

namespace {

// Builds a raw plain-text message with fixed From and Date, then the given headers (each ending in
// CRLF), the MIME headers, a blank line and the body.
IncomingMessage Mail(const QByteArray& headers, const QByteArray& body)
{
    return IncomingMessage("From: Ann <ann@rig.test>\r\nDate: Wed, 10 Jun 2026 09:30:00 +0200\r\n" + headers
                           + "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                             "Content-Transfer-Encoding: 8bit\r\n\r\n"
                           + body);
}

} // namespace

TEST(SubjectRules, RuleIsFoundAnywhereIgnoringCaseOfAsciiLetters)
{
    // The rule is trimmed, then looked for as a substring of the subject, so "unsubscribe" matches
    // "subscribe". An empty or blank rule and an empty subject never match, and only ASCII letters
    // fold case.
    struct Case {
        const char* subject;
        const char* rule;
        bool matches;
    } const cases[] = {
        {"Please SUBSCRIBE me", "subscribe", true},
        {"subscribe", "  Subscribe  ", true},
        {"unsubscribe", "subscribe", true}, // why the removal test comes first
        {"Hello", "subscribe", false},
        {"anything", "", false},
        {"anything", "   ", false},
        {"", "subscribe", false},
        {"ПОДПИСКА", "подписка", false}, // only a to z change case
        {"подписка на новости", "подписка", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubjectContainsRule(QString::fromUtf8(c.subject), QString::fromUtf8(c.rule)), c.matches)
            << c.subject << " / " << c.rule;
}

TEST(FieldExtraction, LabelValueStartsRightAfterTheKey)
{
    // The label and separator are trimmed and joined into one key, found case-insensitively
    // anywhere in a line. The value is the trimmed rest of that line, the last matching line wins,
    // and a blank between label and separator breaks the match. A key at the line's end gives an
    // empty string, not nullopt, while a key of blanks gives nullopt.
    struct Case {
        const char* what;
        QStringList lines;
        const char* label;
        const char* separator;
        std::optional<QString> value;
    } const cases[] = {
        {"blank after the separator", {"Name: Ann"}, "Name", ":", QStringLiteral("Ann")},
        {"no blank after the separator", {"Name:Ann"}, "Name", ":", QStringLiteral("Ann")},
        {"label in other case, padded rule", {"NAME:  Ann Lee  "}, "  name ", " : ", QStringLiteral("Ann Lee")},
        {"label inside the line", {"My phone= 555"}, "Phone", "=", QStringLiteral("555")},
        {"blank before the separator", {"phone = 555"}, "Phone", "=", std::nullopt},
        {"last matching line wins", {"City: Oslo", "text", "City: Bergen"}, "City", ":", QStringLiteral("Bergen")},
        {"Cyrillic label and value", {QString::fromUtf8("Город:Москва")}, "Город", ":", QString::fromUtf8("Москва")},
        {"nothing found", {"Hello"}, "Name", ":", std::nullopt},
        {"empty key", {"Hello"}, " ", " ", std::nullopt},
        {"key at the end of the line", {"Name:"}, "Name", ":", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLabelValue(c.lines, QString::fromUtf8(c.label), QString::fromUtf8(c.separator)), c.value)
            << c.what;
}

TEST(FieldExtraction, SeparatorWithLettersMatchesWithoutRegardToCase)
{
    // Letters inside the separator fold case the same way as the label, and again only a to z.
    struct Case {
        const char* what;
        const char* line;
        const char* separator;
        std::optional<QString> value;
    } const cases[] = {
        {"as typed", "Name_is: Ann", "_is:", QStringLiteral("Ann")},
        {"line in capitals", "NAME_IS: Ann", "_is:", QStringLiteral("Ann")},
        {"mixed case on both sides", "name_Is:ann Lee", "_iS:", QStringLiteral("ann Lee")},
        {"other letters do not match", "Name_was: Ann", "_is:", std::nullopt},
        {"only a to z change case", "Name_ЕСТЬ: Ann", "_есть:", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindLabelValue({QString::fromUtf8(c.line)}, QStringLiteral("Name"), QString::fromUtf8(c.separator)),
                  c.value)
            << c.what;
}

TEST(FieldExtraction, TokensTakeSubjectSenderDateAndText)
{
    const IncomingMessage mail = Mail("Subject: Subscribe please\r\n", "Name: Ann\r\nCity: Oslo\r\n");
    EXPECT_EQ(ExtractRuleValue("*email subject", ":", mail), QVariant(QStringLiteral("Subscribe please")));
    // Tokens are trimmed before matching. The address is taken from inside the angle brackets of
    // From.
    EXPECT_EQ(ExtractRuleValue(" *email address ", ":", mail), QVariant(QStringLiteral("ann@rig.test")));
    EXPECT_EQ(ExtractRuleValue("*email text", ":", mail), QVariant(QStringLiteral("Name: Ann\r\nCity: Oslo\r\n")));
    const QDateTime date = ExtractRuleValue("*email date", ":", mail)->toDateTime();
    // 09:30 at +0200 is 07:30 UTC.
    EXPECT_EQ(date.toUTC(), QDateTime(QDate(2026, 6, 10), QTime(7, 30), Qt::UTC));
    // Tokens are exact: in capitals they are labels looked for in the text.
    EXPECT_EQ(ExtractRuleValue("*EMAIL SUBJECT", ":", mail), std::nullopt);
    // A non-token rule is a label searched in the text, here "City: Oslo".
    EXPECT_EQ(ExtractRuleValue("City", ":", mail), QVariant(QStringLiteral("Oslo")));
}

TEST(FieldExtraction, LabelsAreFoundOutsidePartsAndInTheFirstPlainTextPart)
{
    const IncomingMessage mixed("From: ann@rig.test\r\nSubject: subscribe\r\nMIME-Version: 1.0\r\n"
                                "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                                "Name: Preamble\r\n--b\r\nContent-Type: text/plain\r\n\r\nCity: Oslo\r\n--b--\r\n");
    // Text before the first boundary is searched as well as the first text/plain part.
    EXPECT_EQ(ExtractRuleValue("Name", ":", mixed), QVariant(QStringLiteral("Preamble")));
    EXPECT_EQ(ExtractRuleValue("City", ":", mixed), QVariant(QStringLiteral("Oslo")));
    // With no Date header the token still gives a value, an invalid QVariant (NULL), not nullopt.
    EXPECT_FALSE(ExtractRuleValue("*email date", ":", mixed)->isValid()); // no Date field: NULL

    // As an HTML-writing mail program sends it: the typed text only in parts.
    const IncomingMessage alternative(
        "From: bo@rig.test\r\nSubject: subscribe\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n"
        "This is a multi-part message in MIME format.\r\n"
        "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nName: Bo\r\n"
        "--b\r\nContent-Type: text/html\r\n\r\n<p>Name: <b>Bo</b></p><p>City: Rome</p>\r\n--b--\r\n");
    EXPECT_EQ(ExtractRuleValue("Name", ":", alternative), QVariant(QStringLiteral("Bo")));
    // City appears only in the HTML part, which is not searched, so nothing is found.
    EXPECT_EQ(ExtractRuleValue("City", ":", alternative), std::nullopt); // markup is not searched
}
