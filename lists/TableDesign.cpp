/*
 * Runs the designers' statements through the transaction TableDesign owns. The checks come first
 * and throw before the server is touched. Next the domains are made and committed on their own,
 * and the table with its indexes runs last in a second commit. makeDomains and runTogether each
 * start the transaction when needed and roll it back on any exception before passing the exception
 * on.
 */
#include "TableDesign.h"

#include "ListCatalogue.h"
#include "ListTableName.h"
#include "Query.h"

namespace mox {

namespace {

// An unquoted name stands for the same name in capitals: the form the
// catalogue keeps, which index names must follow to be found again.
QString catalogueName(const QString& tableName)
{
    return tableName.trimmed().toUpper();
}

} // namespace

TableDesign::TableDesign(Database& database)
    : database_(database), transaction_(database, TransactionKind::ReadCommittedWait)
{
}

void TableDesign::checkCreation(const QString& typedName, const QList<FieldRow>& rows)
{
    checkTypedTableName(typedName);
    checkNewFieldRows(rows);
}

void TableDesign::checkAlteration(const QString& tableName, const QList<FieldRow>& rows)
{
    if (!IsPlainTableName(tableName.trimmed()))
        throw TableDesignError(QStringLiteral("The table name \"%1\" is not a plain table name.").arg(tableName));
    checkNewFieldRows(rows);
}

QString TableDesign::createTable(const QString& typedName, const QList<FieldRow>& rows)
{
    checkCreation(typedName, rows);
    makeDomains(rows);
    const TableStatements statements = createTableStatements(typedName, rows);
    runTogether(statements);
    // The returned name is the typed one with the EML prefix, as createTableStatements writes it.
    return QStringLiteral("EML") + typedName;
}

void TableDesign::alterTable(const QString& typedTableName, const QList<FieldRow>& rows)
{
    checkAlteration(typedTableName, rows);
    const QString tableName = catalogueName(typedTableName);
    // The present columns have their domains already; only new rows may
    // need one.
    QList<FieldRow> newRows;
    // Counts the new indexes so that the longest name they will get can be checked before any
    // domain is made.
    int newIndexes = 0;
    for (const FieldRow& row : rows) {
        if (!row.internal) {
            newRows.append(row);
            newIndexes += row.index ? 1 : 0;
        }
    }
    // Numbering carries on after the table's existing indexes; the first number is read once and
    // used both for the check and for the statements.
    const int firstIndexId = nextIndexId(transaction_, tableName);
    checkIndexNames(tableName, firstIndexId, newIndexes);
    makeDomains(newRows);
    const TableStatements statements = alterTableStatements(tableName, rows, firstIndexId);
    runTogether(statements);
}

QList<FieldRow> TableDesign::presentStructure(const QString& typedTableName)
{
    const QString tableName = catalogueName(typedTableName);
    QList<FieldRow> rows;
    for (const CatalogueColumn& column : tableColumns(transaction_, tableName)) {
        bool unique = false;
        // findFieldIndex writes whether the index is unique into unique.
        const bool index = findFieldIndex(transaction_, tableName, column.name, unique);
        rows.append(presentFieldRow(column, index, unique));
    }
    return rows;
}

void TableDesign::makeDomains(const QList<FieldRow>& rows)
{
    transaction_.ensureStarted();
    try {
        for (const DomainNeed& need : domainsNeeded(rows))
            if (!domainExists(transaction_, need.name))
                run(need.statement);
        transaction_.commit();
    } catch (...) {
        transaction_.rollbackQuietly();
        throw;
    }
}

void TableDesign::runTogether(const TableStatements& statements)
{
    transaction_.ensureStarted();
    try {
        run(statements.table);
        for (const QString& index : statements.indexes)
            run(index);
        transaction_.commit();
    } catch (...) {
        // The rollback undoes only this call's statements; domains that makeDomains committed
        // stay.
        transaction_.rollbackQuietly();
        throw;
    }
}

void TableDesign::run(const QString& statement)
{
    Query q(database_, transaction_);
    q.setSql(statement);
    q.exec();
}

} // namespace mox
