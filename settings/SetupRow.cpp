/*
 * Handles the single settings row with ID 1. ConfigureSetupRow sets the statement and update
 * target, and OpenSetupRow creates the row when it is missing. FillMailDefaults and
 * SaveSetupRowQuietly store changes, discarding any the database refuses.
 */
#include "SetupRow.h"

#include "Dataset.h"

#include <utility>

namespace mox {

QString SetupRowSelect()
{
    return QStringLiteral("Select * from tblsetup where ID = 1");
}

TransactionKind SetupFormTransactionKind()
{
    return TransactionKind::ReadCommittedWait;
}

void ConfigureSetupRow(Dataset& row)
{
    row.setSelectSql(SetupRowSelect());
    row.setUpdateTable(QStringLiteral("TBLSETUP"));
    row.setKeyFields(QStringLiteral("ID"));
    row.setAutoCommit(true);
}

bool SaveSetupRowQuietly(Dataset& row)
{
    // In browse state there is nothing to post, which counts as stored.
    if (row.state() != Dataset::State::Edit && row.state() != Dataset::State::Insert)
        return true;
    try {
        row.post();
        return true;
    } catch (...) {
        // cancel() drops the refused change instead of leaving the row in edit state.
        row.cancel();
        return false;
    }
}

void OpenSetupRow(Dataset& row)
{
    row.open();
    if (row.rowCount() > 0)
        return;
    row.append();
    row.setFieldValue(QStringLiteral("ID"), 1);
    SaveSetupRowQuietly(row);
}

void FillMailDefaults(Dataset& row)
{
    if (row.rowCount() == 0)
        return;
    static const std::pair<const char*, int> defaults[] = {
        {"CHECKINT", 60}, {"POP3PORTNO", 110}, {"POP3AUTH", 1}, {"POP3SSL", 1},
        {"SMTPPORTNO", 25}, {"SMTPAUTH", 1},   {"SMTPSSL", 1},  {"SSLVERSION", 1},
    };
    row.edit(0);
    // Only null columns get a default, so a stored CHECKINT of 30 stays 30.
    for (const auto& [column, value] : defaults)
        if (row.fieldValue(QLatin1String(column)).isNull())
            row.setFieldValue(QLatin1String(column), value);
    SaveSetupRowQuietly(row);
}

} // namespace mox
