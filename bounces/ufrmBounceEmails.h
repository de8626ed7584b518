#pragma once
// The bounced-address register window: every address mail has bounced
// from, with the phrase that recognised the bounce, its date and the line of
// the report that named it, in a read-only grid. "&Delete" takes the focused
// address out of the register, so that mail to it goes out again.
#include "DefaultModal.h"

#include <memory>

class QPushButton;
class QTableView;

namespace mox {

class BounceRegister;
class TdmFIB;

class TfrmBounceEmails : public TfrmDefaultModal {
    Q_OBJECT
public:
    // Opens the register at once; a failure to read it is shown, and the
    // window then shows an empty grid.
    explicit TfrmBounceEmails(TdmFIB& dm, QWidget* parent = nullptr);
    ~TfrmBounceEmails() override;

    QTableView* cxGridBounce;
    QPushButton* btnDelete;
    QPushButton* btnClose;

    BounceRegister& bounceRegister() const { return *register_; }

    void btnDeleteClick();
    void btnCloseClick();

    // Closing closes the register's query.
    void done(int result) override;

private:
    void FormCreate();
    void buildForm();
    void layOutColumns();

    std::unique_ptr<BounceRegister> register_;
};

} // namespace mox
