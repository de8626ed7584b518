/*
 * Wraps a minizip handle as a workbook package and streams one entry at a time through
 * QXmlStreamReader. XmlPart locates its entry, opens it as the handle's current file, and pulls 64
 * KiB chunks only when the reader runs out of data. It counts unpacked bytes against one cap and
 * bytes fed without a finished token against another, and next() passes on only start, end and
 * text tokens while tracking depth. Because a minizip handle has a single current entry, a part
 * must be finished before another is located, hasPart included. readRelationships builds on this
 * to resolve _rels entries into package-relative part names.
 */
#include "WorkbookPackage.h"

#include "WorkbookCells.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unzip.h>

namespace mox::workbook {

namespace {
// Workbook parts nest a dozen levels at most; far more is a crafted file.
constexpr int MaxDepth = 256;
// No single tag or text of a workbook comes near this (a cell holds at most
// 32,767 characters); the XML reader would otherwise buffer it whole.
constexpr qint64 MaxTokenBytes = 16 * 1024 * 1024;
constexpr qint64 ChunkBytes = 64 * 1024;

QString mebibytes(qint64 bytes)
{
    // Whole mebibytes, rounded down: 1.5 MiB shows as "1 MiB".
    return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
}

// Part names compare without regard to case, as the package format says.
constexpr int CaseInsensitive = 2;

// The container of .xls workbooks and of encrypted .xlsx ones.
bool isCompoundFile(const QString& path)
{
    QFile file(path);
    // Consulted only after unzOpen64 has failed, to tell an old or protected workbook from a file
    // that is not a zip at all. A file shorter than eight bytes never matches.
    return file.open(QIODevice::ReadOnly) && file.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

bool locate(void* zip, const QString& name)
{
    // Besides answering, a successful search makes the entry the handle's current file.
    return unzLocateFile(zip, name.toUtf8().constData(), CaseInsensitive) == UNZ_OK;
}
} // namespace

void Package::Close::operator()(void* zip) const
{
    unzClose(zip);
}

Package::Package(const QString& path)
{
    // Checked first, so that a missing path gets its own message rather than the not-a-zip one.
    if (!QFileInfo(path).isFile()) {
        throw TabularError(QStringLiteral("The file %1 does not exist or is not a file.")
                               .arg(QDir::toNativeSeparators(path))
                               .toStdString());
    }
    zip_.reset(unzOpen64(QFile::encodeName(path).constData()));
    if (!zip_) {
        if (isCompoundFile(path)) {
            throw TabularError("The file is an older Excel workbook (.xls) or a password-protected one; open it in "
                               "the spreadsheet program and save it as an unprotected .xlsx workbook.");
        }
        throw TabularError("The file is not an Excel workbook (.xlsx): it is not a zip package, or the package is damaged.");
    }
}

Package::~Package() = default;

bool Package::hasPart(const QString& name) const
{
    return locate(zip_.get(), name);
}

XmlPart::XmlPart(Package& package, const QString& name, qint64 maxBytes)
    : name_(name)
    , maxBytes_(maxBytes)
    , zip_(package.handle())
{
    if (!locate(zip_, name))
        throw TabularError(QStringLiteral("The workbook is damaged: its part %1 is missing.").arg(shownInMessage(name)).toStdString());
    // The entry's header supplies the uncompressed size, which only feeds progress(); the cap
    // counts the bytes actually unpacked.
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
        || unzOpenCurrentFile(zip_) != UNZ_OK)
        fail(QStringLiteral("cannot be unpacked"));
    // Set only once the entry is open, so the destructor closes only what was opened.
    open_ = true;
    // Clamped to 2^62 so that the unsigned size fits in a qint64.
    declaredSize_ = static_cast<qint64>(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(1) << 62));
    chunk_.resize(ChunkBytes);
}

XmlPart::~XmlPart()
{
    if (open_)
        unzCloseCurrentFile(zip_);
}

void XmlPart::fail(const QString& why) const
{
    throw TabularError(QStringLiteral("The workbook is damaged: its part %1 %2.").arg(shownInMessage(name_), why).toStdString());
}

