#pragma once
// One connection to a database file through the embedded engine.
#include "FbApi.h"

#include <QString>

#include <functional>
#include <set>

namespace mox {

class Transaction;

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file. An empty character set passes no connection
    // parameter at all (the engine's default, NONE).
    void open(const QString& path, const QString& charset = QStringLiteral("WIN1251"));
    // Executes a CREATE DATABASE statement outside any transaction; the new
    // database stays attached to this connection.
    void createDatabase(const QString& createStatement, unsigned dialect = 3);
    // Rolls back every open transaction, then detaches. Safe when closed.
    void close();
    // Drops the attached database (its file is removed by the engine).
    void drop();

    bool isOpen() const { return attachment_ != nullptr; }
    const QString& path() const { return path_; }
    Firebird::IAttachment* attachment() const;

    // Called after the connection has opened or closed.
    std::function<void()> afterConnect;
    std::function<void()> afterDisconnect;

private:
    friend class Transaction;
    void attached(Firebird::IAttachment* attachment, const QString& path);
    void endAttachment(bool drop);

    Firebird::IAttachment* attachment_ = nullptr;
    QString path_;
    std::set<Transaction*> transactions_;
};

} // namespace mox
