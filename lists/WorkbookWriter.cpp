/*
 * Writes a one-sheet workbook through libxlsxwriter. WorkbookSink creates the workbook at the
 * target path with ".part" appended, in constant memory mode with its temporary files in the
 * system temp directory. writeHeader and writeRow each fill the row at row_ and then advance it,
 * and finish closes the workbook and renames the partial file onto the target. Every row is
 * checked against the sheet limits and every text against the cell length limit; each
 * libxlsxwriter error becomes a TabularError naming the 1-based row and column. A sink destroyed
 * before finish removes its partial file.
 */
#include "WorkbookWriter.h"

#include "Workbook.h"
#include "WorkbookCells.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <cmath>
#include <filesystem>

namespace mox::workbook {

namespace {
// The sheet limits of the format: rows and columns per sheet and characters per cell.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
constexpr int MaxTextLength = 32767;

// Frees only a workbook that was never closed; finish releases the pointer before workbook_close,
// which frees the workbook itself.
struct WorkbookFree {
    void operator()(lxw_workbook* workbook) const { lxw_workbook_free(workbook); }
};

lxw_datetime toLxw(const QDate& date, const QTime& time)
{
    // Milliseconds become the fraction of the seconds field: 12:30:05.250 gives sec 5.25.
    return lxw_datetime{date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second() + time.msec() / 1000.0};
}

// Dates before 1900 have no serial number; they are written as text in the
// same d/m/yyyy form, which a reader takes for a date again.
QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("d/M/yyyy"));
}

class WorkbookSink : public RowSink {
public:
    WorkbookSink(const QString& path, const QString& sheetName);
    ~WorkbookSink() override;

    void writeHeader(const QStringList& names) override;
    void writeRow(const Row& row) override;
    void finish() override;

private:
    void checkRow(int columns);
    void writeCell(int column, const Cell& cell);
    void writeText(int column, const QString& text, lxw_format* format = nullptr);
    void check(lxw_error error, int column) const;
    [[noreturn]] void failAt(int column, const QString& why) const;

    QString path_;
    QString partialPath_;
    std::unique_ptr<lxw_workbook, WorkbookFree> workbook_;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* date_ = nullptr;
    lxw_format* dateTime_ = nullptr;
    int row_ = 0;
    bool finished_ = false;
};

WorkbookSink::WorkbookSink(const QString& path, const QString& sheetName)
    : path_(path)
    , partialPath_(path + QStringLiteral(".part"))
{
    const QByteArray file = QFile::encodeName(partialPath_);
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    // Constant memory mode flushes each row as it is finished and takes rows in ascending order
    // only, which row_, only ever increased, keeps.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    workbook_.reset(workbook_new_opt(file.constData(), &options));
    if (!workbook_)
        throw TabularError("The workbook cannot be started: out of memory.");
    sheet_ = workbook_add_worksheet(workbook_.get(), usableSheetName(sheetName).toUtf8().constData());
    bold_ = workbook_add_format(workbook_.get());
    date_ = workbook_add_format(workbook_.get());
    dateTime_ = workbook_add_format(workbook_.get());
    // Any null handle from libxlsxwriter is treated as out of memory.
    if (!sheet_ || !bold_ || !date_ || !dateTime_)
        throw TabularError("The workbook cannot be started: out of memory.");
    format_set_bold(bold_);
    format_set_num_format(date_, "d/m/yyyy");
    format_set_num_format(dateTime_, "d/m/yyyy h:mm:ss");
}

WorkbookSink::~WorkbookSink()
{
    // Freed unwritten when finish() was not reached; nothing is left on disk.
    if (!finished_)
        QFile::remove(partialPath_);
}

void WorkbookSink::checkRow(int columns)
{
    // The header counts as a row, so a header plus 1048575 data rows fills the sheet and the next
    // row is refused.
    if (row_ >= MaxRows) {
        throw TabularError(
            QStringLiteral("A workbook sheet holds at most %1 rows; the data has more.").arg(MaxRows).toStdString());
    }
    if (columns > MaxColumns) {
        throw TabularError(QStringLiteral("A workbook sheet holds at most %1 columns; the data has %2.")
                               .arg(MaxColumns)
                               .arg(columns)
                               .toStdString());
    }
}

void WorkbookSink::writeHeader(const QStringList& names)
{
    checkRow(static_cast<int>(names.size()));
    for (int column = 0; column < names.size(); ++column)
        writeText(column, names[column], bold_);
    ++row_;
}

void WorkbookSink::writeRow(const Row& row)
{
    checkRow(static_cast<int>(row.size()));
    for (size_t column = 0; column < row.size(); ++column)
        writeCell(static_cast<int>(column), row[column]);
    ++row_;
}

