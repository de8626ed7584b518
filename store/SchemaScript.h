#pragma once
// The schema made at first start, in three pieces run in this order.
#include <QString>

namespace mox {

QString SchemaDomains();
QString SchemaGenerators();
QString SchemaTables();

// The one-row table whose row a processing pass holds locked while it runs
// (no semicolon: also run on its own on an older database), and its row.
QString PassLockTable();
QString PassLockRowInsert();

// The settings row inserted after the schema.
QString SettingsRowInsert();
inline constexpr const char* kDatabaseVersion = "DB_1.0";

} // namespace mox
