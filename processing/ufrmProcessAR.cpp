/*
 * Drives one ProcessingPass and serves as its PassObserver. The constructor creates the pass and
 * lists the auto-responders, and the first paint schedules FormFirstPaint, which runs both phases
 * synchronously while the pass reports back through the observer methods. Afterwards the log file
 * is written and the button becomes Close; until then running_ and the button text turn any close
 * into an abort request. Without a pass, the same sequence only logs the stored start error.
 */
#include "ufrmProcessAR.h"

#include "LiveLog.h"
#include "ProcessingPass.h"
#include "ProgramFolder.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mox {

namespace {

// Waiting, and any value the switch does not name, gets the pause icon.
QIcon StateIcon(const QWidget* widget, AutoResponderState state)
{
    switch (state) {
    case AutoResponderState::InProgress: return widget->style()->standardIcon(QStyle::SP_MediaPlay);
    case AutoResponderState::Done: return widget->style()->standardIcon(QStyle::SP_DialogApplyButton);
    case AutoResponderState::Waiting: break;
    }
    return widget->style()->standardIcon(QStyle::SP_MediaPause);
}

} // namespace

TfrmProcessAR::TfrmProcessAR(QWidget* parent) : TfrmProcessAR(parent, ProcessingOptions{}) {}

TfrmProcessAR::TfrmProcessAR(QWidget* parent, const ProcessingOptions& options)
    : TfrmDefaultModal(parent),
      cxResponder(new QTreeWidget(pnlForm)),
      lblTitle(new QLabel(pnlForm)),
      ProgStatus(new QListView(pnlForm)),
      btnClose(new QPushButton(QStringLiteral("&Abort"), pnlForm)),
      log_(new LiveLog(ProgStatus))
{
    setWindowTitle(QStringLiteral("Check emails and process auto-responders"));
    resize(900, 560);
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowFlag(Qt::FramelessWindowHint);
    topBar->hide();

    cxResponder->setColumnCount(2);
    cxResponder->setHeaderLabels({QStringLiteral("Auto responder"), QStringLiteral("Responder ID")});
    cxResponder->setColumnWidth(0, 200);
    cxResponder->setColumnWidth(1, 60);
    cxResponder->setRootIsDecorated(false);
    cxResponder->setSelectionMode(QAbstractItemView::NoSelection);
    cxResponder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxResponder->setMinimumWidth(280);

    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblTitle->setTextFormat(Qt::PlainText);

    ProgStatus->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* heading = new QHBoxLayout;
    heading->addWidget(lblTitle, 1);
    heading->addWidget(btnClose);
    auto* right = new QVBoxLayout;
    right->addLayout(heading);
    right->addWidget(ProgStatus, 1);
    auto* body = new QHBoxLayout(pnlForm);
    body->addWidget(cxResponder);
    body->addLayout(right, 1);

    connect(btnClose, &QPushButton::clicked, this, &TfrmProcessAR::btnCloseClick);

    // If the pass cannot be created, pass_ stays null; every later method tests pass_, and
    // FormFirstPaint reports startError_ instead.
    try {
        pass_ = std::make_unique<ProcessingPass>(static_cast<PassObserver&>(*this), options);
    } catch (const std::exception& e) {
        // No database: the run then only reports why.
        startError_ = QString::fromUtf8(e.what());
        return;
    }
    pass_->LoadAutoResponders();
    // stateChanged finds rows by position, so it relies on row i being item i of items().
    for (const AutoResponderItem& item : pass_->items()) {
        auto* row = new QTreeWidgetItem(cxResponder, {item.title, QString::number(item.id)});
        row->setIcon(0, StateIcon(this, AutoResponderState::Waiting));
        row->setData(0, StateRole, static_cast<int>(AutoResponderState::Waiting));
    }

}

TfrmProcessAR::~TfrmProcessAR() = default;

