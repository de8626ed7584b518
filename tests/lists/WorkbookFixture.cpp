/*
 * Builds workbook fixtures as zip files. writeZip stores named parts through minizip and
 * readZipPart reads one part back. workbookParts turns a FixtureWorkbook into the parts of a
 * SpreadsheetML package; a FixtureWorkbook holds sheets with raw sheetData XML, shared-string
 * fragments and a date1904 flag. It generates the content types, workbook, relationships, styles
 * and shared strings around the caller's XML, which goes in unchanged and so must already be well
 * formed. oneSheet, peopleWorkbook and everyCellWorkbook supply the FixtureWorkbook values, whose
 * cells refer to the fixed styles and to the shared strings by index.
 */
#include "WorkbookFixture.h"

#include <QFile>

#include <unzip.h>
#include <zip.h>

#include <memory>
#include <stdexcept>

namespace mox::test {

void writeZip(const QString& path, const ZipParts& parts, ZipMethod method)
{
    // APPEND_STATUS_CREATE starts a new archive, and QFile::encodeName gives the path in the file
    // system's encoding.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create the zip " + path.toStdString());
    // Parts are written in the order given. A failure at any step closes the archive before
    // throwing, so the handle is not left open.
    for (const auto& [name, bytes] : parts) {
        // A fixed time, so that a fixture written twice is the same file.
        zip_fileinfo info{};
        // Only the date fields are set; the rest of info stays zeroed by the value initialisation
        // above.
        info.tmz_date = {0, 0, 0, 1, 0, 2024};
        // Stored passes method 0, meaning no compression; otherwise Deflate is used at zlib's
        // default level.
        if (zipOpenNewFileInZip64(zip, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  method == ZipMethod::Stored ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0)
                != ZIP_OK
            || zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size())) != ZIP_OK
            || zipCloseFileInZip(zip) != ZIP_OK) {
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot write the part " + name.toStdString());
        }
    }
    // The archive's central directory is written on close, so a failure there is reported
    // separately.
    if (zipClose(zip, nullptr) != ZIP_OK)
        throw std::runtime_error("cannot finish the zip " + path.toStdString());
}

QByteArray readZipPart(const QString& path, const QString& name)
{
    // The unique_ptr calls unzClose on every return path, and a null handle from a missing or
    // unreadable file is caught by !zip.
    const std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(QFile::encodeName(path).constData()), unzClose);
    // The 1 asks for a case-sensitive name match. A missing part, or one that cannot be opened,
    // yields an empty array, just as an empty part does.
    if (!zip || unzLocateFile(zip.get(), name.toUtf8().constData(), 1) != UNZ_OK
        || unzOpenCurrentFile(zip.get()) != UNZ_OK)
        return {};
    QByteArray bytes;
    char chunk[65536];
    int got = 0;
    // Reads 64 KiB at a time until unzReadCurrentFile returns zero or less.
    while ((got = unzReadCurrentFile(zip.get(), chunk, sizeof chunk)) > 0)
        bytes.append(chunk, got);
    unzCloseCurrentFile(zip.get());
    return bytes;
}

namespace {
const QByteArray xmlHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)" "\n";
const QByteArray mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// sheetPart(2) gives worksheets/sheet2.xml, a path relative to xl/.
QByteArray sheetPart(int number)
{
    return "worksheets/sheet" + QByteArray::number(number) + ".xml";
}

// A cell's s attribute is a position in cellXfs: 0 general, 1 format id 14, 2 the custom d/m/yyyy,
// 3 a number with a literal suffix, 4 a time with AM/PM, 5 id 22 and 6 id 2. The dxf gives id 164
// another code, so reading it from there would change s=2 cells.
QByteArray styles()
{
    // cellStyleXfs and dxfs carry formats too; only cellXfs count for cells.
    return xmlHead + R"(<styleSheet xmlns=")" + mainNs + R"(">)"
           R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="d/m/yyyy"/>)"
           R"(<numFmt numFmtId="165" formatCode="0.0&quot; dys&quot;"/>)"
           R"(<numFmt numFmtId="166" formatCode="[$-409]h:mm:ss\ AM/PM"/></numFmts>)"
           R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font>)"
           R"(<font><b/><sz val="11"/><name val="Calibri"/></font></fonts>)"
           R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
           R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
           R"(<cellStyleXfs count="1"><xf numFmtId="14" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
           R"(<cellXfs count="7"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
           R"(<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
           R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
           R"(<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
           R"(<xf numFmtId="166" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
           R"(<xf numFmtId="22" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
           R"(<xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
           R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
           R"(<dxfs count="1"><dxf><numFmt numFmtId="164" formatCode="0.00"/></dxf></dxfs>)"
           R"(</styleSheet>)";
}
} // namespace

