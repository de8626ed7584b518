/*
 * Dialog for adding fields to an existing table. The constructor builds the bold table-name label,
 * the field grid over a FieldGridModel and three buttons inside the base dialog's pnlForm. The
 * table's present structure is loaded into the grid once, by FormPaint, queued from the first
 * paint. Add Field appends a row and Remove field drops the focused row unless it is internal.
 * Alter table commits the grid edit, checks the rows with TableDesign::checkAlteration, asks for
 * confirmation, runs alterTable through runDesignStep, then sets altered_ and accepts the dialog.
 */
#include "ufrmAlterTable.h"

#include "DesignerMessages.h"
#include "FieldGridModel.h"
#include "FieldGridView.h"
#include "TableDesign.h"

#include "MessageBox.h"
#include "TdmFIB.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mox {

TfrmAlterTable::TfrmAlterTable(TdmFIB& dm, const QString& tableName, QWidget* parent)
    : TfrmDefaultModal(parent), TableName(tableName), design_(std::make_unique<TableDesign>(dm.dbFBAuto))
{
    setObjectName(QStringLiteral("frmAlterTable"));
    setWindowTitle(QStringLiteral("Add new fields"));
    resize(495, 589);

    lblTableName = new QLabel;
    lblTableName->setObjectName(QStringLiteral("lblTableName"));
    QFont bold = lblTableName->font();
    bold.setBold(true);
    lblTableName->setFont(bold);

    fields = new FieldGridModel(this);
    cxGridFields = new FieldGridView(fields);
    lblTableName->setBuddy(cxGridFields);

    btnAddField = new QPushButton(QStringLiteral("Add Field"));
    btnAddField->setObjectName(QStringLiteral("btnAddField"));
    btnRemove = new QPushButton(QStringLiteral("Remove field"));
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    cxButton1 = new QPushButton(QStringLiteral("Alter table"));
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // None of these buttons becomes the dialog's default, so Enter in the grid does not press one.
    for (QPushButton* button : {btnAddField, btnRemove, cxButton1})
        button->setAutoDefault(false);
    connect(btnAddField, &QPushButton::clicked, this, &TfrmAlterTable::btnAddFieldClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmAlterTable::btnRemoveClick);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmAlterTable::cxButton1Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddField);
    buttons->addWidget(btnRemove);
    buttons->addWidget(cxButton1);
    buttons->addStretch(1);
    auto* body = new QVBoxLayout(pnlForm);
    body->addWidget(lblTableName);
    body->addWidget(cxGridFields, 1);
    body->addLayout(buttons);
}

TfrmAlterTable::~TfrmAlterTable() = default;

void TfrmAlterTable::paintEvent(QPaintEvent* event)
{
    TfrmDefaultModal::paintEvent(event);
    // Queued so the load runs after this paint has returned; any calls queued by later paints
    // before it runs are turned away by FormPaint's loaded_ check.
    if (!loaded_)
        QMetaObject::invokeMethod(this, &TfrmAlterTable::FormPaint, Qt::QueuedConnection);
}

void TfrmAlterTable::FormPaint()
{
    if (loaded_)
        return;
    // Set before loading, so a failed load is not retried on later paints.
    loaded_ = true;
    lblTableName->setText(TableName);
    QString error;
    try {
        // The busy cursor lasts for the load and ends when the scope is left, also on an
        // exception.
        BusyCursor busy;
        for (const FieldRow& row : design_->presentStructure(TableName))
            fields->addFieldRow(row);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // Nothing escapes a paint: a failed load is shown as an error.
    if (!error.isEmpty())
        ShowMessageBox(QString(), QStringLiteral("ERROR"), error, MsgButton::Ok, MsgIcon::Information,
                       MsgDefault::First);
}

void TfrmAlterTable::btnAddFieldClick()
{
    cxGridFields->addField();
}

void TfrmAlterTable::btnRemoveClick()
{
    const int row = cxGridFields->focusedRow();
    if (row < 0)
        return;
    // Internal rows are refused with a beep rather than a question.
    if (fields->isInternal(row)) {
        QApplication::beep();
        return;
    }
    if (askDesignerQuestion(QStringLiteral("Delete"), QStringLiteral("Delete the selected new field\r\rAre you sure")))
        fields->removeFieldRow(row);
}

void TfrmAlterTable::cxButton1Click()
{
    // Commits an edit in progress so that fieldRows sees it.
    cxGridFields->commitEdit();
    if (TableName.trimmed().isEmpty())
        return;
    const QList<FieldRow> rows = fields->fieldRows();
    try {
        // A failed check is shown to the user and the dialog stays open for corrections.
        TableDesign::checkAlteration(TableName, rows);
    } catch (const TableDesignError& e) {
        informDesigner(e.message());
        return;
    }
    if (!askDesignerQuestion(QString(),
                             QStringLiteral("This will add your new fields to the table\r\rDo you wish to continue")))
        return;
    // When runDesignStep returns false the dialog stays open and altered_ stays false.
    if (!runDesignStep([&] { design_->alterTable(TableName, rows); }))
        return;
    informDesigner(QStringLiteral("Table ") + TableName + QStringLiteral(" has been altered"));
    // altered() reports this to the caller once the dialog has closed.
    altered_ = true;
    accept();
}

} // namespace mox
