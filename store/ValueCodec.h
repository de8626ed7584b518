#pragma once
// The one place values cross between Qt and the engine: how a result column
// is described, how a parameter value is described to the engine, written
// into an input message, and how a fetched column is read back. Text goes
// as WIN1251 unless the column is UTF-8; blobs are streamed in segments.
// Every engine interface made here is owned by an FbOwned and released on
// every way out, errors included.
#include "FbApi.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace mox {

// Describes one result column.
struct ColumnInfo {
    QString name;     // alias, as the statement names the column
    QString field;    // the underlying column, empty for expressions
    QString relation; // the table it comes from, empty for expressions
    unsigned type = 0;
    int subType = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned charSet = 0;
};

// Releases an engine interface when its owner goes.
struct FbReleaser {
    template <typename T>
    void operator()(T* object) const noexcept
    {
        if (object)
            object->release();
    }
};
template <typename T>
using FbOwned = std::unique_ptr<T, FbReleaser>;

// Where blob values are created and read.
struct BlobAccess {
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* transaction = nullptr;
};

// The statement's result columns as the metadata describes them.
QList<ColumnInfo> describeColumns(Firebird::IMessageMetadata& meta, Firebird::ThrowStatusWrapper& status);

// Input metadata for the values: each parameter is described the way its
// value is held, and the engine converts to the column's type and reports
// what does not fit. NULLs and blobs keep the declared description.
FbOwned<Firebird::IMessageMetadata> describeParameters(Firebird::IMessageMetadata& declared,
                                                        Firebird::ThrowStatusWrapper& status,
                                                        const QList<QVariant>& values);

// Writes value (or its NULL flag) into parameter index of the message.
// Returns false for a value the message cannot hold.
bool encodeParameter(Firebird::IMessageMetadata& meta, Firebird::ThrowStatusWrapper& status, unsigned index,
                     const QVariant& value, unsigned char* message, const BlobAccess& blobs);

// Reads column index of a fetched message; unknown types read as NULL.
QVariant decodeColumn(Firebird::IMessageMetadata& meta, Firebird::ThrowStatusWrapper& status, unsigned index,
                      const ColumnInfo& column, const unsigned char* message, const BlobAccess& blobs);

} // namespace mox
