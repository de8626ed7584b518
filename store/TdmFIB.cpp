#include "TdmFIB.h"

#include "Query.h"
#include "SchemaScript.h"
#include "SchemaUpgrade.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

namespace mox {

namespace {

TdmFIB* theDataModule = nullptr;

const QString kNewInstallQuestion = QStringLiteral(
    "Your Auto-Responder database has not been created\rThis must exist before the application can start\r"
    "Would you like to create now");
const QString kWelcome = QStringLiteral(
    "Your Autoresponder database has been created successfully\r\rWelcome to Mox Auto-responder utility\r");
const QString kPartialSuffix = QStringLiteral(".tmp-");
const QString kNotMovedIntoPlace = QStringLiteral("The new database could not be saved as %1");
const QString kAlreadyRunning = QStringLiteral(
    "Mox Auto Responder is already running: its database is open in another copy of the program.\r"
    "Use the copy that is running, or close it and start again.");

// Restores the normal cursor however the creation ends.
class BusyCursor {
public:
    explicit BusyCursor(const std::function<void(bool)>& busy) : busy_(busy)
    {
        if (busy_)
            busy_(true);
    }
    ~BusyCursor()
    {
        if (busy_)
            busy_(false);
    }

private:
    const std::function<void(bool)>& busy_;
};

// The process id in the file name of a partial database, or 0 when the name
// is not one.
qint64 CreatorOfPartialDatabase(const QString& databaseName, const QString& candidateName)
{
    const QString prefix = databaseName + kPartialSuffix;
    if (!candidateName.startsWith(prefix))
        return 0;
    bool number = false;
    const qint64 pid = candidateName.mid(prefix.size()).toLongLong(&number);
    return number && pid > 0 ? pid : 0;
}

bool ProcessIsGone(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

QString AlreadyRunningMessage()
{
    return kAlreadyRunning;
}

QString PartialDatabasePath(const QString& databasePath, qint64 creatorPid)
{
    return databasePath + kPartialSuffix + QString::number(creatorPid);
}

void RemoveAbandonedCreations(const QString& databasePath)
{
    const QFileInfo database(databasePath);
    const QDir folder = database.dir();
    const QStringList candidates =
        folder.entryList({database.fileName() + kPartialSuffix + QLatin1Char('*')}, QDir::Files);
    for (const QString& name : candidates) {
        // A creation still running in another process is left to finish.
        const qint64 pid = CreatorOfPartialDatabase(database.fileName(), name);
        if (pid != 0 && ProcessIsGone(pid))
            QFile::remove(folder.filePath(name));
    }
}

TdmFIB* dmFIB()
{
    return theDataModule;
}

TdmFIB::TdmFIB(const QString& programFolder, DataModuleDialogs dialogs)
    : TransRead(dbFBAuto, TransactionKind::ReadCommittedNoWait),
      TransWrite(dbFBAuto, TransactionKind::ReadCommittedWait),
      fibScriptIT(TransWrite),
      programFolder_(programFolder),
      dialogs_(std::move(dialogs))
{
    schemaPieces = {SchemaDomains(), SchemaGenerators(), SchemaTables()};
    dbFBAuto.afterConnect = [this] { dbFBAutoAfterConnect(); };
    dbFBAuto.afterDisconnect = [this] { dbFBAutoAfterDisconnect(); };
    theDataModule = this;
}

TdmFIB::~TdmFIB()
{
    if (theDataModule == this)
        theDataModule = nullptr;
    ShowConnectionStatus = nullptr; // the main window may be gone already
    try {
        dbFBAuto.close();
    } catch (...) {
    }
}

QString TdmFIB::DatabasePath() const
{
    return programFolder_ + QStringLiteral("data/fibemail.fdb");
}

void TdmFIB::dbFBAutoAfterConnect()
{
    if (ShowConnectionStatus)
        ShowConnectionStatus(true);
}

void TdmFIB::dbFBAutoAfterDisconnect()
{
    if (ShowConnectionStatus)
        ShowConnectionStatus(false);
}

bool TdmFIB::DataModuleCreate()
{
    const QString path = DatabasePath();
    if (!QFile::exists(path) && !CreateNewDatabase())
        return false;
    try {
        dbFBAuto.close();
        dbFBAuto.open(path, QStringLiteral("WIN1251"));
        AddMissingSchemaObjects(dbFBAuto);
        return true;
    } catch (const DatabaseError& e) {
        // In embedded mode one process at a time holds the file.
        const bool inUse = e.message().contains(QLatin1String("already opened"), Qt::CaseInsensitive)
            || e.message().contains(QLatin1String("incompatible with current"), Qt::CaseInsensitive);
        if (dialogs_.inform)
            dialogs_.inform(QStringLiteral("ERROR"), inUse ? kAlreadyRunning : e.message());
        return false;
    }
}

void TdmFIB::runSchemaPiece(const QString& piece)
{
    fibScriptIT.setScript(piece);
    fibScriptIT.executeScript();
    if (TransWrite.active())
        TransWrite.commit();
    TransWrite.start();
    fibScriptIT.clear();
}

void TdmFIB::buildDatabaseAt(const QString& path)
{
    // The path is a literal in the statement: a quote in a folder name
    // must not end it.
    const QString statement = QStringLiteral("CREATE DATABASE ") + QuoteLiteral(path) + QStringLiteral(" ")
        + QStringLiteral("PAGE_SIZE = 4096\r\n") + QStringLiteral("DEFAULT CHARACTER SET WIN1251\r\n");
    dbFBAuto.createDatabase(statement, 3);
    dbFBAuto.close();
    dbFBAuto.open(path, QString());
    TransWrite.start();
    for (const QString& piece : schemaPieces)
        runSchemaPiece(piece);
    Query::ExecuteImmediate(TransWrite, SettingsRowInsert());
    Query::ExecuteImmediate(TransWrite, PassLockRowInsert());
    if (TransWrite.active())
        TransWrite.commit();
    dbFBAuto.close();
}

void TdmFIB::discardPartialDatabase(const QString& path)
{
    try {
        if (dbFBAuto.isOpen())
            dbFBAuto.drop();
    } catch (...) {
    }
    try {
        dbFBAuto.close();
    } catch (...) {
    }
    QFile::remove(path);
}

bool TdmFIB::CreateNewDatabase()
{
    if (!dialogs_.ask || dialogs_.ask(QStringLiteral("New Install"), kNewInstallQuestion) != 6)
        return false;

    const QString path = DatabasePath();
    QDir().mkpath(programFolder_ + QStringLiteral("data"));
    RemoveAbandonedCreations(path);
    // Built under a name of this process and moved into place only when
    // complete: a start that is killed halfway leaves nothing that a later
    // start could take for the database, and a failure here removes only
    // what this start made.
    const QString partPath = PartialDatabasePath(path, QCoreApplication::applicationPid());
    QFile::remove(partPath); // left by an earlier process that had this id
    BusyCursor busy(dialogs_.busy);
    try {
        buildDatabaseAt(partPath);
    } catch (const DatabaseError& e) {
        if (dialogs_.inform)
            dialogs_.inform(QStringLiteral("ERROR"), e.message());
        discardPartialDatabase(partPath);
        return false;
    }
    // The rename never replaces a file: when another start finished first,
    // its database is the one, and this one is thrown away.
    if (!QFile::rename(partPath, path)) {
        QFile::remove(partPath);
        if (QFile::exists(path))
            return true;
        if (dialogs_.inform)
            dialogs_.inform(QStringLiteral("ERROR"), kNotMovedIntoPlace.arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (dialogs_.inform)
        dialogs_.inform(QString(), kWelcome);
    return true;
}

} // namespace mox
