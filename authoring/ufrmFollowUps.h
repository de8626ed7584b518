#pragma once
// The follow-up sequence editor: the numbered messages of one
// auto-responder in a read-only grid, with adding a message at the end,
// opening one in the response text editor, and deleting one with its
// attachment rows. Numbers are never changed: a deleted message leaves a
// gap.
#include "DefaultModal.h"

#include <functional>
#include <memory>

class QPushButton;
class QTableView;

namespace mox {

class Dataset;
class DatasetModel;
class TdmFIB;
class Transaction;

class TfrmFollowUps : public TfrmDefaultModal {
    Q_OBJECT
public:
    explicit TfrmFollowUps(TdmFIB& dm, QWidget* parent = nullptr);
    ~TfrmFollowUps() override;

    // Shows the sequence of this auto-responder.
    void OpenSequence(int responderId);
    // Reads the sequence again.
    void RefreshSequence();

    void btnFollowupClick();
    void btnEditClick();
    void btnDeleteClick();

    // Opens the response text editor on (auto-responder, message number);
    // the program's editor by default, replaceable for tests.
    std::function<void(TdmFIB&, QWidget*, int responderId, int followUpNo)> openResponseEditor;

    int ResponderId = 0;

    QTableView* cxGridResponder;
    QPushButton* btnFollowup;
    QPushButton* btnEdit;
    QPushButton* btnDelete;

private:
    void buildForm();
    // The number of the selected message; 0 when the grid is empty.
    int selectedFollowUp() const;
    int selectedRow() const;
    void showError(const QString& message);

    TdmFIB& dm_;
    std::unique_ptr<Transaction> transaction_;
    std::unique_ptr<Dataset> fibResponder;
    DatasetModel* model_;
};

} // namespace mox
