#pragma once
// Access to the Firebird client library: the master interface, error
// translation, and the engine's lock folder.
#include <QString>

#include <firebird/Interface.h>

#include <stdexcept>
#include <string>

namespace mox {

// An error reported by the database engine, carrying the engine's own text.
class DatabaseError : public std::runtime_error {
public:
    DatabaseError(const std::string& message, long gdsCode = 0, int sqlCode = 0)
        : std::runtime_error(message), gdsCode_(gdsCode), sqlCode_(sqlCode) {}
    long gdsCode() const { return gdsCode_; }
    int sqlCode() const { return sqlCode_; }
    QString message() const { return QString::fromUtf8(what()); }
    // A unique index or primary key refused the row (an existing value).
    bool isUniqueViolation() const;

private:
    long gdsCode_;
    int sqlCode_;
};

namespace fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// Status wrapper that throws Firebird::FbException; every call site turns
// that into a DatabaseError through rethrow().
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

[[noreturn]] void rethrow(const Firebird::FbException& e);
DatabaseError toDatabaseError(const Firebird::FbException& e);

// Runs f, translating engine errors into DatabaseError.
template <typename F>
auto guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException& e) {
        rethrow(e);
    }
}

// The embedded engine keeps its lock files in /tmp/firebird unless told
// otherwise; that folder is created for whoever used it first, which locks
// every other user out. Points it at a folder of the current user, and sets
// the engine up so that processes share the database file
// (EmbeddedEngine.h), before the client library is first used.
void EnsureEngineLockFolder();

} // namespace fb
} // namespace mox
