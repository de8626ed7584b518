/*
 * Locates and drives a loopback mail rig started outside the test process. Settings come from
 * rig.env in the rig directory, with fixed defaults for any key that is missing. Tests ask the
 * single instance for users, whose addresses and passwords are derived from their names. They then
 * work directly on each user's maildir: clearing it, reading stored messages in time order,
 * waiting for deliveries, and delivering a message by writing it in tmp/ and renaming it into
 * new/. available() and detail::rigRequired() let a test decide whether to skip or fail when the
 * rig is not running.
 */
#include "MailRig.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace mox::test {
namespace {

QString rigDir()
{
    const QString fromEnvironment = qEnvironmentVariable("MOX_RIG_DIR");
    // An empty MOX_RIG_DIR counts as unset.
    return fromEnvironment.isEmpty() ? QStringLiteral("/tmp/mox-mailrig") : fromEnvironment;
}

QString rigEnvPath() { return rigDir() + QStringLiteral("/rig.env"); }

// KEY=VALUE lines as start.sh writes them; values may be double-quoted.
QHash<QString, QString> readRigEnv()
{
    QHash<QString, QString> values;
    QFile file(rigEnvPath());
    // A missing or unreadable file gives an empty map, which available() takes as no rig and the
    // constructor as all defaults.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        // Comment lines are skipped, as are lines without a key before "=": "=x" has equals at 0.
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        QString value = line.mid(equals + 1);
        // Only a value with a quote at both ends is unquoted: PORT="10110" gives 10110, while a
        // single quote is kept as it is.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        // A later line with the same key replaces the earlier one.
        values.insert(line.left(equals), value);
    }
    return values;
}

// Closes the descriptor when its owner leaves scope, so every early return or throw below releases
// it; copying is disabled so that no descriptor is closed twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool portAnswers(const QString& host, int port, int timeoutMs)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Only dotted IPv4 text is accepted; a host name makes inet_pton fail, and the port then
    // counts as not answering.
    if (port <= 0 || ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr) != 1)
        return false;
    FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return false;
    // The socket is non-blocking, so connect normally reports EINPROGRESS, though a loopback
    // connect can also complete at once.
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    pollfd waiting{socket.get(), POLLOUT, 0};
    // Becoming writable within the timeout means the connect finished, successfully or not;
    // SO_ERROR tells which.
    if (::poll(&waiting, 1, timeoutMs) != 1)
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

