/*
 * Provides the window for keeping list tables by hand. The constructor lays out a table chooser,
 * four buttons and a DatasetGrid that shows the model of a MaintainedList, which the window owns.
 * FormCreate fills the chooser and opens the first table. Each later choice goes through
 * edtemlTablePropertiesChange, which first has the grid leave the row being edited and puts the
 * old choice back if that fails. The buttons follow the list's openChanged signal, and done keeps
 * the window open while a row cannot be left.
 */
#include "ufrmMaintainList.h"

#include "MaintainedList.h"

#include "DatasetGrid.h"
#include "FocusNextControl.h"
#include "MessageBox.h"

#include "DatasetModel.h"
#include "TdmFIB.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace mox {

namespace {

// Wide enough for an address; wider columns are the user's to drag.
constexpr int kWidestColumn = 260;

} // namespace

// The list gets this window as its Qt parent, so it is deleted with the window.
TfrmMaintainList::TfrmMaintainList(TdmFIB& dm, QWidget* parent)
    : TfrmDefaultModal(parent), fibEmails_(new MaintainedList(dm.dbFBAuto, this))
{
    setObjectName(QStringLiteral("frmMaintainList"));
    setWindowTitle(QStringLiteral("Maintain Email List"));
    resize(886, 637);

    lblemlTable = new QLabel(QStringLiteral("Select email list table: "));
    edtemlTable = new QComboBox;
    edtemlTable->setObjectName(QStringLiteral("edtemlTable"));
    edtemlTable->setEditable(false);
    edtemlTable->setMinimumWidth(240);
    lblemlTable->setBuddy(edtemlTable);
    InstallEnterMovesFocus(edtemlTable);

    btnNew = new QPushButton(QStringLiteral("&New"));
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSave = new QPushButton(QStringLiteral("&Save"));
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnDelete = new QPushButton(QStringLiteral("&Delete"));
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    // Without auto-default, Enter, which moves focus through the chooser and the grid, does not
    // press one of these buttons.
    for (QPushButton* button : {btnNew, btnCancel, btnSave, btnDelete})
        button->setAutoDefault(false);

    gridEmails = new DatasetGrid;
    gridEmails->setObjectName(QStringLiteral("gridEmails"));
    gridEmails->view()->setAccessibleName(QStringLiteral("Email list"));
    gridEmails->setFirstTypedColumn(QStringLiteral("EMAIL"));
    gridEmails->setEnterMovesToNextCell(true);
    gridEmails->view()->setTabKeyNavigation(true);
    gridEmails->setDatasetModel(fibEmails_->model());
    // The navigator's own delete asks the same question as the Delete button.
    gridEmails->confirmDelete = &TfrmMaintainList::mayDeleteEmail;
    gridEmails->setFilterHandler([this](const QString& text) { return fibEmails_->setFilter(text); });
    // The buttons are enabled exactly while a table is open.
    connect(fibEmails_, &MaintainedList::openChanged, this, &TfrmMaintainList::enableButtons);

    connect(btnNew, &QPushButton::clicked, this, &TfrmMaintainList::btnNewClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMaintainList::btnCancelClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmMaintainList::btnSaveClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmMaintainList::btnDeleteClick);

    auto* choice = new QHBoxLayout;
    choice->addWidget(lblemlTable);
    choice->addWidget(edtemlTable);
    choice->addStretch(1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {btnNew, btnCancel, btnSave, btnDelete})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto* body = new QVBoxLayout(pnlForm);
    body->addLayout(choice);
    body->addLayout(buttons);
    body->addWidget(gridEmails, 1);

    // Nothing is open yet, so all four buttons start disabled.
    enableButtons(false);
    FormCreate();
    // The chooser is connected only after FormCreate, so filling it cannot reach the handler;
    // FormCreate calls the handler itself, once.
    connect(edtemlTable, &QComboBox::currentIndexChanged, this, &TfrmMaintainList::edtemlTablePropertiesChange);
}

