/*
 * Streams a table's rows into a file. One read-committed transaction first counts the rows, then
 * selects every column in column order. Each value passes through exportedCell before the sink
 * chosen by the settings writes it. The count only feeds the progress callback, which is asked
 * every 256 rows and once at the end.
 */
#include "ListExport.h"

#include "HtmlTable.h"
#include "Query.h"
#include "SharedTransactions.h"
#include "SqlText.h"
#include "Transaction.h"
#include "Workbook.h"

namespace mox {

namespace {

std::unique_ptr<RowSink> createSink(const ExportSettings& settings, const QString& title)
{
    switch (settings.format) {
    case ExportFormat::Workbook:
        return createWorkbook(settings.path, title);
    case ExportFormat::Html:
        return createHtmlTable(settings.path, title);
    case ExportFormat::Delimited:
        break;
    }
    // Delimited, and any format value the switch does not name, fall through to delimited text.
    return createDelimitedText(settings.path, settings.delimited);
}

Cell exportedCell(const QVariant& value, const TransferColumn& column)
{
    if (value.isNull())
        return Cell();
    switch (column.kind) {
    case ColumnKind::Text: {
        QString text = value.toString();
        qsizetype end = text.size();
        // Only trailing blanks go, so "  ab  " is written as "  ab"; text that was all blanks
        // becomes an empty cell.
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        text.truncate(end);
        return text.isEmpty() ? Cell() : Cell(text);
    }
    case ColumnKind::Boolean:
        // A value that is not a bool counts as true when its integer form is non-zero, so 2 is
        // exported as true and 0 as false.
        return value.typeId() == QMetaType::Bool ? value.toBool() : value.toLongLong() != 0;
    case ColumnKind::Integer:
        return value.toLongLong();
    case ColumnKind::Binary:
        return Cell(); // no text form; the schema has no such column
    default:
        return value;
    }
}

} // namespace

QString exportExtension(const ExportSettings& settings)
{
    switch (settings.format) {
    case ExportFormat::Workbook:
        return QStringLiteral("xlsx");
    case ExportFormat::Html:
        return QStringLiteral("html");
    case ExportFormat::Delimited:
        break;
    }
    return settings.delimited.delimiter == QLatin1Char('\t') ? QStringLiteral("txt") : QStringLiteral("csv");
}

qint64 exportTable(Database& database, const TransferTable& table, const ExportSettings& settings,
                   const ExportProgress& progress)
{
    Transaction transaction(database, TransactionKind::ReadCommittedNoWait);
    ReadScope scope(transaction);
    QStringList names;
    for (const TransferColumn& c : table.columns)
        names.append(QuoteIdentifier(c.name));
    qint64 total = 0;
    {
        Query count(database, transaction);
        count.setSql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table.quotedName()));
        count.exec();
        if (count.next())
            total = count.field(0).asInt64();
    }
    Query q(database, transaction);
    q.setSql(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), table.quotedName()));
    q.exec();

    std::unique_ptr<RowSink> sink = createSink(settings, table.name);
    if (settings.columnNames)
        sink->writeHeader(table.columnNames());
    Row row(table.columns.size());
    qint64 written = 0;
    while (q.next()) {
        for (int c = 0; c < table.columns.size(); ++c)
            row[c] = exportedCell(q.field(c).value(), table.columns[c]);
        sink->writeRow(row);
        ++written;
        // Cancelling returns before finish() is called on the sink.
        if (progress && written % 256 == 0 && !progress(written, total))
            return -1;
    }
    sink->finish();
    if (progress)
        progress(written, std::max(total, written));
    return written;
}

} // namespace mox
