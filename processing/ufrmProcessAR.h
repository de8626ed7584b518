#pragma once
// The processing pass window: checks every auto-responder's mailbox, then
// sends every follow-up that has fallen due, logging each step.
//
// Contract for the main window: create one per pass, set AutoClose (true
// for a timer pass, which closes the window by itself), exec() it. The pass
// starts on the first paint. The window is a thin view of ProcessingPass:
// the list of auto-responders with their state, the title being processed,
// the log, and the button that asks for an abort and then closes. Without a
// connected database the run only logs why.
//
// The window never sets the pace of the pass: log lines are collected and
// shown a few times a second, each measured once (a new line never makes
// the earlier ones be measured again), and window events are handled every
// few dozen milliseconds, not after every line, which is still soon enough
// for a click on Abort.
#include "DefaultModal.h"
#include "PassCounts.h"
#include "PassObserver.h"
#include "ProcessingOptions.h"
#include "RunProcessingPass.h"

#include <QList>

#include <memory>

class QLabel;
class QListView;
class QPushButton;
class QTreeWidget;

namespace mox {

class LiveLog;
class ProcessingPass;

class TfrmProcessAR : public TfrmDefaultModal, private PassObserver {
    Q_OBJECT
public:
    explicit TfrmProcessAR(QWidget* parent = nullptr);
    // Tests shorten the pause between auto-responders.
    TfrmProcessAR(QWidget* parent, const ProcessingOptions& options);
    ~TfrmProcessAR() override;

    // Set before exec(): close by itself once the pass is done.
    bool AutoClose = false;

    // The log line, as the pass writes it.
    void AddStatus(const QString& label, const LogText& text);
    // The log file written at the end (empty before, or when writing failed).
    QString logFile() const { return result_.logFile; }
    bool running() const { return running_; }
    // Whom the pass subscribed, removed and registered as bounced.
    const PassCounts& counts() const { return counts_; }

    // One item per auto-responder: title, ID; its state (AutoResponderState)
    // as an int under StateRole of column 0, shown as an icon.
    static constexpr int StateRole = Qt::UserRole + 1;
    QTreeWidget* cxResponder;
    QLabel* lblTitle;
    // The log: a PassLogModel (plain text, HtmlRole markup), the last line
    // current once the lines that arrived are shown.
    QListView* ProgStatus;
    QPushButton* btnClose;

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormFirstPaint();
    void btnCloseClick();
    void requestAbort();

    // PassObserver
    void lineAdded(const LogLine& line) override;
    void titleChanged(const QString& title) override;
    void stateChanged(int item, AutoResponderState state) override;
    void personHandled(PassOutcome outcome) override { counts_.add(outcome); }
    void busyChanged(bool busy) override;
    void keepResponsive() override;

    LiveLog* log_;
    std::unique_ptr<ProcessingPass> pass_;
    PassResult result_;
    PassCounts counts_;
    QString startError_;
    bool firstPaintSeen_ = false;
    bool running_ = false;
};

} // namespace mox
