/*
 * Builds the designers' statements as text and checks each typed value that goes into one. The
 * checks run first (checkTypedTableName, checkNewFieldRows, checkIndexNames). domainsNeeded then
 * lists the CHAR and DECIMAL domains the rows use, each named from its sizes.
 * createTableStatements or alterTableStatements write the table statement, while IndexNumbering
 * collects one index statement per indexed row, in row order. presentFieldRow goes the other way,
 * turning a catalogue column into an internal row.
 */
#include "TableDesignStatements.h"

#include <QRegularExpression>

namespace mox {

namespace {

// The server's limits on the sizes the designers write into domains.
constexpr int kMaxCharSize = 32767;
constexpr int kMaxDecimalPrecision = 18;

// Capitals only: the server keeps an unquoted name in capitals, and the
// name handed on (TBLNAME, a rule's column) must match what it keeps.
bool isPlainName(const QString& name, int maxLength)
{
    // Anchored and capitals-only, so lower case, blanks and quotes are all refused; the length
    // limit is checked apart from the pattern.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    return name.size() <= maxLength && plain.match(name).hasMatch();
}

bool charSizeFits(int size)
{
    return size >= 1 && size <= kMaxCharSize;
}

// Within these limits "DECIMAL" + size + decimals names one definition only
// (DECIMAL112 could otherwise be (11,2) or (1,12)).
bool decimalFits(int size, int decimals)
{
    return size >= 1 && size <= kMaxDecimalPrecision && decimals >= 0 && decimals <= size;
}

QString charDomain(int size)
{
    // Sizes below 10 get a leading zero: 8 gives STR08, 80 gives STR80, 255 gives STR255.
    return (size >= 10 ? QStringLiteral("STR") : QStringLiteral("STR0")) + QString::number(size);
}

QString decimalDomain(int size, int decimals)
{
    // Precision and decimals run together with no separator: (11,2) gives DECIMAL112.
    return QStringLiteral("DECIMAL") + QString::number(size) + QString::number(decimals);
}

bool hasNameAndType(const FieldRow& row)
{
    return !row.name.isEmpty() && !row.type.isEmpty();
}

void requireNameAndType(const FieldRow& row)
{
    // Rows without a name or type get past checkNewFieldRows and are refused here, when a
    // statement is built.
    if (!hasNameAndType(row))
        throw TableDesignError(missingNameOrTypeMessage());
}

// Numbers the index statements from a counter, as rows ask for them.
class IndexNumbering {
public:
    IndexNumbering(QString namePrefix, QString table, int first)
        : namePrefix_(std::move(namePrefix)), table_(std::move(table)), counter_(first)
    {
    }

    // Checks the name this counter would give before adding it, then moves the counter on, so rows
    // get consecutive numbers in the order they ask.
    void add(bool unique, const QString& column)
    {
        checkIndexNames(namePrefix_, counter_, 1);
        // With prefix EMLPEOPLE and counter 3 the index is EMLPEOPLE03; each statement ends in ";
        // ".
        const QString name = namePrefix_ + twoDigitNumber(counter_);
        const QString format = unique ? QStringLiteral("CREATE UNIQUE INDEX %1 on %2 ( %3 )")
                                      : QStringLiteral("CREATE INDEX %1 on %2 ( %3 )");
        statements_.append(format.arg(name, table_, column) + QStringLiteral("; "));
        ++counter_;
    }