ZipParts workbookParts(const FixtureWorkbook& workbook)
{
    const int count = static_cast<int>(workbook.sheets.size());
    QByteArray types = xmlHead + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                       R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                       R"(<Default Extension="xml" ContentType="application/xml"/>)"
                       R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
                       R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
                       R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)";
    QByteArray book = xmlHead + R"(<workbook xmlns=")" + mainNs + R"(" xmlns:r=")" + relNs + R"(">)";
    // date1904 switches the workbook's date base; otherwise a plain workbookPr is written.
    book += workbook.date1904 ? R"(<workbookPr date1904="1"/>)" : R"(<workbookPr defaultThemeVersion="124226"/>)";
    book += "<bookViews><workbookView/></bookViews><sheets>";
    QByteArray rels = xmlHead + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
                      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)";
    ZipParts sheets;
    // Sheets are numbered backwards: with two sheets, the first goes to worksheets/sheet2.xml and
    // the second to sheet1.xml, so a reader must follow the relationship ids, not the file names.
    // The ids start at rId10, clear of rId1 and rId2, and sheetId counts from 1 in workbook order.
    for (int i = 0; i < count; ++i) {
        const QByteArray id = "rId" + QByteArray::number(10 + i);
        const QByteArray part = sheetPart(count - i);
        types += R"(<Override PartName="/xl/)" + part
                 + R"(" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
        // The sheet name is HTML-escaped, so quotes and ampersands in it cannot break the
        // attribute.
        book += R"(<sheet name=")" + workbook.sheets[i].name.toHtmlEscaped().toUtf8() + R"(" sheetId=")" + QByteArray::number(i + 1)
                + R"(" r:id=")" + id + R"("/>)";
        rels += R"(<Relationship Id=")" + id
                + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target=")"
                + part + R"("/>)";
        sheets.emplace_back("xl/" + QString::fromUtf8(part),
                            xmlHead + R"(<worksheet xmlns=")" + mainNs + R"(" xmlns:r=")" + relNs
                                + R"("><sheetViews><sheetView workbookViewId="0"/></sheetViews>)"
                                  R"(<sheetFormatPr defaultRowHeight="15"/><sheetData>)"
                                + workbook.sheets[i].sheetData
                                + R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)");
    }
    types += "</Types>";
    book += "</sheets><calcPr calcId=\"145621\"/></workbook>";
    rels += "</Relationships>";

    // count and uniqueCount both equal the number of entries, and each fragment goes inside <si>
    // unchanged.
    QByteArray strings = xmlHead + R"(<sst xmlns=")" + mainNs + R"(" count=")"
                         + QByteArray::number(workbook.sharedStrings.size()) + R"(" uniqueCount=")"
                         + QByteArray::number(workbook.sharedStrings.size()) + R"(">)";
    for (const QByteArray& item : workbook.sharedStrings)
        strings += "<si>" + item + "</si>";
    strings += "</sst>";

    // The fixed parts come first, and the worksheets follow in workbook order.
    ZipParts parts{
        {"[Content_Types].xml", types},
        {"_rels/.rels",
         xmlHead + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                   R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
                   R"(</Relationships>)"},
        {"xl/workbook.xml", book},
        {"xl/_rels/workbook.xml.rels", rels},
        {"xl/styles.xml", styles()},
        {"xl/sharedStrings.xml", strings},
    };
    parts.insert(parts.end(), sheets.begin(), sheets.end());
    return parts;
}

