/*
 * Edits the extraction rules of one auto-responder in a grid bound to TBLAUTOEXTRACT rows filtered
 * by IDRESPONSE, beside a delimiter box. The constructor builds the widgets, sets the dataset's
 * select, update table and key, and reads the list table's column names. OpenForResponder must
 * then be called: it reopens the dataset for that responder and lays out the columns. Each
 * inserted row gets its defaults through the dataset's afterInsert hook, and the delimiter box is
 * copied into delimiter_ only when the window finishes in done().
 */
#include "ufrmEmailExtract.h"

#include "ListCatalogue.h"

#include "DatasetGrid.h"
#include "FocusNextControl.h"
#include "MessageBox.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "Generators.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mox {

namespace {

// A drop-down over a text column; editable lets other text be typed.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    // maxLength only matters for an editable box, since a fixed box takes no typed text.
    ChoiceDelegate(QStringList choices, bool editable, int maxLength, QObject* parent)
        : QStyledItemDelegate(parent), choices_(std::move(choices)), editable_(editable), maxLength_(maxLength)
    {
    }

    // A new combo box is built for each edit. The view owns the returned editor and discards it
    // when editing ends.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setEditable(editable_);
        box->addItems(choices_);
        // Longer text would be refused by the column, and refusals are silent.
        if (editable_)
            box->lineEdit()->setMaxLength(maxLength_);
        return box;
    }

    // The stored value is trimmed before matching. A match selects that entry. Otherwise an
    // editable box shows the text as stored, and a fixed box shows no selection (index -1), for
    // example when FLDNAME names a column the list table lacks.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        const QString value = index.data(Qt::EditRole).toString().trimmed();
        const int at = box->findText(value);
        if (at >= 0)
            box->setCurrentIndex(at);
        else if (editable_)
            box->setEditText(value);
        else
            box->setCurrentIndex(-1);
    }

    // Pairs with setEditorData: a fixed box left at index -1 writes nothing back.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // A stored value missing from a fixed list stays unless one is chosen.
        if (!editable_ && box->currentIndex() < 0)
            return;
        // For an editable box this is the typed text, so free text that is not one of the tokens
        // is stored as well.
        const QString typed = box->currentText();
        // Compared with the trimmed stored value, so opening and leaving a cell without changing
        // it does not call setData.
        if (typed != index.data(Qt::EditRole).toString().trimmed())
            model->setData(index, typed, Qt::EditRole);
    }

private:
    QStringList choices_;
    bool editable_;
    int maxLength_;
};

// The width of the rules' text columns (STR60).
constexpr int kRuleTextWidth = 60;

// A 0/1 column shown as a check box (unchecked when empty), toggled by a
// click or the space bar.
class CheckDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // No editor ever opens for this column; all changes go through editorEvent.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

    // Any value other than 1, including empty (toInt gives 0), draws unchecked. The text is
    // cleared so the raw 0 or 1 is not drawn beside the box.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(Qt::EditRole).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    }

    // A left-button release or Space flips the value: 1 becomes 0, and anything else becomes 1.
    // Returning true consumes the event; every other event is left to the view.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&,
                     const QModelIndex& index) override
    {
        const bool click = event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool space = event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (!click && !space)
            return false;
        model->setData(index, index.data(Qt::EditRole).toInt() == 1 ? 0 : 1, Qt::EditRole);
        return true;
    }
};

// Only EMAILTXT, FLDNAME and INCLUDE get a caption. Any other name comes back unchanged, which
// layOutGrid takes as the sign to hide that column.
QString extractCaption(const QString& field)
{
    if (field == QLatin1String("EMAILTXT"))
        return QStringLiteral("Email form field");
    if (field == QLatin1String("FLDNAME"))
        return QStringLiteral("Place text in Field");
    if (field == QLatin1String("INCLUDE"))
        return QStringLiteral("Include in process");
    return field;
}

} // namespace

QStringList TfrmEmailExtract::emailTokens()
{
    return {QStringLiteral("*email subject"), QStringLiteral("*email address"), QStringLiteral("*email date"),
            QStringLiteral("*email text")};
}

