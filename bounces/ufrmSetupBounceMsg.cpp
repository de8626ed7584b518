/*
 * The phrase editor window, built around a BouncePhrases it owns. A DatasetGrid edits the phrases
 * model, PhraseDelegate edits the trimmed text, and the buttons post, cancel, insert and remove
 * through the grid. settleSavedPhrase runs after every path that can save a row (Save, Add,
 * Remove, an in-place edit through the queued dataChanged connection, and closing), so a phrase
 * saved empty is deleted. Refusals reach the user through showRefusal, set as the `refused`
 * callback before the grid is built.
 */
#include "ufrmSetupBounceMsg.h"

#include "BouncePhrases.h"
#include "DatasetGrid.h"
#include "MessageBox.h"
#include "SettingsLayout.h"

#include "Dataset.h"
#include "DatasetModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mox {

namespace {

// The width of BOUNCEMSG: longer text would be refused on saving, and
// refused saves are silent.
constexpr int kPhraseWidth = 80;

// Edits a phrase without its blank padding, at most as long as the column,
// and stores only a real change.
class PhraseDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QLineEdit(parent);
        // Stops typing at the column width, so no save is refused for length.
        editor->setMaxLength(kPhraseWidth);
        editor->setFrame(false);
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The editor opens on the text alone, without the column's padding.
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString().trimmed());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QString typed = static_cast<QLineEdit*>(editor)->text();
        const QVariant stored = index.data(Qt::EditRole);
        // A null value with nothing typed counts as no change. So does a stored "Undeliverable   "
        // with "Undeliverable" typed. In both cases no setData reaches the model.
        if (stored.isNull() ? typed.isEmpty() : typed == stored.toString().trimmed())
            return;
        // The typed text is stored untrimmed; a phrase of only blanks is removed afterwards by
        // settleSavedPhrase.
        model->setData(index, typed, Qt::EditRole);
    }
};

} // namespace

TfrmSetupBounceMsg::TfrmSetupBounceMsg(TdmFIB& dm, QWidget* parent)
    : TfrmDefaultModal(parent), phrases_(std::make_unique<BouncePhrases>(dm))
{
    setObjectName(QStringLiteral("frmSetupBounceMsg"));
    setWindowTitle(QStringLiteral("Bounced Message Details"));
    AddHeading(this, QStringLiteral("Bounce Message Details"));
    // Set before FormCreate, so a refusal during any later deletion is shown. The lambda captures
    // this; phrases_ is owned by the window and goes with it.
    phrases_->refused = [this](const QString& message) { showRefusal(message); };
    buildForm();
    FormCreate();
}

TfrmSetupBounceMsg::~TfrmSetupBounceMsg()
{
    // The grid goes before the phrases whose model it shows.
    delete gridBounceMsg;
}

void TfrmSetupBounceMsg::buildForm()
{
    lblInfo = new QLabel(QStringLiteral("Enter the messages that indicate a bounced email. These can then be used to "
                                        "make sure responses are not sent to those emails in the future."));
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setWordWrap(true);

    gridBounceMsg = new DatasetGrid;
    gridBounceMsg->setObjectName(QStringLiteral("gridBounceMsg"));
    // The buttons below do the navigator's work.
    gridBounceMsg->navigator()->hide();
    // Saves and cancels swallow their errors; a failed removal is told by
    // btnRemoveClick itself.
    gridBounceMsg->reportError = [](const QString&) {};
    gridBounceMsg->setFirstTypedColumn(QStringLiteral("BOUNCEMSG"));
    gridBounceMsg->setDatasetModel(&phrases_->model());
    QTableView* view = gridBounceMsg->view();
    view->setAccessibleName(QStringLiteral("Bounce messages"));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    // One delegate serves all columns; after FormCreate only BOUNCEMSG is visible.
    view->setItemDelegate(new PhraseDelegate(view));
    lblInfo->setBuddy(view);

    btnAdd = NewWindowButton("btnAdd", QStringLiteral("&Add"));
    btnSave = NewWindowButton("btnSave", QStringLiteral("&Save"));
    btnCancel = NewWindowButton("btnCancel", QStringLiteral("&Cancel"));
    btnRemove = NewWindowButton("btnRemove", QStringLiteral("&Remove"));
    btnClose = NewWindowButton("btnClose", QStringLiteral("Close"));
    connect(btnAdd, &QPushButton::clicked, this, &TfrmSetupBounceMsg::btnAddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSetupBounceMsg::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSetupBounceMsg::btnCancelClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmSetupBounceMsg::btnRemoveClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmSetupBounceMsg::btnCloseClick);

    // A phrase edited in place is stored when its cell closes; the empty
    // rule follows once the grid has finished with the cell.
    connect(&phrases_->model(), &QAbstractItemModel::dataChanged, this,
            [this] { phrases_->settleSavedPhrase(); }, Qt::QueuedConnection);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnRemove);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* body = new QVBoxLayout(pnlForm);
    body->setContentsMargins(12, 10, 12, 10);
    body->addWidget(lblInfo);
    body->addWidget(gridBounceMsg, 1);
    body->addLayout(buttons);
    resize(560, 420);
}

