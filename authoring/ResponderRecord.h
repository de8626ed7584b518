#pragma once
// One auto-responder row of TBLAUTORESPONSE as its editor holds it: made
// from the settings row's mail defaults and stored at once, or opened by
// ID; saved quietly; linked to a list table. Its dataset runs in a
// transaction of its own that commits every save, and an update writes only
// the columns that were changed, so a save never puts back stale values of
// columns another window stored meanwhile.
#include "Dataset.h"
#include "Transaction.h"

#include <QString>
#include <QVariant>

namespace mox {

class TdmFIB;

class ResponderRecord {
public:
    explicit ResponderRecord(TdmFIB& dm);
    ~ResponderRecord();
    ResponderRecord(const ResponderRecord&) = delete;
    ResponderRecord& operator=(const ResponderRecord&) = delete;

    // A new row titled "<New Auto Responder>", with the mail settings of the
    // settings row, its ID from GEN_AUTORESPONSE, saved at once. A setting
    // that cannot be copied is skipped; a failed save leaves no row.
    void createNew();
    // Opens the row with this ID; false (and nothing loaded) when there is
    // none.
    bool open(int id);
    // Ends the work on the row: pending edits are dropped, nothing is saved
    // any more.
    void close();

    bool isLoaded() const;
    // The ID of the loaded row; invalid when none.
    QVariant id() const;
    // A column of the loaded row (its edit buffer while edited), without the
    // blank padding.
    QString text(const QString& column) const;

    // Puts a value into the row, which goes into edit state; saved by save().
    void setValue(const QString& column, const QVariant& value);
    // Stores pending edits. A failure is swallowed and the edits dropped;
    // returns whether the row is stored.
    bool saveQuietly();
    // Drops edits not yet stored.
    void discardEdits();

    // Links the row to a newly designed list table with the designer's
    // column names (not saved yet).
    void linkNewListTable(const QString& tableName);
    // Stores the field / data delimiter handed back by the extraction rules
    // together with any pending edits.
    void storeDelimiter(const QString& delimiter);

    // The dataset the editors bind to.
    Dataset& row() { return row_; }

private:
    TdmFIB& dm_;
    Transaction transaction_;
    Dataset row_;
};

} // namespace mox
