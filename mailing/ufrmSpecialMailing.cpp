/*
 * Shows an auto-responder's special mailings and the send history of the selected one in two
 * read-only grids, each fed by a Dataset through a DatasetModel. Both datasets read in one shared
 * transaction. Moving the current mailing row runs fibtblRespondAfterScroll, which reopens the
 * history for that mailing; scrollSuspended_ keeps this from running while reopenMailings
 * refetches the mailings. The two buttons act on the selected mailing through replaceable
 * callbacks and reload afterwards. Database errors from the models and the reloads end in an error
 * box.
 */
#include "ufrmSpecialMailing.h"

#include "MailingCommands.h"
#include "MessageBox.h"
#include "ResponseEditor.h"
#include "SettingsLayout.h"
#include "SpecialMailings.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace mox {

namespace {

// Header captions for the mailings grid: TITLE and SUBJECT get readable names, and any other field
// keeps its own name.
QString mailingCaption(const QString& field)
{
    if (field == QLatin1String("TITLE"))
        return QStringLiteral("Email Title");
    if (field == QLatin1String("SUBJECT"))
        return QStringLiteral("Email Subject");
    return field;
}

// Captions for the history grid; any field not matched here keeps its name.
QString historyCaption(const QString& field)
{
    if (field == QLatin1String("DATESENT"))
        return QStringLiteral("Date sent");
    if (field == QLatin1String("EMAIL"))
        return QStringLiteral("Email ");
    if (field == QLatin1String("SENDRESULT"))
        return QStringLiteral("Result ");
    return field;
}

// The grid selects one whole row at a time and cannot be edited; it gets its parent when buildForm
// adds it to a layout.
QTableView* readOnlyGrid(const char* name, const QString& accessibleName, DatasetModel* model)
{
    auto* grid = new QTableView;
    grid->setObjectName(QLatin1String(name));
    grid->setAccessibleName(accessibleName);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Shows only the named columns of the dataset, in that order.
void showColumns(QTableView* grid, const Dataset& dataset, const QStringList& fields)
{
    // Hides every column whose field is not listed; for the mailings grid, ID, IDRESPONSE,
    // FOLLOWUP and TITLE1 are hidden.
    for (int c = 0; c < dataset.fieldCount(); ++c)
        grid->setColumnHidden(c, !fields.contains(dataset.fieldName(c)));
    QHeaderView* header = grid->horizontalHeader();
    // Moves each listed field's section to visual position i; a field the dataset lacks has index
    // -1 and is skipped.
    for (int i = 0; i < fields.size(); ++i) {
        const int column = dataset.fieldIndex(fields.at(i));
        if (column >= 0)
            header->moveSection(header->visualIndex(column), i);
    }
}

} // namespace

// transaction_ is declared before the datasets, so it exists when both are built on it. The
// callbacks default to the program's response editor and send window.
TfrmSpecialMailing::TfrmSpecialMailing(TdmFIB& dm, QWidget* parent)
    : TfrmDefaultModal(parent),
      openResponseEditor(runResponseEditor),
      openSendMailing(ProgramMailingWindows().sendMailing),
      dm_(dm),
      transaction_(std::make_unique<Transaction>(dm.dbFBAuto, TransactionKind::ReadCommittedNoWait)),
      fibtblRespond(std::make_unique<Dataset>(dm.dbFBAuto, *transaction_)),
      fibEmailHistory(std::make_unique<Dataset>(dm.dbFBAuto, *transaction_))
{
    setObjectName(QStringLiteral("frmSpecialMailing"));
    setWindowTitle(QStringLiteral("Special Mailings"));
    lblTitle = AddHeading(this, QString());
    mailingsModel_ = new DatasetModel(*fibtblRespond, this);
    mailingsModel_->setReadOnly(true);
    mailingsModel_->setCaptionFunction(mailingCaption);
    historyModel_ = new DatasetModel(*fibEmailHistory, this);
    historyModel_->setReadOnly(true);
    historyModel_->setCaptionFunction(historyCaption);
    connect(mailingsModel_, &DatasetModel::databaseError, this, &TfrmSpecialMailing::showError);
    connect(historyModel_, &DatasetModel::databaseError, this, &TfrmSpecialMailing::showError);
    buildForm();
    // Nothing is open yet, so both buttons start disabled.
    updateButtons();
}

TfrmSpecialMailing::~TfrmSpecialMailing()
{
    // Both datasets are closed before the transaction they read in is rolled back.
    fibEmailHistory->close();
    fibtblRespond->close();
    transaction_->rollbackQuietly();
}

void TfrmSpecialMailing::buildForm()
{
    cxGridMailings = readOnlyGrid("cxGridMailings", QStringLiteral("Special mailings"), mailingsModel_);
    cxGridHistory = readOnlyGrid("cxGridHistory", QStringLiteral("Send history"), historyModel_);
    btnRestartMail = NewWindowButton("btnRestartMail", QStringLiteral("&Re start email"));
    btnContents = NewWindowButton("btnContents", QStringLiteral("Mailing Contents"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRestartMail);
    buttons->addWidget(btnContents);
    buttons->addStretch(1);

    auto* body = new QVBoxLayout(pnlForm);
    body->setContentsMargins(12, 10, 12, 10);
    body->addWidget(cxGridMailings, 2);
    body->addWidget(cxGridHistory, 3);
    body->addLayout(buttons);
    resize(720, 520);

    // The selection model exists only once readOnlyGrid has set the model, so this connection has
    // to follow the grid's creation.
    connect(cxGridMailings->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { fibtblRespondAfterScroll(); });
    connect(btnRestartMail, &QPushButton::clicked, this, &TfrmSpecialMailing::btnRestartMailClick);
    connect(btnContents, &QPushButton::clicked, this, &TfrmSpecialMailing::btnContentsClick);
}

void TfrmSpecialMailing::showError(const QString& message)
{
    ShowMessageBox(QString(), QString(), message, MsgButton::Ok, MsgIcon::Error, MsgDefault::First);
}

void TfrmSpecialMailing::OpenMailings(int responderId)
{
    // The id is kept on the window; the list then opens on row 0, the first mailing.
    ResponderId = responderId;
    prepareSpecialMailings(*fibtblRespond, ResponderId);
    reopenMailings(0);
}

void TfrmSpecialMailing::reopenMailings(int keepRow)
{
    // The selection reaction waits until the mailings are in.
    scrollSuspended_ = true;
    try {
        // The history belongs to a mailing about to be refetched, so it is closed and its grid
        // emptied first.
        fibEmailHistory->close();
        historyModel_->reset();
        fibtblRespond->close();
        fibtblRespond->open();
        // Every row is fetched so that rowCount below is the full count.
        fibtblRespond->fetchAll();
    } catch (const std::exception& e) {
        // The grid is emptied and the buttons follow whatever the dataset now holds before the
        // error is shown.
        mailingsModel_->reset();
        scrollSuspended_ = false;
        updateButtons();
        showError(QString::fromUtf8(e.what()));
        return;
    }
    mailingsModel_->reset();
    showColumns(cxGridMailings, *fibtblRespond, {QStringLiteral("TITLE"), QStringLiteral("SUBJECT")});
    const int rows = fibtblRespond->rowCount();
    // Every row carries the same joined TITLE1, so the first row's value titles the window; with
    // no rows the heading is blank.
    lblTitle->setText(rows > 0 ? fibtblRespond->value(0, QStringLiteral("TITLE1")).toString().trimmed() : QString());
    if (rows > 0)
        cxGridMailings->selectRow(std::clamp(keepRow, 0, rows - 1));
    scrollSuspended_ = false;
    // The reaction to selectRow was held back, so the history is loaded here exactly once.
    fibtblRespondAfterScroll();
    updateButtons();
}

bool TfrmSpecialMailing::selected(int& responderId, int& followUpNo) const
{
    const QModelIndex current = cxGridMailings->currentIndex();
    // Fails when no row is current, the mailings dataset is not open, or the current row is past
    // the fetched rows.
    if (!current.isValid() || !fibtblRespond->active() || current.row() >= fibtblRespond->rowCount())
        return false;
    responderId = fibtblRespond->value(current.row(), QStringLiteral("IDRESPONSE")).toInt();
    followUpNo = fibtblRespond->value(current.row(), QStringLiteral("FOLLOWUP")).toInt();
    return true;
}

void TfrmSpecialMailing::fibtblRespondAfterScroll()
{
    if (scrollSuspended_)
        return;
    int responderId = 0;
    int followUpNo = 0;
    // The old history is closed before the selection is checked, so with no selection the grid is
    // left empty.
    fibEmailHistory->close();
    if (!selected(responderId, followUpNo)) {
        historyModel_->reset();
        return;
    }
    // The grid shows nothing until the history is in.
    cxGridHistory->setUpdatesEnabled(false);
    try {
        prepareMailingHistory(*fibEmailHistory, responderId, followUpNo);
        fibEmailHistory->open();
    } catch (const std::exception& e) {
        historyModel_->reset();
        // Updates are turned back on in the error path as well, or the grid would stay frozen.
        cxGridHistory->setUpdatesEnabled(true);
        showError(QString::fromUtf8(e.what()));
        return;
    }
    historyModel_->reset();
    showColumns(cxGridHistory, *fibEmailHistory,
                {QStringLiteral("DATESENT"), QStringLiteral("EMAIL"), QStringLiteral("SENDRESULT")});
    cxGridHistory->setUpdatesEnabled(true);
}

void TfrmSpecialMailing::updateButtons()
{
    // Both buttons need a listed mailing to act on.
    const bool any = fibtblRespond->active() && fibtblRespond->rowCount() > 0;
    btnRestartMail->setEnabled(any);
    btnContents->setEnabled(any);
}

void TfrmSpecialMailing::btnRestartMailClick()
{
    int responderId = 0;
    int followUpNo = 0;
    if (!selected(responderId, followUpNo))
        return;
    try {
        // An unset callback does nothing; true asks the send window to skip addresses already sent
        // or tried.
        if (openSendMailing)
            openSendMailing(dm_, this, responderId, followUpNo, true);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    // What the restart did is shown at once.
    fibtblRespondAfterScroll();
}

void TfrmSpecialMailing::btnContentsClick()
{
    int responderId = 0;
    int followUpNo = 0;
    if (!selected(responderId, followUpNo))
        return;
    try {
        if (openResponseEditor)
            openResponseEditor(dm_, this, responderId, followUpNo);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    // Title and subject may have changed there.
    const QModelIndex current = cxGridMailings->currentIndex();
    // Reselects the same row index; if the list shrank, the clamp in reopenMailings picks the last
    // row.
    reopenMailings(current.isValid() ? current.row() : 0);
}

} // namespace mox
