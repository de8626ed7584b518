/*
 * Reads rows from a delimited file or a workbook sheet and inserts them into a table.
 * openImportSource takes the header line, and matchColumns pairs table columns with file columns
 * by normalised name or by position. importRows then runs an Importer: each non-empty row is
 * converted column by column and, for list tables, checked for address form, register entries and
 * duplicates. It is then inserted at once and kept in a batch. Batches commit every batchSize
 * rows, and a batch whose commit fails is replayed row by row so only the refused rows are lost.
 */
#include "ListImport.h"

#include "Database.h"
#include "FbApi.h"
#include "Generators.h"
#include "Query.h"
#include "RecordId.h"
#include "SqlText.h"
#include "Transaction.h"
#include "TransferFormats.h"
#include "Workbook.h"
#include "WorkbookCells.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace mox {

namespace {

// A column name as matched: case, blanks and the separators other programs
// put between words ("First name", "FIRST_NAME", "E-mail") do not count.
QString normalisedName(const QString& name)
{
    // "First name", "FIRST_NAME" and "first.name" all become "firstname" after case folding, so
    // they match one another.
    QString n;
    for (QChar c : name)
        if (!c.isSpace() && c != u'_' && c != u'-' && c != u'.')
            n += c;
    return n.toCaseFolded();
}

bool isEmptyRow(const Row& row)
{
    // A row counts as empty when every cell is null or a string of blanks; a zero or false cell
    // makes it non-empty.
    for (const Cell& cell : row)
        if (!cell.isNull() && !(cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty()))
            return false;
    return true;
}

// File text as it may stand in a results line.
QString shown(const QString& text)
{
    return workbook::shownInMessage(text);
}

// A cell as a value for the column; on failure `why` says what is wrong.
QVariant convertCell(const Cell& cell, const TransferColumn& column, QString& why)
{
    if (cell.isNull())
        return QVariant();
    const bool isText = cell.typeId() == QMetaType::QString;
    // Cells that are not strings (numbers, dates, booleans) are turned into text only for the
    // parsers and messages below.
    const QString text = isText ? cell.toString() : cellText(cell);
    // A blank string means no value for every kind except Text and Memo, which handle blanks
    // themselves.
    if (isText && text.trimmed().isEmpty() && column.kind != ColumnKind::Text && column.kind != ColumnKind::Memo)
        return QVariant();
    // Each refusal both sets why, which the caller checks, and returns a null value; "abc" in AGE
    // gives AGE: "abc" is not a whole number.
    auto refuse = [&](const char* what) {
        why = QStringLiteral("%1: \"%2\" is not %3").arg(column.name, shown(text), QLatin1String(what));
        return QVariant();
    };
    switch (column.kind) {
    case ColumnKind::Text: {
        const QString value = text.trimmed();
        if (value.isEmpty())
            return QVariant();
        // The width is compared after trimming; a width of 0 or less means no limit is checked.
        if (column.width > 0 && value.size() > column.width) {
            why = QStringLiteral("%1: the value has %2 characters, the column holds %3")
                      .arg(column.name)
                      .arg(value.size())
                      .arg(column.width);
            return QVariant();
        }
        return value;
    }
    case ColumnKind::Memo:
        // Memo text is kept as read, blanks included.
        return text;
    case ColumnKind::Boolean: {
        std::optional<bool> b;
        if (cell.typeId() == QMetaType::Bool)
            b = cell.toBool();
        else
            b = parseBoolean(text);
        if (b)
            return column.nativeBoolean ? QVariant(*b) : QVariant(qlonglong(*b ? 1 : 0));
        return refuse("True or False");
    }
    case ColumnKind::Integer: {
        if (cell.typeId() == QMetaType::LongLong || cell.typeId() == QMetaType::Int)
            return cell.toLongLong();
        if (cell.typeId() == QMetaType::Bool)
            return qlonglong(cell.toBool() ? 1 : 0);
        const auto number = parseNumber(text);
        bool whole = false;
        // When the parsed number gives no whole value this way, a finite double with no fraction
        // is still taken, so 3.0 gives 3; the 9.2e18 bound keeps it within qlonglong.
        const qlonglong n = number ? number->toLongLong(&whole) : 0;
        if (whole)
            return n;
        if (number) {
            const double d = number->toDouble();
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
                return qlonglong(d);
        }
        return refuse("a whole number");
    }
    case ColumnKind::Decimal:
    case ColumnKind::Float: {
        // A double or 64-bit integer cell is passed on unchanged, even for a Float column; only
        // text is parsed.
        if (cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::LongLong)
            return cell;
        if (const auto number = parseNumber(text))
            return column.kind == ColumnKind::Float ? QVariant(number->toDouble()) : QVariant(*number);
        return refuse("a number");
    }
    case ColumnKind::Date: {
        if (cell.typeId() == QMetaType::QDate)
            return cell;
        if (cell.typeId() == QMetaType::QDateTime)
            return cell.toDateTime().date();
        if (const auto date = parseDate(text))
            return *date;
        // Text with a time part is accepted, and only its date is kept.
        if (const auto at = parseDateTime(text))
            return at->date();
        return refuse("a date (d/m/yyyy or yyyy-mm-dd)");
    }
    case ColumnKind::Timestamp: {
        if (cell.typeId() == QMetaType::QDateTime)
            return cell;
        // A date alone becomes midnight of that day.
        if (cell.typeId() == QMetaType::QDate)
            return QDateTime(cell.toDate(), QTime(0, 0));
        if (const auto at = parseDateTime(text))
            return *at;
        return refuse("a date and time (d/m/yyyy h:mm:ss)");
    }
    case ColumnKind::Time: {
        if (cell.typeId() == QMetaType::QDateTime)
            return cell.toDateTime().time();
        if (const auto time = parseTime(text))
            return *time;
        return refuse("a time (h:mm:ss)");
    }
    case ColumnKind::Binary:
        // Only a null or blank cell gets past a mapped binary column; any other value refuses the
        // row.
        why = QStringLiteral("%1: binary data cannot be imported").arg(column.name);
        return QVariant();
    }
    return QVariant();
}

QSet<QString> registerAddresses(Transaction& transaction)
{
    QSet<QString> addresses;
    // Addresses are trimmed and case-folded, so the check in buildRow ignores blanks and case.
    for (const char* sql : {"SELECT EMAIL FROM TBLBOUNCEEMAIL", "SELECT EMAIL FROM TBLREMOVAL"}) {
        Query q(transaction.database(), transaction);
        q.setSql(QLatin1String(sql));
        q.exec();
        while (q.next())
            addresses.insert(q.field(0).asString().trimmed().toCaseFolded());
    }
    return addresses;
}

// A database message on one line.
QString oneLine(const QString& message)
{
    // "error\n  bad value \n" becomes "error; bad value".
    QStringList parts = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& p : parts)
        p = p.trimmed();
    parts.removeAll(QString());
    return shown(parts.join(QStringLiteral("; ")));
}

