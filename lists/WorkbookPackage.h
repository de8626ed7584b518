#pragma once
// The zip package of a workbook: its parts streamed as XML with a cap on how
// far each may unpack and on how deep its elements nest, so that a crafted
// file (a zip bomb, endless nesting) ends in a TabularError instead of
// exhausting memory; and the relationships by which one part names another.
#include "TabularData.h"

#include <QXmlStreamReader>

#include <memory>
#include <vector>

namespace mox::workbook {

class Package {
public:
    // Opens the zip at `path`. Throws TabularError when it is not one.
    explicit Package(const QString& path);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool hasPart(const QString& name) const;
    // The minizip handle; one part at a time is open in it.
    void* handle() const { return zip_.get(); }

private:
    struct Close {
        void operator()(void* zip) const;
    };
    std::unique_ptr<void, Close> zip_;
};

// One part read as XML, token by token, pulling compressed data on demand.
class XmlPart {
public:
    // Throws TabularError when the part is missing or cannot be unpacked.
    XmlPart(Package& package, const QString& name, qint64 maxBytes);
    ~XmlPart();
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // The next start element, end element or text; EndDocument at the end.
    // Throws TabularError on malformed XML, on a part that unpacks beyond
    // its cap and on nesting deeper than any workbook part needs.
    QXmlStreamReader::TokenType next();
    const QXmlStreamReader& xml() const { return xml_; }
    QStringView name() const { return xml_.name(); }
    QStringView attribute(QStringView localName) const;
    // The depth of the current element (1 = the root); for an end element,
    // the depth it had.
    int depth() const { return tokenDepth_; }
    // Reads up to the end of the current start element.
    void skipElement();
    // The text up to the end of the current start element, child elements'
    // text included.
    QString elementText();

    // How much of the part has been unpacked, 0 to 1.
    double progress() const;
    const QString& partName() const { return name_; }
    [[noreturn]] void fail(const QString& why) const;

private:
    bool feed();

    QString name_;
    qint64 maxBytes_;
    void* zip_;
    bool open_ = false;
    QXmlStreamReader xml_;
    QByteArray chunk_;
    qint64 unpacked_ = 0;
    qint64 declaredSize_ = 0;
    qint64 fedSinceToken_ = 0;
    int depth_ = 0;
    int tokenDepth_ = 0;
    bool drained_ = false;
    bool rootClosed_ = false;
};

// A relationship of a part: its id, its type (a URI) and the part it names,
// resolved to a name within the package ("xl/worksheets/sheet1.xml").
struct Relationship {
    QString id;
    QString type;
    QString target;
};

// The relationships of `partName` ("" for the package's own), from its
// _rels part; empty when it has none. External targets are left out.
std::vector<Relationship> readRelationships(Package& package, const QString& partName, qint64 maxBytes);

// The first relationship whose type ends in "/" + `typeSuffix`.
const Relationship* findRelationship(const std::vector<Relationship>& relationships, QStringView typeSuffix);

} // namespace mox::workbook
