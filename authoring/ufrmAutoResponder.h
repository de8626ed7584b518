#pragma once
// The auto-responder editor: one auto-responder's identity, subject
// phrases, POP3 mailbox and SMTP account, and its link to a list table,
// with tests of both accounts and the way to its message sequence, the
// list table designers and the extraction rules. Every way of closing
// saves pending edits except "Cancel".
#include "DefaultModal.h"
#include "ResponderRecord.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace mox {

class RowEditors;
class TdmFIB;

class TfrmAutoResponder : public TfrmDefaultModal {
    Q_OBJECT
public:
    explicit TfrmAutoResponder(TdmFIB& dm, QWidget* parent = nullptr);
    ~TfrmAutoResponder() override;

    // A new auto-responder, stored at once with the settings row's mail
    // values; "Cancel" afterwards keeps it.
    void NewResponder();
    // Loads the auto-responder; when it does not exist, says so and returns
    // false: the window is then not to be shown.
    bool OpenResponder(int id);

    void btnConnectClick();
    void btnSendTestClick();
    void btnOKClick();
    void btnCancelClick();
    void btnRemoveClick();
    void btnCreateTableClick();
    void btnAlterTableClick();
    void cxButton1Click();
    void btnFollowupClick();

    // The ID of the auto-responder in hand; invalid when none.
    QVariant responderId() const { return record_.id(); }

    // Asks for a line of text (title, prompt); nothing when cancelled. An
    // input box by default; tests answer here.
    std::function<std::optional<QString>(const QString& title, const QString& prompt)> InputBox;
    // The windows this one opens, replaceable for tests.
    std::function<std::optional<QString>(TdmFIB&, QWidget*)> createTableDesigner;
    std::function<void(TdmFIB&, QWidget*, const QString& tableName)> alterTableDesigner;
    std::function<void(TdmFIB&, QWidget*, int responderId, const QString& tableName, QString& delimiter)>
        extractEditor;

    QLineEdit* edtTitle;
    QPlainTextEdit* edtDescription;
    QLineEdit* edtFromEmail;
    QLineEdit* edtFromName;
    QLineEdit* edtSubRule;
    QLineEdit* edtUSubRule;
    QComboBox* edtSSLVersion;
    QLineEdit* edtPop3Server;
    QSpinBox* edtPop3Port;
    QLineEdit* edtPop3Username;
    QLineEdit* edtPop3pwd;
    QComboBox* edtPop3Auth;
    QComboBox* edtPOP3SSL;
    QCheckBox* edtPOP3Msg;
    QLineEdit* edtSMTPServer;
    QSpinBox* edtSMTPPortno;
    QLineEdit* edtSMTPUsername;
    QLineEdit* edtSMTPPWD;
    QComboBox* edtSMTPAuth;
    QComboBox* edtSMTPSSL;
    // The list link: the table, then its four working columns.
    QComboBox* edtTableName;
    QComboBox* edtFldEmail;
    QComboBox* edtFldFollowUpDate;
    QComboBox* edtFldFollowUp;
    QComboBox* edtFldStatus;

    QPushButton* btnConnect;
    QPushButton* btnSendTest;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnRemove;
    QPushButton* btnCreateTable;
    QPushButton* btnAlterTable;
    QPushButton* cxButton1;
    QPushButton* btnFollowup;

public slots:
    void done(int result) override;

private:
    void buildForm();
    void bindColumns();
    void loadRow();
    // The "Link to Table" choices, then the column lists of the row's table.
    void fillTableChoices();
    void fillColumnChoices();
    void edtTableNameChosen(int index);
    void storeColumnChoice(QComboBox* box, const QString& column);

    TdmFIB& dm_;
    ResponderRecord record_;
    RowEditors* editors_;
    QList<std::pair<QComboBox*, QString>> columnBoxes_;
    bool cancelled_ = false;
    bool loading_ = false;
};

} // namespace mox
