#pragma once
// Removing the bounced addresses from a subscriber list: every row of the
// list table whose EMAIL is in the bounced-address register goes, in one
// commit of the data module's shared write transaction.
#include <QString>

namespace mox {

class TdmFIB;

// The question asked before, and the result told after, a purge.
QString PurgeBouncedQuestion();
QString PurgeBouncedResult(long long removed);

// Deletes the bounced addresses from the list table and returns how many
// rows went. The name is checked as a list table first. Throws
// (ListTableError, DatabaseError) after rolling back; the list is then
// unchanged.
long long DeleteBouncedFromList(TdmFIB& dm, const QString& listTable);

} // namespace mox