    const QStringList& statements() const { return statements_; }

private:
    QString namePrefix_;
    QString table_;
    int counter_;
    QStringList statements_;
};

} // namespace

QStringList fieldTypeNames()
{
    return {FieldTypes::Boolean, FieldTypes::Char,    FieldTypes::Date, FieldTypes::DateTime,
            FieldTypes::Decimal, FieldTypes::Integer, FieldTypes::Memo};
}

QList<FieldRow> defaultFieldRows()
{
    // The names match the five columns createTableStatements always writes itself.
    return {
        {QStringLiteral("ID"), FieldTypes::Char, 40, 0, true, true, true},
        {QStringLiteral("STATUS"), FieldTypes::Integer, 0, 0, false, false, true},
        {QStringLiteral("EMAIL"), FieldTypes::Char, 80, 0, true, true, true},
        {QStringLiteral("FOLLOWUPDATE"), FieldTypes::Date, 0, 0, true, false, true},
        {QStringLiteral("FOLLOWUP"), FieldTypes::Integer, 0, 0, true, false, true},
    };
}

QString missingNameOrTypeMessage()
{
    return QStringLiteral("A Field name and Field type must be specified");
}

void checkTypedTableName(const QString& typedName)
{
    // The typed name is checked without its EML prefix, against kMaxTypedTableName.
    if (!isPlainName(typedName, kMaxTypedTableName))
        throw TableDesignError(QStringLiteral("The table name \"%1\" cannot be used.\r\rA table name may hold "
                                              "only capital letters, digits and \"_\", must start with a letter, "
                                              "and may be at most %2 characters long.")
                                   .arg(typedName)
                                   .arg(kMaxTypedTableName));
}

void checkNewFieldRows(const QList<FieldRow>& rows)
{
    for (const FieldRow& row : rows) {
        // Internal rows are columns already present, and rows without a name or type are left to
        // requireNameAndType; neither is checked here.
        if (row.internal || !hasNameAndType(row))
            continue;
        if (!isPlainName(row.name, kMaxFieldName))
            throw TableDesignError(QStringLiteral("The field name \"%1\" cannot be used.\r\rA field name may "
                                                  "hold only capital letters, digits and \"_\", must start with a "
                                                  "letter, and may be at most %2 characters long.")
                                       .arg(row.name)
                                       .arg(kMaxFieldName));
        // The type must be one of fieldTypeNames, so columnDomain below finds a domain for every
        // checked row.
        if (!fieldTypeNames().contains(row.type))
            throw TableDesignError(QStringLiteral("The field %1 has no known type.").arg(row.name));
        if (row.type == FieldTypes::Char && !charSizeFits(row.size))
            throw TableDesignError(QStringLiteral("The Char field %1 needs a size from 1 to %2.")
                                       .arg(row.name)
                                       .arg(kMaxCharSize));
        if (row.type == FieldTypes::Decimal && !decimalFits(row.size, row.decimals))
            throw TableDesignError(QStringLiteral("The Decimal field %1 needs a size from 1 to %2 and no more "
                                                  "decimals than its size.")
                                       .arg(row.name)
                                       .arg(kMaxDecimalPrecision));
    }
}

void checkIndexNames(const QString& prefix, int first, int count)
{
    if (count <= 0)
        return;
    // Only the last name is built, since the numbers rise and it is the longest: prefix EMLPEOPLE,
    // first 9 and count 3 check EMLPEOPLE11.
    const QString last = prefix + twoDigitNumber(first + count - 1);
    if (last.size() > kMaxIdentifier)
        throw TableDesignError(
            QStringLiteral("The index name %1 would be longer than %2 characters.").arg(last).arg(kMaxIdentifier));
}

QList<DomainNeed> domainsNeeded(const QList<FieldRow>& rows)
{
    QList<DomainNeed> needs;
    // Adds a domain once, however many rows need it: two CHAR(80) rows give one STR80.
    const auto add = [&needs](const QString& name, const QString& statement) {
        for (const DomainNeed& need : needs)
            if (need.name == name)
                return;
        needs.append({name, statement});
    };
    for (const FieldRow& row : rows) {
        // Sizes outside the limits produce no domain; the other types use domains that are not
        // made here.
        if (row.type == FieldTypes::Char && charSizeFits(row.size)) {
            const QString name = charDomain(row.size);
            add(name, QStringLiteral("CREATE DOMAIN ") + name + QStringLiteral(" as CHAR(")
                          + QString::number(row.size) + QStringLiteral(");"));
        } else if (row.type == FieldTypes::Decimal && decimalFits(row.size, row.decimals)) {
            const QString name = decimalDomain(row.size, row.decimals);
            add(name, QStringLiteral("CREATE DOMAIN ") + name + QStringLiteral(" as DECIMAL(")
                          + QString::number(row.size) + QLatin1Char(',') + QString::number(row.decimals)
                          + QLatin1Char(')'));
        }
    }
    return needs;
}

QString columnDomain(const FieldRow& row)
{
    // Quoted: unquoted, BOOLEAN is the engine's own boolean type, not the
    // schema's 0/1 domain.
    if (row.type == FieldTypes::Boolean)
        return QStringLiteral("\"BOOLEAN\"");
    if (row.type == FieldTypes::Char)
        return charDomain(row.size);
    if (row.type == FieldTypes::Date)
        return QStringLiteral("DATEVALUE");
    if (row.type == FieldTypes::DateTime)
        return QStringLiteral("TIMESTAMPVALUE");
    if (row.type == FieldTypes::Decimal)
        return decimalDomain(row.size, row.decimals);
    if (row.type == FieldTypes::Integer)
        return QStringLiteral("INTEGERVALUE");
    if (row.type == FieldTypes::Memo)
        return QStringLiteral("MEMOFLD");
    // Empty for a type outside the list.
    return {};
}

QString twoDigitNumber(int counter)
{
    // Pads only below 10: 3 gives "03", 12 gives "12", 100 gives "100".
    return (counter < 10 ? QStringLiteral("0") : QString()) + QString::number(counter);
}

TableStatements createTableStatements(const QString& typedName, const QList<FieldRow>& rows)
{
    const QString table = QStringLiteral("EML") + typedName;
    // Index names take the full table name as prefix and start at 01 for a new table.
    IndexNumbering indexes(table, table, 1);
    QString text = QStringLiteral("CREATE TABLE ") + table + QStringLiteral("( \r\n")
        + QStringLiteral("ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
                         "FOLLOWUP INTEGERVALUE, ");
    for (const FieldRow& row : rows) {
        requireNameAndType(row);
        if (row.internal) {
            // The fixed columns are written above whatever the rows say; the
            // rows only decide their indexes. ID's is the primary key.
            if (row.name != QLatin1String("ID") && row.index)
                indexes.add(row.unique, row.name);
            continue;
        }
        // Each new row becomes "NAME DOMAIN, "; the primary key constraint follows the last comma,
        // so no clause is left open.
        text += row.name + QLatin1Char(' ') + columnDomain(row) + QStringLiteral(", ");
        if (row.index)
            indexes.add(row.unique, row.name);
    }
    // For the typed name PEOPLE the constraint is PK_EMLPEOPLE over ID.
    text += QStringLiteral("CONSTRAINT PK_") + table + QStringLiteral(" PRIMARY KEY(ID) ); ");
    return {text, indexes.statements()};
}

TableStatements alterTableStatements(const QString& tableName, const QList<FieldRow>& rows, int firstIndexId)
{
    // Numbering starts at firstIndexId as the caller passes it.
    IndexNumbering indexes(tableName, tableName, firstIndexId);
    QString text = QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" \r\n");
    for (const FieldRow& row : rows) {
        if (row.internal)
            continue;
        // Here internal rows are skipped before the name and type check, unlike
        // createTableStatements, which checks every row.
        requireNameAndType(row);
        text += QStringLiteral("ADD ") + row.name + QLatin1Char(' ') + columnDomain(row) + QStringLiteral(", ");
        if (row.index)
            indexes.add(row.unique, row.name);
    }
    // The clauses end in ", ": drop the comma (with no clause, the table
    // name's last character goes instead).
    text = text.trimmed();
    text.chop(1);
    return {text, indexes.statements()};
}

