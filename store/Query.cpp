#include "Query.h"

#include "Database.h"
#include "SqlText.h"
#include "Transaction.h"
#include "Win1251.h"

#include <QTime>

#include <ibase.h>

#include <cmath>
#include <cstring>

namespace mox {

using namespace Firebird;

namespace {

constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUnicodeFss = 3;
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kBlobSegment = 32 * 1024;

unsigned baseType(unsigned type)
{
    return type & ~1u;
}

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

QByteArray textBytes(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return ToWin1251(v.toString());
}

qint64 scaledInteger(const QVariant& v, int scale)
{
    if (scale >= 0)
        return v.toLongLong();
    return std::llround(v.toDouble() * std::pow(10.0, -scale));
}

} // namespace

struct Query::Impl {
    IStatement* statement = nullptr;
    IMessageMetadata* outMeta = nullptr;
    IResultSet* cursor = nullptr;
    std::vector<unsigned char> outBuffer;
    bool pendingSingleton = false; // a non-select statement that returned one row

    void closeCursor() noexcept
    {
        if (!cursor)
            return;
        fb::Status status;
        try {
            cursor->close(&status);
        } catch (const FbException&) {
            // Its transaction has ended already.
            cursor->release();
        }
        cursor = nullptr;
    }
};

Query::Query(Database& database, Transaction& transaction)
    : database_(database), transaction_(transaction), impl_(std::make_unique<Impl>())
{
}

Query::~Query()
{
    releaseStatement();
}

void Query::releaseStatement() noexcept
{
    impl_->closeCursor();
    if (impl_->outMeta) {
        impl_->outMeta->release();
        impl_->outMeta = nullptr;
    }
    if (impl_->statement) {
        fb::Status status;
        try {
            impl_->statement->free(&status);
        } catch (const FbException&) {
            impl_->statement->release();
        }
        impl_->statement = nullptr;
    }
    impl_->pendingSingleton = false;
}

void Query::setSql(const QString& sql)
{
    releaseStatement();
    sql_ = sql;
    const PositionalSql p = ToPositionalParameters(sql);
    positional_.sql = p.sql;
    positional_.parameters = p.parameters;
    paramValues_ = QList<QVariant>(p.parameters.size());
    columns_.clear();
    row_.clear();
    rowsAffected_ = 0;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    const QString upper = name.startsWith(QLatin1Char(':')) ? name.mid(1).toUpper() : name.toUpper();
    bool found = false;
    for (int i = 0; i < positional_.parameters.size(); ++i) {
        if (positional_.parameters.at(i) == upper) {
            paramValues_[i] = value;
            found = true;
        }
    }
    if (!found)
        throw DatabaseError("Parameter " + upper.toStdString() + " not found in statement");
}

bool Query::hasParam(const QString& name) const
{
    return positional_.parameters.contains(name.toUpper());
}

bool Query::isOpen() const
{
    return impl_->cursor != nullptr || impl_->pendingSingleton;
}

int Query::fieldIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Query::field(int index) const
{
    return Field(columns_.at(index).name, index < row_.size() ? row_.at(index) : QVariant());
}

Field Query::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError("Field \"" + name.toStdString() + "\" not found");
    return field(i);
}

