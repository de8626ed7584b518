/*
 * Edits one auto-responder row held in record_: the constructor builds the widgets, binds most of
 * them to columns through RowEditors, and wires the details box and the four column boxes by hand.
 * NewResponder or OpenResponder must be called before the window is shown. These fill the widgets
 * in loadRow with loading_ raised, so change handlers do not write loaded values back as edits.
 * Every button handler works on record_, and most run inside guarded so that an exception becomes
 * a message box. cancelled_ decides whether done() and the destructor save.
 */
#include "ufrmAutoResponder.h"

#include "FocusNextControl.h"
#include "ListDesigners.h"
#include "ListTableChoices.h"
#include "MessageBox.h"
#include "ResponderRemoval.h"
#include "RowEditors.h"
#include "SettingsLayout.h"
#include "SettingsMailTests.h"
#include "ufrmFollowUps.h"

#include "MailError.h"
#include "RowView.h"
#include "TdmFIB.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>
#include <QVBoxLayout>

namespace mox {

namespace {

// The same four items fill both the POP3 and the SMTP SSL boxes, so both share one order of
// choices.
const QStringList kSslItems = {QStringLiteral("No TLS Support"), QStringLiteral("Implicit TLS Support"),
                               QStringLiteral("Require TLS"), QStringLiteral("Explicit TLS")};

// The widths of the columns this window writes without a bound editor.
constexpr int kDescriptionWidth = 100;
// Typed column names are held to 30 characters by the line edit's maximum length in columnChoice.
constexpr int kColumnNameWidth = 30;

// Makes a combo box whose object name is the member's name, filled with the given items.
QComboBox* choice(const char* name, const QStringList& items)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

// The range 0 to 65535 is the span of a TCP port number; used for both the POP3 and SMTP ports.
QSpinBox* number(const char* name)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(QLatin1String(name));
    spin->setRange(0, 65535);
    spin->setAlignment(Qt::AlignRight);
    spin->setMinimumWidth(90);
    return spin;
}

// With masked set, the field echoes as a password; the two account passwords use it.
QLineEdit* text(const char* name, bool masked = false)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(220);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// A drop-down of column names that also takes a typed name.
QComboBox* columnChoice(const char* name)
{
    auto* box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setMaxLength(kColumnNameWidth);
    box->setMinimumWidth(220);
    return box;
}

// ExpandingFieldsGrow lets the fields widen with the window instead of keeping their size hint.
QFormLayout* newForm()
{
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(7);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    return form;
}

// Runs an account test under the busy cursor: the success text, or the
// error's own text.
QString runAccountTest(const std::function<QString()>& test)
{
    // The wait cursor is restored after the try block, so it comes back both on success and after
    // a caught error. A MailError is handled by its own clause, so the dialog shows its text()
    // rather than a generic what().
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString result;
    try {
        result = test();
    } catch (const MailError& e) {
        result = e.text();
    } catch (const std::exception& e) {
        result = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    return result;
}

void inform(const QString& text)
{
    // An information box with only an OK button and empty title and caption.
    ShowMessageBox(QString(), QString(), text, MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
}

// Runs what a button does; an error is shown, never passed on to Qt.
void guarded(const std::function<void()>& action)
{
    // Only std::exception is caught; its what() text is decoded as UTF-8 for the box.
    try {
        action();
    } catch (const std::exception& e) {
        inform(QString::fromUtf8(e.what()));
    }
}

bool confirmed(const QString& question)
{
    // True only when Yes is pressed; No is the default button, so Enter alone declines.
    return ShowMessageBox(QString(), QString(), question, MsgButton::Yes | MsgButton::No, MsgIcon::Question,
                          MsgDefault::No) == MsgResult::Yes;
}

} // namespace

// Both dm_ and record_ get the same data module. editors_ must exist before buildForm and
// bindColumns, and the widgets must exist before bindColumns binds them. No row is loaded here;
// the caller opens or creates one.
TfrmAutoResponder::TfrmAutoResponder(TdmFIB& dm, QWidget* parent)
    : TfrmDefaultModal(parent), dm_(dm), record_(dm)
{
    setObjectName(QStringLiteral("frmAutoResponder"));
    setWindowTitle(QStringLiteral("Auto Responder"));
    AddHeading(this, QStringLiteral("Auto-Responder"));
    // Returns nothing when the dialog is cancelled, and the typed text, possibly empty, when OK is
    // pressed.
    InputBox = [this](const QString& title, const QString& prompt) -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, QString(), &ok);
        return ok ? std::optional<QString>(typed) : std::nullopt;
    };
    // The real designer windows by default; being public members, they can be replaced after
    // construction.
    createTableDesigner = runCreateTableDesigner;
    alterTableDesigner = runAlterTableDesigner;
    extractEditor = runEmailExtractEditor;
    // Parented to this window, so Qt deletes it with the window; it edits record_'s row.
    editors_ = new RowEditors(record_.row(), this);
    buildForm();
    bindColumns();
}

