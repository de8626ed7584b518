#pragma once
// One value of a result row, with the conversions callers need.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace mox {

class Field {
public:
    Field(QString name, QVariant value) : name_(std::move(name)), value_(std::move(value)) {}

    const QString& name() const { return name_; }
    const QVariant& value() const { return value_; }
    bool isNull() const { return value_.isNull(); }

    // NULL reads as "" / 0 / invalid date, as data-bound code expects.
    // CHAR values keep their blank padding, exactly as stored.
    QString asString() const;
    int asInteger() const { return value_.toInt(); }
    qint64 asInt64() const { return value_.toLongLong(); }
    double asDouble() const { return value_.toDouble(); }
    bool asBoolean() const { return value_.toBool(); }
    QDate asDate() const;
    QDateTime asDateTime() const;

private:
    QString name_;
    QVariant value_;
};

} // namespace mox