// A row that passed every check and was inserted, kept with its file row number so a failed batch
// can be replayed and reported.
struct PendingRow {
    qint64 number = 0;
    QVector<QVariant> values;
};

class Importer {
public:
    // Both statements are bound to the one transaction that every batch uses.
    Importer(Database& database, const TransferTable& table, const ColumnMapping& mapping,
             const ImportOptions& options, const ImportObserver& observer)
        : table_(table), mapping_(mapping), options_(options), observer_(observer),
          transaction_(database, TransactionKind::ReadCommittedWait), insert_(database, transaction_),
          duplicate_(database, transaction_)
    {
    }

    ImportStatistics run(ImportSource& source);

private:
    void prepareStatements();
    // Works out the row's values; false when it is not to be inserted.
    bool buildRow(const Row& row, PendingRow& pending);
    void insert(const PendingRow& row);
    void commitBatch();
    void report(qint64 number, const QString& text)
    {
        if (observer_.report)
            observer_.report(QStringLiteral("Row %1: %2").arg(number).arg(text));
    }
    bool keepGoing(double progress)
    {
        // Without a progress callback the import never cancels.
        return !observer_.progress || observer_.progress(statistics_, progress);
    }

    const TransferTable& table_;
    const ColumnMapping& mapping_;
    // The table, mapping and observer are held by reference and must outlive the importer.
    ImportOptions options_;
    const ImportObserver& observer_;
    Transaction transaction_;
    Query insert_;
    Query duplicate_;
    std::vector<int> used_; // table columns the insert sets
    // -1 when the table is not a list table; then no address checks run.
    int emailColumn_ = -1;
    // The key column filled from a generator or a new record id; no column index matches a
    // negative value.
    int keyColumn_ = -1;
    QSet<QString> registers_;
    // Rows inserted since the last commit, in file order.
    std::vector<PendingRow> batch_;
    ImportStatistics statistics_;
};

