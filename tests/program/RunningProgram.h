#pragma once
// The real program, copied into a temporary folder (the program folder is
// the executable's own when it may write there) that already holds a
// database with one auto-responder, run offscreen as a child process.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace mox::test {

class RunningProgram {
public:
    // Prepares the folder with the given auto-responder row (an INSERT into
    // TBLAUTORESPONSE; by default one without a mailbox); the program is
    // not started yet.
    explicit RunningProgram(const QString& responderInsert = QString());
    ~RunningProgram();

    QString folder() const { return dir_.path() + QStringLiteral("/"); }
    // Starts the program and waits until its window has finished the
    // automatic pass of every start; false when it did not get there.
    bool startAndWaitUntilIdle();
    // Starts the program and waits until reached() holds; false when the
    // program ended or the wait timed out first.
    bool startAndWaitUntil(const std::function<bool()>& reached);
    // Waits for the program to end; a program still running after the wait
    // is killed, so that no test hangs on it. False when it had to be killed.
    bool waitForExit(int milliseconds);
    qint64 pid() const { return process_.processId(); }
    QProcess& process() { return process_; }

private:
    QTemporaryDir dir_;
    QProcess process_;
};

} // namespace mox::test
