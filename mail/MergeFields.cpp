/*
 * Merges values into a message text by repeated replacement. The fixed company and auto-responder
 * placeholders are replaced first, then, in HTML mode, their escaped angle-bracket forms, then one
 * placeholder per subscriber list column. Every value is trimmed before it is inserted, and
 * escaped as well in HTML mode.
 */
#include "MergeFields.h"

#include "TextReplace.h"

namespace mox {
namespace {

struct FixedPlaceholder {
    QString name;      // between "*" and the closing bracket
    QString value;
    // This is false only for From Email, so in HTML mode its &lt;*From Email&gt; form is left as
    // it stands.
    bool hasHtmlForm;
};

// In the order the replacements are made.
QList<FixedPlaceholder> fixedPlaceholders(const TMergeValues& values)
{
    const TCompanyDetails& c = values.Company;
    return {
        {QStringLiteral("Your Company Name"), c.CompanyName, true},
        {QStringLiteral("Your Company Address1"), c.Address1, true},
        {QStringLiteral("Your Company Address2"), c.Address2, true},
        {QStringLiteral("Your Company Address3"), c.Address3, true},
        {QStringLiteral("Your Company Address4"), c.Address4, true},
        {QStringLiteral("Your Company Address5"), c.Address5, true},
        {QStringLiteral("Your Company Contact"), c.Contact, true},
        {QStringLiteral("Your Company Telephone"), c.Telephone, true},
        {QStringLiteral("Your Company Fax"), c.Fax, true},
        {QStringLiteral("Your Company Email"), c.Email, true},
        {QStringLiteral("Subscribe Text"), values.SubRule, true},
        {QStringLiteral("Unsubscribe Text"), values.USubRule, true},
        {QStringLiteral("From Email"), values.FromEmail, false},
        {QStringLiteral("Responder Title"), values.ResponderTitle, true},
    };
}

QString htmlEscaped(const QString& value)
{
    QString result;
    result.reserve(value.size());
    // Five characters are escaped: &, <, >, the double quote and the single quote. For example,
    // A<B becomes A&lt;B.
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'&': result += QStringLiteral("&amp;"); break;
        case u'<': result += QStringLiteral("&lt;"); break;
        case u'>': result += QStringLiteral("&gt;"); break;
        case u'"': result += QStringLiteral("&quot;"); break;
        case u'\'': result += QStringLiteral("&#39;"); break;
        default: result += c;
        }
    }
    return result;
}

QString insertable(const QString& value, bool html)
{
    // Trimming comes first, so "  Tom & Co " becomes "Tom & Co" in plain mode and "Tom &amp; Co"
    // in HTML mode.
    const QString trimmed = value.trimmed();
    return html ? htmlEscaped(trimmed) : trimmed;
}

QString bracketForm(const QString& name) { return u'[' + name + u']'; }
// Matches angle brackets as they appear escaped in HTML text: the name *Fax gives &lt;*Fax&gt;.
QString htmlForm(const QString& name) { return QStringLiteral("&lt;") + name + QStringLiteral("&gt;"); }

} // namespace

QString MergeFields(const TMergeValues& values, bool html, const QString& text)
{
    QString merged = text;
    const QList<FixedPlaceholder> fixed = fixedPlaceholders(values);

    for (const FixedPlaceholder& p : fixed)
        merged = ReplaceTextAll(merged, bracketForm(u'*' + p.name), insertable(p.value, html));

    if (html) {
        for (const FixedPlaceholder& p : fixed) {
            if (p.hasHtmlForm)
                merged = ReplaceTextAll(merged, htmlForm(u'*' + p.name), insertable(p.value, html));
        }
    }

    for (const TListColumn& column : values.ListRow) {
        // A column whose value could not be read (nullopt) or whose name is blank is skipped, and
        // its placeholders stay in the text.
        if (!column.Value || column.Name.trimmed().isEmpty())
            continue;
        // Names are sought trimmed and in upper case, so a column " email " is sought as [EMAIL].
        const QString name = column.Name.trimmed().toUpper();
        const QString value = insertable(*column.Value, html);
        merged = ReplaceTextAll(merged, bracketForm(name), value);
        if (html)
            merged = ReplaceTextAll(merged, htmlForm(name), value);
    }
    return merged;
}

} // namespace mox
