/*
 * Wraps the engine's C++ interface. master() makes sure the environment is prepared exactly once
 * before the master interface is first fetched. Engine exceptions become DatabaseError with the
 * formatted message, the first gds code and the SQL code.
 */
#include "FbApi.h"

#include "EmbeddedEngine.h"
#include "Win1251.h"

#include <QByteArray>
#include <QFile>
#include <QDir>
#include <QStandardPaths>

#include <ibase.h>

#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace mox {

namespace {
// isc_unique_key_violation and isc_no_dup.
constexpr long kUniqueKeyViolation = 335544665;
constexpr long kNoDuplicates = 335544349;
} // namespace

bool DatabaseError::isUniqueViolation() const
{
    return gdsCode_ == kUniqueKeyViolation || gdsCode_ == kNoDuplicates;
}

namespace fb {

void EnsureEngineLockFolder()
{
    // call_once runs the preparation once per process, even when several threads reach it
    // together.
    static std::once_flag once;
    std::call_once(once, [] { PrepareEmbeddedEngine(); });
}

Firebird::IMaster* master()
{
    EnsureEngineLockFolder();
    // The static is set only after EnsureEngineLockFolder has run in the first call, so the
    // environment variables are in place before the master interface is fetched.
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util()
{
    return master()->getUtilInterface();
}

Status::Status() : Firebird::ThrowStatusWrapper(master()->getStatus()) {}

Status::~Status()
{
    // dispose() releases the status object taken from getStatus().
    dispose();
}

DatabaseError toDatabaseError(const Firebird::FbException& e)
{
    char buffer[2048];
    util()->formatStatus(buffer, sizeof buffer, e.getStatus());
    // The engine formats message arguments in the connection's character set.
    const QString text = FromWin1251(QByteArray(buffer)).trimmed();
    const intptr_t* errors = e.getStatus()->getErrors();
    long gds = 0;
    // Only an error vector that starts with a gds argument yields a code; otherwise gds stays 0.
    if (errors && errors[0] == isc_arg_gds)
        gds = static_cast<long>(errors[1]);
    const int sqlCode = errors ? static_cast<int>(isc_sqlcode(errors)) : 0;
    return DatabaseError(text.toStdString(), gds, sqlCode);
}

void rethrow(const Firebird::FbException& e)
{
    throw toDatabaseError(e);
}

} // namespace fb
} // namespace mox
