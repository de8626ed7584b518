#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace mox {

namespace {

constexpr int kConnectTimeoutMs = 2000;

QString CanonicalFolder(const QString& programFolder)
{
    const QString canonical = QFileInfo(programFolder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(programFolder).absolutePath()) : canonical;
}

} // namespace

SingleInstance::SingleInstance(const QString& programFolder, QObject* parent)
    : QObject(parent), programFolder_(programFolder), lock_(lockFilePath(programFolder))
{
    // A copy may run for weeks: only a holder that no longer runs makes the
    // lock stale, never its age.
    lock_.setStaleLockTime(0);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptRequests);
}

SingleInstance::~SingleInstance()
{
    server_.close();
}

QString SingleInstance::lockFilePath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("moxautoresponder.lock"));
}

QString SingleInstance::serverName(const QString& programFolder)
{
    const QByteArray digest =
        QCryptographicHash::hash(CanonicalFolder(programFolder).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("moxautoresponder-") + QString::fromLatin1(digest.left(24));
}

bool SingleInstance::acquire()
{
    if (!lock_.tryLock(0))
        return false;
    // With the lock held, a socket left by a copy that was killed is stale.
    const QString name = serverName(programFolder_);
    QLocalServer::removeServer(name);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // Without the socket the program still runs; a later start then only
    // says that this copy is running.
    server_.listen(name);
    return true;
}

void SingleInstance::acceptRequests()
{
    // The connection itself is the request; nothing is read from it.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        socket->disconnectFromServer();
        socket->deleteLater();
        emit showRequested();
    }
}

bool SingleInstance::askRunningCopyToShow(const QString& programFolder)
{
    QLocalSocket socket;
    socket.connectToServer(serverName(programFolder));
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

} // namespace mox