bool XmlPart::feed()
{
    if (drained_)
        return false;
    // At most one chunk per call. A negative result is a decompression error, and zero marks the
    // end of the entry.
    const int got = unzReadCurrentFile(zip_, chunk_.data(), static_cast<unsigned>(chunk_.size()));
    if (got < 0)
        fail(QStringLiteral("cannot be unpacked"));
    if (got == 0) {
        drained_ = true;
        // open_ is cleared before the close so the destructor does not close again. Closing an
        // entry that was read to its end is where minizip reports a checksum mismatch.
        open_ = false;
        if (unzCloseCurrentFile(zip_) != UNZ_OK)
            fail(QStringLiteral("fails its checksum"));
        return false;
    }
    unpacked_ += got;
    fedSinceToken_ += got;
    // The cap uses the bytes really produced, so a header that understates the size does not lift
    // it.
    if (unpacked_ > maxBytes_) {
        throw TabularError(QStringLiteral("The workbook part %1 unpacks to more than %2, far more than a workbook "
                                          "needs; the file is refused as damaged or crafted.")
                               .arg(shownInMessage(name_), mebibytes(maxBytes_))
                               .toStdString());
    }
    // next() zeroes fedSinceToken_ after every completed token, so this trips only when 16 MiB
    // arrive without the reader finishing one.
    if (fedSinceToken_ > MaxTokenBytes)
        fail(QStringLiteral("holds a single tag or text of more than %1").arg(mebibytes(MaxTokenBytes)));
    // The QByteArray copies the chunk, so chunk_ can be overwritten on the next call.
    xml_.addData(QByteArray(chunk_.constData(), static_cast<qsizetype>(got)));
    return true;
}

QXmlStreamReader::TokenType XmlPart::next()
{
    for (;;) {
        if (rootClosed_)
            return QXmlStreamReader::EndDocument;
        // The reader starts with no data, so the first call always ends in
        // PrematureEndOfDocumentError and triggers the first feed. The same happens whenever a
        // token spans a chunk boundary.
        const auto token = xml_.readNext();
        if (xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
            if (!feed())
                fail(QStringLiteral("ends in the middle"));
            continue;
        }
        if (xml_.hasError())
            fail(QStringLiteral("is not well-formed XML (line %1: %2)").arg(xml_.lineNumber()).arg(shownInMessage(xml_.errorString())));
        fedSinceToken_ = 0;
        switch (token) {
        case QXmlStreamReader::StartElement:
            // A start element takes the depth after incrementing, and an end element takes the
            // depth before decrementing, so both ends of an element report the same depth. In
            // <a><b/></a>, a is 1 at both ends and b is 2.
            if (++depth_ > MaxDepth)
                fail(QStringLiteral("nests its elements more than %1 levels deep").arg(MaxDepth));
            tokenDepth_ = depth_;
            return token;
        case QXmlStreamReader::EndElement:
            tokenDepth_ = depth_--;
            // Whatever follows the root element is of no interest, and
            // stopping here spares waiting for the end of the data.
            rootClosed_ = depth_ == 0;
            return token;
        case QXmlStreamReader::Characters:
            // Text reports the depth of its enclosing element.
            tokenDepth_ = depth_;
            return token;
        case QXmlStreamReader::DTD:
            // Workbook parts never declare a document type; entity
            // declarations only serve to blow up the text.
            fail(QStringLiteral("declares a document type"));
        case QXmlStreamReader::EndDocument:
            return token;
        default:
            continue; // declarations, comments, processing instructions
        }
    }
}

QStringView XmlPart::attribute(QStringView localName) const
{
    // A const copy: iterating a temporary would deep-copy the list.
    const QXmlStreamAttributes attributes = xml_.attributes();
    // Matches the local name only, whatever the namespace. An absent attribute gives an empty
    // view, which equals "" and fails toInt.
    for (const QXmlStreamAttribute& a : attributes) {
        if (a.name() == localName)
            return a.value();
    }
    return {};
}