void Query::prepare()
{
    if (impl_->statement)
        return;
    IAttachment* att = database_.attachment();
    ITransaction* tr = transaction_.handle();
    fb::Status status;
    const QByteArray text = ToWin1251(positional_.sql);
    fb::guarded([&] {
        impl_->statement = att->prepare(&status, tr, static_cast<unsigned>(text.size()), text.constData(), 3,
                                        IStatement::PREPARE_PREFETCH_METADATA);
        impl_->outMeta = impl_->statement->getOutputMetadata(&status);
        const unsigned count = impl_->outMeta->getCount(&status);
        columns_.clear();
        for (unsigned i = 0; i < count; ++i) {
            ColumnInfo c;
            c.name = QString::fromUtf8(impl_->outMeta->getAlias(&status, i));
            c.field = QString::fromUtf8(impl_->outMeta->getField(&status, i));
            c.relation = QString::fromUtf8(impl_->outMeta->getRelation(&status, i));
            c.type = baseType(impl_->outMeta->getType(&status, i));
            c.subType = impl_->outMeta->getSubType(&status, i);
            c.scale = impl_->outMeta->getScale(&status, i);
            c.length = impl_->outMeta->getLength(&status, i);
            c.charSet = impl_->outMeta->getCharSet(&status, i);
            columns_.append(c);
        }
        impl_->outBuffer.assign(impl_->outMeta->getMessageLength(&status), 0);
    });
}

