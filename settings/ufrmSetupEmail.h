#pragma once
// The system mail settings window: the check interval and the default POP3
// and SMTP settings every new auto-responder starts from, with a test of
// each account.
#include "SetupRowWindow.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace mox {

class TfrmSetupEmail : public TfrmSetupRowWindow {
    Q_OBJECT
public:
    // Opens the settings row (creating it with ID 1 when missing) and stores
    // the defaults of every mail setting that is null.
    explicit TfrmSetupEmail(TdmFIB& dm, QWidget* parent = nullptr);

    // "Test connection": log in to the POP3 server of the settings.
    void btnConnectClick();
    // "Send Test Message": ask for the two addresses, send a short message.
    void btnSendTestClick();

    // Asks for a line of text (title, prompt); empty when the user cancels.
    // An input box by default; tests answer here.
    std::function<std::optional<QString>(const QString& title, const QString& prompt)> InputBox;

    QSpinBox* edtCheckInt;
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
    QComboBox* edtSMTPAuth;
    QLineEdit* edtSMTPUsername;
    QLineEdit* edtSMTPPWD;
    QComboBox* edtSMTPSSL;
    QPushButton* btnConnect;
    QPushButton* btnSendTest;

private:
    void buildForm();
    void FormCreate();
};

} // namespace mox