TfrmAutoResponder::~TfrmAutoResponder()
{
    // A window destroyed without being closed keeps what was typed, as any
    // close but "Cancel" does.
    if (!cancelled_)
        record_.saveQuietly();
}

// Creates every widget, lays them out on pnlForm, sets tab order and Enter handling, and connects
// the buttons.
void TfrmAutoResponder::buildForm()
{
    edtTitle = text("edtTitle");
    edtDescription = new QPlainTextEdit;
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    // Tab leaves the details box instead of inserting a tab character.
    edtDescription->setTabChangesFocus(true);
    edtDescription->setFixedHeight(64);
    edtFromEmail = text("edtFromEmail");
    edtFromName = text("edtFromName");
    edtSubRule = text("edtSubRule");
    edtUSubRule = text("edtUSubRule");
    edtSSLVersion = choice("edtSSLVersion", {QStringLiteral("SSL/TLS v1"), QStringLiteral("SSL/TLS v2"),
                                             QStringLiteral("SSL/TLS v23"), QStringLiteral("SSL/TLS v3")});
    edtPop3Server = text("edtPop3Server");
    edtPop3Port = number("edtPop3Port");
    edtPop3Username = text("edtPop3Username");
    edtPop3pwd = text("edtPop3pwd", true);
    edtPop3Auth = choice("edtPop3Auth", {QStringLiteral("Username and Password"),
                                         QStringLiteral("using 128-bit MD5 hash value. "),
                                         QStringLiteral("SASL Mechanisms")});
    edtPOP3SSL = choice("edtPOP3SSL", kSslItems);
    edtPOP3Msg = new QCheckBox(QStringLiteral("Leave message(s) on server"));
    edtPOP3Msg->setObjectName(QStringLiteral("edtPOP3Msg"));
    edtSMTPServer = text("edtSMTPServer");
    edtSMTPPortno = number("edtSMTPPortno");
    edtSMTPUsername = text("edtSMTPUsername");
    edtSMTPPWD = text("edtSMTPPWD", true);
    edtSMTPAuth = choice("edtSMTPAuth", {QStringLiteral("No authentication required"),
                                         QStringLiteral("Use username and password authentication"),
                                         QStringLiteral("SASL authentication is required")});
    edtSMTPSSL = choice("edtSMTPSSL", kSslItems);

    // Unlike the column boxes this one is not editable, so only a listed table can be chosen.
    edtTableName = new QComboBox;
    edtTableName->setObjectName(QStringLiteral("edtTableName"));
    edtTableName->setMinimumWidth(220);
    edtFldEmail = columnChoice("edtFldEmail");
    edtFldFollowUpDate = columnChoice("edtFldFollowUpDate");
    edtFldFollowUp = columnChoice("edtFldFollowUp");
    edtFldStatus = columnChoice("edtFldStatus");

    btnConnect = NewWindowButton("btnConnect", QStringLiteral("Test connection"));
    btnSendTest = NewWindowButton("btnSendTest", QStringLiteral("Send Test Message"));
    btnOK = NewWindowButton("btnOK", QStringLiteral("&OK"));
    btnCancel = NewWindowButton("btnCancel", QStringLiteral("Cancel"));
    btnRemove = NewWindowButton("btnRemove", QStringLiteral("&Remove"));
    btnCreateTable = NewWindowButton("btnCreateTable", QStringLiteral("Create new table..."));
    btnAlterTable = NewWindowButton("btnAlterTable", QStringLiteral("Add new fields..."));
    cxButton1 = NewWindowButton("cxButton1", QStringLiteral("Email extract details..."));
    btnFollowup = NewWindowButton("btnFollowup", QStringLiteral("Follow-up Responders..."));

    auto* identity = newForm();
    identity->addRow(QStringLiteral("Auto responder title:"), edtTitle);
    identity->addRow(QStringLiteral("Details:"), edtDescription);
    identity->addRow(QStringLiteral("Send emails from email address: "), edtFromEmail);
    identity->addRow(QStringLiteral("Senders name: "), edtFromName);
    identity->addRow(QStringLiteral("Subscription text in email subject:"), edtSubRule);
    identity->addRow(QStringLiteral("Removal text in email subject:"), edtUSubRule);
    identity->addRow(QStringLiteral("SSL Version if required: "), edtSSLVersion);

    auto* card = new QGroupBox(QStringLiteral("Select table to hold details and related fields"));
    auto* cardForm = newForm();
    cardForm->addRow(QStringLiteral("Link to Table"), edtTableName);
    cardForm->addRow(QStringLiteral("Field holding email: "), edtFldEmail);
    cardForm->addRow(QStringLiteral("Field holding followup date"), edtFldFollowUpDate);
    cardForm->addRow(QStringLiteral("Field holding next follow up:"), edtFldFollowUp);
    cardForm->addRow(QStringLiteral("Field holding Status"), edtFldStatus);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->addLayout(cardForm);
    auto* designers = new QHBoxLayout;
    designers->addWidget(btnCreateTable);
    designers->addWidget(btnAlterTable);
    designers->addWidget(cxButton1);
    designers->addStretch(1);
    cardLayout->addLayout(designers);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addLayout(identity, 1);
    top->addWidget(card, 1);

    auto* pop3 = new QGroupBox(QStringLiteral("Default POP3 email settings - inward bound emails"));
    auto* pop3Form = newForm();
    pop3Form->addRow(QStringLiteral("POP3 server address:"), edtPop3Server);
    pop3Form->addRow(QStringLiteral("POP3 port number: "), edtPop3Port);
    pop3Form->addRow(QStringLiteral("POP3 user name:"), edtPop3Username);
    pop3Form->addRow(QStringLiteral("POP3 user password: "), edtPop3pwd);
    pop3Form->addRow(QStringLiteral("POP3 authentication:"), edtPop3Auth);
    pop3Form->addRow(QStringLiteral("POP3 SSL:"), edtPOP3SSL);
    pop3Form->addRow(QString(), edtPOP3Msg);
    auto* pop3Layout = new QVBoxLayout(pop3);
    pop3Layout->addLayout(pop3Form);
    pop3Layout->addStretch(1);
    pop3Layout->addWidget(btnConnect, 0, Qt::AlignRight);

    auto* smtp = new QGroupBox(QStringLiteral("Default SMTP email settings - outward bound emails"));
    auto* smtpForm = newForm();
    smtpForm->addRow(QStringLiteral("SMTP server address:"), edtSMTPServer);
    smtpForm->addRow(QStringLiteral("SMTP port number: "), edtSMTPPortno);
    smtpForm->addRow(QStringLiteral("SMTP user name:"), edtSMTPUsername);
    smtpForm->addRow(QStringLiteral("SMTP user password: "), edtSMTPPWD);
    smtpForm->addRow(QStringLiteral("SMTP authentication:"), edtSMTPAuth);
    smtpForm->addRow(QStringLiteral("SMTP SSL:"), edtSMTPSSL);
    auto* smtpLayout = new QVBoxLayout(smtp);
    smtpLayout->addLayout(smtpForm);
    smtpLayout->addStretch(1);
    smtpLayout->addWidget(btnSendTest, 0, Qt::AlignRight);

    auto* accounts = new QHBoxLayout;
    accounts->setSpacing(12);
    accounts->addWidget(pop3, 1);
    accounts->addWidget(smtp, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFollowup);
    buttons->addStretch(1);
    buttons->addWidget(btnRemove);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    // The accounts row has stretch factor 1, so it takes any extra height; the top and button rows
    // keep their size.
    auto* body = new QVBoxLayout(pnlForm);
    body->setContentsMargins(16, 14, 16, 12);
    body->setSpacing(14);
    body->addLayout(top);
    body->addLayout(accounts, 1);
    body->addLayout(buttons);

    // The array order is the tab order, running down the identity form, across the table card,
    // then through POP3 and SMTP. For example, Tab from edtSSLVersion goes to edtTableName.
    QWidget* fields[] = {edtTitle,        edtDescription, edtFromEmail,   edtFromName,   edtSubRule,
                         edtUSubRule,     edtSSLVersion,  edtTableName,   edtFldEmail,   edtFldFollowUpDate,
                         edtFldFollowUp,  edtFldStatus,   edtPop3Server,  edtPop3Port,   edtPop3Username,
                         edtPop3pwd,      edtPop3Auth,    edtPOP3SSL,     edtPOP3Msg,    edtSMTPServer,
                         edtSMTPPortno,   edtSMTPUsername, edtSMTPPWD,    edtSMTPAuth,   edtSMTPSSL};
    // Starting at 1 pairs each field with the one before it: 25 fields give 24 setTabOrder calls.
    for (size_t i = 1; i < std::size(fields); ++i)
        setTabOrder(fields[i - 1], fields[i]);
    // The details keep Enter as a line break.
    for (QWidget* field : fields)
        if (field != edtDescription)
            InstallEnterMovesFocus(field);

    connect(btnConnect, &QPushButton::clicked, this, &TfrmAutoResponder::btnConnectClick);
    connect(btnSendTest, &QPushButton::clicked, this, &TfrmAutoResponder::btnSendTestClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAutoResponder::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmAutoResponder::btnCancelClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmAutoResponder::btnRemoveClick);
    connect(btnCreateTable, &QPushButton::clicked, this, &TfrmAutoResponder::btnCreateTableClick);
    connect(btnAlterTable, &QPushButton::clicked, this, &TfrmAutoResponder::btnAlterTableClick);
    connect(cxButton1, &QPushButton::clicked, this, &TfrmAutoResponder::cxButton1Click);
    connect(btnFollowup, &QPushButton::clicked, this, &TfrmAutoResponder::btnFollowupClick);
}