void TfrmProcessAR::paintEvent(QPaintEvent* event)
{
    TfrmDefaultModal::paintEvent(event);
    // Only the first paint starts the pass; later paints just draw.
    if (firstPaintSeen_)
        return;
    firstPaintSeen_ = true;
    // Started from the event loop, not from inside the paint.
    QTimer::singleShot(0, this, &TfrmProcessAR::FormFirstPaint);
}

void TfrmProcessAR::FormFirstPaint()
{
    log_->handleEvents();
    if (pass_) {
        // running_ is true only while ProcessAutoResponders runs inside this call; reject and
        // closeEvent read it to turn a close into an abort.
        running_ = true;
        pass_->ProcessAutoResponders();
        running_ = false;
        result_.lines = pass_->lines();
    } else {
        // With no pass, three lines are built here: the start error, an empty line and FINISH.
        // Each is kept in result_ and shown.
        for (const LogLine& line : {StatusLine(QStringLiteral("ERR"), LogText::Text(startError_)),
                                    StatusLine(QString(), LogText()),
                                    StatusLine(QStringLiteral("FINISH"), "Operation Completed")}) {
            result_.lines.append(line);
            lineAdded(line);
        }
    }
    log_->showArrived();
    // From here on the button text "&Close" lets btnCloseClick and reject actually close the
    // window.
    btnClose->setText(QStringLiteral("&Close"));
    log_->handleEvents();

    SavePassLog(ProgramFolder(), result_);
    // SavePassLog catches the write error into logFileError, so the failure is only shown in the
    // window.
    if (!result_.logFileError.isEmpty()) {
        // Shown, not saved: the file is what could not be written.
        const LogLine line = StatusLine(QStringLiteral("ERR"), LogText::Text(result_.logFileError));
        lineAdded(line);
        log_->showArrived();
    }
    btnClose->setFocus();
    // With AutoClose, the click path closes the window at once, since running_ is false and the
    // text is "&Close".
    if (AutoClose)
        btnCloseClick();
}

void TfrmProcessAR::requestAbort()
{
    if (pass_)
        pass_->RequestAbort();
}

// Every click requests an abort. The window is accepted only after the pass is over and the button
// reads Close; otherwise the click just keeps the window responsive.
void TfrmProcessAR::btnCloseClick()
{
    requestAbort();
    if (!running_ && btnClose->text() == QLatin1String("&Close"))
        accept();
    keepResponsive();
}

void TfrmProcessAR::reject()
{
    // Escape or the window's close box while the pass runs asks for an
    // abort; the window closes only when the pass is over.
    if (running_ || btnClose->text() != QLatin1String("&Close")) {
        requestAbort();
        return;
    }
    TfrmDefaultModal::reject();
}

void TfrmProcessAR::closeEvent(QCloseEvent* event)
{
    // While the pass runs, the close is refused and becomes an abort request.
    if (running_) {
        requestAbort();
        event->ignore();
        return;
    }
    TfrmDefaultModal::closeEvent(event);
}

// With a pass, the line is handed to it; without one, it goes straight to the view and is not
// added to result_.lines.
void TfrmProcessAR::AddStatus(const QString& label, const LogText& text)
{
    if (pass_)
        pass_->AddStatus(label, text);
    else
        lineAdded(StatusLine(label, text));
}

void TfrmProcessAR::lineAdded(const LogLine& line)
{
    log_->add(line);
}

void TfrmProcessAR::titleChanged(const QString& title)
{
    lblTitle->setText(title);
}

void TfrmProcessAR::stateChanged(int item, AutoResponderState state)
{
    if (QTreeWidgetItem* row = cxResponder->topLevelItem(item)) {
        row->setIcon(0, StateIcon(this, state));
        row->setData(0, StateRole, static_cast<int>(state));
    }
}

void TfrmProcessAR::busyChanged(bool busy)
{
    ShowBusyCursor(busy);
}

void TfrmProcessAR::keepResponsive()
{
    log_->keepResponsive();
}

} // namespace mox