void Query::exec()
{
    impl_->closeCursor();
    impl_->pendingSingleton = false;
    row_.clear();
    prepare();
    IAttachment* att = database_.attachment();
    ITransaction* tr = transaction_.handle();
    fb::Status status;
    IMessageMetadata* inMeta = nullptr;
    try {
        IMessageMetadata* declared = impl_->statement->getInputMetadata(&status);
        const unsigned count = declared->getCount(&status);
        IMetadataBuilder* builder = declared->getBuilder(&status);
        // Describe each parameter the way its value is held; the engine
        // converts to the column's type and reports what does not fit.
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = paramValues_.at(static_cast<int>(i));
            const unsigned type = baseType(declared->getType(&status, i));
            if (v.isNull() || type == SQL_BLOB)
                continue;
            if (isTextVariant(v)) {
                builder->setType(&status, i, SQL_VARYING);
                builder->setLength(&status, i, std::max<unsigned>(1, static_cast<unsigned>(textBytes(v).size())));
                builder->setScale(&status, i, 0);
                builder->setSubType(&status, i, 0);
                if (type != SQL_TEXT && type != SQL_VARYING)
                    builder->setCharSet(&status, i, 0);
            } else if (v.typeId() == QMetaType::QDate) {
                builder->setType(&status, i, SQL_TYPE_DATE);
                builder->setLength(&status, i, sizeof(ISC_DATE));
                builder->setScale(&status, i, 0);
            } else if (v.typeId() == QMetaType::QDateTime) {
                builder->setType(&status, i, SQL_TIMESTAMP);
                builder->setLength(&status, i, sizeof(ISC_TIMESTAMP));
                builder->setScale(&status, i, 0);
            } else if (v.typeId() == QMetaType::QTime) {
                builder->setType(&status, i, SQL_TYPE_TIME);
                builder->setLength(&status, i, sizeof(ISC_TIME));
                builder->setScale(&status, i, 0);
            } else if (v.typeId() == QMetaType::Bool && type == SQL_BOOLEAN) {
                // native boolean: keep
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                builder->setType(&status, i, SQL_DOUBLE);
                builder->setLength(&status, i, sizeof(double));
                builder->setScale(&status, i, 0);
            } else {
                builder->setType(&status, i, SQL_INT64);
                builder->setLength(&status, i, sizeof(ISC_INT64));
                builder->setScale(&status, i, 0);
            }
        }
        inMeta = builder->getMetadata(&status);
        builder->release();
        declared->release();

        std::vector<unsigned char> inBuffer(inMeta->getMessageLength(&status), 0);
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = paramValues_.at(static_cast<int>(i));
            unsigned char* data = inBuffer.data() + inMeta->getOffset(&status, i);
            auto* nullFlag = reinterpret_cast<short*>(inBuffer.data() + inMeta->getNullOffset(&status, i));
            *nullFlag = v.isNull() ? -1 : 0;
            if (v.isNull())
                continue;
            const unsigned type = baseType(inMeta->getType(&status, i));
            const int scale = inMeta->getScale(&status, i);
            switch (type) {
            case SQL_VARYING: {
                const QByteArray bytes = textBytes(v);
                const auto size = static_cast<unsigned short>(bytes.size());
                std::memcpy(data, &size, sizeof size);
                std::memcpy(data + sizeof size, bytes.constData(), size);
                break;
            }
            case SQL_TEXT: {
                const QByteArray bytes = textBytes(v);
                const unsigned length = inMeta->getLength(&status, i);
                std::memset(data, ' ', length);
                std::memcpy(data, bytes.constData(), std::min<unsigned>(length, static_cast<unsigned>(bytes.size())));
                break;
            }
            case SQL_BLOB: {
                const QByteArray bytes = textBytes(v);
                ISC_QUAD id{};
                IBlob* blob = att->createBlob(&status, tr, &id, 0, nullptr);
                try {
                    for (qsizetype at = 0; at < bytes.size(); at += kBlobSegment) {
                        const auto chunk = static_cast<unsigned>(std::min<qsizetype>(kBlobSegment, bytes.size() - at));
                        blob->putSegment(&status, chunk, bytes.constData() + at);
                    }
                    blob->close(&status);
                } catch (...) {
                    blob->release();
                    throw;
                }
                std::memcpy(data, &id, sizeof id);
                break;
            }
            case SQL_TYPE_DATE: {
                const ISC_DATE d = encodeDate(v.toDate());
                std::memcpy(data, &d, sizeof d);
                break;
            }
            case SQL_TIMESTAMP: {
                const QDateTime dt = v.toDateTime();
                ISC_TIMESTAMP ts{encodeDate(dt.date()), encodeTime(dt.time())};
                std::memcpy(data, &ts, sizeof ts);
                break;
            }
            case SQL_TYPE_TIME: {
                const ISC_TIME t = encodeTime(v.toTime());
                std::memcpy(data, &t, sizeof t);
                break;
            }
            case SQL_BOOLEAN: {
                const FB_BOOLEAN b = v.toBool() ? FB_TRUE : FB_FALSE;
                std::memcpy(data, &b, sizeof b);
                break;
            }
            case SQL_DOUBLE: {
                const double d = v.toDouble();
                std::memcpy(data, &d, sizeof d);
                break;
            }
            case SQL_INT64: {
                const ISC_INT64 n = scaledInteger(v, scale);
                std::memcpy(data, &n, sizeof n);
                break;
            }
            default:
                throw DatabaseError("Unsupported parameter type for " + positional_.parameters.at(static_cast<int>(i)).toStdString());
            }
        }

        const unsigned statementType = impl_->statement->getType(&status);
        if (statementType == isc_info_sql_stmt_select || statementType == isc_info_sql_stmt_select_for_upd) {
            impl_->cursor = impl_->statement->openCursor(&status, tr, inMeta, inBuffer.data(), impl_->outMeta, 0);
            rowsAffected_ = 0;
        } else {
            const bool returnsRow = !columns_.isEmpty();
            impl_->statement->execute(&status, tr, inMeta, inBuffer.data(), returnsRow ? impl_->outMeta : nullptr,
                                      returnsRow ? impl_->outBuffer.data() : nullptr);
            rowsAffected_ = static_cast<long long>(impl_->statement->getAffectedRecords(&status));
            impl_->pendingSingleton = returnsRow;
        }
        inMeta->release();
    } catch (const FbException& e) {
        if (inMeta)
            inMeta->release();
        fb::rethrow(e);
    }
}