[[noreturn]] void throwSystemError(const QString& what, const QString& path)
{
    throw std::runtime_error(
        QStringLiteral("mail rig: %1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))).toStdString());
}

struct StoredMessage {
    QString path;
    QString fileName;
    qint64 modifiedNs;
};

// Messages of a maildir; Dovecot moves them from new/ to cur/ when a POP3
// session sees them, so both folders count.
QList<StoredMessage> storedMessages(const QString& maildir)
{
    QList<StoredMessage> found;
    for (const char* folder : {"new", "cur"}) {
        const QDir dir(maildir + u'/' + QLatin1String(folder));
        for (const QString& fileName : dir.entryList(QDir::Files | QDir::Hidden)) {
            const QString path = dir.filePath(fileName);
            struct stat info {};
            if (::stat(QFile::encodeName(path).constData(), &info) != 0)
                continue; // moved or removed meanwhile
            // Modification time in nanoseconds: 2 s and 5 ns give 2000000005.
            found.append({path, fileName, qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec});
        }
    }
    std::sort(found.begin(), found.end(), [](const StoredMessage& a, const StoredMessage& b) {
        // Orders messages by modification time, with file names breaking ties so that the order is
        // repeatable.
        return a.modifiedNs != b.modifiedNs ? a.modifiedNs < b.modifiedNs : a.fileName < b.fileName;
    });
    return found;
}

} // namespace

MailRig::MailRig()
{
    // The defaults are the rig's fixed layout; rig.env, when present, wins.
    const QHash<QString, QString> env = readRigEnv();
    const auto text = [&env](const char* key, const QString& fallback) {
        return env.value(QLatin1String(key), fallback);
    };
    const auto number = [&env](const char* key, int fallback) {
        bool ok = false;
        // An empty or non-numeric value makes toInt report failure, so the default is used.
        const int value = env.value(QLatin1String(key)).toInt(&ok);
        return ok ? value : fallback;
    };
    host_ = text("MOX_RIG_HOST", QStringLiteral("127.0.0.1"));
    domain_ = text("MOX_RIG_DOMAIN", QStringLiteral("rig.test"));
    pop3Port_ = number("MOX_RIG_POP3_PORT", 10110);
    pop3sPort_ = number("MOX_RIG_POP3S_PORT", 10995);
    smtpPort_ = number("MOX_RIG_SMTP_PORT", 10025);
    smtpAuthPort_ = number("MOX_RIG_SMTP_AUTH_PORT", 10026);
    smtpSecurePort_ = number("MOX_RIG_SMTP_SECURE_PORT", 10587);
    smtpsPort_ = number("MOX_RIG_SMTPS_PORT", 10465);
    untrustedTlsPort_ = number("MOX_RIG_UNTRUSTED_PORT", 10996);
    maildirPattern_ = text("MOX_RIG_MAILDIR_PATTERN", rigDir() + QStringLiteral("/mail/%u/Maildir"));
    // Names are space-separated; repeated spaces produce no empty names.
    users_ = text("MOX_RIG_USERS", QStringLiteral("responder subscriber alice bob")).split(u' ', Qt::SkipEmptyParts);
    passwordSuffix_ = text("MOX_RIG_PASSWORD_SUFFIX", QStringLiteral("-secret"));
}

bool MailRig::available()
{
    const QHash<QString, QString> env = readRigEnv();
    // Unlike the constructor, a missing rig.env means unavailable, since the defaults alone say
    // nothing about a running rig.
    if (env.isEmpty())
        return false;
    // Probes the SMTP port with a 2 s connect; a missing host key gives empty text and a missing
    // port gives 0, and both make portAnswers return false.
    return portAnswers(env.value(QStringLiteral("MOX_RIG_HOST")), env.value(QStringLiteral("MOX_RIG_SMTP_PORT")).toInt(),
                       2000);
}

const MailRig& MailRig::instance()
{
    // Built on first use and shared for the whole process; C++ runs this initialisation only once,
    // even across threads.
    static const MailRig rig;
    return rig;
}

RigUser MailRig::user(const QString& name) const
{
    if (!users_.contains(name))
        throw std::invalid_argument(QStringLiteral("mail rig: no user \"%1\" (the rig has: %2)")
                                        .arg(name, users_.join(QStringLiteral(", ")))
                                        .toStdString());
    const QString address = name + u'@' + domain_;
    return {name, address, address, name + passwordSuffix_};
}

QString MailRig::maildir(const QString& name) const
{
    user(name); // rejects names the rig does not know
    // The copy keeps maildirPattern_ unchanged for later calls; every "%u" in it is replaced.
    return QString(maildirPattern_).replace(QStringLiteral("%u"), name);
}

void MailRig::clearMailbox(const QString& name) const
{
    const QString root = maildir(name);
    // tmp/ is cleared as well, so partly written deliveries are removed too.
    for (const char* folder : {"new", "cur", "tmp"}) {
        QDir dir(root + u'/' + QLatin1String(folder));
        for (const QString& fileName : dir.entryList(QDir::Files | QDir::Hidden)) {
            const QByteArray path = QFile::encodeName(dir.filePath(fileName));
            // ENOENT is tolerated because a file may be moved or removed between the listing and
            // the unlink.
            if (::unlink(path.constData()) != 0 && errno != ENOENT)
                throwSystemError(QStringLiteral("cannot remove"), dir.filePath(fileName));
        }
    }
    // Dovecot's index of the mailbox goes too: messages removed in the same
    // second as a delivery it indexed would otherwise still be listed by
    // POP3 (STAT counts them, RETR fails). It is rebuilt from the folders.
    QDir top(root);
    for (const QString& fileName :
         top.entryList({QStringLiteral("dovecot.index*"), QStringLiteral("dovecot-uidlist")}, QDir::Files)) {
        const QByteArray path = QFile::encodeName(top.filePath(fileName));
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            throwSystemError(QStringLiteral("cannot remove"), top.filePath(fileName));
    }
}

QList<QByteArray> MailRig::messages(const QString& name) const
{
    // A message Dovecot moves from new/ to cur/ between listing and reading
    // is simply listed again.
    for (int attempt = 0;; ++attempt) {
        QList<QByteArray> contents;
        bool complete = true;
        for (const StoredMessage& message : storedMessages(maildir(name))) {
            QFile file(message.path);
            if (!file.open(QIODevice::ReadOnly)) {
                complete = false;
                break;
            }
            contents.append(file.readAll());
        }
        if (complete || attempt == 5)
            return contents;
    }
}

bool MailRig::waitForMessages(const QString& name, int count, int timeoutMs) const
{
    const QString root = maildir(name);
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Counts new/ and cur/ together, so a message stays counted after a POP3 session moves it;
        // the count is polled every 50 ms.
        if (storedMessages(root).size() >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

void MailRig::deliver(const QString& name, const QByteArray& rawMessage) const
{
    const QString root = maildir(name);
    struct stat owner {};
    // The maildir's owner and group are read here so that the new file can be handed to them
    // below.
    if (::stat(QFile::encodeName(root).constData(), &owner) != 0)
        throwSystemError(QStringLiteral("no maildir at"), root);

    // The usual maildir name: seconds, microseconds, process and a random
    // part, unique without any shared counter.
    timeval now {};
    ::gettimeofday(&now, nullptr);
    // Seconds 12, microseconds 345, process 678 and random 0xab give
    // "12.M345P678R000000ab.mox-rig"; the random part is eight hex digits padded with zeros.
    const QString fileName = QStringLiteral("%1.M%2P%3R%4.mox-rig")
                                 .arg(now.tv_sec)
                                 .arg(now.tv_usec)
                                 .arg(::getpid())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QString temporary = root + QStringLiteral("/tmp/") + fileName;
    const QString delivered = root + QStringLiteral("/new/") + fileName;
    const QByteArray temporaryPath = QFile::encodeName(temporary);
    {
        // O_EXCL makes creation fail rather than overwrite an existing name; mode 0600 limits
        // access to the file's owner.
        FileDescriptor file(::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (file.get() < 0)
            throwSystemError(QStringLiteral("cannot create"), temporary);
        // Dovecot reads the mail as the maildir's owner.
        if ((owner.st_uid != ::geteuid() || owner.st_gid != ::getegid())
            && ::fchown(file.get(), owner.st_uid, owner.st_gid) != 0) {
            ::unlink(temporaryPath.constData());
            throwSystemError(QStringLiteral("cannot hand over"), temporary);
        }
        qsizetype written = 0;
        // write may accept fewer bytes than asked, so the loop continues from where it stopped;
        // EINTR is retried.
        while (written < rawMessage.size()) {
            const ssize_t step = ::write(file.get(), rawMessage.constData() + written, rawMessage.size() - written);
            if (step < 0 && errno == EINTR)
                continue;
            if (step < 0) {
                ::unlink(temporaryPath.constData());
                throwSystemError(QStringLiteral("cannot write"), temporary);
            }
            written += step;
        }
    }
    // The message is written in tmp/ and renamed into new/, so anything reading new/ sees only
    // complete files; both folders sit under the same root.
    if (::rename(temporaryPath.constData(), QFile::encodeName(delivered).constData()) != 0) {
        ::unlink(temporaryPath.constData());
        throwSystemError(QStringLiteral("cannot move into place"), delivered);
    }
}

namespace detail {

std::string rigUnavailableMessage()
{
    return QStringLiteral("the loopback mail rig is not running (no answer or no %1); start it with "
                          "`bash scripts/mailrig/start.sh`")
        .arg(rigEnvPath())
        .toStdString();
}

// Only the exact value "true" of CI makes the rig required; any other value lets a test skip.
bool rigRequired() { return qEnvironmentVariable("CI") == QLatin1String("true"); }

} // namespace detail
} // namespace mox::test
