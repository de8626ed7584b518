/*
 * Builds and drives the mail settings window. Small factory helpers create the combos, spin boxes
 * and line edits; `buildForm` places them in a general row, a POP3 group and an SMTP group, and
 * sets the Tab order. `FormCreate` opens the settings row, fills in the mail defaults, binds each
 * widget to its column and loads the values. The two test buttons save the row first, then run a
 * POP3 login or an SMTP send against row 0 of the dataset under a wait cursor. The outcome, or the
 * error text, appears in a message box.
 */
#include "ufrmSetupEmail.h"

#include "FocusNextControl.h"
#include "MessageBox.h"
#include "RowEditors.h"
#include "SettingsLayout.h"
#include "SettingsMailTests.h"
#include "SetupRow.h"

#include "Dataset.h"
#include "MailError.h"
#include "RowView.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace mox {

namespace {

// The POP3 SSL and SMTP SSL combos share this list, so both offer the same four entries in the
// same order.
const QStringList kSslItems = {QStringLiteral("No TLS Support"), QStringLiteral("Implicit TLS Support"),
                               QStringLiteral("Require TLS"), QStringLiteral("Explicit TLS")};

// Builds a named combo box filled with `items` in order.
QComboBox* Choice(const char* name, const QStringList& items)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

// The spin box accepts 0 to `maximum`; zero is a valid value, not a missing one.
QSpinBox* Number(const char* name, int maximum)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(QLatin1String(name));
    spin->setRange(0, maximum);
    spin->setAlignment(Qt::AlignRight);
    spin->setMinimumWidth(90);
    return spin;
}

// With `masked` set, the edit echoes as a password field, so the text is hidden on screen.
QLineEdit* Text(const char* name, bool masked = false)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(220);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Both account groups use this form layout, so their label and field spacing match.
QFormLayout* NewForm()
{
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(7);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}

