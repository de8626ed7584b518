#pragma once
// The settings row TBLSETUP (ID 1) as the settings windows open and store it.
#include "Transaction.h"

#include <QString>

namespace mox {

class Database;
class Dataset;

// The statement of the settings windows' row.
QString SetupRowSelect();

// The kind of a settings window's own transaction.
TransactionKind SetupFormTransactionKind();

// Prepares the dataset on TBLSETUP (update table, key ID, committing every
// save) without opening it.
void ConfigureSetupRow(Dataset& row);

// Opens the row; when there is none, appends it with ID 1 and saves it (an
// error of that save is ignored: the window then shows no row).
void OpenSetupRow(Dataset& row);

// Fills every null mail setting with its default (CHECKINT 60, POP3PORTNO
// 110, POP3AUTH 1, POP3SSL 1, SMTPPORTNO 25, SMTPAUTH 1, SMTPSSL 1,
// SSLVERSION 1) and saves the row at once; an error is ignored. Text
// columns and POP3MSG are left as they are.
void FillMailDefaults(Dataset& row);

// Saves a row being edited or inserted; an error is ignored and the edit
// discarded. Returns whether the row was stored (or had nothing to store).
bool SaveSetupRowQuietly(Dataset& row);

} // namespace mox