void Importer::prepareStatements()
{
    keyColumn_ = table_.generatedKeyColumn();
    // The key column is always set even though the file maps nothing to it; every other column is
    // set only when mapping_ gives it a file column.
    for (int c = 0; c < table_.columns.size(); ++c)
        if (c == keyColumn_ || (c < static_cast<int>(mapping_.size()) && mapping_[c] >= 0))
            used_.push_back(c);
    // A mapping that sets nothing, or only the generated key, would insert rows without file data.
    if (used_.empty() || (used_.size() == 1 && used_.front() == keyColumn_))
        throw TransferError("No column of the file is matched to a column of the table.");
    QStringList names, params;
    for (size_t i = 0; i < used_.size(); ++i) {
        names.append(QuoteIdentifier(table_.columns[used_[i]].name));
        // Parameters are numbered by position in used_, so P0 is the first used column; insert()
        // binds values in the same order.
        params.append(QStringLiteral(":P%1").arg(i));
    }
    insert_.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table_.quotedName(), names.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
    if (table_.listTable) {
        emailColumn_ = table_.columnIndex(QStringLiteral("EMAIL"));
        // A list table cannot be imported without a mapped EMAIL column, since every row's address
        // is checked.
        if (emailColumn_ >= static_cast<int>(mapping_.size()) || mapping_[emailColumn_] < 0)
            throw TransferError(QStringLiteral("The EMAIL column of %1 must be matched to a column of the file.")
                                    .arg(table_.name)
                                    .toStdString());
        duplicate_.setSql(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :EMAIL")
                              .arg(table_.quotedName(), QuoteIdentifier(table_.columns[emailColumn_].name)));
        // The registers are read once, before any row.
        if (options_.skipRegisters)
            registers_ = registerAddresses(transaction_);
    }
}

bool Importer::buildRow(const Row& row, PendingRow& pending)
{
    pending.values.clear();
    for (int c : used_) {
        if (c == keyColumn_) {
            // Drawing the key only after every check means refused rows use up no generator value.
            pending.values.append(QVariant()); // drawn once the row has passed every check
            continue;
        }
        const int source = mapping_[c];
        // A short file row leaves its missing cells null.
        const Cell cell = source < static_cast<int>(row.size()) ? row[source] : Cell();
        QString why;
        QVariant value = convertCell(cell, table_.columns[c], why);
        if (!why.isEmpty()) {
            ++statistics_.refused;
            report(pending.number, why + QStringLiteral("; not imported."));
            return false;
        }
        if (c == emailColumn_) {
            const QString address = value.toString().trimmed();
            // The trimmed address is what is checked, looked up and finally stored.
            if (!isAddressForm(address)) {
                ++statistics_.badAddresses;
                report(pending.number, QStringLiteral("\"%1\" is not an e-mail address; not imported.").arg(shown(address)));
                return false;
            }
            if (registers_.contains(address.toCaseFolded())) {
                ++statistics_.inRegisters;
                report(pending.number,
                       QStringLiteral("%1 is in the bounced or removal register; skipped.").arg(shown(address)));
                return false;
            }
            // The lookup runs in the import's own transaction, so it also sees rows inserted
            // earlier in the uncommitted batch, and a file that repeats an address keeps only its
            // first row.
            duplicate_.setParam(QStringLiteral("EMAIL"), address);
            duplicate_.exec();
            const bool present = duplicate_.next();
            duplicate_.close();
            if (present) {
                ++statistics_.duplicates;
                report(pending.number, QStringLiteral("%1 is already in the list; skipped.").arg(shown(address)));
                return false;
            }
            value = address;
        }
        pending.values.append(value);
    }
    if (keyColumn_ >= 0) {
        // The key's position in used_ is also its position in values.
        const auto at = std::find(used_.begin(), used_.end(), keyColumn_) - used_.begin();
        pending.values[static_cast<int>(at)] = table_.keySource == KeySource::Generator
                                                   ? QVariant(GenId(transaction_, table_.generator))
                                                   : QVariant(NewRecordId());
    }
    return true;
}

