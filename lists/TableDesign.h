#pragma once
// Creating and altering list tables: the designers' work on the server,
// GUI-free. Each step follows the same order: the typed names and sizes are
// checked before anything runs; the missing domains are made and committed
// on their own; then the table statement and its index statements run in
// one transaction, so they land or fail together.
#include "TableDesignStatements.h"

#include "Transaction.h"

namespace mox {

class Database;

class TableDesign {
public:
    // Works through its own transaction on the connection (read committed,
    // waiting for concurrent writers).
    explicit TableDesign(Database& database);
    TableDesign(const TableDesign&) = delete;
    TableDesign& operator=(const TableDesign&) = delete;

    // Throws TableDesignError when the typed name or a new row cannot go
    // into a statement; nothing has run then.
    static void checkCreation(const QString& typedName, const QList<FieldRow>& rows);
    static void checkAlteration(const QString& tableName, const QList<FieldRow>& rows);

    // Creates "EML" + typedName from the rows and returns its name. Throws
    // TableDesignError (a refused design: a check above, or a row without
    // name or type) or DatabaseError (the server's refusal). Domains made
    // before the failure stay; the table and its indexes do not.
    QString createTable(const QString& typedName, const QList<FieldRow>& rows);

    // Adds the non-internal rows to tableName (in any letter case), their
    // indexes numbered after the table's highest index. Fails as
    // createTable does.
    void alterTable(const QString& tableName, const QList<FieldRow>& rows);

    // The present columns of a table as internal rows, in column order.
    QList<FieldRow> presentStructure(const QString& tableName);

private:
    // Makes and commits the domains the rows need that do not exist yet.
    void makeDomains(const QList<FieldRow>& rows);
    // Runs the table statement and then the index statements, committed
    // together; on failure nothing of them stays.
    void runTogether(const TableStatements& statements);
    void run(const QString& statement);

    Database& database_;
    Transaction transaction_;
};

} // namespace mox
