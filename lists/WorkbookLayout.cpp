/*
 * Finds where a workbook keeps its parts. The package relationships lead to the workbook part, and
 * that part's relationships lead to the shared strings, styles and sheet parts. One pass over the
 * workbook XML then gives the date system and the sheets in document order.
 */
#include "WorkbookLayout.h"

#include "WorkbookPackage.h"

namespace mox::workbook {

namespace {
// The r:id of a <sheet>: an "id" attribute in the relationships namespace,
// which strict and transitional workbooks spell differently.
QString relationshipIdOf(const QXmlStreamReader& xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute& a : attributes) {
        // Any namespaced attribute named id counts, whatever its namespace URI, so both spellings
        // match; an id without a namespace does not.
        if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return {};
}

bool isTrue(QStringView value)
{
    return value == QLatin1String("1") || value == QLatin1String("true");
}
} // namespace

WorkbookLayout readLayout(Package& package, qint64 maxPartBytes)
{
    WorkbookLayout layout;
    const auto packageRelationships = readRelationships(package, QString(), maxPartBytes);
    const Relationship* office = findRelationship(packageRelationships, u"officeDocument");
    // Without an officeDocument relationship, the usual location is tried before giving up.
    layout.workbookPart = office ? office->target : QStringLiteral("xl/workbook.xml");
    if (!package.hasPart(layout.workbookPart))
        throw TabularError("The file is not an Excel workbook (.xlsx): it has no workbook part (xl/workbook.xml).");

    const auto relationships = readRelationships(package, layout.workbookPart, maxPartBytes);
    if (const Relationship* r = findRelationship(relationships, u"sharedStrings"))
        layout.sharedStringsPart = r->target;
    if (const Relationship* r = findRelationship(relationships, u"styles"))
        layout.stylesPart = r->target;

    XmlPart part(package, layout.workbookPart, maxPartBytes);
    for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (part.name() == QLatin1String("workbookPr")) {
            // Only "1" or "true" select the 1904 system. A later workbookPr overwrites the flag
            // again.
            layout.date1904 = isTrue(part.attribute(u"date1904"));
        } else if (part.name() == QLatin1String("sheet")) {
            SheetEntry sheet;
            sheet.name = part.attribute(u"name").toString();
            const QString id = relationshipIdOf(part.xml());
            for (const Relationship& r : relationships) {
                // A sheet whose r:id matches no relationship is still listed, with an empty part
                // and isWorksheet false. This keeps indices in the workbook's order and lets
                // opening that sheet report the damage.
                if (!id.isEmpty() && r.id == id) {
                    sheet.part = r.target;
                    sheet.isWorksheet = r.type.endsWith(QLatin1String("/worksheet"));
                    break;
                }
            }
            layout.sheets.push_back(std::move(sheet));
        }
    }
    return layout;
}

} // namespace mox::workbook