void XmlPart::skipElement()
{
    // Must be called on a start element, because the depth saved here is what its matching end
    // element reports. Reaching the end of data first means the part is truncated.
    const int depth = tokenDepth_;
    for (;;) {
        const auto token = next();
        if (token == QXmlStreamReader::EndDocument)
            fail(QStringLiteral("ends in the middle"));
        if (token == QXmlStreamReader::EndElement && tokenDepth_ == depth)
            return;
    }
}

QString XmlPart::elementText()
{
    const int depth = tokenDepth_;
    QString text;
    for (;;) {
        const auto token = next();
        if (token == QXmlStreamReader::EndDocument)
            fail(QStringLiteral("ends in the middle"));
        if (token == QXmlStreamReader::EndElement && tokenDepth_ == depth)
            return text;
        // Text inside nested elements is appended in document order, and their tags are dropped.
        if (token == QXmlStreamReader::Characters)
            text += xml_.text();
    }
}

double XmlPart::progress() const
{
    // Once drained, the answer is 1 whatever the header said. With no declared size it stays 0
    // until then; otherwise it is the ratio, capped at 1.
    if (drained_ || declaredSize_ <= 0)
        return drained_ ? 1.0 : 0.0;
    return std::min(1.0, static_cast<double>(unpacked_) / static_cast<double>(declaredSize_));
}

namespace {
// The _rels part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
QString relationshipsPartOf(const QString& partName)
{
    // The package's own relationships, with partName "", come from "_rels/.rels".
    const qsizetype slash = partName.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : partName.left(slash + 1);
    return folder + QStringLiteral("_rels/") + partName.mid(slash + 1) + QStringLiteral(".rels");
}

// A target relative to the part's folder, or absolute from the package root;
// empty when it points outside the package.
QString resolveTarget(const QString& partName, QString target)
{
    // "/xl/styles.xml" loses its leading slash. "worksheets/sheet1.xml", relative to
    // "xl/workbook.xml", becomes "xl/worksheets/sheet1.xml".
    if (target.startsWith(u'/')) {
        target.remove(0, 1);
    } else {
        const qsizetype slash = partName.lastIndexOf(u'/');
        target.prepend(slash < 0 ? QString() : partName.left(slash + 1));
    }
    const QString clean = QDir::cleanPath(target);
    // After cleanPath, an empty or "." result names nothing, and neither does one that climbs
    // above the root: "../../x" relative to "xl/workbook.xml" cleans to "../x" and is rejected.
    if (clean.isEmpty() || clean == QLatin1String(".") || clean.startsWith(QLatin1String("../")) || clean == QLatin1String(".."))
        return {};
    return clean;
}
} // namespace

std::vector<Relationship> readRelationships(Package& package, const QString& partName, qint64 maxBytes)
{
    const QString relsName = relationshipsPartOf(partName);
    std::vector<Relationship> result;
    // A part without a _rels entry simply has no relationships.
    if (!package.hasPart(relsName))
        return result;
    XmlPart part(package, relsName, maxBytes);
    for (auto token = part.next(); token != QXmlStreamReader::EndDocument; token = part.next()) {
        if (token != QXmlStreamReader::StartElement || part.name() != QLatin1String("Relationship"))
            continue;
        // External targets are skipped, and targets that resolve outside the package are dropped
        // as well.
        if (part.attribute(u"TargetMode") == QLatin1String("External"))
            continue;
        const QString target = resolveTarget(partName, part.attribute(u"Target").toString());
        if (!target.isEmpty())
            result.push_back({part.attribute(u"Id").toString(), part.attribute(u"Type").toString(), target});
    }
    return result;
}

const Relationship* findRelationship(const std::vector<Relationship>& relationships, QStringView typeSuffix)
{
    for (const Relationship& r : relationships) {
        const QStringView type(r.type);
        // The suffix must follow a '/', so "styles" matches a type ending in "/styles" but not one
        // ending in "/mystyles". The returned pointer stays valid only while the vector lives.
        if (type.endsWith(typeSuffix) && type.size() > typeSuffix.size() && type[type.size() - typeSuffix.size() - 1] == u'/')
            return &r;
    }
    return nullptr;
}

} // namespace mox::workbook
