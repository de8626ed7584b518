#pragma once
// The schema made at first start, in three pieces run in this order.
#include <QString>

namespace mox {

QString SchemaDomains();
QString SchemaGenerators();
QString SchemaTables();

// The settings row inserted after the schema.
QString SettingsRowInsert();
inline constexpr const char* kDatabaseVersion = "DB_1.0";

} // namespace mox
