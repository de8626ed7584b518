/*
 * Dialog for creating a new table. The constructor builds a name line that keeps its text in
 * capitals and caps its length, the field grid over a FieldGridModel and three buttons inside
 * pnlForm, then calls FormCreate to seed the grid with defaultFieldRows. Add Field appends a row
 * and Remove Field drops the focused row after confirmation, leaving internal rows alone. Create
 * Table commits the grid edit, checks the typed name and rows with TableDesign::checkCreation,
 * confirms, runs createTable through runDesignStep, then keeps the returned name in createdTable_
 * and accepts.
 */
#include "ufrmCreateTable.h"

#include "DesignerMessages.h"
#include "FieldGridModel.h"
#include "FieldGridView.h"
#include "TableDesign.h"

#include "FocusNextControl.h"
#include "TdmFIB.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mox {

TfrmCreateTable::TfrmCreateTable(TdmFIB& dm, QWidget* parent)
    : TfrmDefaultModal(parent), design_(std::make_unique<TableDesign>(dm.dbFBAuto))
{
    setObjectName(QStringLiteral("frmCreateTable"));
    setWindowTitle(QStringLiteral("Create Table"));
    resize(500, 500);

    lblTableName = new QLabel(QStringLiteral("Table name to create:"));
    edtTableName = new QLineEdit;
    edtTableName->setObjectName(QStringLiteral("edtTableName"));
    // Only names the designer accepts fit; see checkTypedTableName.
    edtTableName->setMaxLength(kMaxTypedTableName);
    QFont bold = edtTableName->font();
    bold.setBold(true);
    edtTableName->setFont(bold);
    lblTableName->setBuddy(edtTableName);
    // Typed, pasted or set: the name is always in capitals.
    connect(edtTableName, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setText below raises textChanged again; the second call finds the text already upper
        // case and returns, which ends the round.
        if (text == text.toUpper())
            return;
        // setText moves the cursor to the end, so its place is saved and restored; upper-casing
        // may change the length of some characters.
        const int cursor = edtTableName->cursorPosition();
        edtTableName->setText(text.toUpper());
        edtTableName->setCursorPosition(cursor);
    });
    // Enter in the name field moves focus on to the next control.
    InstallEnterMovesFocus(edtTableName);

    fields = new FieldGridModel(this);
    cxGridFields = new FieldGridView(fields);

    btnAddField = new QPushButton(QStringLiteral("Add Field"));
    btnAddField->setObjectName(QStringLiteral("btnAddField"));
    btnRemove = new QPushButton(QStringLiteral("Remove Field"));
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnCreateTable = new QPushButton(QStringLiteral("Create Table"));
    btnCreateTable->setObjectName(QStringLiteral("btnCreateTable"));
    for (QPushButton* button : {btnAddField, btnRemove, btnCreateTable})
        button->setAutoDefault(false);
    connect(btnAddField, &QPushButton::clicked, this, &TfrmCreateTable::btnAddFieldClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmCreateTable::btnRemoveClick);
    connect(btnCreateTable, &QPushButton::clicked, this, &TfrmCreateTable::btnCreateTableClick);

    auto* nameLine = new QHBoxLayout;
    nameLine->addWidget(lblTableName);
    nameLine->addWidget(edtTableName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddField);
    buttons->addWidget(btnRemove);
    buttons->addWidget(btnCreateTable);
    buttons->addStretch(1);
    auto* body = new QVBoxLayout(pnlForm);
    body->addLayout(nameLine);
    body->addWidget(cxGridFields, 1);
    body->addLayout(buttons);

    // Called last, once the grid model and the name field both exist.
    FormCreate();
}

TfrmCreateTable::~TfrmCreateTable() = default;

void TfrmCreateTable::FormCreate()
{
    // Default rows are added in the order defaultFieldRows gives them, with their internal flags
    // carried over.
    for (const FieldRow& row : defaultFieldRows())
        fields->AddFieldRow(row.name, row.type, row.size, row.decimals, row.index, row.unique, row.internal);
    edtTableName->setFocus();
}

void TfrmCreateTable::btnAddFieldClick()
{
    cxGridFields->addField();
}

void TfrmCreateTable::btnRemoveClick()
{
    const int row = cxGridFields->focusedRow();
    // Unlike the alter dialog, an internal row is refused silently here.
    if (row < 0 || fields->isInternal(row))
        return;
    if (askDesignerQuestion(QString(), QStringLiteral("Delete selected field")))
        fields->removeFieldRow(row);
}

void TfrmCreateTable::btnCreateTableClick()
{
    // Commits an edit in progress so that fieldRows sees it.
    cxGridFields->commitEdit();
    const QString typedName = edtTableName->text();
    // A blank name does nothing, with no message.
    if (typedName.trimmed().isEmpty())
        return;
    const QList<FieldRow> rows = fields->fieldRows();
    try {
        // A failed check is shown and the dialog stays open.
        TableDesign::checkCreation(typedName, rows);
    } catch (const TableDesignError& e) {
        informDesigner(e.message());
        return;
    }
    if (!askDesignerQuestion(QString(), QStringLiteral("This will create your new table\r\rDo you wish to continue")))
        return;
    QString created;
    // created receives the name createTable returns, which may differ from the typed one.
    if (!runDesignStep([&] { created = design_->createTable(typedName, rows); }))
        return;
    // The message is built from the typed name, while createdTable_ keeps the name that
    // createTable returned.
    informDesigner(QStringLiteral("Table EML") + typedName + QStringLiteral(" has been created"));
    createdTable_ = created;
    accept();
}

} // namespace mox
