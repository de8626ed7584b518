#pragma once
// Small lexical helpers over SQL text that respect string literals, quoted
// identifiers and comments.
#include <QString>
#include <QStringList>

namespace mox {

struct PositionalSql {
    QString sql;            // with every :NAME replaced by ?
    QStringList parameters; // upper-case names, one per marker, in order
};

// Translates named parameters (":NAME") into the engine's positional markers.
PositionalSql ToPositionalParameters(const QString& sql);

// Splits a script into statements at each ';'; blank statements are dropped.
QStringList SplitStatements(const QString& script);

// "NAME" with embedded quotes doubled: a safe identifier.
QString QuoteIdentifier(const QString& name);

// A string literal with every quote character doubled.
QString QuoteLiteral(const QString& value);

} // namespace mox
