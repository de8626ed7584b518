#include "ufrmSetupCompany.h"

#include "FocusNextControl.h"
#include "RowEditors.h"
#include "SettingsLayout.h"
#include "SetupRow.h"

#include "Dataset.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mox {

// Builds the company details form: one line edit per company column, a tab chain, then the OK and
// Cancel buttons from the base window. `FormCreate` runs last. It opens the settings row, binds
// each edit to its column and loads the values into the edits. The widgets must exist before they
// are bound, so building comes first.
TfrmsetupCompany::TfrmsetupCompany(TdmFIB& dm, QWidget* parent)
    : TfrmSetupRowWindow(dm, parent)
{
    setObjectName(QStringLiteral("frmsetupCompany"));
    setWindowTitle(QStringLiteral("Your company information "));
    AddHeading(this, QStringLiteral("Company Information"));

    auto* body = new QVBoxLayout(pnlForm);
    body->setContentsMargins(16, 14, 16, 12);
    body->setSpacing(12);
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(8);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    body->addLayout(form);

    // The lambda captures `form` by reference. It is only called within this constructor, while
    // `form` is still alive.
    const auto field = [&](const char* name, const QString& label) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setMinimumWidth(320);
        form->addRow(label, edit);
        InstallEnterMovesFocus(edit);
        return edit;
    };
    edtCompanyName = field("edtCompanyName", QStringLiteral("Company: "));
    edtAddress1 = field("edtAddress1", QStringLiteral("Address 1:"));
    edtAddress2 = field("edtAddress2", QStringLiteral("Address 2:"));
    edtAddress3 = field("edtAddress3", QStringLiteral("Address 3:"));
    edtAddress4 = field("edtAddress4", QStringLiteral("Address 4:"));
    edtAddress5 = field("edtAddress5", QStringLiteral("Address 5:"));
    edtContact = field("edtContact", QStringLiteral("Contact:"));
    edtTelephone = field("edtTelephone", QStringLiteral("Telephone:"));
    edtFaxNo = field("edtFaxNo", QStringLiteral("Fax:"));
    edtEmailNo = field("edtEmailNo", QStringLiteral("Email:"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    body->addStretch(1);
    body->addLayout(buttons);

    // This fixes the Tab sequence; the 12 widgets need 11 `setTabOrder` calls, each linking a
    // widget to the next one.
    QWidget* order[] = {edtCompanyName, edtAddress1, edtAddress2, edtAddress3, edtAddress4, edtAddress5,
                        edtContact,     edtTelephone, edtFaxNo,   edtEmailNo,  btnOK,       btnCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // This runs after every edit exists, because binding needs the widget pointers.
    FormCreate();
}

void TfrmsetupCompany::FormCreate()
{
    // The row is opened before binding, so that `load` has a row to read from.
    openSetupRow();
    editors_->bindText(edtCompanyName, QStringLiteral("COMPANYNAME"));
    editors_->bindText(edtAddress1, QStringLiteral("ADDRESS1"));
    editors_->bindText(edtAddress2, QStringLiteral("ADDRESS2"));
    editors_->bindText(edtAddress3, QStringLiteral("ADDRESS3"));
    editors_->bindText(edtAddress4, QStringLiteral("ADDRESS4"));
    editors_->bindText(edtAddress5, QStringLiteral("ADDRESS5"));
    editors_->bindText(edtContact, QStringLiteral("CONTACT"));
    editors_->bindText(edtTelephone, QStringLiteral("TELEPHONE"));
    editors_->bindText(edtFaxNo, QStringLiteral("FAX"));
    editors_->bindText(edtEmailNo, QStringLiteral("EMAIL"));
    // Loads the bound columns into the edits only after all ten bindings are made.
    editors_->load();
    // Focus goes to the first field, which also leads the Tab chain.
    edtCompanyName->setFocus();
}

} // namespace mox
