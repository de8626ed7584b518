#pragma once
// The workbook-wide tables a sheet's cells refer to by number: the shared
// strings (held compactly, the one table read into memory whole) and the
// cell formats, reduced to whether each shows its number as a date.
#include "WorkbookCells.h"

#include <vector>

namespace mox::workbook {

class Package;
class XmlPart;

// The text of a string item (<si> or <is>) at its start element: the plain
// <t>, or the <t> of each rich-text run joined; phonetic guides left out.
QString readStringItem(XmlPart& part);

class SharedStrings {
public:
    void append(const QString& text);
    qsizetype size() const { return static_cast<qsizetype>(ends_.size()); }
    // The string at `index`, which must be below size().
    QString at(qsizetype index) const;

private:
    QString text_;
    std::vector<qsizetype> ends_;
};

SharedStrings readSharedStrings(Package& package, const QString& partName, qint64 maxBytes);

// The shape of each cell format (styles.xml cellXfs), by index.
std::vector<NumberShape> readCellShapes(Package& package, const QString& partName, qint64 maxBytes);

} // namespace mox::workbook
