#pragma once
// One processing pass over every auto-responder: first the POP3 phase reads
// every mailbox, then the follow-up phase sends what has fallen due. Each
// step is a log line. An abort request stops the mail command in progress
// (the auto-responder in hand then ends as after a lost connection: its
// mailbox's deletions are not applied, and every accepted message is
// recorded) and no further auto-responder is started.
#include "PassContext.h"
#include "ResponderRows.h"

#include <QList>

namespace mox {

class ProcessingPass {
public:
    // Works through the data module's connection.
    explicit ProcessingPass(PassObserver& observer, ProcessingOptions options = {});
    ProcessingPass(TdmFIB& dm, PassObserver& observer, ProcessingOptions options = {});
    ProcessingPass(const ProcessingPass&) = delete;
    ProcessingPass& operator=(const ProcessingPass&) = delete;

    // The auto-responders in the order the pass walks them. A database
    // error leaves the list empty and becomes the pass's first log line.
    void LoadAutoResponders();
    const QList<AutoResponderItem>& items() const { return items_; }

    // The whole pass, both phases, ending with the FINISH line. While
    // another pass runs on the database (PassLock.h) the pass says so
    // instead and touches no mailbox.
    void ProcessAutoResponders();
    // The pass did not run because another one was running.
    bool AlreadyRunning() const { return alreadyRunning_; }

    void RequestAbort() { pass_.requestAbort(); }
    bool AbortRequested() const { return pass_.abortRequested(); }

    const QList<LogLine>& lines() const { return pass_.lines(); }
    void AddStatus(const QString& label, const LogText& text) { pass_.AddStatus(label, text); }

private:
    void processAll();
    void pop3Phase(int item);
    void followUpPhase(int item);
    // The item's current row; nothing when it has gone.
    // Reads the item's row and writes its opening lines; nothing (after an
    // ERR line for a database error) when the row cannot be had.
    std::optional<RowView> startItem(int item, const char* heading);
    void setState(int item, AutoResponderState state);

    PassObserver& observer_;
    PassContext pass_;
    QList<AutoResponderItem> items_;
    std::optional<LogText> loadError_;
    bool alreadyRunning_ = false;
};

} // namespace mox
