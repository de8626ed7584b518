#pragma once
// The insert, update, delete and refresh statements of an updatable dataset,
// built from its update table, key columns and the columns involved. Pure
// text: nothing here touches a database. Values are bound as :P<column>
// (the column's index in the dataset) and the row's old key as :OLD_KEY<k>,
// so a value never becomes part of the statement; names are quoted.
#include <QList>
#include <QString>
#include <QStringList>

namespace mox {

// A dataset column that belongs to the update table.
struct StatementColumn {
    int column = 0; // index in the dataset's row
    QString field;  // the table's column name, as the engine reports it
};

QString valueParameter(int column); // "P<column>"
QString keyParameter(int k);        // "OLD_KEY<k>"

// Only the columns given are listed, so the others take their defaults;
// none at all gives DEFAULT VALUES.
QString insertStatement(const QString& table, const QList<StatementColumn>& values);
// Sets the columns given on the row with the old key.
QString updateStatement(const QString& table, const QList<StatementColumn>& changed, const QStringList& keyFields);
QString deleteStatement(const QString& table, const QStringList& keyFields);
// Reads the columns given back from the row with the old key.
QString refreshStatement(const QString& table, const QList<StatementColumn>& fields, const QStringList& keyFields);

} // namespace mox
