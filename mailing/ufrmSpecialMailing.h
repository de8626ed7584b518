#pragma once
// The special mailings window: an auto-responder's special mailings, oldest
// first, with the send history of the selected one, both read-only.
// "&Re start email" sends the selected mailing again to every address that
// has no history row for it yet; "Mailing Contents" opens it in the
// response text editor. Both buttons are disabled while no mailing is
// listed.
#include "DefaultModal.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableView;

namespace mox {

class Dataset;
class DatasetModel;
class TdmFIB;
class Transaction;

class TfrmSpecialMailing : public TfrmDefaultModal {
    Q_OBJECT
public:
    explicit TfrmSpecialMailing(TdmFIB& dm, QWidget* parent = nullptr);
    ~TfrmSpecialMailing() override;

    // Lists the special mailings of this auto-responder and selects the
    // first, which shows its history.
    void OpenMailings(int responderId);

    void btnRestartMailClick();
    void btnContentsClick();

    // The windows the buttons open; the program's by default, replaceable
    // for tests.
    std::function<void(TdmFIB&, QWidget*, int responderId, int followUpNo)> openResponseEditor;
    std::function<void(TdmFIB&, QWidget*, int responderId, int followUpNo, bool skipAlreadySent)> openSendMailing;

    int ResponderId = 0;

    // The auto-responder's title.
    QLabel* lblTitle;
    QTableView* cxGridMailings;
    QTableView* cxGridHistory;
    QPushButton* btnRestartMail;
    QPushButton* btnContents;

private:
    void buildForm();
    void reopenMailings(int keepRow);
    // The selection reaction: the selected mailing's history.
    void fibtblRespondAfterScroll();
    // (responder, number) of the selected mailing; nothing when none.
    bool selected(int& responderId, int& followUpNo) const;
    void updateButtons();
    void showError(const QString& message);

    TdmFIB& dm_;
    std::unique_ptr<Transaction> transaction_;
    std::unique_ptr<Dataset> fibtblRespond;
    std::unique_ptr<Dataset> fibEmailHistory;
    DatasetModel* mailingsModel_;
    DatasetModel* historyModel_;
    bool scrollSuspended_ = false;
};

} // namespace mox