void WorkbookSink::writeCell(int column, const Cell& cell)
{
    // A null cell writes nothing and leaves the cell empty.
    if (cell.isNull())
        return;
    const auto col = static_cast<lxw_col_t>(column);
    switch (cell.typeId()) {
    case QMetaType::Bool:
        check(worksheet_write_boolean(sheet_, row_, col, cell.toBool() ? 1 : 0, nullptr), column);
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = cell.toDouble();
        if (std::isfinite(v))
            check(worksheet_write_number(sheet_, row_, col, v, nullptr), column);
        else
            writeText(column, cell.toString()); // a sheet has no infinities
        return;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Beyond 2^53 a number cell would lose digits; the text keeps them.
        const double v = cell.toDouble();
        // 2^53 is 9007199254740992; beyond it a double cannot hold every integer, so 2^53 + 1 is
        // written as the text "9007199254740993".
        if (std::fabs(v) <= 9007199254740992.0)
            check(worksheet_write_number(sheet_, row_, col, v, nullptr), column);
        else
            writeText(column, cell.toString());
        return;
    }
    case QMetaType::QDate: {
        const QDate date = cell.toDate();
        // A date before 1900 goes out as text: 5 March 1890 becomes "5/3/1890".
        if (date.year() < 1900)
            writeText(column, dateText(date));
        else if (date.isValid()) {
            lxw_datetime at = toLxw(date, QTime(0, 0));
            check(worksheet_write_datetime(sheet_, row_, col, &at, date_), column);
        }
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = cell.toDateTime();
        if (!dateTime.isValid())
            return;
        if (dateTime.date().year() < 1900) {
            // The time is added after a space in 24-hour form, for example "5/3/1890 14:07:09".
            writeText(column, dateText(dateTime.date()) + dateTime.time().toString(QStringLiteral(" H:mm:ss")));
        } else {
            lxw_datetime at = toLxw(dateTime.date(), dateTime.time());
            check(worksheet_write_datetime(sheet_, row_, col, &at, dateTime_), column);
        }
        return;
    }
    default:
        // Every other type is written as its string form.
        writeText(column, cell.toString());
        return;
    }
}

void WorkbookSink::writeText(int column, const QString& text, lxw_format* format)
{
    // failAt throws, so text over the limit is never passed on.
    if (text.size() > MaxTextLength) {
        failAt(column, QStringLiteral("holds %1 characters; a workbook cell holds at most %2")
                           .arg(text.size())
                           .arg(MaxTextLength));
    }
    // libxlsxwriter escapes control characters but not text that already
    // looks like an escape, which would read back changed.
    const QByteArray utf8 = protectEscapeLookalikes(text).toUtf8();
    // A null format leaves the cell in the default format; the header passes bold_.
    check(worksheet_write_string(sheet_, row_, static_cast<lxw_col_t>(column), utf8.constData(), format), column);
}

void WorkbookSink::check(lxw_error error, int column) const
{
    if (error != LXW_NO_ERROR)
        failAt(column, QString::fromUtf8(lxw_strerror(error)));
}

void WorkbookSink::failAt(int column, const QString& why) const
{
    throw TabularError(QStringLiteral("Row %1, column %2 cannot be written to the workbook: %3.")
                           .arg(row_ + 1)
                           .arg(column + 1)
                           .arg(why)
                           .toStdString());
}

void WorkbookSink::finish()
{
    // A second call does nothing; finished_ is set first, so the destructor leaves the file alone
    // and the error paths below remove it themselves.
    if (finished_)
        return;
    finished_ = true;
    // The pointer is released so the deleter does not free the workbook a second time after
    // workbook_close.
    const lxw_error error = workbook_close(workbook_.release());
    if (error != LXW_NO_ERROR) {
        QFile::remove(partialPath_);
        throw TabularError(QStringLiteral("The workbook %1 cannot be written: %2.")
                               .arg(QDir::toNativeSeparators(path_), QString::fromUtf8(lxw_strerror(error)))
                               .toStdString());
    }
    // Replaces an older file of that name in one step, or leaves it as it was.
    std::error_code renamed;
    // The error_code overload reports failure instead of throwing; on success the target is
    // replaced by the complete file.
    std::filesystem::rename(QFile::encodeName(partialPath_).toStdString(), QFile::encodeName(path_).toStdString(),
                            renamed);
    if (renamed) {
        QFile::remove(partialPath_);
        throw TabularError(QStringLiteral("The workbook %1 cannot be written: the file is in use or read-only.")
                               .arg(QDir::toNativeSeparators(path_))
                               .toStdString());
    }
}

} // namespace

QString usableSheetName(const QString& wanted)
{
    // For example " 'Q1/Q2' " is trimmed to "'Q1/Q2'", the slash becomes "_", and the outer
    // apostrophes are stripped, giving "Q1_Q2".
    QString name = wanted.trimmed();
    for (QChar& ch : name) {
        if (QStringView(u"[]:*?/\\").contains(ch))
            ch = u'_';
    }
    // Apostrophes may not open or close a sheet name.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    // The limit is 31 UTF-16 units; when unit 30 is a high surrogate the cut comes at 30, so no
    // half of a surrogate pair is kept.
    name.truncate(name.size() > 31 && name[30].isHighSurrogate() ? 30 : 31);
    // A name that cleans down to nothing becomes "Sheet1".
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

std::unique_ptr<RowSink> createWorkbookWriter(const QString& path, const QString& sheetName)
{
    // Exceptions from the constructor reach the caller, and no sink is returned.
    return std::make_unique<WorkbookSink>(path, sheetName);
}

} // namespace mox::workbook

namespace mox {

std::unique_ptr<RowSink> createWorkbook(const QString& path, const QString& sheetName)
{
    // The mox-level entry point, forwarding to the workbook writer.
    return workbook::createWorkbookWriter(path, sheetName);
}

} // namespace mox
