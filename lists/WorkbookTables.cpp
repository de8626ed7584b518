/*
 * Reads the two workbook-wide tables from their XML parts, each through an XmlPart capped at
 * maxBytes and walked token by token until EndDocument. Shared strings are gathered item by item
 * into one compact buffer. Cell formats are reduced to one NumberShape per cellXfs entry, looked
 * up from the file's own numFmts first and the built-in formats otherwise. readStringItem gathers
 * one item's text and expects the part to sit on that item's start element.
 */
#include "WorkbookTables.h"

#include "WorkbookPackage.h"

#include <QHash>

namespace mox::workbook {

QString readStringItem(XmlPart& part)
{
    // Depth at the item's start; the end element that brings the reader back to this depth closes
    // the item, however deep its runs nest their <t>.
    const int depth = part.depth();
    QString text;
    for (;;) {
        const auto token = part.next();
        // Input that ends before the item closes is reported through part.fail.
        if (token == QXmlStreamReader::EndDocument)
            part.fail(QStringLiteral("ends in the middle"));
        if (token == QXmlStreamReader::EndElement && part.depth() == depth)
            return decodeEscapes(text);
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Each <t> is appended in document order, whether it is the item's own or sits inside a
        // rich-text run, so runs "ab" and "c" give "abc".
        if (part.name() == QLatin1String("t"))
            text += part.elementText();
        else if (part.name() == QLatin1String("rPh") || part.name() == QLatin1String("phoneticPr"))
            part.skipElement(); // a reading aid shown above the text, not part of it
    }
}

void SharedStrings::append(const QString& text)
{
    // Strings share one buffer and ends_ keeps each one's end offset: appending "ab" then "cde"
    // gives text_ "abcde" and ends_ {2, 5}.
    text_ += text;
    ends_.push_back(text_.size());
}

QString SharedStrings::at(qsizetype index) const
{
    // A string starts where the one before it ended: index 1 above gives begin 2 and length 5 - 2
    // = 3, which is "cde".
    const qsizetype begin = index == 0 ? 0 : ends_[static_cast<size_t>(index - 1)];
    return text_.mid(begin, ends_[static_cast<size_t>(index)] - begin);
}

SharedStrings readSharedStrings(Package& package, const QString& partName, qint64 maxBytes)
{
    SharedStrings strings;
    XmlPart part(package, partName, maxBytes);
    // Every <si> is appended in order, so a string's position here is the number cells use to
    // refer to it.
    for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
        if (token == QXmlStreamReader::StartElement && part.name() == QLatin1String("si"))
            strings.append(readStringItem(part));
    }
    return strings;
}

std::vector<NumberShape> readCellShapes(Package& package, const QString& partName, qint64 maxBytes)
{
    QHash<int, NumberShape> customShapes;
    std::vector<NumberShape> shapes;
    // The flags keep <numFmt> and <xf> from counting unless they sit inside numFmts or cellXfs.
    bool inNumFmts = false;
    bool inCellXfs = false;
    XmlPart part(package, partName, maxBytes);
    for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
        if (token == QXmlStreamReader::EndElement) {
            if (part.name() == QLatin1String("cellXfs"))
                inCellXfs = false;
            else if (part.name() == QLatin1String("numFmts"))
                inNumFmts = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = part.name();
        if (name == QLatin1String("numFmts")) {
            inNumFmts = true;
        } else if (inNumFmts && name == QLatin1String("numFmt")) {
            bool ok = false;
            // A numFmt whose id is not an integer is left out.
            const int id = part.attribute(u"numFmtId").toInt(&ok);
            if (ok)
                customShapes.insert(id, formatCodeShape(part.attribute(u"formatCode")));
        } else if (name == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && name == QLatin1String("xf")) {
            // A format of the same id in numFmts overrides the built-in one.
            bool ok = false;
            const int id = part.attribute(u"numFmtId").toInt(&ok);
            NumberShape shape = NumberShape::Plain;
            // An xf without a readable numFmtId stays Plain but still takes its slot, so the
            // vector index always equals the xf's position in cellXfs.
            if (ok)
                shape = customShapes.contains(id) ? customShapes.value(id) : builtInFormatShape(id);
            shapes.push_back(shape);
            // The xf's children are skipped in one step, so nothing inside it is read as another
            // entry.
            part.skipElement();
        }
    }
    return shapes;
}

} // namespace mox::workbook