// Runs a test of an account under the busy cursor: the success text, or the
// error's own text.
QString RunMailTest(const std::function<QString()>& test)
{
    // The override cursor is pushed here and popped below, so a test that returns or throws one of
    // the two caught types leaves the cursor as it was.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString result;
    try {
        result = test();
    } catch (const MailError& e) {
        // `MailError` is caught before `std::exception`, so its own `text()` is shown rather than
        // a generic message.
        result = e.text();
    } catch (const std::exception& e) {
        // Any other standard exception shows its `what()` string, decoded as UTF-8.
        result = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    return result;
}

void ShowResult(const QString& text)
{
    // Empty title and caption; a single OK button with an information icon.
    ShowMessageBox(QString(), QString(), text, MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
}

} // namespace

TfrmSetupEmail::TfrmSetupEmail(TdmFIB& dm, QWidget* parent)
    : TfrmSetupRowWindow(dm, parent)
{
    setObjectName(QStringLiteral("frmSetupEmail"));
    setWindowTitle(QStringLiteral("Email Connection"));
    AddHeading(this, QStringLiteral("Email Connection"));
    // The default prompt is a modal `QInputDialog`. It returns `nullopt` when the user cancels, so
    // a cancel can be told apart from an empty entry.
    InputBox = [this](const QString& title, const QString& prompt) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    // The form is built before `FormCreate`, which binds the widgets it creates.
    buildForm();
    FormCreate();
}

void TfrmSetupEmail::buildForm()
{
    // The check interval is kept below the longest interval a timer takes.
    edtCheckInt = Number("edtCheckInt", 35000);
    edtSSLVersion = Choice("edtSSLVersion", {QStringLiteral("SSL/TLS v1"), QStringLiteral("SSL/TLS v2"),
                                             QStringLiteral("SSL/TLS v23"), QStringLiteral("SSL/TLS v3")});
    edtPop3Server = Text("edtPop3Server");
    edtPop3Port = Number("edtPop3Port", 65535);
    edtPop3Username = Text("edtPop3Username");
    edtPop3pwd = Text("edtPop3pwd", true);
    edtPop3Auth = Choice("edtPop3Auth", {QStringLiteral("Username and Password"),
                                         QStringLiteral("using 128-bit MD5 hash value. "),
                                         QStringLiteral("SASL Mechanisms")});
    edtPOP3SSL = Choice("edtPOP3SSL", kSslItems);
    edtPOP3Msg = new QCheckBox(QStringLiteral("Leave message(s) on server"));
    edtPOP3Msg->setObjectName(QStringLiteral("edtPOP3Msg"));
    edtSMTPServer = Text("edtSMTPServer");
    edtSMTPPortno = Number("edtSMTPPortno", 65535);
    edtSMTPAuth = Choice("edtSMTPAuth", {QStringLiteral("No authentication required"),
                                         QStringLiteral("Use username and password authentication"),
                                         QStringLiteral("SASL authentication is required")});
    edtSMTPUsername = Text("edtSMTPUsername");
    edtSMTPPWD = Text("edtSMTPPWD", true);
    edtSMTPSSL = Choice("edtSMTPSSL", kSslItems);

    btnConnect = new QPushButton(QStringLiteral("Test connection"));
    btnConnect->setObjectName(QStringLiteral("btnConnect"));
    btnSendTest = new QPushButton(QStringLiteral("Send Test Message"));
    btnSendTest->setObjectName(QStringLiteral("btnSendTest"));
    // With `autoDefault` off, a button in a `QDialog` is not made the default when it takes focus.
    // Enter in a field then does not press OK or a test button.
    for (QPushButton* button : {btnOK, btnCancel, btnConnect, btnSendTest})
        button->setAutoDefault(false);

    // General settings.
    auto* general = new QHBoxLayout;
    general->setSpacing(8);
    general->addWidget(new QLabel(QStringLiteral("Check for emails every: ")));
    general->addWidget(edtCheckInt);
    general->addWidget(new QLabel(QStringLiteral("minutes.")));
    general->addSpacing(28);
    general->addWidget(new QLabel(QStringLiteral("SSL Version if required: ")));
    general->addWidget(edtSSLVersion);
    general->addStretch(1);

    auto* pop3 = new QGroupBox(QStringLiteral("Default POP3 email settings - inward bound emails"));
    auto* pop3Form = NewForm();
    pop3Form->addRow(QStringLiteral("POP3 server address:"), edtPop3Server);
    pop3Form->addRow(QStringLiteral("POP3 port number: "), edtPop3Port);
    pop3Form->addRow(QStringLiteral("POP3 user name:"), edtPop3Username);
    pop3Form->addRow(QStringLiteral("POP3 user password: "), edtPop3pwd);
    pop3Form->addRow(QStringLiteral("POP3 authentication:"), edtPop3Auth);
    pop3Form->addRow(QStringLiteral("POP3 SSL:"), edtPOP3SSL);
    // The empty label lines the check box up with the fields above it.
    pop3Form->addRow(QString(), edtPOP3Msg);
    auto* pop3Layout = new QVBoxLayout(pop3);
    pop3Layout->setContentsMargins(12, 14, 12, 12);
    pop3Layout->addLayout(pop3Form);
    pop3Layout->addStretch(1);
    auto* pop3Test = new QHBoxLayout;
    pop3Test->addStretch(1);
    pop3Test->addWidget(btnConnect);
    pop3Layout->addLayout(pop3Test);

    auto* smtp = new QGroupBox(QStringLiteral("Default SMTP email settings - outward bound emails"));
    auto* smtpForm = NewForm();
    smtpForm->addRow(QStringLiteral("SMTP server address:"), edtSMTPServer);
    smtpForm->addRow(QStringLiteral("SMTP port number: "), edtSMTPPortno);
    smtpForm->addRow(QStringLiteral("SMTP authentication:"), edtSMTPAuth);
    smtpForm->addRow(QStringLiteral("SMTP user name:"), edtSMTPUsername);
    smtpForm->addRow(QStringLiteral("SMTP user password: "), edtSMTPPWD);
    smtpForm->addRow(QStringLiteral("SMTP SSL:"), edtSMTPSSL);
    auto* smtpLayout = new QVBoxLayout(smtp);
    smtpLayout->setContentsMargins(12, 14, 12, 12);
    smtpLayout->addLayout(smtpForm);
    smtpLayout->addStretch(1);
    auto* smtpTest = new QHBoxLayout;
    smtpTest->addStretch(1);
    smtpTest->addWidget(btnSendTest);
    smtpLayout->addLayout(smtpTest);

    auto* groups = new QHBoxLayout;
    groups->setSpacing(12);
    groups->addWidget(pop3, 1);
    groups->addWidget(smtp, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* body = new QVBoxLayout(pnlForm);
    body->setContentsMargins(16, 14, 16, 12);
    body->setSpacing(14);
    body->addLayout(general);
    // Stretch factor 1 lets the two groups take any extra height; the general row and the buttons
    // keep their size.
    body->addLayout(groups, 1);
    body->addLayout(buttons);

    // The Tab chain runs through every editor, then OK, Cancel and the two test buttons; 19
    // widgets need 18 `setTabOrder` calls.
    QWidget* order[] = {edtCheckInt,     edtSSLVersion, edtPop3Server, edtPop3Port, edtPop3Username,
                        edtPop3pwd,      edtPop3Auth,   edtPOP3SSL,    edtPOP3Msg,  edtSMTPServer,
                        edtSMTPPortno,   edtSMTPAuth,   edtSMTPUsername, edtSMTPPWD, edtSMTPSSL,
                        btnOK,           btnCancel,     btnConnect,    btnSendTest};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // 19 − 4 = 15, so Enter moves focus from each of the 15 editors. The four buttons at the end
    // keep their normal Enter behaviour.
    for (size_t i = 0; i < std::size(order) - 4; ++i)
        InstallEnterMovesFocus(order[i]);

    connect(btnConnect, &QPushButton::clicked, this, &TfrmSetupEmail::btnConnectClick);
    connect(btnSendTest, &QPushButton::clicked, this, &TfrmSetupEmail::btnSendTestClick);
}

void TfrmSetupEmail::FormCreate()
{
    // The row must be open before defaults can be written into it.
    openSetupRow();
    // The defaults are stored at once, whether the user then confirms or
    // cancels.
    FillMailDefaults(*fibSetup);

    editors_->bindNumber(edtCheckInt, QStringLiteral("CHECKINT"));
    // The SSL version, authentication and SSL settings are bound as choices, so the stored value
    // follows the combo's item order.
    editors_->bindChoice(edtSSLVersion, QStringLiteral("SSLVERSION"));
    editors_->bindText(edtPop3Server, QStringLiteral("POP3SERVER"));
    editors_->bindNumber(edtPop3Port, QStringLiteral("POP3PORTNO"));
    editors_->bindText(edtPop3Username, QStringLiteral("POP3USERNAME"));
    editors_->bindText(edtPop3pwd, QStringLiteral("POP3PWD"));
    editors_->bindChoice(edtPop3Auth, QStringLiteral("POP3AUTH"));
    editors_->bindChoice(edtPOP3SSL, QStringLiteral("POP3SSL"));
    editors_->bindCheck(edtPOP3Msg, QStringLiteral("POP3MSG"));
    editors_->bindText(edtSMTPServer, QStringLiteral("SMTPSERVER"));
    editors_->bindNumber(edtSMTPPortno, QStringLiteral("SMTPPORTNO"));
    editors_->bindChoice(edtSMTPAuth, QStringLiteral("SMTPAUTH"));
    editors_->bindText(edtSMTPUsername, QStringLiteral("SMTPUSERNAME"));
    editors_->bindText(edtSMTPPWD, QStringLiteral("SMTPPWD"));
    editors_->bindChoice(edtSMTPSSL, QStringLiteral("SMTPSSL"));
    // Loading comes after `FillMailDefaults`, so the filled defaults appear in the widgets.
    editors_->load();
    edtCheckInt->setFocus();
}

void TfrmSetupEmail::btnConnectClick()
{
    // Saves what is on screen before the test, which reads row 0 of the dataset.
    SaveSetupRowQuietly(*fibSetup);
    // With no row to test against, the click does nothing and shows no message.
    if (fibSetup->rowCount() == 0)
        return;
    // The note from the test is appended to the success text by `WithTestNote`; a failure replaces
    // the text with the error.
    const QString result = RunMailTest([this] {
        const QString note = TestPop3Connection(RowView::fromDataset(*fibSetup, 0));
        return WithTestNote(QStringLiteral("Connection made successfully to POP3 Server"), note);
    });
    ShowResult(result);
}

void TfrmSetupEmail::btnSendTestClick()
{
    SaveSetupRowQuietly(*fibSetup);
    // A null `InputBox` stops the test silently, like an empty dataset.
    if (fibSetup->rowCount() == 0 || !InputBox)
        return;
    // A cancelled prompt becomes an empty string through `value_or`, so the check below treats
    // cancel and blank input the same way.
    const QString to = InputBox(QStringLiteral("Send email to"), QStringLiteral("Please enter email to send to"))
                           .value_or(QString());
    const QString from = InputBox(QStringLiteral("Email from"), QStringLiteral("Please enter email address sending email: "))
                             .value_or(QString());
    // Both addresses are asked for before either is checked. A blank or cancelled answer to either
    // one ends the test without a message.
    if (from.trimmed().isEmpty() || to.trimmed().isEmpty())
        return;
    // Lets the closed input dialogs repaint away before the send blocks the event loop.
    QCoreApplication::processEvents();
    // `from` and `to` are captured by reference; `RunMailTest` calls the lambda before returning,
    // while both are still alive.
    const QString result = RunMailTest([this, &from, &to] {
        const QString note = SendSettingsTestMessage(RowView::fromDataset(*fibSetup, 0), from, to);
        return WithTestNote(QStringLiteral("Email message has been sent, please check your email inbox "), note);
    });
    ShowResult(result);
}

} // namespace mox
