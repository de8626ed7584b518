#pragma once
// Removing an auto-responder: its rows in the tables that hang on it, then
// (when the user agrees) the list table that held its subscribers.
#include <QString>

#include <stdexcept>

namespace mox {

class TdmFIB;

class ResponderRemovalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// In the shared write transaction, committed as one: the extraction rules,
// the send history, the messages and the auto-responder row itself. The
// attachment rows of its messages, the removal records and the bounced
// addresses stay. Throws the database's error after rolling back.
void removeResponderRows(TdmFIB& dm, int responderId);

// Whether any auto-responder (still) names this list table.
bool listTableInUse(TdmFIB& dm, const QString& tableName);

// Drops the list table in its own commit of the shared write transaction.
// Only a list table may go: a name that is not plain or does not start with
// "EML" raises ResponderRemovalError and nothing is dropped.
void dropListTable(TdmFIB& dm, const QString& tableName);

} // namespace mox
