/*
 * Wraps a single engine attachment: `open` and `createDatabase` attach, while `close` and `drop`
 * end the attachment through `endAttachment`. Every path that attaches first closes any current
 * attachment. `attached` records the attachment and path and fires `afterConnect`. Ending an
 * attachment rolls back each registered transaction before detaching or dropping, then fires
 * `afterDisconnect`.
 */
#include "Database.h"

#include "Transaction.h"
#include "Win1251.h"

#include <QFile>

#include <ibase.h>

namespace mox {

using namespace Firebird;

Database::~Database()
{
    try {
        close();
    } catch (...) {
        // A failing detach at destruction has nobody left to report to.
    }
}

IAttachment* Database::attachment() const
{
    if (!attachment_)
        throw DatabaseError("Database is not connected");
    return attachment_;
}

void Database::attached(IAttachment* attachment, const QString& path)
{
    attachment_ = attachment;
    path_ = path;
    if (afterConnect)
        afterConnect();
}

void Database::open(const QString& path, const QString& charset)
{
    // Any earlier attachment is ended first, so its transactions are rolled back before the new
    // file is attached.
    close();
    fb::Status status;
    IXpbBuilder* dpb = nullptr;
    try {
        dpb = fb::util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
        // An empty character set adds no `lc_ctype` entry to the parameter block.
        if (!charset.isEmpty())
            dpb->insertString(&status, isc_dpb_lc_ctype, charset.toLatin1().constData());
        IProvider* provider = fb::master()->getDispatcher();
        const QByteArray file = QFile::encodeName(path);
        IAttachment* att = nullptr;
        // The provider is released on both paths, whether the attach succeeds or throws.
        try {
            att = provider->attachDatabase(&status, file.constData(), dpb->getBufferLength(&status),
                                           dpb->getBuffer(&status));
        } catch (...) {
            provider->release();
            throw;
        }
        provider->release();
        dpb->dispose();
        dpb = nullptr;
        attached(att, path);
    } catch (const FbException& e) {
        // `dpb` is set to null after a normal dispose, so it is never disposed twice.
        if (dpb)
            dpb->dispose();
        fb::rethrow(e);
    }
}

void Database::createDatabase(const QString& createStatement, unsigned dialect)
{
    close();
    fb::Status status;
    // The statement text is sent as Windows-1251 bytes, matching the default connection character
    // set.
    const QByteArray sql = ToWin1251(createStatement);
    FB_BOOLEAN isCreate = 0;
    IAttachment* att = fb::guarded([&] {
        return fb::util()->executeCreateDatabase(&status, static_cast<unsigned>(sql.size()), sql.constData(),
                                                 dialect, &isCreate);
    });
    // A null attachment, or a statement the engine did not treat as CREATE DATABASE, is an error.
    // The attachment is released first if there is one.
    if (!att || !isCreate) {
        if (att)
            att->release();
        throw DatabaseError("Not a CREATE DATABASE statement");
    }
    // The path between the first pair of quotes names the file.
    const int first = createStatement.indexOf(QLatin1Char('\''));
    const int second = createStatement.indexOf(QLatin1Char('\''), first + 1);
    // Given `CREATE DATABASE 'a.fdb'`, the quotes are at 16 and 22, so `mid(17, 5)` yields
    // `a.fdb`; with no closing quote the path is empty.
    attached(att, first >= 0 && second > first ? createStatement.mid(first + 1, second - first - 1) : QString());
}

void Database::close()
{
    endAttachment(false);
}

void Database::drop()
{
    endAttachment(true);
}

void Database::endAttachment(bool drop)
{
    if (!attachment_)
        return;
    // Loops over a copy, so the set may change while each transaction rolls back.
    for (Transaction* t : std::set<Transaction*>(transactions_))
        t->rollbackQuietly();
    IAttachment* att = attachment_;
    // `attachment_` is cleared before the call, so the object counts as closed even if detach or
    // drop fails.
    attachment_ = nullptr;
    fb::Status status;
    try {
        if (drop)
            att->dropDatabase(&status);
        else
            att->detach(&status);
    } catch (const FbException& e) {
        // The connection is gone either way; release what is left of it.
        att->release();
        if (afterDisconnect)
            afterDisconnect();
        // Only a failed drop is reported; a failed detach is swallowed after the release.
        if (drop)
            fb::rethrow(e);
        return;
    }
    if (afterDisconnect)
        afterDisconnect();
}

} // namespace mox