void TfrmSetupBounceMsg::FormCreate()
{
    try {
        phrases_->open();
    } catch (const std::exception& e) {
        ShowMessageBox(QString(), QStringLiteral("ERROR"), QString::fromUtf8(e.what()), MsgButton::Ok,
                       MsgIcon::Information, MsgDefault::First);
        return;
    }
    QTableView* view = gridBounceMsg->view();
    const Dataset& data = phrases_->dataset();
    for (int column = 0; column < data.fieldCount(); ++column)
        view->setColumnHidden(column, data.fieldName(column) != QLatin1String("BOUNCEMSG"));
    if (phrases_->rowCount() > 0)
        view->setCurrentIndex(phrases_->model().index(0, data.fieldIndex(QStringLiteral("BOUNCEMSG"))));
}

void TfrmSetupBounceMsg::showRefusal(const QString& message)
{
    ShowMessageBox(QString(), QString(), message, MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
}

void TfrmSetupBounceMsg::saveCurrentRow()
{
    // The post must come first: settleSavedPhrase reads the id that afterPost recorded.
    gridBounceMsg->post();
    phrases_->settleSavedPhrase();
}

void TfrmSetupBounceMsg::btnAddClick()
{
    // With the dataset not open, because reading it failed, the button does nothing.
    if (!phrases_->dataset().active())
        return;
    // The row left behind is stored (or dropped when empty) before the new
    // one starts at the end.
    if (!gridBounceMsg->leaveRow())
        return;
    phrases_->settleSavedPhrase();
    gridBounceMsg->insertRow();
}

void TfrmSetupBounceMsg::btnSaveClick()
{
    saveCurrentRow();
}

void TfrmSetupBounceMsg::btnCancelClick()
{
    gridBounceMsg->cancel();
}

void TfrmSetupBounceMsg::btnRemoveClick()
{
    if (!phrases_->dataset().active())
        return;
    DatasetModel& model = phrases_->model();
    // A pending row has never reached the database, so it is cancelled with no question and no
    // register check.
    if (gridBounceMsg->currentRow() >= 0 && gridBounceMsg->currentRow() == model.pendingRow()) {
        // A row never saved is only dropped.
        gridBounceMsg->cancel();
        return;
    }
    // What is typed in the current cell is stored first, so the question
    // names the phrase as it stands.
    gridBounceMsg->leaveRow();
    // This may delete the current row if its phrase was emptied. The row is therefore read
    // afterwards, and the range check covers a table that has shrunk.
    phrases_->settleSavedPhrase();
    const int row = gridBounceMsg->currentRow();
    if (row < 0 || row >= phrases_->rowCount())
        return;
    // Each \r starts a new line; the doubled ones leave the phrase on a line of its own.
    const QString question = QStringLiteral("This will remove the bounce message from the list\r\r")
        + phrases_->phrase(row) + QStringLiteral("\r\rAre you sure that you wish to continue");
    if (ShowMessageBox(QString(), QString(), question, MsgButton::Yes | MsgButton::No, MsgIcon::Question,
                       MsgDefault::No)
        != MsgResult::Yes)
        return;
    const BouncePhrases::RemovalResult result = phrases_->remove(row);
    // A refusal was already shown through `refused`, and a Failed result with an empty error, such
    // as an out-of-range row, shows nothing.
    if (result.outcome == BouncePhrases::Removal::Failed && !result.error.isEmpty())
        ShowMessageBox(QString(), QString(), result.error, MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
    // Refocuses as in the register window: the same position, or the new last row when the last
    // one went.
    if (phrases_->rowCount() > 0) {
        const int column = phrases_->dataset().fieldIndex(QStringLiteral("BOUNCEMSG"));
        gridBounceMsg->view()->setCurrentIndex(model.index(std::min(row, phrases_->rowCount() - 1), column));
    }
}

void TfrmSetupBounceMsg::btnCloseClick()
{
    close();
}

bool TfrmSetupBounceMsg::FormKeyDown(QKeyEvent* event)
{
    // While a cell editor has the focus, the focus widget is the editor rather than the view, so
    // Ctrl+Delete then goes to the base handler.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier
        && focusWidget() == gridBounceMsg->view()) {
        btnRemoveClick();
        return true;
    }
    return TfrmDefaultModal::FormKeyDown(event);
}

void TfrmSetupBounceMsg::done(int result)
{
    // closing_ makes the final save run only once, however often done is reached.
    if (!closing_) {
        closing_ = true;
        // Skipped when the phrases were never read; otherwise the current row is posted and
        // settled before the window ends.
        if (phrases_->dataset().active())
            saveCurrentRow();
    }
    TfrmDefaultModal::done(result);
}

} // namespace mox