void Importer::insert(const PendingRow& row)
{
    for (int i = 0; i < row.values.size(); ++i)
        insert_.setParam(QStringLiteral("P%1").arg(i), row.values[i]);
    insert_.exec();
}

void Importer::commitBatch()
{
    // An inactive transaction means no non-empty row has been handled since the last commit.
    if (!transaction_.active())
        return;
    try {
        transaction_.commit();
        // imported counts only rows whose commit succeeded, never rows merely inserted.
        statistics_.imported += static_cast<qint64>(batch_.size());
    } catch (const DatabaseError&) {
        // The batch is lost as a whole; its rows go in again one by one so
        // that only the ones the database refuses stay out.
        transaction_.rollbackQuietly();
        for (const PendingRow& row : batch_) {
            try {
                // Each replayed row gets a transaction of its own, so one refusal cannot take the
                // others with it; afterwards the transaction stays inactive until the next row
                // starts it.
                transaction_.start();
                insert(row);
                transaction_.commit();
                ++statistics_.imported;
            } catch (const DatabaseError& e) {
                transaction_.rollbackQuietly();
                ++statistics_.refused;
                report(row.number, QStringLiteral("refused by the database: ") + oneLine(e.message()));
            }
        }
    }
    batch_.clear();
}

ImportStatistics Importer::run(ImportSource& source)
{
    // The transaction must be running before prepareStatements, which reads the registers in it.
    transaction_.start();
    prepareStatements();
    Row row;
    // Numbers count file lines, so with a header the first data row is row 2.
    qint64 number = source.rowsBefore;
    for (;;) {
        try {
            if (!source.rows->next(row))
                break;
        } catch (const TabularError& e) {
            // A read error ends the loop like the end of the file; rows already inserted are still
            // committed below.
            statistics_.sourceError = QString::fromUtf8(e.what());
            break;
        }
        ++number;
        // rowsRead includes empty rows, so the 256-row progress check below counts them too.
        ++statistics_.rowsRead;
        if (isEmptyRow(row)) {
            ++statistics_.emptySkipped;
            continue;
        }
        // A commit leaves the transaction inactive; the first non-empty row after it starts the
        // next one.
        transaction_.ensureStarted();
        PendingRow pending;
        pending.number = number;
        try {
            if (buildRow(row, pending)) {
                insert(pending);
                batch_.push_back(std::move(pending));
            }
        } catch (const DatabaseError& e) {
            // The engine undoes the failed statement alone; the batch's
            // other rows stay in the transaction.
            if (table_.listTable && e.isUniqueViolation()) {
                ++statistics_.duplicates;
                report(number, QStringLiteral("the list already holds a row with one of these values (a unique "
                                              "index); skipped."));
            } else {
                ++statistics_.refused;
                report(number, QStringLiteral("refused by the database: ") + oneLine(e.message()));
            }
        }
        // Rows the database refused are not in batch_, so a batch reaches batchSize only in
        // inserted rows.
        if (static_cast<int>(batch_.size()) >= options_.batchSize)
            commitBatch();
        // Cancelling breaks out but still commits the current batch below, so rows inserted so far
        // are kept.
        if (statistics_.rowsRead % 256 == 0 && !keepGoing(source.rows->progress())) {
            statistics_.cancelled = true;
            break;
        }
    }
    commitBatch();
    // The last progress call reports completion; its answer is ignored.
    keepGoing(1.0);
    return statistics_;
}

} // namespace