// The fields bound here are read and written by RowEditors. The details box and the four column
// boxes store through record_ in their own handlers. edtTableName is handled by
// edtTableNameChosen.
void TfrmAutoResponder::bindColumns()
{
    editors_->bindText(edtTitle, QStringLiteral("TITLE"));
    editors_->bindText(edtFromEmail, QStringLiteral("FROMEMAIL"));
    editors_->bindText(edtFromName, QStringLiteral("FROMNAME"));
    editors_->bindText(edtSubRule, QStringLiteral("SUBRULE"));
    editors_->bindText(edtUSubRule, QStringLiteral("USUBRULE"));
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
    editors_->bindText(edtSMTPUsername, QStringLiteral("SMTPUSERNAME"));
    editors_->bindText(edtSMTPPWD, QStringLiteral("SMTPPWD"));
    editors_->bindChoice(edtSMTPAuth, QStringLiteral("SMTPAUTH"));
    editors_->bindChoice(edtSMTPSSL, QStringLiteral("SMTPSSL"));

    connect(edtDescription, &QPlainTextEdit::textChanged, this, [this] {
        // loadRow's setPlainText raises this signal too; without this check the loaded text would
        // be stored back as an edit.
        if (loading_)
            return;
        QString typed = edtDescription->toPlainText();
        // Pasting 120 characters keeps the first 100. The blocker stops setPlainText from
        // re-entering this handler, and the cursor is moved to the end because setPlainText leaves
        // it at the start.
        if (typed.size() > kDescriptionWidth) {
            // Longer details would make the engine refuse the whole save.
            typed.truncate(kDescriptionWidth);
            const QSignalBlocker quiet(edtDescription);
            edtDescription->setPlainText(typed);
            edtDescription->moveCursor(QTextCursor::End);
        }
        guarded([&] {
            // Empty details are stored as a null value, not an empty string.
            record_.setValue(QStringLiteral("DESCRIPTION"), typed.isEmpty() ? QVariant() : QVariant(typed));
        });
    });

    // Each column box paired with its column name; both the change handlers and fillColumnChoices
    // walk this list.
    columnBoxes_ = {{edtFldEmail, QStringLiteral("FLDEMAIL")},
                    {edtFldFollowUpDate, QStringLiteral("FLDFOLLOWUPDATE")},
                    {edtFldFollowUp, QStringLiteral("FLDFOLLOWUP")},
                    {edtFldStatus, QStringLiteral("FLDSTATUS")}};
    for (const auto& [box, column] : columnBoxes_) {
        // Plain copies are captured because a structured binding cannot be captured by a lambda
        // before C++20.
        QComboBox* b = box;
        const QString c = column;
        // textEdited fires only for typing, not for setEditText, so refilling the box stores
        // nothing; activated covers picking from the list.
        connect(b->lineEdit(), &QLineEdit::textEdited, this, [this, b, c] { storeColumnChoice(b, c); });
        connect(b, &QComboBox::activated, this, [this, b, c] { storeColumnChoice(b, c); });
    }
    connect(edtTableName, &QComboBox::activated, this, &TfrmAutoResponder::edtTableNameChosen);
}

