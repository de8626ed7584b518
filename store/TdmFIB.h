#pragma once
// The data module: the program's one connection, the two shared
// transactions, the script runner, and the start-up sequence that creates
// the database on first start.
#include "Database.h"
#include "ScriptRunner.h"
#include "Transaction.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace mox {

// How the data module talks to the user. The program passes the common
// message box; tests pass scripted answers.
struct DataModuleDialogs {
    // A Yes/No question; returns 6 for Yes, 7 for No.
    std::function<int(const QString& instruction, const QString& content)> ask;
    // Information or an error (instruction "ERROR"), with an OK button.
    std::function<void(const QString& instruction, const QString& content)> inform;
    // Busy cursor on (true) and off (false); optional.
    std::function<void(bool)> busy;
};

class TdmFIB {
public:
    TdmFIB(const QString& programFolder, DataModuleDialogs dialogs);
    ~TdmFIB();
    TdmFIB(const TdmFIB&) = delete;
    TdmFIB& operator=(const TdmFIB&) = delete;

    // The start-up sequence. False when the program must end: creation
    // declined or failed, or the database could not be opened.
    bool DataModuleCreate();
    // First-run creation; true when the database has been created.
    bool CreateNewDatabase();

    QString DatabasePath() const;

    // Told whenever the connection opens (true) or closes (false).
    std::function<void(bool connected)> ShowConnectionStatus;

    // The schema script in its three pieces, run in order at creation.
    QStringList schemaPieces;

    Database dbFBAuto;
    Transaction TransRead;
    Transaction TransWrite;
    ScriptRunner fibScriptIT;

private:
    void dbFBAutoAfterConnect();
    void dbFBAutoAfterDisconnect();
    void runSchemaPiece(const QString& piece);
    // Creates the database file at path with the whole schema and the
    // settings row, and detaches from it.
    void buildDatabaseAt(const QString& path);
    // Removes the file this start was creating, and nothing else.
    void discardPartialDatabase(const QString& path);

    QString programFolder_;
    DataModuleDialogs dialogs_;
};

// What a start says when another copy of the program holds the database.
QString AlreadyRunningMessage();

// Where a start builds a new database before moving it into place.
QString PartialDatabasePath(const QString& databasePath, qint64 creatorPid);
// Removes partial databases whose creating process no longer exists.
void RemoveAbandonedCreations(const QString& databasePath);

// The data module while it exists (created once at start-up).
TdmFIB* dmFIB();

} // namespace mox
