#include "TdmFIB.h"

#include "Query.h"
#include "SchemaScript.h"
#include "SqlText.h"

#include <QDir>
#include <QFile>

namespace mox {

namespace {

TdmFIB* theDataModule = nullptr;

const QString kNewInstallQuestion = QStringLiteral(
    "Your Auto-Responder database has not been created\rThis must exist before the application can start\r"
    "Would you like to create now");
const QString kWelcome = QStringLiteral(
    "Your Autoresponder database has been created successfully\r\rWelcome to Mox Auto-responder utility\r");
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

} // namespace

TdmFIB* dmFIB()
{
    return theDataModule;
}

TdmFIB::TdmFIB(const QString& programFolder, DataModuleDialogs dialogs)
    : TransRead(dbFBAuto, {QStringLiteral("write"), QStringLiteral("nowait"), QStringLiteral("read_committed"),
                           QStringLiteral("rec_version")}),
      TransWrite(dbFBAuto, {QStringLiteral("isc_tpb_write"), QStringLiteral("isc_tpb_read_committed"),
                            QStringLiteral("isc_tpb_wait"), QStringLiteral("isc_tpb_no_rec_version")}),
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

bool TdmFIB::CreateNewDatabase()
{
    if (!dialogs_.ask || dialogs_.ask(QStringLiteral("New Install"), kNewInstallQuestion) != 6)
        return false;

    const QString path = DatabasePath();
    QDir().mkpath(programFolder_ + QStringLiteral("data"));
    BusyCursor busy(dialogs_.busy);
    try {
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
        if (TransWrite.active())
            TransWrite.commit();
        dbFBAuto.close();
    } catch (const DatabaseError& e) {
        if (dialogs_.inform)
            dialogs_.inform(QStringLiteral("ERROR"), e.message());
        // Leave no half-made database behind: the next start asks again.
        try {
            if (!dbFBAuto.isOpen())
                dbFBAuto.open(path, QString());
            dbFBAuto.drop();
        } catch (...) {
        }
        try {
            dbFBAuto.close();
        } catch (...) {
        }
        QFile::remove(path);
        return false;
    }
    if (dialogs_.inform)
        dialogs_.inform(QString(), kWelcome);
    return true;
}

} // namespace mox
