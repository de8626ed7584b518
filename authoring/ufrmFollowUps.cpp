/*
 * Shows the follow-up messages of one auto-responder in a read-only grid, and starts adding,
 * editing or deleting them. The dialog owns a read-committed transaction and a dataset built on
 * it, and a DatasetModel subclass feeds that dataset to the table view. OpenSequence must run
 * first: it stores ResponderId, prepares the query and calls RefreshSequence. Every button handler
 * calls RefreshSequence again after its action, so the grid is re-read after each change. Adding
 * and editing go through the replaceable openResponseEditor callback; deleting calls
 * deleteFollowUp after a confirmation.
 */
#include "ufrmFollowUps.h"

#include "FollowUpSequence.h"
#include "MessageBox.h"
#include "ResponseEditor.h"
#include "SettingsLayout.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace mox {

namespace {

// Maps the dataset's column names to grid headers; any other name is shown as it stands.
QString caption(const QString& field)
{
    if (field == QLatin1String("FOLLOWUP"))
        return QStringLiteral("Follow Up");
    if (field == QLatin1String("TITLE"))
        return QStringLiteral("Details");
    if (field == QLatin1String("FOLLOWWHEN"))
        return QStringLiteral("Interval days");
    return field;
}

// The interval column is shown centred.
class SequenceModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Only the alignment role of the FOLLOWWHEN column is changed. fieldName is asked only while
    // the dataset is active, and every other role and column falls through to the base model.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole && dataset().active()
            && dataset().fieldName(index.column()) == QLatin1String("FOLLOWWHEN"))
            return QVariant(Qt::AlignCenter);
        return DatasetModel::data(index, role);
    }
};

} // namespace

// The transaction is built before the dataset that uses it, which relies on transaction_ being
// declared before fibResponder. openResponseEditor starts as runResponseEditor and can be replaced
// after construction.
TfrmFollowUps::TfrmFollowUps(TdmFIB& dm, QWidget* parent)
    : TfrmDefaultModal(parent),
      openResponseEditor(runResponseEditor),
      dm_(dm),
      transaction_(std::make_unique<Transaction>(dm.dbFBAuto, TransactionKind::ReadCommittedNoWait)),
      fibResponder(std::make_unique<Dataset>(dm.dbFBAuto, *transaction_))
{
    setObjectName(QStringLiteral("frmFollowUps"));
    setWindowTitle(QStringLiteral("Follow-up Responders"));
    AddHeading(this, QStringLiteral("Responder follow-up sequence."));
    model_ = new SequenceModel(*fibResponder, this);
    // Together with NoEditTriggers on the view, this means the grid never writes to the dataset;
    // rows change only through the buttons.
    model_->setReadOnly(true);
    model_->setCaptionFunction(caption);
    // Database errors the model meets while reading rows appear in the same error box as the
    // handlers' own failures.
    connect(model_, &DatasetModel::databaseError, this, &TfrmFollowUps::showError);
    buildForm();
}

TfrmFollowUps::~TfrmFollowUps()
{
    // Closing the window closes the sequence query.
    fibResponder->close();
    // The query is closed before its transaction is rolled back.
    transaction_->rollbackQuietly();
}

void TfrmFollowUps::buildForm()
{
    cxGridResponder = new QTableView;
    cxGridResponder->setObjectName(QStringLiteral("cxGridResponder"));
    cxGridResponder->setAccessibleName(QStringLiteral("Follow-up sequence"));
    cxGridResponder->setModel(model_);
    // Whole rows and one at a time, so the current index's row names exactly one follow-up.
    cxGridResponder->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridResponder->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridResponder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridResponder->verticalHeader()->hide();
    cxGridResponder->horizontalHeader()->setStretchLastSection(true);

    btnFollowup = NewWindowButton("btnFollowup", QStringLiteral("&Add follow up..."));
    btnEdit = NewWindowButton("btnEdit", QStringLiteral("&Edit follow up..."));
    btnDelete = NewWindowButton("btnDelete", QStringLiteral("&Delete follow up"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFollowup);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);

    // The grid takes all spare height (stretch 1); the button row keeps its natural height.
    auto* body = new QVBoxLayout(pnlForm);
    body->setContentsMargins(12, 10, 12, 10);
    body->addWidget(cxGridResponder, 1);
    body->addLayout(buttons);
    resize(560, 380);

    connect(btnFollowup, &QPushButton::clicked, this, &TfrmFollowUps::btnFollowupClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmFollowUps::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmFollowUps::btnDeleteClick);
    // Only a data row opens the editor; a double-click below the rows does
    // nothing.
    connect(cxGridResponder, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            btnEditClick();
    });
}

