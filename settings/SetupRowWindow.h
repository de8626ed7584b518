#pragma once
// What the two settings windows share: the settings row in a dataset of the
// window's own, its editors, and OK (save), Cancel (discard) and closing by
// Escape or the close button (save).
#include "DefaultModal.h"

#include <memory>

class QPushButton;

namespace mox {

class Dataset;
class RowEditors;
class TdmFIB;
class Transaction;

class TfrmSetupRowWindow : public TfrmDefaultModal {
    Q_OBJECT
public:
    // A row still being edited (closed by Escape or the close button) is
    // saved; an error is ignored.
    ~TfrmSetupRowWindow() override;

    QPushButton* btnOK;
    QPushButton* btnCancel;

    std::unique_ptr<Transaction> TransForm;
    std::unique_ptr<Dataset> fibSetup;

protected:
    explicit TfrmSetupRowWindow(TdmFIB& dm, QWidget* parent);

    // Opens the row, creating it (ID 1) when it is missing.
    void openSetupRow();
    void btnOKClick();
    void btnCancelClick();
    void FormDestroy();

    RowEditors* editors_;
};

} // namespace mox