TfrmMaintainList::~TfrmMaintainList()
{
    // The grid lets go of the model before the list that owns it goes.
    gridEmails->setDatasetModel(nullptr);
}

void TfrmMaintainList::FormCreate()
{
    QStringList tables;
    // Any std::exception from the catalogue query leaves the list empty, so the chooser shows no
    // tables.
    try {
        tables = maintainableListTables(fibEmails_->transaction());
    } catch (const std::exception&) {
        // Without the catalogue there is nothing to choose: an empty window.
    }
    {
        const QSignalBlocker quiet(edtemlTable);
        edtemlTable->clear();
        edtemlTable->addItems(tables);
        // With no current item, no table appears chosen until the list is closed below.
        edtemlTable->setCurrentIndex(-1);
    }
    fibEmails_->close();
    if (!tables.isEmpty()) {
        const QSignalBlocker quiet(edtemlTable);
        // The first table is selected silently and then opened by the direct call below, so it
        // opens only once.
        edtemlTable->setCurrentIndex(0);
    }
    if (!tables.isEmpty())
        edtemlTablePropertiesChange();
}

void TfrmMaintainList::edtemlTablePropertiesChange()
{
    const QString chosen = edtemlTable->currentText().trimmed();
    if (fibEmails_->isOpen()) {
        // When the edit cannot be stored, the chooser returns to shownTable_ with its signal
        // blocked. If that text is no longer listed, findText gives -1 and the chooser shows no
        // table.
        if (!gridEmails->leaveRow()) {
            const QSignalBlocker quiet(edtemlTable);
            edtemlTable->setCurrentIndex(edtemlTable->findText(shownTable_));
            return;
        }
        // Runs only after leaveRow has succeeded, and discards whatever is still pending before
        // the list closes.
        gridEmails->cancel();
    }
    // The previous table's filter text must not narrow the rows of the next table.
    gridEmails->resetFilter();
    fibEmails_->close();
    shownTable_.clear();
    if (chosen.isEmpty())
        return;
    // A table that does not open leaves the grid empty and the buttons off.
    shownTable_ = chosen;
    if (fibEmails_->open(chosen))
        layOutGrid();
}

void TfrmMaintainList::layOutGrid()
{
    QTableView* view = gridEmails->view();
    // Columns are sized to their contents and then capped: a column measured at 400 px becomes
    // 260, one at 120 px stays 120. Every column is also made visible.
    view->resizeColumnsToContents();
    QHeaderView* header = view->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        view->setColumnHidden(column, false);
        if (header->sectionSize(column) > kWidestColumn)
            header->resizeSection(column, kWidestColumn);
    }
}

void TfrmMaintainList::enableButtons(bool open)
{
    for (QPushButton* button : {btnNew, btnCancel, btnSave, btnDelete})
        button->setEnabled(open);
}

void TfrmMaintainList::btnNewClick()
{
    if (fibEmails_->isOpen())
        gridEmails->insertRow();
}

void TfrmMaintainList::btnCancelClick()
{
    gridEmails->cancel();
}

void TfrmMaintainList::btnSaveClick()
{
    gridEmails->post();
}

bool TfrmMaintainList::mayDeleteEmail()
{
    // Only No keeps the row; any other result allows the delete.
    return ShowMessageBox(QString(), QString(), QStringLiteral("Delete the selected email. Are you sure"),
                          MsgButton::Yes | MsgButton::No, MsgIcon::Question, MsgDefault::No)
        != MsgResult::No;
}

void TfrmMaintainList::btnDeleteClick()
{
    // Deletes only when a table is open, a row is current and the user agrees.
    if (!fibEmails_->isOpen() || gridEmails->currentRow() < 0 || !mayDeleteEmail())
        return;
    gridEmails->deleteRow();
}

void TfrmMaintainList::done(int result)
{
    if (fibEmails_->isOpen()) {
        // Returning without calling the base done keeps the window open with the edit in place.
        if (!gridEmails->leaveRow())
            return;
        fibEmails_->close();
    }
    TfrmDefaultModal::done(result);
}

} // namespace mox
