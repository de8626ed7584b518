#pragma once
// The company details window: the company columns of the settings row,
// merged into outgoing messages by their placeholders.
#include "DefaultModal.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace mox {

class Dataset;
class RowEditors;
class TdmFIB;
class Transaction;

class TfrmsetupCompany : public TfrmDefaultModal {
    Q_OBJECT
public:
    // Opens the settings row, creating it (ID 1) when it is missing.
    explicit TfrmsetupCompany(TdmFIB& dm, QWidget* parent = nullptr);
    // A row still being edited (closed by Escape or the close button) is
    // saved; an error is ignored.
    ~TfrmsetupCompany() override;

    QLineEdit* edtCompanyName;
    QLineEdit* edtAddress1;
    QLineEdit* edtAddress2;
    QLineEdit* edtAddress3;
    QLineEdit* edtAddress4;
    QLineEdit* edtAddress5;
    QLineEdit* edtContact;
    QLineEdit* edtTelephone;
    QLineEdit* edtFaxNo;
    QLineEdit* edtEmailNo;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    std::unique_ptr<Transaction> TransForm;
    std::unique_ptr<Dataset> fibSetup;

private:
    void FormCreate();
    void btnOKClick();
    void btnCancelClick();
    void FormDestroy();

    RowEditors* editors_;
};

} // namespace mox
