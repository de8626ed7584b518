/*
 * Converts values between QVariant and engine message buffers. describeColumns copies result
 * metadata into ColumnInfo; describeParameters rewrites the declared input metadata to match each
 * value's own type, and encodeParameter writes values at the offsets and types of that metadata;
 * decodeColumn reads a fetched buffer back by ColumnInfo. Blobs are created and read in the
 * attachment and transaction of a BlobAccess. Text is WIN1251 except the two UTF-8 character sets,
 * and octets stay raw bytes.
 */
#include "ValueCodec.h"

#include "Win1251.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mox {

using namespace Firebird;

namespace {

// Character set ids compared with getCharSet and ColumnInfo::charSet in decodeText and
// decodeColumn.
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;
// Blobs are written in pieces of at most this size, and readBlob's stack buffer has the same size;
// 70000 bytes go as 32768, 32768 and 4464.
constexpr unsigned kBlobSegment = 32 * 1024;

// Clears the low bit, the engine's nullable flag, so a nullable and a non-null VARYING both
// compare equal to SQL_VARYING.
unsigned baseType(unsigned type)
{
    return type & ~1u;
}

// Any other character set, octets included if passed, is decoded as WIN1251.
QString decodeText(const char* data, unsigned size, unsigned charSet)
{
    if (charSet == kCharsetUnicodeFss || charSet == kCharsetUtf8)
        return QString::fromUtf8(data, static_cast<int>(size));
    return FromWin1251(data, static_cast<int>(size));
}

QDate decodeDate(ISC_DATE value)
{
    unsigned y = 0, m = 0, d = 0;
    fb::util()->decodeDate(value, &y, &m, &d);
    return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

QTime decodeTime(ISC_TIME value)
{
    unsigned h = 0, m = 0, s = 0, fractions = 0;
    fb::util()->decodeTime(value, &h, &m, &s, &fractions);
    // The engine keeps tenths of milliseconds, so fractions 12345 give 1234 ms; encodeTime
    // multiplies by 10 the other way.
    return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(fractions / 10));
}

ISC_DATE encodeDate(const QDate& date)
{
    return fb::util()->encodeDate(static_cast<unsigned>(date.year()), static_cast<unsigned>(date.month()),
                                  static_cast<unsigned>(date.day()));
}

ISC_TIME encodeTime(const QTime& time)
{
    return fb::util()->encodeTime(static_cast<unsigned>(time.hour()), static_cast<unsigned>(time.minute()),
                                  static_cast<unsigned>(time.second()), static_cast<unsigned>(time.msec() * 10));
}

bool isTextVariant(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray
        || v.typeId() == QMetaType::QChar;
}

// Byte arrays pass untouched; every other text value goes through toString and ToWin1251.
QByteArray textBytes(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return ToWin1251(v.toString());
}

// A negative scale is a count of decimal places: 12.34 at scale -2 becomes 1233.9999… and llround
// gives 1234, where a plain cast would give 1233. A scale of zero or more is converted unscaled.
qint64 scaledInteger(const QVariant& v, int scale)
{
    if (scale >= 0)
        return v.toLongLong();
    return std::llround(v.toDouble() * std::pow(10.0, -scale));
}

// memcpy in put and get lets values sit at any offset of the message buffer with no alignment
// assumed.
template <typename T>
void put(unsigned char* data, const T& value)
{
    std::memcpy(data, &value, sizeof value);
}

template <typename T>
T get(const unsigned char* data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

void setFixed(IMetadataBuilder& builder, ThrowStatusWrapper& status, unsigned i, unsigned type, unsigned length)
{
    builder.setType(&status, i, type);
    builder.setLength(&status, i, length);
    builder.setScale(&status, i, 0);
}

// Creates a blob in the BlobAccess transaction and returns its id for the parameter slot; empty
// bytes make an empty blob. If a call throws through the status wrapper, FbOwned releases the
// blob.
ISC_QUAD writeBlob(const QByteArray& bytes, const BlobAccess& blobs, ThrowStatusWrapper& status)
{
    ISC_QUAD id{};
    FbOwned<IBlob> blob(blobs.attachment->createBlob(&status, blobs.transaction, &id, 0, nullptr));
    for (qsizetype at = 0; at < bytes.size(); at += kBlobSegment) {
        const auto chunk = static_cast<unsigned>(std::min<qsizetype>(kBlobSegment, bytes.size() - at));
        blob->putSegment(&status, chunk, bytes.constData() + at);
    }
    blob->close(&status);
    blob.release(); // a successful close has released the interface
    return id;
}

// Appends each segment's got bytes until the engine reports no more data.
QByteArray readBlob(ISC_QUAD id, const BlobAccess& blobs, ThrowStatusWrapper& status)
{
    FbOwned<IBlob> blob(blobs.attachment->openBlob(&status, blobs.transaction, &id, 0, nullptr));
    QByteArray bytes;
    char chunk[kBlobSegment];
    for (;;) {
        unsigned got = 0;
        if (blob->getSegment(&status, sizeof chunk, chunk, &got) == IStatus::RESULT_NO_DATA)
            break;
        bytes.append(chunk, static_cast<int>(got));
    }
    blob->close(&status);
    blob.release(); // a successful close has released the interface
    return bytes;
}

// The width read follows the type; a negative scale yields a double, so 12345 at scale -2 gives
// 123.45, otherwise INT64 stays qint64 and SHORT or LONG become int.
QVariant decodeInteger(const ColumnInfo& c, const unsigned char* data)
{
    qint64 n = 0;
    if (c.type == SQL_SHORT)
        n = get<short>(data);
    else if (c.type == SQL_LONG)
        n = get<ISC_LONG>(data);
    else
        n = get<ISC_INT64>(data);
    if (c.scale < 0)
        return static_cast<double>(n) / std::pow(10.0, -c.scale);
    if (c.type == SQL_INT64)
        return n;
    return static_cast<int>(n);
}

} // namespace

// Names are read as UTF-8; the type has its nullable bit cleared so decodeColumn can switch on it
// directly.
QList<ColumnInfo> describeColumns(IMessageMetadata& meta, ThrowStatusWrapper& status)
{
    QList<ColumnInfo> columns;
    const unsigned count = meta.getCount(&status);
    for (unsigned i = 0; i < count; ++i) {
        ColumnInfo c;
        c.name = QString::fromUtf8(meta.getAlias(&status, i));
        c.field = QString::fromUtf8(meta.getField(&status, i));
        c.relation = QString::fromUtf8(meta.getRelation(&status, i));
        c.type = baseType(meta.getType(&status, i));
        c.subType = meta.getSubType(&status, i);
        c.scale = meta.getScale(&status, i);
        c.length = meta.getLength(&status, i);
        c.charSet = meta.getCharSet(&status, i);
        columns.append(c);
    }
    return columns;
}

// values must hold at least one entry per declared parameter, since each is read with at(). NULLs
// and blobs keep the declared description; every other parameter is redescribed by its value's
// type, leaving the conversion to the column's type to the engine.
FbOwned<IMessageMetadata> describeParameters(IMessageMetadata& declared, ThrowStatusWrapper& status,
                                             const QList<QVariant>& values)
{
    FbOwned<IMetadataBuilder> builder(declared.getBuilder(&status));
    const unsigned count = declared.getCount(&status);
    for (unsigned i = 0; i < count; ++i) {
        const QVariant& v = values.at(static_cast<int>(i));
        const unsigned type = baseType(declared.getType(&status, i));
        if (v.isNull() || type == SQL_BLOB)
            continue;
        if (isTextVariant(v)) {
            // The length is the WIN1251 or raw byte count, at least 1 so an empty string still has
            // a valid length; encodeParameter converts the same way and so writes exactly this
            // many bytes.
            setFixed(*builder, status, i, SQL_VARYING, std::max<unsigned>(1, static_cast<unsigned>(textBytes(v).size())));
            builder->setSubType(&status, i, 0);
            // A declared CHAR or VARCHAR keeps its own character set; text sent to any other
            // column type gets character set 0.
            if (type != SQL_TEXT && type != SQL_VARYING)
                builder->setCharSet(&status, i, 0);
        } else if (v.typeId() == QMetaType::QDate) {
            setFixed(*builder, status, i, SQL_TYPE_DATE, sizeof(ISC_DATE));
        } else if (v.typeId() == QMetaType::QDateTime) {
            setFixed(*builder, status, i, SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
        } else if (v.typeId() == QMetaType::QTime) {
            setFixed(*builder, status, i, SQL_TYPE_TIME, sizeof(ISC_TIME));
        } else if (v.typeId() == QMetaType::Bool && type == SQL_BOOLEAN) {
            // native boolean: keep
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            setFixed(*builder, status, i, SQL_DOUBLE, sizeof(double));
        } else {
            // Integers, and a bool sent to a column that is not BOOLEAN, go as INT64 at scale 0.
            setFixed(*builder, status, i, SQL_INT64, sizeof(ISC_INT64));
        }
    }
    return FbOwned<IMessageMetadata>(builder->getMetadata(&status));
}

bool encodeParameter(IMessageMetadata& meta, ThrowStatusWrapper& status, unsigned index, const QVariant& v,
                     unsigned char* message, const BlobAccess& blobs)
{
    unsigned char* data = message + meta.getOffset(&status, index);
    // The NULL indicator is written first, -1 for NULL and 0 otherwise; a NULL leaves the data
    // bytes untouched.
    put<short>(message + meta.getNullOffset(&status, index), v.isNull() ? -1 : 0);
    if (v.isNull())
        return true;
    switch (baseType(meta.getType(&status, index))) {
    // A two-byte length, then the bytes.
    case SQL_VARYING: {
        const QByteArray bytes = textBytes(v);
        const auto size = static_cast<unsigned short>(bytes.size());
        put(data, size);
        std::memcpy(data + sizeof size, bytes.constData(), size);
        return true;
    }
    // Padded with spaces to the declared length and cut at it: "ab" in CHAR(4) becomes "ab  ".
    case SQL_TEXT: {
        const QByteArray bytes = textBytes(v);
        const unsigned length = meta.getLength(&status, index);
        std::memset(data, ' ', length);
        std::memcpy(data, bytes.constData(), std::min<unsigned>(length, static_cast<unsigned>(bytes.size())));
        return true;
    }
    case SQL_BLOB:
        // The text bytes go into a new blob first; only its id is placed in the message.
        put(data, writeBlob(textBytes(v), blobs, status));
        return true;
    case SQL_TYPE_DATE:
        put(data, encodeDate(v.toDate()));
        return true;
    case SQL_TIMESTAMP: {
        const QDateTime dt = v.toDateTime();
        put(data, ISC_TIMESTAMP{encodeDate(dt.date()), encodeTime(dt.time())});
        return true;
    }
    case SQL_TYPE_TIME:
        put(data, encodeTime(v.toTime()));
        return true;
    case SQL_BOOLEAN:
        put<FB_BOOLEAN>(data, v.toBool() ? FB_TRUE : FB_FALSE);
        return true;
    case SQL_DOUBLE:
        put(data, v.toDouble());
        return true;
    case SQL_INT64:
        // The scale comes from the metadata passed in, which describeParameters sets to 0 for
        // INT64.
        put<ISC_INT64>(data, scaledInteger(v, meta.getScale(&status, index)));
        return true;
    default:
        // Types with no case here, such as SQL_SHORT or SQL_LONG, report false and leave the data
        // bytes unwritten.
        return false;
    }
}

QVariant decodeColumn(IMessageMetadata& meta, ThrowStatusWrapper& status, unsigned index, const ColumnInfo& c,
                      const unsigned char* message, const BlobAccess& blobs)
{
    // Any nonzero NULL indicator reads as an invalid QVariant.
    if (get<short>(message + meta.getNullOffset(&status, index)))
        return {};
    const unsigned char* data = message + meta.getOffset(&status, index);
    switch (c.type) {
    case SQL_TEXT: {
        const auto* text = reinterpret_cast<const char*>(data);
        // CHAR is read at its full declared length, padding spaces included.
        return c.charSet == kCharsetOctets ? QVariant(QByteArray(text, static_cast<int>(c.length)))
                                           : QVariant(decodeText(text, c.length, c.charSet));
    }
    case SQL_VARYING: {
        const auto size = get<unsigned short>(data);
        const char* text = reinterpret_cast<const char*>(data) + sizeof size;
        // The two-byte length prefix gives the byte count that follows.
        return c.charSet == kCharsetOctets ? QVariant(QByteArray(text, size)) : QVariant(decodeText(text, size, c.charSet));
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return decodeInteger(c, data);
    case SQL_FLOAT:
        return static_cast<double>(get<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return get<double>(data);
    case SQL_TYPE_DATE:
        return decodeDate(get<ISC_DATE>(data));
    case SQL_TYPE_TIME:
        return decodeTime(get<ISC_TIME>(data));
    case SQL_TIMESTAMP: {
        const auto ts = get<ISC_TIMESTAMP>(data);
        return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
    }
    case SQL_BOOLEAN:
        // Any nonzero byte is true.
        return *data != 0;
    case SQL_BLOB: {
        const QByteArray bytes = readBlob(get<ISC_QUAD>(data), blobs, status);
        // Sub-type 1 is text and is decoded by the column's character set; every other sub-type
        // comes back as raw bytes.
        return c.subType == 1 ? QVariant(decodeText(bytes.constData(), static_cast<unsigned>(bytes.size()), c.charSet))
                              : QVariant(bytes);
    }
    default:
        return {};
    }
}

} // namespace mox