void TfrmFollowUps::showError(const QString& message)
{
    // Only the text is shown: no title or instruction, an OK button and the error icon.
    ShowMessageBox(QString(), QString(), message, MsgButton::Ok, MsgIcon::Error, MsgDefault::First);
}

void TfrmFollowUps::OpenSequence(int responderId)
{
    // Everything else reads ResponderId, so this call has to come before any button is used.
    ResponderId = responderId;
    prepareSequence(*fibResponder, ResponderId);
    RefreshSequence();
}

void TfrmFollowUps::RefreshSequence()
{
    // The current row is taken before the reload, so the same position can be selected again after
    // the model reset.
    const int keep = selectedRow();
    try {
        fibResponder->close();
        fibResponder->open();
        // A sequence is short: all of it is in the grid at once.
        fibResponder->fetchAll();
    } catch (const std::exception& e) {
        // The model is reset on failure as well, so the view does not keep rows of the closed
        // dataset.
        model_->reset();
        showError(QString::fromUtf8(e.what()));
        return;
    }
    model_->reset();
    // The key columns are hidden again after every reset, by their position in the dataset.
    for (const char* hidden : {"ID", "IDRESPONSE"})
        cxGridResponder->setColumnHidden(fibResponder->fieldIndex(QLatin1String(hidden)), true);
    // The grid shows number, title, interval.
    QHeaderView* header = cxGridResponder->horizontalHeader();
    const int title = header->visualIndex(fibResponder->fieldIndex(QStringLiteral("TITLE")));
    const int interval = header->visualIndex(fibResponder->fieldIndex(QStringLiteral("FOLLOWWHEN")));
    // Example: TITLE at visual 3 and FOLLOWWHEN at visual 2 moves TITLE to 2 and pushes the
    // interval to 3; if TITLE is already first, nothing moves.
    if (title > interval)
        header->moveSection(title, interval);
    const int rows = fibResponder->rowCount();
    // The earlier row is clamped into range: no earlier selection (-1) selects row 0, and row 5
    // with 3 rows selects row 2. An empty grid selects nothing.
    if (rows > 0)
        cxGridResponder->selectRow(std::clamp(keep, 0, rows - 1));
}

int TfrmFollowUps::selectedRow() const
{
    const QModelIndex current = cxGridResponder->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int TfrmFollowUps::selectedFollowUp() const
{
    const int row = selectedRow();
    // A row past the end can remain after a reload shrinks the dataset, so the row is checked
    // against rowCount as well as for -1.
    if (row < 0 || !fibResponder->active() || row >= fibResponder->rowCount())
        return 0;
    return fibResponder->value(row, QStringLiteral("FOLLOWUP")).toInt();
}

void TfrmFollowUps::btnFollowupClick()
{
    try {
        // The number lookup and the editor may both throw; the grid is refreshed afterwards in
        // either case.
        const int number = nextFollowUpNumber(dm_, ResponderId);
        if (openResponseEditor)
            openResponseEditor(dm_, this, ResponderId, number);
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    RefreshSequence();
}

void TfrmFollowUps::btnEditClick()
{
    try {
        if (openResponseEditor)
            openResponseEditor(dm_, this, ResponderId, selectedFollowUp());
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    RefreshSequence();
}

void TfrmFollowUps::btnDeleteClick()
{
    const int row = selectedRow();
    // The same checks as selectedFollowUp, but the row itself is needed here to read its ID.
    if (row < 0 || !fibResponder->active() || row >= fibResponder->rowCount())
        return;
    if (ShowMessageBox(QString(), QString(), QStringLiteral("Delete follow-up. Are you sure"),
                       MsgButton::Yes | MsgButton::No, MsgIcon::Question, MsgDefault::No)
        != MsgResult::Yes)
        return;
    // The wait cursor is restored on both paths before any message box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Both the row's ID and its FOLLOWUP number are passed, read from the dataset row rather
        // than from the grid.
        deleteFollowUp(dm_, ResponderId, fibResponder->value(row, QStringLiteral("ID")).toInt(),
                       fibResponder->value(row, QStringLiteral("FOLLOWUP")).toInt());
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        showError(QString::fromUtf8(e.what()));
        return;
    }
    QApplication::restoreOverrideCursor();
    RefreshSequence();
}

} // namespace mox
