/*
 * Tests MergeFields, which fills a text with values from TMergeValues. Fixed [*...] placeholders
 * take the company details and settings, and [NAME] placeholders take the columns of the
 * subscriber's list row. The cases show fixed placeholders replaced before list columns, letter
 * case ignored in names, every occurrence replaced and unknown names left alone. In HTML mode the
 * &lt;...&gt; forms are replaced too and inserted values are HTML-escaped.
 */
#include "MergeFields.h"

#include <gtest/gtest.h>

namespace mox {
namespace {

TMergeValues sampleValues()
{
    TMergeValues v;
    // Leading and trailing blanks are expected to be trimmed from the company name, and its &
    // escaped in HTML mode.
    v.Company.CompanyName = "  Acme & Sons  ";
    v.Company.Address1 = "1 Main St";
    v.Company.Address2 = "Suite 2";
    v.Company.Address3 = "Springfield";
    v.Company.Address4 = "Region";
    v.Company.Address5 = "Country";
    v.Company.Contact = "O'Neil \"Bob\"";
    v.Company.Telephone = "555-0100";
    v.Company.Fax = "555-0199";
    v.Company.Email = "info@acme.test";
    v.SubRule = "subscribe";
    v.USubRule = "unsubscribe";
    v.FromEmail = "news@acme.test";
    // Holds a list placeholder, to show that fixed values are searched for list placeholders
    // afterwards.
    v.ResponderTitle = "Hello [CITY]";
    // BROKEN has no value, so its placeholder stays in the text. NOTE, ECHO and ESCAPED hold
    // placeholder-like text that must not be replaced again once inserted.
    v.ListRow = {
        {"ID", QString("4F1C")},
        {"EMAIL", QString("  ann@x.test ")},
        {"FIRSTNAME", QString("<b>Ann</b>")},
        {"NOTE", QString("[*Your Company Fax]")},
        {"BROKEN", std::nullopt},
        {"city", QString("Oslo")},
        {"ECHO", QString("[ECHO]")},
        {"ESCAPED", QString("&lt;FIRSTNAME&gt;")},
    };
    return v;
}

// html selects HTML mode; text is the input and expected the merged result.
struct MergeCase {
    const char* name;
    bool html;
    QString text;
    QString expected;
};

TEST(MergeFields, ReplacesPlaceholdersInOrder)
{
    // Order matters in two cases. NOTE's value keeps [*Your Company Fax] because fixed
    // placeholders are done first, while the responder title's [CITY] becomes Oslo because list
    // placeholders come after.
    const MergeCase cases[] = {
        {"plain leaves the HTML form", false, "&lt;*Your Company Name&gt;", "&lt;*Your Company Name&gt;"},
        {"HTML replaces the HTML form", true, "&lt;*Your Company Name&gt;", "Acme &amp; Sons"},
        {"company name trimmed, plain as it is", false, "[*Your Company Name]!", "Acme & Sons!"},
        {"every fixed bracket form", false,
         "[*Your Company Name]|[*Your Company Address1]|[*Your Company Address2]|[*Your Company Address3]|"
         "[*Your Company Address4]|[*Your Company Address5]|[*Your Company Contact]|[*Your Company Telephone]|"
         "[*Your Company Fax]|[*Your Company Email]|[*Subscribe Text]|[*Unsubscribe Text]|[*From Email]|"
         "[*Responder Title]",
         "Acme & Sons|1 Main St|Suite 2|Springfield|Region|Country|O'Neil \"Bob\"|555-0100|555-0199|"
         "info@acme.test|subscribe|unsubscribe|news@acme.test|Hello Oslo"},
        {"every fixed HTML form", true,
         "&lt;*Your Company Name&gt;|&lt;*Your Company Address1&gt;|&lt;*Your Company Address2&gt;|"
         "&lt;*Your Company Address3&gt;|&lt;*Your Company Address4&gt;|&lt;*Your Company Address5&gt;|"
         "&lt;*Your Company Contact&gt;|&lt;*Your Company Telephone&gt;|&lt;*Your Company Fax&gt;|"
         "&lt;*Your Company Email&gt;|&lt;*Subscribe Text&gt;|&lt;*Unsubscribe Text&gt;|&lt;*Responder Title&gt;",
         "Acme &amp; Sons|1 Main St|Suite 2|Springfield|Region|Country|O&#39;Neil &quot;Bob&quot;|555-0100|"
         "555-0199|info@acme.test|subscribe|unsubscribe|Hello Oslo"},
        {"sender address has no HTML form", true, "&lt;*From Email&gt;", "&lt;*From Email&gt;"},
        {"sender address has no HTML form (plain)", false, "&lt;*From Email&gt;", "&lt;*From Email&gt;"},
        {"company address and list EMAIL never clash", false, "[*Your Company Email] / [EMAIL]",
         "info@acme.test / ann@x.test"},
        {"placeholders match in any letter case", false, "[*your company FAX] [email] [City]",
         "555-0199 ann@x.test Oslo"},
        {"every occurrence", false, "[CITY], [city], [CiTy]", "Oslo, Oslo, Oslo"},
        {"fixed placeholder inside a list value stays", false, "[NOTE]", "[*Your Company Fax]"},
        {"list placeholder inside a fixed value is replaced later", false, "[*Responder Title]", "Hello Oslo"},
        {"a value is not searched again for its own placeholder", false, "[ECHO]-[ECHO]", "[ECHO]-[ECHO]"},
        {"misspelt and unknown placeholders stay", false, "[*Your Compny Name] [NOSUCH] &lt;CITY&gt;",
         "[*Your Compny Name] [NOSUCH] &lt;CITY&gt;"},
        {"unreadable column is skipped", false, "[BROKEN] [ID]", "[BROKEN] 4F1C"},
        {"list HTML form in HTML mode", true, "&lt;CITY&gt; &lt;email&gt;", "Oslo ann@x.test"},
        {"HTML mode escapes subscriber values", true, "Hi [FIRSTNAME]", "Hi &lt;b&gt;Ann&lt;/b&gt;"},
        {"plain mode inserts values as they are", false, "Hi [FIRSTNAME]", "Hi <b>Ann</b>"},
        {"escaped value cannot smuggle markup", true, "[ESCAPED]", "&amp;lt;FIRSTNAME&amp;gt;"},
        {"text without placeholders", true, "<p>Nothing to merge</p>", "<p>Nothing to merge</p>"},
    };
    const TMergeValues values = sampleValues();
    for (const MergeCase& c : cases)
        EXPECT_EQ(MergeFields(values, c.html, c.text), c.expected) << c.name;
}

TEST(MergeFields, EmptyCompanyDetailsLeaveEmptyTexts)
{
    // A default TMergeValues has empty company details, so both forms of each fixed placeholder
    // become empty text and only the full stop remains.
    TMergeValues values; // as after an unreadable settings row
    EXPECT_EQ(MergeFields(values, true, "[*Your Company Name]&lt;*Your Company Fax&gt;."), ".");
}

} // namespace
} // namespace mox