FieldRow presentFieldRow(const CatalogueColumn& column, bool index, bool unique)
{
    FieldRow row;
    row.name = column.name;
    row.internal = true;
    row.index = index;
    row.unique = index && unique;
    // The scale is negated: a scale of -2 gives 2 decimals.
    row.decimals = -column.scale;
    // An INT64 keeps its declared precision even at scale 0 (a DECIMAL(12,0)
    // is 12 digits, not its 8 bytes).
    const bool usesPrecision
        = column.scale != 0 || (column.fieldType == QLatin1String("INT64") && column.precision > 0);
    // A DECIMAL(12,2) column, stored as INT64 with precision 12 and scale -2, comes back as a
    // Decimal row of size 12 and 2 decimals; other columns take the catalogue length as their
    // size.
    row.size = usesPrecision ? column.precision : column.length;
    // The BOOLEAN domain is tested before the field type, so such a column is Boolean whatever
    // type lies under it; an INTEGER with a scale matches no branch and keeps the row's default
    // type.
    if (column.domain == QLatin1String("BOOLEAN"))
        row.type = FieldTypes::Boolean;
    else if (column.fieldType == QLatin1String("CHAR"))
        row.type = FieldTypes::Char;
    else if (column.fieldType == QLatin1String("DATE"))
        row.type = FieldTypes::Date;
    else if (column.fieldType == QLatin1String("TIMESTAMP"))
        row.type = FieldTypes::DateTime;
    else if (column.fieldType == QLatin1String("INT64"))
        row.type = FieldTypes::Decimal;
    else if (column.fieldType == QLatin1String("INTEGER") && column.scale == 0)
        row.type = FieldTypes::Integer;
    else if (column.fieldType == QLatin1String("BLOB"))
        row.type = FieldTypes::Memo;
    return row;
}

} // namespace mox