bool Query::next()
{
    fb::Status status;
    if (impl_->pendingSingleton) {
        impl_->pendingSingleton = false;
    } else {
        if (!impl_->cursor)
            return false;
        const int result = fb::guarded([&] { return impl_->cursor->fetchNext(&status, impl_->outBuffer.data()); });
        if (result != IStatus::RESULT_OK) {
            impl_->closeCursor();
            row_.clear();
            return false;
        }
    }
    IAttachment* att = database_.attachment();
    row_.resize(columns_.size());
    const unsigned char* buffer = impl_->outBuffer.data();
    fb::guarded([&] {
        for (int i = 0; i < columns_.size(); ++i) {
            const ColumnInfo& c = columns_.at(i);
            const auto index = static_cast<unsigned>(i);
            if (*reinterpret_cast<const short*>(buffer + impl_->outMeta->getNullOffset(&status, index))) {
                row_[i] = QVariant();
                continue;
            }
            const unsigned char* data = buffer + impl_->outMeta->getOffset(&status, index);
            switch (c.type) {
            case SQL_TEXT:
                row_[i] = c.charSet == kCharsetOctets
                    ? QVariant(QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(c.length)))
                    : QVariant(decodeText(reinterpret_cast<const char*>(data), c.length, c.charSet));
                break;
            case SQL_VARYING: {
                unsigned short size = 0;
                std::memcpy(&size, data, sizeof size);
                const char* text = reinterpret_cast<const char*>(data) + sizeof size;
                row_[i] = c.charSet == kCharsetOctets ? QVariant(QByteArray(text, size))
                                                      : QVariant(decodeText(text, size, c.charSet));
                break;
            }
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64: {
                qint64 n = 0;
                if (c.type == SQL_SHORT) {
                    short s;
                    std::memcpy(&s, data, sizeof s);
                    n = s;
                } else if (c.type == SQL_LONG) {
                    ISC_LONG l;
                    std::memcpy(&l, data, sizeof l);
                    n = l;
                } else {
                    std::memcpy(&n, data, sizeof n);
                }
                if (c.scale < 0)
                    row_[i] = static_cast<double>(n) / std::pow(10.0, -c.scale);
                else if (c.type == SQL_INT64)
                    row_[i] = n;
                else
                    row_[i] = static_cast<int>(n);
                break;
            }
            case SQL_FLOAT: {
                float f;
                std::memcpy(&f, data, sizeof f);
                row_[i] = static_cast<double>(f);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double d;
                std::memcpy(&d, data, sizeof d);
                row_[i] = d;
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE d;
                std::memcpy(&d, data, sizeof d);
                row_[i] = decodeDate(d);
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME t;
                std::memcpy(&t, data, sizeof t);
                row_[i] = decodeTime(t);
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                std::memcpy(&ts, data, sizeof ts);
                row_[i] = QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
                break;
            }
            case SQL_BOOLEAN:
                row_[i] = *data != 0;
                break;
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, data, sizeof id);
                IBlob* blob = att->openBlob(&status, transaction_.handle(), &id, 0, nullptr);
                QByteArray bytes;
                try {
                    char chunk[kBlobSegment];
                    for (;;) {
                        unsigned got = 0;
                        const int r = blob->getSegment(&status, sizeof chunk, chunk, &got);
                        if (r == IStatus::RESULT_NO_DATA)
                            break;
                        bytes.append(chunk, static_cast<int>(got));
                    }
                    blob->close(&status);
                } catch (...) {
                    blob->release();
                    throw;
                }
                row_[i] = c.subType == 1 ? QVariant(decodeText(bytes.constData(), static_cast<unsigned>(bytes.size()), c.charSet))
                                         : QVariant(bytes);
                break;
            }
            default:
                row_[i] = QVariant();
            }
        }
    });
    return true;
}

void Query::close()
{
    impl_->closeCursor();
    impl_->pendingSingleton = false;
    row_.clear();
}

void Query::ExecuteImmediate(Transaction& transaction, const QString& sql)
{
    IAttachment* att = transaction.database().attachment();
    ITransaction* tr = transaction.handle();
    fb::Status status;
    const QByteArray text = ToWin1251(sql);
    fb::guarded([&] {
        att->execute(&status, tr, static_cast<unsigned>(text.size()), text.constData(), 3, nullptr, nullptr, nullptr,
                     nullptr);
    });
}

} // namespace mox
