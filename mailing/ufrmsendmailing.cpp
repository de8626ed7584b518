/*
 * Runs one list mailing from a modal window that is also the ListMailing's observer: log lines go
 * to a LiveLog on the progress list, busy state to the cursor, and failures to an error box. The
 * mailing is opened once after the first paint, and Start runs it on this thread. The running_ and
 * closeAfterRun_ flags turn any close request made during a run into a close once the run has
 * ended.
 */
#include "ufrmsendmailing.h"

#include "ListMailing.h"
#include "LiveLog.h"
#include "MessageBox.h"
#include "ProgramFolder.h"
#include "SettingsLayout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mox {

namespace {

const QString TotalCaption = QStringLiteral("Total emails to send: ");

} // namespace

// Delegates with default ProcessingOptions.
TfrmSendMailing::TfrmSendMailing(TdmFIB& dm, QWidget* parent) : TfrmSendMailing(dm, parent, ProcessingOptions{}) {}

TfrmSendMailing::TfrmSendMailing(TdmFIB& dm, QWidget* parent, const ProcessingOptions& options)
    : TfrmDefaultModal(parent),
      lblTotal(new QLabel(TotalCaption + QLatin1Char('0'))),
      ProgStatus(new QListView),
      btnAbort(NewWindowButton("btnAbort", QStringLiteral("&Abort"))),
      btnStart(NewWindowButton("btnStart", QStringLiteral("&Start"))),
      dm_(dm),
      mailing_(std::make_unique<ListMailing>(dm, static_cast<MailingObserver&>(*this), options)),
      log_(new LiveLog(ProgStatus))
{
    setObjectName(QStringLiteral("frmSendMailing"));
    setWindowTitle(QStringLiteral("Sending Special Mailing"));
    AddHeading(this, QStringLiteral("Sending special mailing"));

    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setTextFormat(Qt::PlainText);
    ProgStatus->setObjectName(QStringLiteral("ProgStatus"));
    ProgStatus->setAccessibleName(QStringLiteral("Progress"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblTotal, 1);
    buttons->addWidget(btnAbort);
    buttons->addWidget(btnStart);
    auto* body = new QVBoxLayout(pnlForm);
    body->setContentsMargins(12, 10, 12, 10);
    body->addWidget(ProgStatus, 1);
    body->addLayout(buttons);
    resize(640, 460);

    connect(btnStart, &QPushButton::clicked, this, &TfrmSendMailing::btnStartClick);
    connect(btnAbort, &QPushButton::clicked, this, &TfrmSendMailing::btnAbortClick);
}

TfrmSendMailing::~TfrmSendMailing() = default;

void TfrmSendMailing::paintEvent(QPaintEvent* event)
{
    TfrmDefaultModal::paintEvent(event);
    // Only the first paint schedules the opening; later paints just draw.
    if (firstPaintSeen_)
        return;
    firstPaintSeen_ = true;
    // From the event loop, not from inside the paint.
    QTimer::singleShot(0, this, &TfrmSendMailing::FormFirstPaint);
}

void TfrmSendMailing::FormFirstPaint()
{
    try {
        mailing_->Open({ResponderId, FollowUpNo, SkipAlreadySent});
        // OpenList returns the number of list rows, shown as the total.
        const int count = mailing_->OpenList();
        lblTotal->setText(TotalCaption + QString::number(count));
        // opened_ is set only when both steps succeed, so Start does nothing after a failed open.
        opened_ = true;
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
        // Not running yet, so the base reject closes the window at once.
        TfrmDefaultModal::reject();
    }
}

void TfrmSendMailing::btnStartClick()
{
    // A second click while the run handles window events, or a click before a successful open, is
    // ignored.
    if (running_ || !opened_)
        return;
    running_ = true;
    btnStart->setEnabled(false);
    // Each run starts with an empty progress list.
    log_->clear();
    // finished stays true when Run throws, so an exception alone does not close the window.
    bool finished = true;
    try {
        const MailingResult result = mailing_->Run(ProgramFolder());
        finished = result.finished;
        logFile_ = result.logFile;
        if (!result.logFileError.isEmpty())
            // Shown, not saved: the file is what could not be written.
            lineAdded(StatusLine(QStringLiteral("ERR"), LogText::Text(result.logFileError)));
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    // Lines still waiting in the log are shown before the button comes back.
    log_->showArrived();
    running_ = false;
    btnStart->setEnabled(true);
    // Without SMTP settings, after an abort, or when a close was asked for
    // during the run, the window goes.
    if (!finished || closeAfterRun_)
        closeWhenIdle();
}

void TfrmSendMailing::btnAbortClick()
{
    if (running_) {
        // The abort is only requested; once the run returns, btnStartClick sees closeAfterRun_ and
        // closes the window.
        mailing_->RequestAbort();
        closeAfterRun_ = true;
        return;
    }
    closeWhenIdle();
}

void TfrmSendMailing::closeWhenIdle()
{
    // The flag is cleared so a later run does not inherit a pending close.
    closeAfterRun_ = false;
    TfrmDefaultModal::reject();
}

void TfrmSendMailing::reject()
{
    // Escape or the close box during a run does not stop it; the window
    // closes once it is over.
    if (running_) {
        closeAfterRun_ = true;
        return;
    }
    TfrmDefaultModal::reject();
}

void TfrmSendMailing::closeEvent(QCloseEvent* event)
{
    if (running_) {
        closeAfterRun_ = true;
        // The close is refused for now and happens after the run.
        event->ignore();
        return;
    }
    TfrmDefaultModal::closeEvent(event);
}

void TfrmSendMailing::showError(const QString& message)
{
    ShowMessageBox(QString(), QStringLiteral("ERROR"), message, MsgButton::Ok, MsgIcon::Error, MsgDefault::First);
}

void TfrmSendMailing::runFailed(const QString& message)
{
    // Lines logged before the failure are shown before the box opens over them.
    log_->showArrived();
    showError(message);
}

void TfrmSendMailing::lineAdded(const LogLine& line)
{
    log_->add(line);
}

void TfrmSendMailing::busyChanged(bool busy)
{
    ShowBusyCursor(busy);
}

void TfrmSendMailing::keepResponsive()
{
    log_->keepResponsive();
}

} // namespace mox
