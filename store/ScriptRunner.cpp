/*
 * Splits the script at semicolons outside literals and comments and runs each statement in the
 * shared transaction. A data-definition statement is committed at once and a new transaction
 * started on the same object, so later statements see what it made; data statements stay
 * uncommitted for the caller to commit or roll back.
 */
#include "ScriptRunner.h"

#include "Database.h"
#include "SqlText.h"
#include "Transaction.h"
#include "Win1251.h"

#include <ibase.h>

namespace mox {

using namespace Firebird;

void ScriptRunner::executeScript()
{
    for (const QString& statement : SplitStatements(script_)) {
        // Started again for every statement, as a commit below ends it.
        transaction_.ensureStarted();
        IAttachment* att = transaction_.database().attachment();
        fb::Status status;
        const QByteArray text = ToWin1251(statement);
        bool ddl = false;
        try {
            // Prepared without metadata prefetch and executed with no parameters or output, so a
            // script statement cannot take values.
            IStatement* prepared = att->prepare(&status, transaction_.handle(), static_cast<unsigned>(text.size()),
                                                text.constData(), 3, 0);
            try {
                ddl = prepared->getType(&status) == isc_info_sql_stmt_ddl;
                prepared->execute(&status, transaction_.handle(), nullptr, nullptr, nullptr, nullptr);
            } catch (...) {
                // On failure the handle is released locally and the error is passed on; on success
                // free() drops it on the server too.
                prepared->release();
                throw;
            }
            prepared->free(&status);
        } catch (const FbException& e) {
            const DatabaseError error = fb::toDatabaseError(e);
            // The engine's codes are kept and the statement text is appended to the message, so
            // the caller sees which statement failed.
            throw DatabaseError(error.message().toStdString() + "\nStatement: " + statement.toStdString(),
                                error.gdsCode(), error.sqlCode());
        }
        if (ddl) {
            transaction_.commit();
            transaction_.start();
        }
    }
}

} // namespace mox
