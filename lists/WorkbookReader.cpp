/*
 * Reads one worksheet of an .xlsx workbook as a RowSource that yields rows on demand. The
 * constructor opens the package, reads the layout, checks the chosen sheet, and loads the shared
 * strings and style shapes whole. Only then does it open the sheet part, since the package reads
 * one part at a time. next() walks the sheet XML to sheetData and turns each row element that
 * holds a value into a Row, placing each c element at its column as text, bool, date, date-time,
 * qlonglong or double. Damage throws TabularError, naming the cell where one is known.
 */
#include "WorkbookReader.h"

#include "WorkbookCells.h"
#include "WorkbookLayout.h"
#include "WorkbookPackage.h"
#include "WorkbookTables.h"

#include <QDateTime>

namespace mox::workbook {

namespace {

// A row's text, all cells together: far above any list's row, far below
// what one long shared string named in every cell of a row would take.
constexpr qsizetype MaxRowChars = qsizetype(8) << 20;

class SheetRows : public RowSource {
public:
    SheetRows(const QString& path, int sheetIndex, const ReadLimits& limits);

    bool next(Row& row) override;
    double progress() const override { return done_ ? 1.0 : part_->progress(); }

private:
    bool readRow(Row& row);
    void readCell(Row& row, int rowNumber, int& column);
    Cell cellValue(QStringView type, int styleIndex, const QString& value, bool hasValue, int rowNumber, int column);
    [[noreturn]] void failAt(int rowNumber, int column, const QString& why) const;