// The shared strings are: 0 a plain text; 1 rich-text runs, with a leading space kept by
// xml:space, plus a phonetic run and its properties; and 2 a text holding _x sequences. Cells with
// t="s" and v from 0 to 2 refer to them in that order.
FixtureWorkbook oneSheet(const QByteArray& sheetData, bool date1904)
{
    FixtureWorkbook workbook;
    workbook.sheets.push_back({"Sheet1", sheetData});
    workbook.sharedStrings = {
        "<t>Alpha</t>",
        R"(<r><rPr><b/><sz val="11"/></rPr><t>Bold</t></r><r><t xml:space="preserve"> tail</t></r>)"
        R"(<rPh sb="0" eb="4"><t>BORUDO</t></rPh><phoneticPr fontId="1"/>)",
        "<t>a_x000D_b_x005F_x0041_</t>",
    };
    workbook.date1904 = date1904;
    return workbook;
}

FixtureWorkbook peopleWorkbook()
{
    FixtureWorkbook workbook;
    // Indices 0 to 4 are the header names and 5 to 9 the people's texts, referred to by the v
    // values of t="s" cells.
    workbook.sharedStrings = {"<t>EMAIL</t>",       "<t>FIRSTNAME</t>",      "<t>JOINED</t>",
                              "<t>SCORE</t>",       "<t>ACTIVE</t>",         "<t>ann@example.com</t>",
                              "<t>Ann</t>",         "<t>bob@example.com</t>", "<t>Bob</t>",
                              "<t>cy@example.com</t>"};
    // A header, two people, an empty formatted row, and a third person whose
    // first name is an inline string and whose score is missing (a gap).
    workbook.sheets.push_back(
        {"People",
         R"(<row r="1" spans="1:5"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>)"
         R"(<c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>4</v></c></row>)"
         R"(<row r="2" spans="1:5"><c r="A2" t="s"><v>5</v></c><c r="B2" t="s"><v>6</v></c><c r="C2" s="2"><v>45366</v></c>)"
         R"(<c r="D2"><v>12</v></c><c r="E2" t="b"><v>1</v></c></row>)"
         R"(<row r="3" spans="1:5"><c r="A3" t="s"><v>7</v></c><c r="B3" t="s"><v>8</v></c><c r="C3" s="2"><v>36526</v></c>)"
         R"(<c r="D3" s="6"><v>7.5</v></c><c r="E3" t="b"><v>0</v></c></row>)"
         R"(<row r="4" spans="1:5"><c r="A4" s="2"/><c r="C4" s="2"/></row>)"
         R"(<row r="6" spans="1:5"><c r="A6" t="s"><v>9</v></c><c r="B6" t="inlineStr"><is><t>Cy</t></is></c>)"
         R"(<c r="C6" s="1"><v>1</v></c><c r="E6" t="b"><v>1</v></c></row>)"});
    // The second sheet holds a single inline string in A1, so it has a names line and no data.
    workbook.sheets.push_back({"Notes", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>kept apart</t></is></c></row>)"});
    return workbook;
}

FixtureWorkbook everyCellWorkbook()
{
    // Covers each cell type: shared, inline and formula strings, numbers, a Boolean, an error, and
    // an ISO date cell with no r reference, placed only by its order. Row 3 has one cell for each
    // style from 1 to 6, and the workbook uses the 1904 date base.
    FixtureWorkbook workbook = oneSheet(
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c>)"
        R"(<c r="D1" t="inlineStr"><is><t>in</t></is></c><c r="F1" t="str"><f>A1</f><v>Alpha</v></c></row>)"
        R"(<row r="2"><c r="A2"><v>42</v></c><c r="B2"><v>2.5</v></c><c r="C2" t="b"><v>1</v></c>)"
        R"(<c r="D2" t="e"><v>#N/A</v></c><c t="d"><v>2024-02-29</v></c></row>)"
        R"(<row r="3"><c r="A3" s="1"><v>60</v></c><c r="B3" s="2"><v>45000</v></c><c r="C3" s="3"><v>1</v></c>)"
        R"(<c r="D3" s="4"><v>0.25</v></c><c r="E3" s="5"><v>45000.5</v></c><c r="F3" s="6"><v>7</v></c></row>)",
        true);
    // The second sheet starts at B2, leaving the first row and the first column empty.
    workbook.sheets.push_back({"Second", R"(<row r="2"><c r="B2"><v>1</v></c></row>)"});
    return workbook;
}

} // namespace mox::test
