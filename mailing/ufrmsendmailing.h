#pragma once
// The send-to-list window: sends one message of an auto-responder, once, to
// every subscriber of its list, a line per step in the progress list, and
// leaves the log file "Logs/Sendlog_<yyyymmddhhnnss>.txt".
//
// Contract for callers: set ResponderId, FollowUpNo and SkipAlreadySent
// (true for a restart, which skips every address this message was sent or
// tried before), then exec(). On its first paint the window reads the
// auto-responder, the message and the list; when one cannot be read it says
// so under "ERROR" and closes. "&Start" runs the mailing (ListMailing) on
// this thread, handling window events between steps; "&Abort" lets the
// subscriber in hand finish and then closes the window. Closing the window
// in any other way during a run waits for the run's end.
#include "DefaultModal.h"
#include "MailingObserver.h"
#include "ProcessingOptions.h"

#include <QList>

#include <memory>

class QLabel;
class QListView;
class QPushButton;

namespace mox {

class ListMailing;
class LiveLog;
class TdmFIB;

class TfrmSendMailing : public TfrmDefaultModal, private MailingObserver {
    Q_OBJECT
public:
    explicit TfrmSendMailing(TdmFIB& dm, QWidget* parent = nullptr);
    // Tests and benchmarks choose the mail clients and their time-outs.
    TfrmSendMailing(TdmFIB& dm, QWidget* parent, const ProcessingOptions& options);
    ~TfrmSendMailing() override;

    int ResponderId = 0;
    int FollowUpNo = 0;
    bool SkipAlreadySent = false;

    void btnStartClick();
    void btnAbortClick();
    bool running() const { return running_; }
    // The log file of the last run (empty before one, or when it could not
    // be written).
    QString logFile() const { return logFile_; }

    // "Total emails to send: " and the number of list rows.
    QLabel* lblTotal;
    // The progress list: a PassLogModel, the newest line current once the
    // lines that arrived are shown.
    QListView* ProgStatus;
    QPushButton* btnAbort;
    QPushButton* btnStart;

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormFirstPaint();
    void closeWhenIdle();
    void showError(const QString& message);

    // MailingObserver
    void lineAdded(const LogLine& line) override;
    void busyChanged(bool busy) override;
    void keepResponsive() override;
    void runFailed(const QString& message) override;

    TdmFIB& dm_;
    std::unique_ptr<ListMailing> mailing_;
    LiveLog* log_;
    QString logFile_;
    bool firstPaintSeen_ = false;
    bool opened_ = false;
    bool running_ = false;
    bool closeAfterRun_ = false;
};

} // namespace mox
