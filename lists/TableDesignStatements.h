#pragma once
// The field rows of the list table designers and the statements made from
// them: the domains the rows need, the CREATE TABLE or ALTER TABLE
// statement, and the index statements with their numbered names. Also the
// checks that keep typed names and sizes from ever shaping a statement.
// Pure text work; running the statements is TableDesign's job.
#include "ListCatalogue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace mox {

// The captions of the field types, as the grid's drop-down offers them.
namespace FieldTypes {
inline const QString Boolean = QStringLiteral("Boolean");
inline const QString Char = QStringLiteral("Char");
inline const QString Date = QStringLiteral("Date");
inline const QString DateTime = QStringLiteral("Date/Time");
inline const QString Decimal = QStringLiteral("Decimal");
inline const QString Integer = QStringLiteral("Integer");
inline const QString Memo = QStringLiteral("Memo");
} // namespace FieldTypes
QStringList fieldTypeNames();

// One row of the field grid. An internal row stands for a column the table
// has (or always gets); only the other rows add columns.
struct FieldRow {
    QString name;
    QString type; // one of fieldTypeNames(), or empty when not set or unknown
    int size = 0;
    int decimals = 0;
    bool index = false;
    bool unique = false;
    bool internal = false;

    bool operator==(const FieldRow&) const = default;
};

// The five fixed rows every new list table starts with.
QList<FieldRow> defaultFieldRows();

// A design the designers refuse; the text says why, for the user.
class TableDesignError : public std::runtime_error {
public:
    explicit TableDesignError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The refusal of a row without a name or a type.
QString missingNameOrTypeMessage();

// Longest typed table name: "PK_EML" + the name must fit the server's
// 31-character names.
inline constexpr int kMaxTypedTableName = 25;
inline constexpr int kMaxFieldName = 30;
inline constexpr int kMaxIdentifier = 31;

// Throws TableDesignError unless the typed name is capital letters, digits
// and "_",
// starts with a letter, and leaves room for every name made from it.
void checkTypedTableName(const QString& typedName);
// Throws TableDesignError for a new row (not internal, with a name and a
// type) whose name or size cannot go into a statement. Rows without a name
// or type are left to the statement building, which refuses them.
void checkNewFieldRows(const QList<FieldRow>& rows);

// Throws TableDesignError when the last of count index names numbered from
// first after prefix would be longer than the server's names.
void checkIndexNames(const QString& prefix, int first, int count);

// A domain a row needs: its name and the statement that makes it.
struct DomainNeed {
    QString name;
    QString statement;
};
// The domains of the Char and Decimal rows, each once, in row order. Rows
// whose size could not make a valid domain are passed over.
QList<DomainNeed> domainsNeeded(const QList<FieldRow>& rows);

// The domain a column of the row is declared on; empty for an empty or
// unknown type.
QString columnDomain(const FieldRow& row);

// The counter written with two digits ("0" + k below 10, else k as is).
QString twoDigitNumber(int counter);

struct TableStatements {
    QString table;
    QStringList indexes; // in the order they are to run
};

// The statements that create "EML" + typedName from the rows: the five
// fixed columns, then a column per non-internal row, the primary key on ID,
// and an index per checked Index box (internal rows other than ID
// included), numbered from 01. Throws TableDesignError for a row without
// name or type, or an index name too long.
TableStatements createTableStatements(const QString& typedName, const QList<FieldRow>& rows);

// The statements that add the non-internal rows to tableName, their indexes
// numbered from firstIndexId. With no new rows the statement is the bare
// ALTER TABLE cut by one character, which the server refuses.
TableStatements alterTableStatements(const QString& tableName, const QList<FieldRow>& rows, int firstIndexId);

// The internal row that shows a present column of a table in the grid.
FieldRow presentFieldRow(const CatalogueColumn& column, bool index, bool unique);

} // namespace mox
