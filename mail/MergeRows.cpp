/*
 * Gathers merge values from database rows and hands them to MergeFields. SequenceMergeValues reads
 * the company details and per-sequence texts once. MergeListRow turns one subscriber row into list
 * columns for each merge. MergedMessageFields builds one subscriber's message, merging its HTML
 * and plain bodies separately.
 */
#include "MergeRows.h"

#include "DataModuleAccess.h"
#include "Field.h"

namespace mox {

TCompanyDetails GetCompanyDetails()
{
    TCompanyDetails d;
    try {
        SharedReadQuery q(QStringLiteral("SELECT COMPANYNAME, ADDRESS1, ADDRESS2, ADDRESS3, ADDRESS4, ADDRESS5, CONTACT, "
                                "TELEPHONE, FAX, EMAIL FROM TBLSETUP"));
        q->exec();
        // Only the first settings row is read. With no row, every field stays empty.
        if (q->next()) {
            QString* fields[] = {&d.CompanyName, &d.Address1, &d.Address2, &d.Address3, &d.Address4,
                                 &d.Address5,    &d.Contact,  &d.Telephone, &d.Fax,     &d.Email};
            // The ten pointers follow the ten selected columns in order, so column i lands in the
            // matching field.
            for (int i = 0; i < 10; ++i)
                *fields[i] = q->field(i).asString();
        }
    } catch (const DatabaseError&) {
        // An error part way through returns all-empty details, not the fields read so far.
        return TCompanyDetails();
    }
    return d;
}

TMergeValues SequenceMergeValues(const RowView& autoResponder, const RowView& message)
{
    TMergeValues values;
    values.Company = GetCompanyDetails();
    values.SubRule = autoResponder.text(QStringLiteral("SUBRULE"));
    values.USubRule = autoResponder.text(QStringLiteral("USUBRULE"));
    values.FromEmail = autoResponder.text(QStringLiteral("FROMEMAIL"));
    values.ResponderTitle = message.text(QStringLiteral("TITLE"));
    return values;
}

QString MergeListRow(const TMergeValues& sequenceValues, const RowView& listRow, bool html, const QString& text)
{
    TMergeValues values = sequenceValues;
    // Any list columns already in sequenceValues are dropped, so only this row's columns are
    // merged.
    values.ListRow.clear();
    for (int i = 0; i < listRow.count(); ++i) {
        const QVariant& v = listRow.value(i);
        TListColumn column{listRow.name(i).trimmed().toUpper(), std::nullopt};
        // A NULL value merges as empty text. A byte-array value keeps nullopt, so MergeFields
        // skips it. Any other value is converted through Field.
        if (v.isNull())
            column.Value = QString();
        else if (v.typeId() != QMetaType::QByteArray)
            column.Value = Field(column.Name, v).asString();
        values.ListRow.append(column);
    }
    return MergeFields(values, html, text);
}

QString MergeFields(const RowView& autoResponder, const RowView& message, const RowView& listRow, bool html,
                    const QString& text)
{
    return MergeListRow(SequenceMergeValues(autoResponder, message), listRow, html, text);
}

OutgoingMessageFields MergedMessageFields(const RowView& autoResponder, const RowView& message,
                                          const TMergeValues& sequenceValues, const RowView& listRow,
                                          const QString& address)
{
    OutgoingMessageFields fields;
    fields.fromEmail = autoResponder.text(QStringLiteral("FROMEMAIL"));
    fields.fromName = autoResponder.text(QStringLiteral("FROMNAME"));
    fields.recipient = address;
    // Recipient, returnPath and destEmail all take the same subscriber address.
    fields.returnPath = address;
    fields.destEmail = address;
    fields.subject = message.text(QStringLiteral("SUBJECT"));
    const QString html = message.value(QStringLiteral("TXTHTML")).toString();
    // A body of only blanks is left unset. TXTHTML is merged in HTML mode and TXTPLAIN in plain
    // mode.
    if (!html.trimmed().isEmpty())
        fields.html = MergeListRow(sequenceValues, listRow, true, html);
    const QString plain = message.value(QStringLiteral("TXTPLAIN")).toString();
    if (!plain.trimmed().isEmpty())
        fields.plain = MergeListRow(sequenceValues, listRow, false, plain);
    return fields;
}

} // namespace mox