    // Declared before part_, so on destruction the package outlives the open part and the part can
    // still close its entry.
    std::unique_ptr<Package> package_;
    SharedStrings strings_;
    // Indexed by a cell's s attribute; a style index out of range leaves the cell a plain number.
    std::vector<NumberShape> shapes_;
    bool date1904_ = false;
    std::unique_ptr<XmlPart> part_;
    bool inSheetData_ = false;
    bool done_ = false;
    // The number of the last row read, used for rows without an r attribute and in messages.
    int lastRowNumber_ = 0;
    // Characters of text in the row being read, reset for each row.
    qsizetype rowChars_ = 0;
};

// A cell holding no text is an empty cell.
Cell textCell(const QString& text)
{
    // Cells with empty text become null, so readCell treats them like absent cells.
    return text.isEmpty() ? Cell() : Cell(text);
}

const SheetEntry& sheetAt(const WorkbookLayout& layout, int sheetIndex)
{
    const int count = static_cast<int>(layout.sheets.size());
    // The index is zero-based, but messages count from one: index 3 in a two-sheet workbook
    // reports "no sheet number 4; it has 2".
    if (sheetIndex < 0 || sheetIndex >= count) {
        throw TabularError(QStringLiteral("The workbook has no sheet number %1; it has %2.")
                               .arg(sheetIndex + 1)
                               .arg(count)
                               .toStdString());
    }
    const SheetEntry& sheet = layout.sheets[static_cast<size_t>(sheetIndex)];
    if (sheet.part.isEmpty()) {
        throw TabularError(QStringLiteral("The workbook is damaged: it names no part for the sheet \"%1\".")
                               .arg(shownInMessage(sheet.name))
                               .toStdString());
    }
    // Chart sheets, and any relationship type not ending in "/worksheet".
    if (!sheet.isWorksheet) {
        throw TabularError(
            QStringLiteral("The sheet \"%1\" holds a chart or a macro, not rows of cells.").arg(shownInMessage(sheet.name)).toStdString());
    }
    return sheet;
}

SheetRows::SheetRows(const QString& path, int sheetIndex, const ReadLimits& limits)
    : package_(std::make_unique<Package>(path))
{
    const WorkbookLayout layout = readLayout(*package_, limits.otherPartBytes);
    const SheetEntry& sheet = sheetAt(layout, sheetIndex);
    if (!package_->hasPart(sheet.part)) {
        throw TabularError(QStringLiteral("The workbook is damaged: the part %1 of the sheet \"%2\" is missing.")
                               .arg(shownInMessage(sheet.part), shownInMessage(sheet.name))
                               .toStdString());
    }
    date1904_ = layout.date1904;
    // A workbook without shared strings or styles is read with empty lists. Any "s" cell then
    // fails as out of range, and every number stays a number.
    if (!layout.sharedStringsPart.isEmpty() && package_->hasPart(layout.sharedStringsPart))
        strings_ = readSharedStrings(*package_, layout.sharedStringsPart, limits.sharedStringsBytes);
    if (!layout.stylesPart.isEmpty() && package_->hasPart(layout.stylesPart))
        shapes_ = readCellShapes(*package_, layout.stylesPart, limits.otherPartBytes);
    // Opened last, because the shared strings and styles parts above have each been read to their
    // end and the package has one current part at a time.
    part_ = std::make_unique<XmlPart>(*package_, sheet.part, limits.sheetBytes);
}

bool SheetRows::next(Row& row)
{
    try {
        while (!done_) {
            const auto token = part_->next();
            if (token == QXmlStreamReader::EndDocument) {
                done_ = true;
            } else if (token == QXmlStreamReader::StartElement) {
                // Rows count only once sheetData has begun. A row that holds no value makes
                // readRow return false, and the loop moves on to the next token.
                if (part_->name() == QLatin1String("sheetData"))
                    inSheetData_ = true;
                else if (inSheetData_ && part_->name() == QLatin1String("row") && readRow(row))
                    return true;
            } else if (token == QXmlStreamReader::EndElement && part_->name() == QLatin1String("sheetData")) {
                done_ = true; // what follows the cells (merges, layout) is of no use here
            }
        }
        return false;
    } catch (...) {
        // After any exception the source is finished, so a later call returns false instead of
        // resuming in the middle of a failed row; the error still propagates.
        done_ = true;
        throw;
    }
}

// Reads the <row> at hand; false when it holds no value (a formatted but
// empty row), so that such rows are passed over like missing ones.
bool SheetRows::readRow(Row& row)
{
    row.clear();
    rowChars_ = 0;
    bool ok = false;
    const int numbered = part_->attribute(u"r").toInt(&ok);
    // A missing, non-numeric or non-positive r takes the number after the last row. The number
    // only feeds messages, so gaps between rows produce no empty rows.
    const int rowNumber = ok && numbered > 0 ? numbered : lastRowNumber_ + 1;
    lastRowNumber_ = rowNumber;

    const int depth = part_->depth();
    // Starts at -1 so that a first cell without a reference lands in column 0.
    int column = -1;
    for (;;) {
        const auto token = part_->next();
        if (token == QXmlStreamReader::EndDocument)
            part_->fail(QStringLiteral("ends in the middle"));
        // The row's end element reports the same depth as its start.
        if (token == QXmlStreamReader::EndElement && part_->depth() == depth)
            return !row.empty();
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (part_->name() == QLatin1String("c"))
            readCell(row, rowNumber, column);
        else
            part_->skipElement();
    }
}

void SheetRows::readCell(Row& row, int rowNumber, int& column)
{
    const QStringView reference = part_->attribute(u"r");
    if (reference.isEmpty()) {
        // A cell without r goes in the column after the previous cell.
        ++column;
    } else {
        const auto at = columnOfReference(reference);
        if (!at) {
            throw TabularError(QStringLiteral("The workbook is damaged: a cell in row %1 of the sheet has a "
                                              "malformed reference or lies beyond column XFD.")
                                   .arg(rowNumber)
                                   .toStdString());
        }
        column = *at;
    }
    // Reachable only through unreferenced cells that follow XFD, so the message names the last
    // column.
    if (column >= MaxColumns)
        failAt(rowNumber, MaxColumns - 1, QStringLiteral("is followed by more cells than a sheet has columns"));
    const QString type = part_->attribute(u"t").toString();
    bool styled = false;
    // A missing or non-numeric s means style 0.
    const int styleIndex = part_->attribute(u"s").toInt(&styled);

    QString value;
    bool hasValue = false;
    bool inlineText = false;
    const int depth = part_->depth();
    for (;;) {
        const auto token = part_->next();
        if (token == QXmlStreamReader::EndDocument)
            part_->fail(QStringLiteral("ends in the middle"));
        if (token == QXmlStreamReader::EndElement && part_->depth() == depth)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (part_->name() == QLatin1String("v")) {
            value = part_->elementText();
            hasValue = true;
        } else if (part_->name() == QLatin1String("is")) {
            value = readStringItem(*part_);
            inlineText = true;
        } else {
            part_->skipElement(); // the formula, when the cell has one
        }
    }
    // An inline string is text whatever the type says, and already decoded.
    Cell cell = inlineText ? textCell(value) : cellValue(type, styled ? styleIndex : 0, value, hasValue, rowNumber, column);
    if (cell.isNull())
        return; // trailing empty cells make no columns
    if (cell.typeId() == QMetaType::QString) {
        // Only text counts toward MaxRowChars, summed over all cells of the row. One long shared
        // string repeated in every cell therefore cannot blow up a single row.
        rowChars_ += cell.toString().size();
        if (rowChars_ > MaxRowChars) {
            throw TabularError(QStringLiteral("The workbook is damaged or crafted: row %1 of the sheet holds more "
                                              "than %2 million characters of text.")
                                   .arg(rowNumber)
                                   .arg(MaxRowChars >> 20)
                                   .toStdString());
        }
    }
    // A null cell returned above never extends the row, and the gaps before a value are filled
    // with null cells: a row whose only value is in column C has three cells, the first two null.
    if (row.size() <= static_cast<size_t>(column))
        row.resize(static_cast<size_t>(column) + 1);
    row[static_cast<size_t>(column)] = std::move(cell);
}

Cell SheetRows::cellValue(QStringView type, int styleIndex, const QString& value, bool hasValue, int rowNumber,
                          int column)
{
    // A cell with no v element, or an error value, becomes an empty cell.
    if (!hasValue || type == QLatin1String("e"))
        return {};
    if (type == QLatin1String("s")) {
        bool ok = false;
        // An "s" cell holds a zero-based index into the shared strings, checked against their
        // count.
        const qulonglong index = value.trimmed().toULongLong(&ok);
        if (!ok)
            failAt(rowNumber, column, QStringLiteral("refers to a shared string by something other than a number"));
        if (index >= static_cast<qulonglong>(strings_.size())) {
            failAt(rowNumber, column, QStringLiteral("refers to shared string %1, but the workbook has only %2")
                                          .arg(index)
                                          .arg(strings_.size()));
        }
        return textCell(strings_.at(static_cast<qsizetype>(index)));
    }
    if (type == QLatin1String("b")) {
        const QString flag = value.trimmed();
        // Only these four spellings count; anything else is damage, and failAt never returns.
        if (flag == QLatin1String("1") || flag == QLatin1String("true"))
            return Cell(true);
        if (flag == QLatin1String("0") || flag == QLatin1String("false"))
            return Cell(false);
        failAt(rowNumber, column, QStringLiteral("is a true/false cell with another value"));
    }
    if (type == QLatin1String("d")) {
        const QString iso = value.trimmed();
        // With a T, the value is a date-time whose date and time are kept as read, with any zone
        // in the text dropped. Without one, it must be a plain ISO date.
        if (iso.contains(u'T')) {
            const QDateTime at = QDateTime::fromString(iso, Qt::ISODateWithMs);
            if (at.isValid())
                return Cell(QDateTime(at.date(), at.time()));
        } else if (const QDate day = QDate::fromString(iso, Qt::ISODate); day.isValid()) {
            return Cell(day);
        }
        failAt(rowNumber, column, QStringLiteral("is a date cell without a valid date"));
    }
    if (type.isEmpty() || type == QLatin1String("n")) {
        const QString number = value.trimmed();
        // A blank numeric value is an empty cell.
        if (number.isEmpty())
            return {};
        bool ok = false;
        const double v = number.toDouble(&ok);
        if (!ok)
            failAt(rowNumber, column, QStringLiteral("is a number cell without a valid number"));
        // A Date or DateTime style turns an in-range serial into a date. A plain or unknown style,
        // or a serial out of range, leaves a number: "3" becomes qlonglong 3 and "2.5" a double.
        if (styleIndex >= 0 && static_cast<size_t>(styleIndex) < shapes_.size()) {
            if (auto date = dateFromSerial(v, date1904_, shapes_[static_cast<size_t>(styleIndex)]))
                return *date;
        }
        return numberCell(v);
    }
    // Formula results ("str"), and any type a newer program may write: the
    // text as it stands.
    return textCell(decodeEscapes(value));
}

void SheetRows::failAt(int rowNumber, int column, const QString& why) const
{
    // columnName(2) with row 5 gives "the cell C5".
    throw TabularError(QStringLiteral("The workbook is damaged: the cell %1%2 %3.")
                           .arg(columnName(column))
                           .arg(rowNumber)
                           .arg(why)
                           .toStdString());
}

} // namespace

QStringList sheetNames(const QString& path, const ReadLimits& limits)
{
    // Lists every sheet, including chart sheets and sheets without a part, so a position in this
    // list is the index openSheet expects.
    Package package(path);
    QStringList names;
    for (const SheetEntry& sheet : readLayout(package, limits.otherPartBytes).sheets)
        names << sheet.name;
    return names;
}

std::unique_ptr<RowSource> openSheet(const QString& path, int sheetIndex, const ReadLimits& limits)
{
    // The sheet is opened at once, so a missing sheet or a damaged layout throws here rather than
    // at the first row.
    return std::make_unique<SheetRows>(path, sheetIndex, limits);
}

} // namespace mox::workbook

namespace mox {

QStringList workbookSheetNames(const QString& path)
{
    // Uses the default ReadLimits.
    return workbook::sheetNames(path, workbook::ReadLimits{});
}

std::unique_ptr<RowSource> openWorkbookSheet(const QString& path, int sheetIndex)
{
    return workbook::openSheet(path, sheetIndex, workbook::ReadLimits{});
}

} // namespace mox
