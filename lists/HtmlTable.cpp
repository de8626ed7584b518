/*
 * Writes rows as an HTML table through a QSaveFile. The constructor opens the file and writes the
 * head and caption; writeHeader and writeRow each append one escaped table row; finish closes the
 * markup and commits. A failed open, a short write or a failed commit throws TabularError naming
 * the file and the system's error text.
 */
#include "HtmlTable.h"

#include "TransferFormats.h"

#include <QSaveFile>

namespace mox {

namespace {

QString escaped(const QString& text)
{
    QString e = text.toHtmlEscaped(); // & < > "
    // toHtmlEscaped leaves apostrophes alone, so they become &#39; here; "O'Neil & Co" gives
    // "O&#39;Neil &amp; Co".
    e.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return e;
}

class HtmlTableWriter : public RowSink {
public:
    HtmlTableWriter(const QString& path, const QString& title) : file_(path)
    {
        if (!file_.open(QIODevice::WriteOnly))
            fail();
        write(QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
                             "<style>table{border-collapse:collapse}th,td{border:1px solid #999;padding:2px 6px;"
                             "white-space:pre-wrap;vertical-align:top}th{background:#eee}</style>\n"
                             "</head>\n<body>\n<table>\n<caption>%1</caption>\n")
                  .arg(escaped(title)));
    }

    void writeHeader(const QStringList& names) override
    {
        QString line = QStringLiteral("<tr>");
        for (const QString& name : names)
            line += QStringLiteral("<th>") + escaped(name) + QStringLiteral("</th>");
        write(line + QStringLiteral("</tr>\n"));
    }

    void writeRow(const Row& row) override
    {
        QString line = QStringLiteral("<tr>");
        for (const Cell& cell : row)
            line += QStringLiteral("<td>") + escaped(cellText(cell)) + QStringLiteral("</td>");
        write(line + QStringLiteral("</tr>\n"));
    }

    void finish() override
    {
        write(QStringLiteral("</table>\n</body>\n</html>\n"));
        // Until commit the target path is untouched; a QSaveFile dropped without commit discards
        // what was written.
        if (!file_.commit())
            fail();
    }

private:
    void write(const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        if (file_.write(bytes) != bytes.size())
            fail();
    }
    [[noreturn]] void fail() const
    {
        throw TabularError(QStringLiteral("The file %1 cannot be written: %2")
                               .arg(file_.fileName(), file_.errorString())
                               .toStdString());
    }

    QSaveFile file_;
};

} // namespace

std::unique_ptr<RowSink> createHtmlTable(const QString& path, const QString& title)
{
    return std::make_unique<HtmlTableWriter>(path, title);
}

} // namespace mox
