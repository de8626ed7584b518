// The merge of placeholders. Input: a line "1" for HTML (anything else for
// plain text), ten company detail lines, the subscribe and unsubscribe
// texts, the sender address and the message title, then list columns as
// "NAME=value" lines ("NAME" alone: a column that could not be read) up to
// an empty line, then the message text.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "MergeFields.h"

namespace mox::fuzz {
namespace {

TMergeValues valuesFrom(FuzzInput& input)
{
    TMergeValues values;
    TCompanyDetails& c = values.Company;
    for (QString* field : {&c.CompanyName, &c.Address1, &c.Address2, &c.Address3, &c.Address4, &c.Address5,
                           &c.Contact, &c.Telephone, &c.Fax, &c.Email, &values.SubRule, &values.USubRule,
                           &values.FromEmail, &values.ResponderTitle})
        *field = input.takeTextLine();
    for (QString line = input.takeTextLine(); !line.isEmpty(); line = input.takeTextLine()) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            values.ListRow.append({line, std::nullopt});
        else
            values.ListRow.append({line.left(equals), line.mid(equals + 1)});
    }
    return values;
}

} // namespace

void fuzzMergeFields(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    const bool html = input.takeLine() == "1";
    const TMergeValues values = valuesFrom(input);
    const QString text = QString::fromUtf8(input.rest());

    const QString merged = MergeFields(values, html, text);
    // Every placeholder starts with "[" or, in HTML, "&lt;".
    if (!text.contains(QLatin1Char('[')) && !text.contains(QLatin1String("&lt;"), Qt::CaseInsensitive))
        fuzzCheck(merged == text, "a text without placeholders stays as it is");
}

} // namespace mox::fuzz
