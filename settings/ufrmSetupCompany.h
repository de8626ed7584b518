#pragma once
// The company details window: the company columns of the settings row,
// merged into outgoing messages by their placeholders.
#include "SetupRowWindow.h"

class QLineEdit;

namespace mox {

class TfrmsetupCompany : public TfrmSetupRowWindow {
    Q_OBJECT
public:
    // Opens the settings row, creating it (ID 1) when it is missing.
    explicit TfrmsetupCompany(TdmFIB& dm, QWidget* parent = nullptr);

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
private:
    void FormCreate();
};

} // namespace mox
