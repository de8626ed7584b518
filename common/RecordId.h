#pragma once
// Text identifiers for RECID columns and the ID column of list tables.
#include <QString>

namespace mox {

// A fresh GUID as 36 upper-case hexadecimal characters in the groups
// 8-4-4-4-12, separated by hyphens, without braces.
QString NewRecordId();

} // namespace mox