// Trims the box's text and stores it; an empty choice becomes null.
void TfrmAutoResponder::storeColumnChoice(QComboBox* box, const QString& column)
{
    if (loading_)
        return;
    const QString chosen = box->currentText().trimmed();
    guarded([&] { record_.setValue(column, chosen.isEmpty() ? QVariant() : QVariant(chosen)); });
}

// record_ makes and stores the new row, then its values are shown as for an opened one.
void TfrmAutoResponder::NewResponder()
{
    record_.createNew();
    loadRow();
}

// On failure the widgets keep whatever they showed, and the caller gets false.
bool TfrmAutoResponder::OpenResponder(int id)
{
    if (!record_.open(id)) {
        inform(QStringLiteral("Auto-responder record could not be located"));
        return false;
    }
    loadRow();
    return true;
}

// loading_ covers only the direct fills: fillColumnChoices raises and lowers it on its own, and
// fillTableChoices silences its box with a blocker. The table and column lists are refilled after
// the row's values are in, because they read TBLNAME from the record.
void TfrmAutoResponder::loadRow()
{
    loading_ = true;
    editors_->load();
    edtDescription->setPlainText(record_.text(QStringLiteral("DESCRIPTION")));
    loading_ = false;
    fillTableChoices();
    edtTitle->setFocus();
}