SourceFormat sourceFormatOfFile(const QString& path)
{
    // Only an .xlsx suffix, in any case, opens as a workbook; every other file, .xls included, is
    // read as delimited text.
    return QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ? SourceFormat::Workbook
                                                                                              : SourceFormat::Delimited;
}

ImportSource openImportSource(const ImportSourceSettings& settings)
{
    ImportSource source;
    source.rows = settings.format == SourceFormat::Workbook ? openWorkbookSheet(settings.path, settings.sheet)
                                                        : openDelimitedText(settings.path, settings.delimited);
    if (settings.firstLineNames) {
        Row header;
        // The header line counts as a row before the data; an empty file leaves names empty and
        // rowsBefore 0.
        if (source.rows->next(header)) {
            source.rowsBefore = 1;
            for (const Cell& cell : header)
                source.names.append(cellText(cell).trimmed());
        }
    }
    return source;
}

std::vector<Row> readPreviewRows(RowSource& rows, int count)
{
    std::vector<Row> preview;
    Row row;
    // The rows read here are taken from the source and are not put back.
    while (static_cast<int>(preview.size()) < count && rows.next(row))
        preview.push_back(row);
    return preview;
}

QStringList sourceColumnLabels(const QStringList& names, const std::vector<Row>& preview)
{
    // The width is the widest of the header and the preview rows; names {"A", ""} with a 3-cell
    // row give "A", "Column 2", "Column 3".
    qsizetype width = names.size();
    for (const Row& row : preview)
        width = std::max<qsizetype>(width, static_cast<qsizetype>(row.size()));
    QStringList labels = names;
    for (qsizetype i = 0; i < width; ++i) {
        if (i >= labels.size())
            labels.append(QString());
        if (labels[i].isEmpty())
            labels[i] = QStringLiteral("Column %1").arg(i + 1);
    }
    return labels;
}

ColumnMapping matchColumns(const TransferTable& table, const QStringList& sourceNames, int sourceColumns)
{
    ColumnMapping mapping(table.columns.size(), -1);
    const int key = table.generatedKeyColumn();
    for (int c = 0; c < table.columns.size(); ++c) {
        // The generated key is never matched; the importer fills it.
        if (c == key)
            continue;
        if (sourceNames.isEmpty()) {
            // Without a header, table column c takes file column c while the file has that many
            // columns; the rest stay -1.
            mapping[c] = c < sourceColumns ? c : -1;
            continue;
        }
        const QString wanted = normalisedName(table.columns[c].name);
        // The first file column with the same normalised name wins; a table column with no match
        // stays -1.
        for (int s = 0; s < sourceNames.size(); ++s)
            if (normalisedName(sourceNames[s]) == wanted) {
                mapping[c] = s;
                break;
            }
    }
    return mapping;
}

QStringList ImportStatistics::summary() const
{
    QStringList lines;
    lines << (cancelled ? QStringLiteral("Import cancelled: %1 rows imported before that.").arg(imported)
                        : QStringLiteral("Import finished: %1 rows imported.").arg(imported));
    lines << QStringLiteral("Rows read: %1").arg(rowsRead);
    lines << QStringLiteral("Empty rows skipped: %1").arg(emptySkipped);
    lines << QStringLiteral("Addresses already in the list: %1").arg(duplicates);
    lines << QStringLiteral("Addresses in the bounced or removal register: %1").arg(inRegisters);
    lines << QStringLiteral("Not e-mail addresses: %1").arg(badAddresses);
    lines << QStringLiteral("Rows refused: %1").arg(refused);
    // The read error is reported after the counts of the rows read before it.
    if (!sourceError.isEmpty())
        lines << QStringLiteral("The file could not be read to its end: %1").arg(sourceError);
    return lines;
}

ImportStatistics importRows(Database& database, const TransferTable& table, ImportSource& source,
                            const ColumnMapping& mapping, const ImportOptions& options,
                            const ImportObserver& observer)
{
    // The importer holds references to table, mapping and observer, which live for this call.
    Importer importer(database, table, mapping, options, observer);
    return importer.run(source);
}

} // namespace mox
