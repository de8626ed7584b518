#include "ListMailing.h"

#include "AttachmentFile.h"
#include "Attachments.h"
#include "Bookkeeping.h"
#include "ClientSetup.h"
#include "Dataset.h"
#include "MailAccess.h"
#include "MailingHistory.h"
#include "MergeRows.h"
#include "MimeWriting.h"
#include "OutgoingMessage.h"
#include "PassContext.h"
#include "PassLogFile.h"
#include "Query.h"
#include "ResponderRows.h"
#include "SharedTransactions.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <QFileInfo>

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace mox {

namespace {

const QString SmtpLabel = QStringLiteral("SMTP");
// Subscribers whose turn is decided, and history rows written, together.
constexpr int PlanAhead = 25;

// Ends the sending session on every way out of a send.
class SessionEnd {
public:
    explicit SessionEnd(MailSender& sender) : sender_(sender) {}
    ~SessionEnd() { sender_.end(); }
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

private:
    MailSender& sender_;
};

class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

// Beside the database, one for each mailing.
QString InFlightFile(const TdmFIB& dm, qint64 responderId, int followUpNo)
{
    return QFileInfo(dm.DatabasePath()).absolutePath()
        + QStringLiteral("/mailing_%1_%2.inflight").arg(responderId).arg(followUpNo);
}

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// What one run keeps from its first message to its last.
class ListMailing::RunState {
public:
    RunState(ListMailing& mailing, PassContext& context, MailingResult& result)
        : mailing_(mailing),
          context_(context),
          result_(result),
          responderId_(mailing.message_->value(QStringLiteral("IDRESPONSE")).toLongLong()),
          followUpNo_(mailing.message_->integer(QStringLiteral("FOLLOWUP"))),
          history_(mailing.dm_.dbFBAuto, responderId_, followUpNo_, InFlightFile(mailing.dm_, responderId_, followUpNo_)),
          // The list's transaction stays active while its rows are open.
          bounces_(mailing.dm_.dbFBAuto, *mailing.listTransaction_)
    {
    }

    // Every row, until an abort request or a failure that ends the run.
    void sendAll(MailSender& sender)
    {
        try {
            // What a stopped run left behind is settled first.
            history_.recover();
            for (int row = 0; row < mailing_.list_->rowCount() && !mailing_.abortRequested_; ++row)
                handle(sender, row);
        } catch (const std::exception& e) {
            // The message cannot be built, the server cannot be reached,
            // or the attempt cannot be recorded: no one else is tried.
            history_.flush();
            discardUnsent();
            mailing_.observer_.runFailed(ErrorText(e));
            return;
        }
        history_.flush();
        discardUnsent();
    }

private:
    // What is done with a subscriber when its turn comes, decided a few
    // rows ahead so that their history rows are written together.
    struct Turn {
        enum class Kind { Bounced, AlreadySent, Invalid, Send } kind = Kind::Send;
        QString address;
        QString error;     // Invalid
        QString historyId; // Send
    };

    void log(const LogText& text) { context_.AddStatus(SmtpLabel, text); }

    void discardUnsent() noexcept
    {
        try {
            history_.discardUnsent();
        } catch (const std::exception&) {
            // Left for the next run, which removes them before it starts.
        }
    }

    void planFrom(int first)
    {
        const QString column = mailing_.table_->columns().email;
        const int end = std::min(first + PlanAhead, mailing_.list_->rowCount());
        turns_.clear();
        firstPlanned_ = first;
        QStringList queued;
        for (int row = first; row < end; ++row) {
            Turn turn;
            turn.address = mailing_.list_->value(row, column).toString().trimmed();
            if (bounces_.isBounced(turn.address)) {
                turn.kind = Turn::Kind::Bounced;
            } else if (mailing_.target_.skipAlreadySent
                       && (triedThisRun_.contains(turn.address) || history_.attempted(turn.address))) {
                turn.kind = Turn::Kind::AlreadySent;
            } else {
                // An address that is not one (a blank one, say) fails this
                // subscriber only, and is recorded like a refused send.
                try {
                    ValidatedAddress(turn.address, QStringLiteral("recipient address"));
                    queued.append(turn.address);
                } catch (const MessageError& e) {
                    turn.kind = Turn::Kind::Invalid;
                    turn.error = ErrorText(e);
                }
                // A second row of the same address is skipped by a restart,
                // as it would be once this one's row is written.
                triedThisRun_.insert(turn.address);
            }
            turns_.append(turn);
        }
        const QStringList ids = history_.queue(queued);
        qsizetype next = 0;
        for (Turn& turn : turns_)
            if (turn.kind == Turn::Kind::Send)
                turn.historyId = ids.at(next++);
    }

    void handle(MailSender& sender, int row)
    {
        if (row >= firstPlanned_ + turns_.size())
            planFrom(row);
        const Turn& turn = turns_.at(row - firstPlanned_);
        switch (turn.kind) {
        case Turn::Kind::Bounced:
            log(LogText("Email previously bounced ") + LogText::Text(turn.address)
                + LogText(" email will not be sent"));
            return;
        case Turn::Kind::AlreadySent:
            log(LogText("Email has already been sent to email address ") + LogText::Text(turn.address)
                + LogText(" Skipping"));
            return;
        case Turn::Kind::Invalid:
            failed(turn.error);
            history_.record(turn.address, turn.error);
            return;
        case Turn::Kind::Send:
            break;
        }
        const OutgoingMessage message = build(row, turn.address);

        SessionEnd sessionEnd(sender);
        sender.connect();
        // On disk before the server sees the message: whatever stops the
        // program from here on, a restart does not send to this address.
        history_.begin(turn.historyId);
        try {
            sender.send(message.envelopeFrom(), message.recipients(), message.serialise());
        } catch (const std::exception& e) {
            failed(ErrorText(e));
            history_.settle(turn.historyId, ErrorText(e));
            return;
        }
        history_.settle(turn.historyId, QStringLiteral("OK"));
        ++result_.sent;
        log(LogText("Email sent to ") + LogText::Text(turn.address));
    }

    void failed(const QString& error)
    {
        ++result_.failed;
        log(LogText("ERROR: ") + LogText::Text(error));
    }

    // What every message of the run shares, read when the first is built.
    struct Parts {
        TMergeValues mergeValues;
        QList<AttachmentFile> attachments;
    };

    const Parts& parts()
    {
        if (!parts_) {
            Parts parts;
            parts.mergeValues = SequenceMergeValues(*mailing_.autoResponder_, *mailing_.message_);
            QStringList paths;
            AddAttachments(responderId_, followUpNo_, paths);
            for (const QString& path : paths)
                parts.attachments.append(ReadAttachmentFile(QFileInfo(path)));
            parts_ = std::move(parts);
        }
        return *parts_;
    }

    OutgoingMessage build(int row, const QString& address)
    {
        const Parts& shared = parts();
        const RowView& message = *mailing_.message_;
        const RowView listRow = RowView::fromDataset(*mailing_.list_, row);
        OutgoingMessageFields fields =
            MergedMessageFields(*mailing_.autoResponder_, message, shared.mergeValues, listRow, address);
        fields.attachments = shared.attachments;
        return OutgoingMessage(fields);
    }

    ListMailing& mailing_;
    PassContext& context_;
    MailingResult& result_;
    qint64 responderId_;
    int followUpNo_;
    MailingHistory history_;
    BounceLookup bounces_;
    std::optional<Parts> parts_;
    QList<Turn> turns_;
    int firstPlanned_ = 0;
    QSet<QString> triedThisRun_;
};

ListMailing::ListMailing(TdmFIB& dm, MailingObserver& observer, ProcessingOptions options)
    : dm_(dm),
      observer_(observer),
      options_(options),
      listTransaction_(std::make_unique<Transaction>(dm.dbFBAuto, TransactionKind::ReadCommittedNoWait)),
      list_(std::make_unique<Dataset>(dm.dbFBAuto, *listTransaction_))
{
}

ListMailing::~ListMailing()
{
    list_->close();
    listTransaction_->rollbackQuietly();
}

void ListMailing::Open(const MailingTarget& target)
{
    target_ = target;
    autoResponder_.reset();
    message_.reset();
    // Both rows in one read-committed transaction.
    Transaction t(dm_.dbFBAuto, TransactionKind::ReadCommittedNoWait);
    ReadScope scope(t);
    autoResponder_ = ReadAutoResponderRow(dm_.dbFBAuto, t, target.responderId);
    if (!autoResponder_)
        throw std::runtime_error(QStringLiteral("The auto-responder %1 does not exist.")
                                     .arg(target.responderId)
                                     .toStdString());
    Query q(dm_.dbFBAuto, t);
    q.setSql(QStringLiteral("SELECT * FROM TBLRESPONDER WHERE IDRESPONSE = :IDRESPONSE AND FOLLOWUP = :FOLLOWUP"));
    q.setParam(QStringLiteral("IDRESPONSE"), target.responderId);
    q.setParam(QStringLiteral("FOLLOWUP"), target.followUpNo);
    q.exec();
    // Without its row there is nothing to send: every subscriber would get
    // an empty message.
    if (!q.next())
        throw std::runtime_error(QStringLiteral("Message %1 of the auto-responder %2 does not exist, so there is "
                                                "nothing to send.")
                                     .arg(target.followUpNo)
                                     .arg(autoResponder_->text(QStringLiteral("TITLE")))
                                     .toStdString());
    message_ = RowView::fromQuery(q);
}

int ListMailing::OpenList()
{
    if (!autoResponder_)
        throw std::logic_error("The mailing is not open");
    list_->close();
    listTransaction_->rollbackQuietly();
    table_.reset();
    // Only the address column is worked with; the status and follow-up
    // columns are neither read nor written.
    ListColumns columns;
    columns.email = autoResponder_->text(QStringLiteral("FLDEMAIL"));
    const QString tableName = autoResponder_->text(QStringLiteral("TBLNAME"));
    if (columns.email.isEmpty())
        throw ListTableError(QStringLiteral("The auto-responder names no e-mail column of its list table %1.")
                                 .arg(tableName)
                                 .toStdString());
    table_ = ListTable::open(*listTransaction_, tableName, columns);
    table_->prepareAllRows(*list_);
    list_->open();
    list_->fetchAll();
    return list_->rowCount();
}

int ListMailing::listCount() const
{
    return list_->active() ? list_->rowCount() : 0;
}

MailingResult ListMailing::Run(const QString& programFolder)
{
    if (!table_ || !list_->active())
        throw std::logic_error("The mailing's list is not open");
    if (running_)
        throw std::logic_error("The mailing is running already");
    RunningFlag running(running_);
    abortRequested_ = false;
    MailingResult result;
    PassContext context(dm_, observer_, options_);
    {
        BusyGuard busy(observer_);
        context.AddStatus(SmtpLabel, "Setting SMTP connection details");
        SmtpSettings settings;
        TlsSettings tls;
        SetupSmtpClient(*autoResponder_, settings, tls);
        if (settings.host.trimmed().isEmpty()) {
            context.AddStatus(SmtpLabel, "No SMTP settings for Auto-Responder - skiping");
            result.lines = context.lines();
            return result;
        }
        MailSessionHooks hooks;
        hooks.progress = [&context](const QString& label, const QString& text) {
            context.AddStatus(label, LogText::Text(text));
        };
        // An abort waits for the subscriber in hand: the command in progress
        // is never stopped, only the window kept alive.
        hooks.abort = [this] {
            observer_.keepResponsive();
            return false;
        };
        hooks.timeouts = options_.timeouts;
        try {
            const std::unique_ptr<MailSender> sender = context.mailClients().mailSender(settings, tls, hooks);
            RunState(*this, context, result).sendAll(*sender);
        } catch (const std::exception& e) {
            // Before the first subscriber: the history cannot be reached.
            observer_.runFailed(ErrorText(e));
        }
    }
    context.AddStatus(QStringLiteral("FINISH"), "Operation complete");
    result.finished = true;
    result.lines = context.lines();
    try {
        result.logFile = WriteLogFile(programFolder, QStringLiteral("Sendlog_"), result.lines);
    } catch (const std::exception& e) {
        result.logFileError = ErrorText(e);
    }
    return result;
}

} // namespace mox
