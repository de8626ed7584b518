/*
 * Shares a single settings row, edited through a `Dataset` on a `Transaction` that each window
 * owns, between the company and mail windows. The constructor builds the dataset, its `RowEditors`
 * and the OK and Cancel buttons, and subclasses place those buttons in their own layouts. OK saves
 * the row and accepts the dialog. Cancel drops the pending edit and rejects it. Destruction saves
 * again through `FormDestroy`.
 */
#include "SetupRowWindow.h"

#include "RowEditors.h"
#include "SetupRow.h"

#include "Dataset.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <QPushButton>

namespace mox {

TfrmSetupRowWindow::TfrmSetupRowWindow(TdmFIB& dm, QWidget* parent)
    : TfrmDefaultModal(parent),
      TransForm(std::make_unique<Transaction>(dm.dbFBAuto, SetupFormTransactionKind())),
      fibSetup(std::make_unique<Dataset>(dm.dbFBAuto, *TransForm))
{
    editors_ = new RowEditors(*fibSetup, this);
    // The buttons start with no parent and get one when a subclass adds them to its layout.
    btnOK = new QPushButton(QStringLiteral("&OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("&Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmSetupRowWindow::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSetupRowWindow::btnCancelClick);
}

TfrmSetupRowWindow::~TfrmSetupRowWindow()
{
    FormDestroy();
}

void TfrmSetupRowWindow::openSetupRow()
{
    // The row is configured before it is opened.
    ConfigureSetupRow(*fibSetup);
    OpenSetupRow(*fibSetup);
}

void TfrmSetupRowWindow::btnOKClick()
{
    SaveSetupRowQuietly(*fibSetup);
    accept();
}

void TfrmSetupRowWindow::btnCancelClick()
{
    fibSetup->cancel();
    reject();
}

void TfrmSetupRowWindow::FormDestroy()
{
    SaveSetupRowQuietly(*fibSetup);
}

} // namespace mox
