#pragma once
// Objects a database made by an earlier version lacks, added when the
// program connects to it.
namespace mox {

class Database;

// Adds the pass lock table with its row when missing. Several processes may
// connect at the same moment: one adding what another has just added is no
// failure. Other errors are left to the code that uses the object, which
// then reports them.
void AddMissingSchemaObjects(Database& database) noexcept;

} // namespace mox
