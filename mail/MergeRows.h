#pragma once
// The database side of the merge: company details from the settings row,
// and MergeFields over the auto-responder, message and list rows.
#include "MergeFields.h"
#include "OutgoingMessage.h"
#include "RowView.h"

namespace mox {

// The company details of the settings row. A database error is swallowed
// and leaves the fields empty.
TCompanyDetails GetCompanyDetails();

// What is the same for every subscriber of one sequence message: the
// company details (read here, once), the auto-responder's rules and sender,
// and the message's title. ListRow is left empty.
TMergeValues SequenceMergeValues(const RowView& autoResponder, const RowView& message);

// Merges one text for one subscriber: sequenceValues with the subscriber's
// list row. A list column whose value cannot be read as text is skipped.
QString MergeListRow(const TMergeValues& sequenceValues, const RowView& listRow, bool html, const QString& text);

// One subscriber's copy of a sequence message or mailing: the sender from
// the auto-responder row, the subject, and both bodies merged with the list
// row (a blank body stays out). Attachments and the Message-ID are the
// caller's to add.
OutgoingMessageFields MergedMessageFields(const RowView& autoResponder, const RowView& message,
                                          const TMergeValues& sequenceValues, const RowView& listRow,
                                          const QString& address);

// Merges one text for one recipient; the company details are read once per
// call. A list column whose value cannot be read as text is skipped.
QString MergeFields(const RowView& autoResponder, const RowView& message, const RowView& listRow, bool html,
                    const QString& text);

} // namespace mox