// fibTransaction is declared before fibAutoExtract in the class, so it is built first; the dataset
// is bound to it here.
TfrmEmailExtract::TfrmEmailExtract(TdmFIB& dm, const QString& tableName, const QString& delimiter, QWidget* parent)
    : TfrmDefaultModal(parent),
      fibTransaction(std::make_unique<Transaction>(dm.dbFBAuto, TransactionKind::ReadCommittedWait)),
      fibAutoExtract(std::make_unique<Dataset>(dm.dbFBAuto, *fibTransaction)),
      delimiter_(delimiter)
{
    setObjectName(QStringLiteral("frmEmailExtract"));
    setWindowTitle(QStringLiteral("Email information extraction"));
    resize(560, 420);

    lblFldSep = new QLabel(QStringLiteral("Field / data delimiter: "));
    edtFldSep = new QLineEdit(delimiter);
    edtFldSep->setObjectName(QStringLiteral("edtFldSep"));
    // The delimiter may be up to three characters long.
    edtFldSep->setMaxLength(3);
    edtFldSep->setMaximumWidth(80);
    lblFldSep->setBuddy(edtFldSep);
    InstallEnterMovesFocus(edtFldSep);

    // :ID is bound in OpenForResponder, and the dataset is not opened here.
    fibAutoExtract->setSelectSql(QStringLiteral("SELECT * FROM TBLAUTOEXTRACT WHERE IDRESPONSE = :ID"));
    fibAutoExtract->setUpdateTable(QStringLiteral("TBLAUTOEXTRACT"));
    fibAutoExtract->setKeyFields(QStringLiteral("ID"));
    fibAutoExtract->setAutoCommit(true);
    // Runs for each row the grid inserts, so every new rule starts with its key and owner filled
    // in.
    fibAutoExtract->afterInsert = [this](Dataset& rules) { fibAutoExtractAfterInsert(rules); };

    model_ = new DatasetModel(*fibAutoExtract, this);
    model_->setCaptionFunction(extractCaption);
    cxGridExtract = new DatasetGrid;
    cxGridExtract->setObjectName(QStringLiteral("cxGridExtract"));
    cxGridExtract->view()->setAccessibleName(QStringLiteral("Extraction rules"));
    cxGridExtract->navigator()->hide();
    // Refused posts and deletes are dropped without a word.
    cxGridExtract->reportError = [](const QString&) {};
    cxGridExtract->setFirstTypedColumn(QStringLiteral("EMAILTXT"));
    cxGridExtract->setDatasetModel(model_);
    cxGridExtract->view()->setTabKeyNavigation(true);

    btnNew = new QPushButton(QStringLiteral("&New"));
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnSave = new QPushButton(QStringLiteral("&Save"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnDelete = new QPushButton(QStringLiteral("&Delete"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnClose = new QPushButton(QStringLiteral("Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off, Enter in the delimiter box or the grid does not press New, Save or
    // Delete.
    for (QPushButton* button : {btnNew, btnSave, btnDelete, btnClose})
        button->setAutoDefault(false);
    connect(btnNew, &QPushButton::clicked, this, &TfrmEmailExtract::btnNewClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmEmailExtract::btnSaveClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmEmailExtract::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmEmailExtract::btnCloseClick);

    auto* delimiterLine = new QHBoxLayout;
    delimiterLine->addWidget(lblFldSep);
    delimiterLine->addWidget(edtFldSep);
    delimiterLine->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnDelete);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* body = new QVBoxLayout(pnlForm);
    body->addLayout(delimiterLine);
    body->addWidget(cxGridExtract, 1);
    body->addLayout(buttons);

    // Read once, here, so the FLDNAME choices are the table's columns as they were when the window
    // was built. layOutGrid runs later, from OpenForResponder, and needs this list.
    fieldNames_ = storedColumnNames(*fibTransaction, tableName.trimmed());
}

// After these deletes, the unique_ptr members are destroyed in reverse order of declaration:
// fibAutoExtract first, then fibTransaction.
TfrmEmailExtract::~TfrmEmailExtract()
{
    // The grid and its model go first: neither may outlive the dataset.
    delete cxGridExtract;
    delete model_;
}

// ResponderId is set before the dataset opens, so rows inserted afterwards carry this responder.
// The dataset must be closed before its parameter is rebound. The model is reset because its rows
// and columns come from the reopened dataset.
void TfrmEmailExtract::OpenForResponder(int responderId)
{
    ResponderId = responderId;
    fibAutoExtract->close();
    fibAutoExtract->setParam(QStringLiteral("ID"), responderId);
    fibAutoExtract->open();
    model_->reset();
    layOutGrid();
}

void TfrmEmailExtract::layOutGrid()
{
    QTableView* view = cxGridExtract->view();
    // Because the query is SELECT *, the order and count of columns are taken from the open
    // dataset, and delegates are attached by column index on every open.
    for (int column = 0; column < fibAutoExtract->fieldCount(); ++column) {
        const QString field = fibAutoExtract->fieldName(column);
        // This hides every column except the three with a caption, among them ID and IDRESPONSE.
        view->setColumnHidden(column, extractCaption(field) == field);
        if (field == QLatin1String("EMAILTXT"))
            view->setItemDelegateForColumn(column, new ChoiceDelegate(emailTokens(), true, kRuleTextWidth, view));
        else if (field == QLatin1String("FLDNAME"))
            view->setItemDelegateForColumn(column, new ChoiceDelegate(fieldNames_, false, kRuleTextWidth, view));
        else if (field == QLatin1String("INCLUDE"))
            view->setItemDelegateForColumn(column, new CheckDelegate(view));
    }
    view->horizontalHeader()->setStretchLastSection(true);
    view->setColumnWidth(fibAutoExtract->fieldIndex(QStringLiteral("EMAILTXT")), 190);
    view->setColumnWidth(fibAutoExtract->fieldIndex(QStringLiteral("FLDNAME")), 190);
}

// ID comes from GEN_AUTOEXTRACT, drawn in fibTransaction. IDRESPONSE ties the row to the open
// responder so it matches the :ID filter. INCLUDE starts checked.
void TfrmEmailExtract::fibAutoExtractAfterInsert(Dataset& rules)
{
    rules.setFieldValue(QStringLiteral("ID"), GenId(*fibTransaction, QStringLiteral("GEN_AUTOEXTRACT")));
    rules.setFieldValue(QStringLiteral("IDRESPONSE"), ResponderId);
    rules.setFieldValue(QStringLiteral("INCLUDE"), 1);
}

void TfrmEmailExtract::btnNewClick()
{
    // Does nothing until OpenForResponder has opened the dataset.
    if (fibAutoExtract->active())
        cxGridExtract->insertRow();
}

void TfrmEmailExtract::btnSaveClick()
{
    cxGridExtract->post();
}

void TfrmEmailExtract::btnDeleteClick()
{
    // Without a current row nothing is asked. The question defaults to No.
    if (cxGridExtract->currentRow() < 0)
        return;
    if (ShowMessageBox(QString(), QString(), QStringLiteral("Delete selected record. Are you sure"),
                       MsgButton::Yes | MsgButton::No, MsgIcon::Question, MsgDefault::No)
        == MsgResult::No)
        return;
    cxGridExtract->deleteRow();
}

void TfrmEmailExtract::btnCloseClick()
{
    close();
}

// closing_ makes this step run at most once, even if done is reached again. Before it runs,
// delimiter() still returns the value passed to the constructor.
void TfrmEmailExtract::done(int result)
{
    if (!closing_) {
        closing_ = true;
        // The grid leaves its row while the dataset is still open, before the window goes.
        if (fibAutoExtract->active())
            cxGridExtract->leaveRow();
        delimiter_ = edtFldSep->text();
    }
    TfrmDefaultModal::done(result);
}

} // namespace mox
