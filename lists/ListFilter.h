#pragma once
// Narrowing a list table to the rows that contain a text: the database does
// the search (CONTAINING, which ignores case and reads the text literally,
// so quotes, % and _ are plain characters), over EMAIL and every other text
// column the catalogue names. The text is always a parameter; the column
// names come only from the catalogue and are written quoted.
#include <QString>
#include <QStringList>

namespace mox {

class Dataset;
class ListTable;
class Transaction;

// A name written as a quoted identifier ("NAME", inner quotes doubled).
QString quotedIdentifier(const QString& name);

// The table's CHAR, VARCHAR and text blob columns, in column order, as the
// catalogue spells them; none for an unknown table.
QStringList textColumnNames(Transaction& transaction, const QString& tableName);

// The name of the parameter that carries the searched text.
QString filterParameter();

// SELECT * FROM table WHERE any of the columns contains :FILTERTEXT, in
// address order. table must already have been checked (ListTable).
QString filteredRowsSql(const QString& table, const QStringList& textColumns);

// Prepares (does not open) the dataset on the table's rows that contain
// text in a text column, or on all rows when text is empty; updatable as
// ListTable::prepareAllRows leaves it.
void prepareFilteredRows(const ListTable& table, Transaction& transaction, Dataset& dataset, const QString& text);

} // namespace mox
