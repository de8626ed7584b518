#pragma once
// The placeholders the response editor offers for insertion: the columns of
// the auto-responder's list table as "[COLUMN]", in column order (computed
// columns included), then the fourteen fixed placeholders.
#include <QStringList>

namespace mox {

class TdmFIB;

// "[*Subscribe Text]" ... "[*Your Company Email]" in the order offered.
QStringList FixedMergeTokens();

// The list table's columns, then the fixed placeholders. An auto-responder
// without a list table, or one whose table cannot be read, still gets the
// fixed ones.
QStringList MergeFieldChoices(TdmFIB& dm, qint64 responderId);

} // namespace mox
