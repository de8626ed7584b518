#pragma once
// Checks a list table name before it becomes part of a statement.
#include <QString>

namespace mox {

// A plain table name: a letter, then letters, digits, "_" or "$", at most
// 63 characters. Such a name cannot change the shape of a statement it is
// written into.
bool IsPlainTableName(const QString& name);

} // namespace mox