// A failed listing leaves the list empty. When the stored table is not listed, indexOf gives -1
// and the box shows blank, while TBLNAME in the record is left unchanged.
void TfrmAutoResponder::fillTableChoices()
{
    QStringList tables;
    try {
        tables = listTableChoices(dm_);
    } catch (const std::exception&) {
        // The card then offers no table; the stored link stays as it is.
    }
    const QSignalBlocker quiet(edtTableName);
    edtTableName->clear();
    edtTableName->addItems(tables);
    edtTableName->setCurrentIndex(tables.indexOf(record_.text(QStringLiteral("TBLNAME"))));
    fillColumnChoices();
}

// Called after a table change or table alteration, and from fillTableChoices. Each box is cleared
// and refilled with the table's columns, then its stored text is put back with no list item
// selected. For example, a stored "EMAIL" stays shown even when the new table has no such column.
void TfrmAutoResponder::fillColumnChoices()
{
    QStringList columns;
    try {
        columns = listTableColumns(dm_, record_.text(QStringLiteral("TBLNAME")));
    } catch (const std::exception&) {
        // An unreadable table offers no columns; typing one still works.
    }
    loading_ = true;
    for (const auto& [box, column] : columnBoxes_) {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(columns);
        // The stored column stays as it was, listed or not.
        box->setCurrentIndex(-1);
        box->setEditText(record_.text(column));
    }
    loading_ = false;
}

// Ignored when no item is chosen or no row is loaded. Because the column boxes get their stored
// text back, switching tables does not clear the four working columns.
void TfrmAutoResponder::edtTableNameChosen(int index)
{
    if (index < 0 || !record_.isLoaded())
        return;
    guarded([&] { record_.setValue(QStringLiteral("TBLNAME"), edtTableName->itemText(index)); });
    fillColumnChoices();
}

// Saving first makes the test read the row as the window shows it. If no row is loaded after the
// save, nothing is tested. The box shows either the success text with the test's note, or the
// error's text.
void TfrmAutoResponder::btnConnectClick()
{
    record_.saveQuietly();
    if (!record_.isLoaded())
        return;
    inform(runAccountTest([this] {
        const QString note = TestPop3Connection(RowView::fromDataset(record_.row(), 0));
        return WithTestNote(QStringLiteral("Connection made successfully to POP3 Server"), note);
    }));
}

// Both addresses are asked for in turn. A cancelled or blank answer to either one stops before
// anything is sent. Capturing them by reference is fine because runAccountTest runs the test
// before returning.
void TfrmAutoResponder::btnSendTestClick()
{
    record_.saveQuietly();
    if (!record_.isLoaded() || !InputBox)
        return;
    const QString to = InputBox(QStringLiteral("Send email to"), QStringLiteral("Please enter email to send to"))
                           .value_or(QString());
    const QString from =
        InputBox(QStringLiteral("Email from"), QStringLiteral("Please enter email address sending email: "))
            .value_or(QString());
    if (to.trimmed().isEmpty() || from.trimmed().isEmpty())
        return;
    inform(runAccountTest([this, &from, &to] {
        const QString note = SendSettingsTestMessage(RowView::fromDataset(record_.row(), 0), from, to);
        return WithTestNote(QStringLiteral("Email message has been sent, please check your email inbox "), note);
    }));
}

