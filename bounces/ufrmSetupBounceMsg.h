#pragma once
// The bounce phrase window: the phrases by which a returned message is
// recognised, edited in place in a grid, each row saved (and committed) on
// its own. A phrase the bounced-address register refers to cannot be
// removed; a phrase saved empty is removed at once.
#include "DefaultModal.h"

#include <memory>

class QLabel;
class QPushButton;

namespace mox {

class BouncePhrases;
class DatasetGrid;
class TdmFIB;

class TfrmSetupBounceMsg : public TfrmDefaultModal {
    Q_OBJECT
public:
    // Opens the phrases at once; a failure to read them is shown, and the
    // window then shows an empty grid.
    explicit TfrmSetupBounceMsg(TdmFIB& dm, QWidget* parent = nullptr);
    ~TfrmSetupBounceMsg() override;

    QLabel* lblInfo;
    DatasetGrid* gridBounceMsg;
    QPushButton* btnAdd;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QPushButton* btnRemove;
    QPushButton* btnClose;

    BouncePhrases& phrases() const { return *phrases_; }

    void btnAddClick();
    void btnSaveClick();
    void btnCancelClick();
    void btnRemoveClick();
    void btnCloseClick();

    // Every way of closing saves the row being edited or added first;
    // errors are ignored and the window closes all the same.
    void done(int result) override;

protected:
    // Ctrl+Delete on the grid (no cell being typed in) removes the current
    // phrase as "&Remove" does.
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void FormCreate();
    void buildForm();
    // Stores the cell being edited and the new row, then applies the
    // empty-phrase rule to what was stored.
    void saveCurrentRow();
    void showRefusal(const QString& message);

    std::unique_ptr<BouncePhrases> phrases_;
    bool closing_ = false;
};

} // namespace mox
