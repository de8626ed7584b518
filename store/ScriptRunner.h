#pragma once
// Runs a script of statements separated by ';' in one transaction,
// committing each data-definition statement as soon as it has run so that
// later statements see the objects it made.
#include <QString>
#include <QStringList>

namespace mox {

class Transaction;

class ScriptRunner {
public:
    explicit ScriptRunner(Transaction& transaction) : transaction_(transaction) {}

    void setScript(const QString& script) { script_ = script; }
    const QString& script() const { return script_; }
    void clear() { script_.clear(); }

    // Executes from the first statement; the first failure stops the run
    // with the engine's error, naming the statement.
    void executeScript();

private:
    Transaction& transaction_;
    QString script_;
};

} // namespace mox
