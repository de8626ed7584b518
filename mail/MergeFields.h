#pragma once
// Replacing the placeholders of a message text by the company details, the
// auto-responder's values and the subscriber's list row.
#include <QList>
#include <QString>

#include <optional>

namespace mox {

// The company details of the settings row, in the row's column order.
struct TCompanyDetails {
    QString CompanyName;
    QString Address1;
    QString Address2;
    QString Address3;
    QString Address4;
    QString Address5;
    QString Contact;
    QString Telephone;
    QString Fax;
    QString Email;
};

// One column of the subscriber's list row; Value is empty (nullopt) when the
// column could not be read, and such a column is left out of the merge.
struct TListColumn {
    QString Name;
    std::optional<QString> Value;
};

// Everything one merge needs besides the text and the mode.
struct TMergeValues {
    TCompanyDetails Company;
    QString SubRule;        // SUBRULE of the auto-responder
    QString USubRule;       // USUBRULE of the auto-responder
    QString FromEmail;      // FROMEMAIL of the auto-responder
    QString ResponderTitle; // TITLE of the sequence message
    QList<TListColumn> ListRow; // in the row's column order
};

// Returns text with the placeholders replaced: first the fixed "[*...]"
// forms, then (html true) their "&lt;*...&gt;" forms, then for every list
// column "[NAME]" and (html true) "&lt;NAME&gt;". Matching ignores letter
// case; each step works on the result of the one before. Values are trimmed
// at both ends; in HTML mode they are HTML-escaped, because a subscriber's
// values come from incoming mail and must not add markup.
QString MergeFields(const TMergeValues& values, bool html, const QString& text);

} // namespace mox