// Saves, then closes with accept; done() below runs as part of accept.
void TfrmAutoResponder::btnOKClick()
{
    record_.saveQuietly();
    accept();
}

// cancelled_ is set before reject so that done() and the destructor skip their saves; pending
// edits are dropped first.
void TfrmAutoResponder::btnCancelClick()
{
    cancelled_ = true;
    record_.discardEdits();
    reject();
}

// QDialog routes accept, reject, Escape and the close box through done(), so this one save covers
// every way out but Cancel.
void TfrmAutoResponder::done(int result)
{
    if (!cancelled_)
        record_.saveQuietly();
    TfrmDefaultModal::done(result);
}

// Asks before removing. Pending edits are discarded first so nothing half-edited is saved, and the
// ID and table are read before the record is closed. The wait cursor is restored on both the
// success and the error path.
void TfrmAutoResponder::btnRemoveClick()
{
    if (!record_.isLoaded())
        return;
    if (!confirmed(QStringLiteral("Are you sure that you wish to remove this auto responder\rThis will remove the "
                                  "responder history and response items \r\rDo you wish to continue")))
        return;
    record_.discardEdits();
    const int id = record_.id().toInt();
    const QString table = record_.text(QStringLiteral("TBLNAME"));
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        removeResponderRows(dm_, id);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        inform(QString::fromUtf8(e.what()));
        return;
    }
    // The row is gone: nothing is to be saved any more.
    record_.close();
    // A table another auto-responder still names holds that one's
    // subscribers too, so it is not offered for dropping; nor is a table
    // whose use could not be checked.
    bool shared = true;
    // With no linked table, nothing is checked and no drop is offered.
    if (!table.isEmpty())
        guarded([&] { shared = listTableInUse(dm_, table); });
    if (!table.isEmpty() && !shared
        && confirmed(QStringLiteral("Do you wish to remove the table holding the email\raddress information for "
                                    "this auto responder"))) {
        try {
            // When the drop fails, the error is shown and the window stays open, though the
            // responder's rows are already removed.
            dropListTable(dm_, table);
        } catch (const std::exception& e) {
            inform(QString::fromUtf8(e.what()));
            return;
        }
    }
    // Closes with accept; the record is closed, so this close has no row to save.
    inform(QStringLiteral("Operation has been completed"));
    accept();
}

// The designer returns the new table's name, or nothing when cancelled. A non-blank trimmed name
// is linked to the row, and the table list is refilled in either case.
void TfrmAutoResponder::btnCreateTableClick()
{
    if (!createTableDesigner)
        return;
    guarded([this] {
        const std::optional<QString> created = createTableDesigner(dm_, this);
        if (created && !created->trimmed().isEmpty())
            record_.linkNewListTable(created->trimmed());
        fillTableChoices();
    });
}

// Needs a loaded row that already names a table. After the designer closes, the new fields show up
// at once in the column lists.
void TfrmAutoResponder::btnAlterTableClick()
{
    const QString table = record_.text(QStringLiteral("TBLNAME"));
    if (!record_.isLoaded() || table.isEmpty() || !alterTableDesigner)
        return;
    guarded([&] {
        alterTableDesigner(dm_, this, table);
        // The new fields are offered at once for the working columns.
        fillColumnChoices();
    });
}

// Without a linked table the user is told why nothing opens; without an extractor it stays silent.
// The delimiter is passed by reference, and whatever the editor leaves in it is stored back on the
// row.
void TfrmAutoResponder::cxButton1Click()
{
    const QString table = record_.text(QStringLiteral("TBLNAME"));
    if (!record_.isLoaded() || table.isEmpty()) {
        inform(QStringLiteral("Please specify the table to link with"));
        return;
    }
    if (!extractEditor)
        return;
    guarded([&] {
        QString delimiter = record_.text(QStringLiteral("EMAILFLDSEP"));
        extractEditor(dm_, this, record_.id().toInt(), table, delimiter);
        record_.storeDelimiter(delimiter);
    });
}

// Opens the follow-up sequence of this responder's ID as a modal child, returning when that window
// closes.
void TfrmAutoResponder::btnFollowupClick()
{
    if (!record_.isLoaded())
        return;
    guarded([this] {
        TfrmFollowUps sequence(dm_, this);
        sequence.OpenSequence(record_.id().toInt());
        sequence.exec();
    });
}

} // namespace mox
