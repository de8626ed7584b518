// The auto-responder editor offscreen over a real database: a new
// auto-responder, what each way of closing keeps, the list-table card, the
// removal and its questions, and the designer buttons.
#include "MessageBox.h"
#include "TestDatabase.h"
#include "ufrmAutoResponder.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace mox::test {
namespace {

// Returns every item text of a combo box in order, so whole drop-down contents compare in one
// expectation.
QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Fixture with a real test database and a box responder installed for its lifetime, so no box is
// ever shown; every request is recorded in boxes in the order it was made.
class AutoResponderWindow : public ::testing::Test {
protected:
    AutoResponderWindow()
    {
        // Boxes without a Yes button are plain notices and get Ok; questions take the next queued
        // answer.
        previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.append(request);
            if (!request.buttons.testFlag(MsgButton::Yes))
                return int(MsgResult::Ok);
            return answers.isEmpty() ? int(MsgResult::No) : answers.takeFirst();
        });
    }
    // Puts back the responder that was active before, so later tests see the same setup they would
    // without this fixture.
    ~AutoResponderWindow() override { SetMessageBoxResponder(previous_); }

    // Creates a table with the five standard list-table columns; extraColumns is appended as SQL
    // text and must begin with a comma.
    void createListTable(const QString& name, const QString& extraColumns = {})
    {
        db.exec(QStringLiteral("CREATE TABLE %1 (ID CHAR(36) NOT NULL PRIMARY KEY, STATUS INTEGER, "
                               "EMAIL VARCHAR(80), FOLLOWUPDATE DATE, FOLLOWUP INTEGER%2)")
                    .arg(name, extraColumns));
    }
    // Looks the name up in the engine's relation catalogue; stored names are compared as they are,
    // so an unquoted table must be named here in capitals.
    bool tableExists(const QString& name)
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'").arg(name))
                   .toInt()
               == 1;
    }
    // Evaluates one SQL expression over the responder row with this ID and returns it as a string,
    // so several columns can be checked at once, joined by '|'.
    QString row(int id, const QString& columns)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM TBLAUTORESPONSE WHERE ID = %2").arg(columns).arg(id))
            .toString();
    }
    int count(const QString& sql) { return db.scalar(sql).toInt(); }
    // Only the content of each recorded box, in order, for whole-sequence comparisons.
    QStringList contents() const
    {
        QStringList texts;
        for (const MessageBoxRequest& box : boxes)
            texts << box.content;
        return texts;
    }

    TestDatabase db;
    QList<MessageBoxRequest> boxes;
    // Answers to the Yes/No questions in order; No once they run out.
    QList<int> answers;

private:
    // The responder that was in place before this fixture, restored by the destructor.
    MessageBoxResponder previous_;
};

TEST_F(AutoResponderWindow, ShowsEveryCaptionAndDropDownValue)
{
    // The window is built over the data module alone; no responder is opened, so the captions and
    // items come from the window's setup.
    TfrmAutoResponder window(db.dm());
    EXPECT_EQ(window.windowTitle(), "Auto Responder");
    EXPECT_EQ(window.edtSSLVersion->itemText(2), "SSL/TLS v23");
    EXPECT_EQ(itemsOf(window.edtPop3Auth), QStringList({"Username and Password", "using 128-bit MD5 hash value. ",
                                                         "SASL Mechanisms"}));
    EXPECT_EQ(itemsOf(window.edtSMTPAuth),
              QStringList({"No authentication required", "Use username and password authentication",
                           "SASL authentication is required"}));
    for (QComboBox* ssl : {window.edtPOP3SSL, window.edtSMTPSSL})
        EXPECT_EQ(itemsOf(ssl), QStringList({"No TLS Support", "Implicit TLS Support", "Require TLS", "Explicit TLS"}));
    EXPECT_EQ(window.edtPOP3Msg->text(), "Leave message(s) on server");
    EXPECT_EQ(window.edtPop3pwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(window.edtSMTPPWD->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(window.edtTableName->isEditable()) << "a list table is chosen, never typed";
    for (QComboBox* column : {window.edtFldEmail, window.edtFldFollowUpDate, window.edtFldFollowUp, window.edtFldStatus})
        EXPECT_TRUE(column->isEditable());
    const std::pair<QPushButton*, const char*> buttons[] = {
        {window.btnConnect, "Test connection"},         {window.btnSendTest, "Send Test Message"},
        {window.btnOK, "&OK"},                          {window.btnCancel, "Cancel"},
        {window.btnRemove, "&Remove"},                  {window.btnCreateTable, "Create new table..."},
        {window.btnAlterTable, "Add new fields..."},    {window.cxButton1, "Email extract details..."},
        {window.btnFollowup, "Follow-up Responders..."}};
    for (const auto& [button, caption] : buttons)
        EXPECT_EQ(button->text(), caption);
    // Every field is found by the name its label gives it.
    for (QWidget* field : window.findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field->parentWidget())
             && !qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
            || qobject_cast<QComboBox*>(field) || qobject_cast<QSpinBox*>(field)
            || qobject_cast<QPlainTextEdit*>(field)) {
            // A field counts as labelled when its accessible interface reports a non-empty name.
            const bool labelled = QAccessible::queryAccessibleInterface(field)
                                  && !QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name).isEmpty();
            EXPECT_TRUE(labelled) << field->objectName().toStdString();
        }
}

TEST_F(AutoResponderWindow, NewResponderIsStoredWithTheSettingsMailValuesAndCancelKeepsIt)
{
    // Mail settings a new responder should copy; the stored codes are one-based against the lists,
    // so POP3SSL 2 shows the second TLS item and SSLVERSION 3 shows item index 2.
    db.exec("UPDATE TBLSETUP SET POP3SERVER = 'pop.velmora.example', POP3PORTNO = 995, POP3SSL = 2, POP3MSG = 1, "
            "SMTPSERVER = 'smtp.velmora.example', SMTPPORTNO = 587, SMTPAUTH = 2, SSLVERSION = 3");
    int id = 0;
    {
        TfrmAutoResponder window(db.dm());
        // The new row is written before any editing, so there is an ID at once and Cancel later
        // has a row to leave in place.
        window.NewResponder();
        id = window.responderId().toInt();
        ASSERT_GT(id, 0);
        // Stored before the user does anything.
        EXPECT_EQ(row(id, "TRIM(TITLE)"), "<New Auto Responder>");
        EXPECT_EQ(window.edtTitle->text(), "<New Auto Responder>");
        EXPECT_EQ(window.edtPop3Server->text(), "pop.velmora.example");
        EXPECT_EQ(window.edtPop3Port->value(), 995);
        EXPECT_EQ(window.edtPOP3SSL->currentText(), "Implicit TLS Support");
        EXPECT_TRUE(window.edtPOP3Msg->isChecked());
        EXPECT_EQ(window.edtSMTPPortno->value(), 587);
        EXPECT_EQ(window.edtSMTPAuth->currentText(), "Use username and password authentication");
        EXPECT_EQ(window.edtSSLVersion->currentText(), "SSL/TLS v23");

        window.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.edtTitle->setFocus();
        window.edtTitle->selectAll();
        QTest::keyClicks(window.edtTitle, "Discarded");
        // Cancel throws the typed title away, but not the row NewResponder already wrote.
        window.btnCancel->click();
    }
    EXPECT_EQ(row(id, "TRIM(TITLE) || '|' || TRIM(POP3SERVER) || '|' || SMTPPORTNO"),
              "<New Auto Responder>|pop.velmora.example|587");
    // Exactly one row: opening and cancelling does not store a second copy.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLAUTORESPONSE"), 1);
}

TEST_F(AutoResponderWindow, MissingResponderIsReportedAndNothingIsStored)
{
    TfrmAutoResponder window(db.dm());
    // With no row for ID 42, OpenResponder reports it in one OK-only box and returns false.
    EXPECT_FALSE(window.OpenResponder(42));
    EXPECT_EQ(contents(), QStringList({"Auto-responder record could not be located"}));
    EXPECT_EQ(boxes.first().buttons, MsgButtons(MsgButton::Ok));
    // The window stays usable, yet typing and OK must not create a row.
    QTest::keyClicks(window.edtTitle, "typed into nothing");
    window.btnOK->click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLAUTORESPONSE"), 0);
}

// How the window is closed after editing, and whether the edits are kept.
struct CloseWay {
    // Shown as the test name of each instance.
    const char* name;
    // Closes the window in this particular way.
    std::function<void(TfrmAutoResponder&)> close;
    // Whether the edits are expected in the stored row afterwards.
    bool keeps;
};

void PrintTo(const CloseWay& way, std::ostream* out)
{
    *out << way.name;
}

// Escape and the window's close button keep the edits just as OK does; only Cancel throws them
// away.
const CloseWay kCloseWays[] = {
    {"OK", [](TfrmAutoResponder& w) { w.btnOK->click(); }, true},
    {"Cancel", [](TfrmAutoResponder& w) { w.btnCancel->click(); }, false},
    {"Escape", [](TfrmAutoResponder& w) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, true},
    {"CloseButton", [](TfrmAutoResponder& w) { w.close(); }, true},
};

// Runs the same editing test once for each way of closing.
class ClosingAfterEditing : public AutoResponderWindow, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(ClosingAfterEditing, KeepsEditsUnlessCancelled)
{
    createListTable("EMLPEOPLE");
    // A second list table with an extra MAIL2 column, so choosing it offers MAIL2 as the e-mail
    // column.
    createListTable("EMLOTHER", ", MAIL2 VARCHAR(80)");
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, DESCRIPTION, TBLNAME, FLDEMAIL, SMTPPORTNO, POP3AUTH, "
            "EMAILFLDSEP) VALUES (5, 'Old', 'Old details', 'EMLPEOPLE', 'EMAIL', 25, 1, ':')");
    {
        TfrmAutoResponder window(db.dm());
        ASSERT_TRUE(window.OpenResponder(5));
        window.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.edtTitle->setFocus();
        window.edtTitle->selectAll();
        QTest::keyClicks(window.edtTitle, "Weekly tips");
        window.edtDescription->setFocus();
        window.edtDescription->selectAll();
        QTest::keyClicks(window.edtDescription, "Line one");
        // Return inside the details adds a line break instead of moving on; stored, it becomes the
        // line feed that the check below shows as '/'.
        QTest::keyClick(window.edtDescription, Qt::Key_Return);
        QTest::keyClicks(window.edtDescription, "Line two");
        window.edtSMTPPortno->setFocus();
        window.edtSMTPPortno->selectAll();
        // The whole value is selected, so 2525 replaces the old 25 instead of being appended to
        // it.
        QTest::keyClicks(window.edtSMTPPortno, "2525");
        // Index 2 is stored as 3, following the same one-based mapping as the mail settings.
        window.edtPop3Auth->setCurrentIndex(2);
        window.edtTableName->setFocus();
        // activated is raised by hand as a user's pick would raise it, since setting the current
        // index alone does not emit it.
        window.edtTableName->activated(window.edtTableName->findText("EMLOTHER"));
        window.edtFldEmail->setFocus();
        window.edtFldEmail->lineEdit()->selectAll();
        // The e-mail column box is editable, so a name can be typed instead of picked.
        QTest::keyClicks(window.edtFldEmail, "MAIL2");
        GetParam().close(window);
        // Every way of closing must hide the window.
        EXPECT_FALSE(window.isVisible());
    }
    // EMAILFLDSEP was never edited, and its ':' must survive both outcomes.
    EXPECT_EQ(row(5, "TRIM(TITLE) || '|' || REPLACE(TRIM(DESCRIPTION), ASCII_CHAR(10), '/') || '|' || SMTPPORTNO "
                     "|| '|' || POP3AUTH || '|' || TRIM(TBLNAME) || '|' || TRIM(FLDEMAIL) || '|' || TRIM(EMAILFLDSEP)"),
              GetParam().keeps ? "Weekly tips|Line one/Line two|2525|3|EMLOTHER|MAIL2|:"
                               : "Old|Old details|25|1|EMLPEOPLE|EMAIL|:");
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingAfterEditing, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoResponderWindow, EnterMovesOnExceptInTheDetails)
{
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE) VALUES (5, 'Old')");
    TfrmAutoResponder window(db.dm());
    ASSERT_TRUE(window.OpenResponder(5));
    window.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.edtTitle->setFocus();
    QTest::keyClick(window.edtTitle, Qt::Key_Return);
    // Focus moves through the event loop, so QTRY_COMPARE keeps polling until it arrives or times
    // out.
    QTRY_COMPARE(QApplication::focusWidget(), window.edtDescription);
    QTest::keyClicks(window.edtDescription, "a");
    QTest::keyClick(window.edtDescription, Qt::Key_Return);
    QTest::keyClicks(window.edtDescription, "b");
    // In the details, Return stays a line break.
    EXPECT_EQ(window.edtDescription->toPlainText(), "a\nb");
    EXPECT_EQ(QApplication::focusWidget(), window.edtDescription);
    window.edtPop3Port->setFocus();
    QTest::keyClick(window.edtPop3Port, Qt::Key_Return);
    // Return in the port spin box moves on to the next field in tab order.
    QTRY_COMPARE(QApplication::focusWidget(), window.edtPop3Username);
    EXPECT_TRUE(window.isVisible()) << "Enter does not press OK";
}

// Details longer than their column would make the engine refuse the whole
// row, silently: everything else typed would be lost with them.
TEST_F(AutoResponderWindow, OverlongDetailsAreCutToTheColumnSoTheRowIsStillSaved)
{
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE) VALUES (5, 'Old')");
    {
        TfrmAutoResponder window(db.dm());
        ASSERT_TRUE(window.OpenResponder(5));
        window.edtTitle->setText("Kept");
        window.edtTitle->textEdited("Kept");
        // 130 characters are put in, but the field is expected to hold only 100.
        window.edtDescription->setPlainText(QString(130, 'd'));
        EXPECT_EQ(window.edtDescription->toPlainText().size(), 100);
        window.btnOK->click();
    }
    // The title edit is saved together with the shortened details, 100 characters long.
    EXPECT_EQ(row(5, "TRIM(TITLE) || '|' || CHAR_LENGTH(TRIM(DESCRIPTION))"), "Kept|100");
}

TEST_F(AutoResponderWindow, CardOffersOnlyEmlTablesAndColumnsFollowTheChosenTable)
{
    createListTable("EMLPEOPLE", ", FIRSTNAME VARCHAR(40)");
    createListTable("EMLCLIENTS", ", COMPANY VARCHAR(40)");
    // A quoted lower-case name is created as it stands, so it does not match the capitalised
    // prefix.
    createListTable("\"emlquiet\"");
    createListTable("CUSTOMERS");
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME, FLDEMAIL, FLDSTATUS, FLDFOLLOWUP, FLDFOLLOWUPDATE) "
            "VALUES (5, 'Old', 'EMLPEOPLE', 'EMAIL', 'STATUS', 'FOLLOWUP', 'FOLLOWUPDATE')");
    TfrmAutoResponder window(db.dm());
    ASSERT_TRUE(window.OpenResponder(5));
    // Only the two capitalised EML tables are offered, sorted; the lower-case one and CUSTOMERS
    // are left out.
    EXPECT_EQ(itemsOf(window.edtTableName), QStringList({"EMLCLIENTS", "EMLPEOPLE"}));
    EXPECT_EQ(window.edtTableName->currentText(), "EMLPEOPLE");
    QComboBox* columns[] = {window.edtFldEmail, window.edtFldFollowUpDate, window.edtFldFollowUp,
                            window.edtFldStatus};
    // The five standard columns in table order, followed by the extra column.
    const QStringList people = {"ID", "STATUS", "EMAIL", "FOLLOWUPDATE", "FOLLOWUP", "FIRSTNAME"};
    for (QComboBox* column : columns)
        EXPECT_EQ(itemsOf(column), people) << column->objectName().toStdString();
    EXPECT_EQ(window.edtFldFollowUpDate->currentText(), "FOLLOWUPDATE");

    // Choosing another table refills all four column boxes from that table.
    window.edtTableName->activated(window.edtTableName->findText("EMLCLIENTS"));
    const QStringList clients = {"ID", "STATUS", "EMAIL", "FOLLOWUPDATE", "FOLLOWUP", "COMPANY"};
    for (QComboBox* column : columns)
        EXPECT_EQ(itemsOf(column), clients) << column->objectName().toStdString();
    // The stored column names are left as they were.
    EXPECT_EQ(window.edtFldEmail->currentText(), "EMAIL");
    EXPECT_EQ(window.edtFldStatus->currentText(), "STATUS");
    // Index 5 in the clients list is COMPANY; activated is raised so the choice counts as a user's
    // pick.
    window.edtFldStatus->setCurrentIndex(5);
    window.edtFldStatus->activated(5);
    window.btnOK->click();
    // Only the status column changed; the e-mail column kept its stored name.
    EXPECT_EQ(row(5, "TRIM(TBLNAME) || '|' || TRIM(FLDSTATUS) || '|' || TRIM(FLDEMAIL)"), "EMLCLIENTS|COMPANY|EMAIL");
}

TEST_F(AutoResponderWindow, WithoutListTablesTheCardOffersNothing)
{
    createListTable("CUSTOMERS");
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (5, 'Old', 'CUSTOMERS')");
    TfrmAutoResponder window(db.dm());
    ASSERT_TRUE(window.OpenResponder(5));
    // CUSTOMERS lacks the prefix, so the table box stays empty even though it is the linked table.
    EXPECT_EQ(window.edtTableName->count(), 0);
    // The columns of the linked table are still listed.
    EXPECT_EQ(window.edtFldEmail->count(), 5);
}

// The removal: which questions are asked, what goes and what stays.
struct RemovalCase {
    // Shown as the test name of each instance.
    const char* name;
    const char* linkedTable;  // TBLNAME of the removed auto-responder
    bool otherUsesTable;      // another auto-responder links the same table
    QList<int> answers;       // to the questions, in order
    QStringList questions;    // first words of the questions asked
    // Whether responder 5 and its follow-up rows are gone afterwards.
    bool removed;
    // Whether the EMLPEOPLE table still exists afterwards.
    bool tableKept;
};

void PrintTo(const RemovalCase& c, std::ostream* out)
{
    *out << c.name;
}

// The question texts exactly as the responder receives them, with carriage returns between lines;
// contents() must match them character for character.
const QString kRemoveQuestion = "Are you sure that you wish to remove this auto responder\rThis will remove the "
                                "responder history and response items \r\rDo you wish to continue";
const QString kDropQuestion =
    "Do you wish to remove the table holding the email\raddress information for this auto responder";

// The table question appears only when a table is linked and no other responder links it; a No to
// the first question stops everything.
const RemovalCase kRemovalCases[] = {
    {"NoToTheFirstQuestion", "EMLPEOPLE", false, {MsgResult::No}, {kRemoveQuestion}, false, true},
    {"NoTable", "", false, {MsgResult::Yes}, {kRemoveQuestion, "Operation has been completed"}, true, true},
    {"TableKept", "EMLPEOPLE", false, {MsgResult::Yes, MsgResult::No},
     {kRemoveQuestion, kDropQuestion, "Operation has been completed"}, true, true},
    {"TableDropped", "EMLPEOPLE", false, {MsgResult::Yes, MsgResult::Yes},
     {kRemoveQuestion, kDropQuestion, "Operation has been completed"}, true, false},
    // Dropping would take the other auto-responder's subscribers with it.
    {"SharedTableNotOffered", "EMLPEOPLE", true, {MsgResult::Yes, MsgResult::Yes},
     {kRemoveQuestion, "Operation has been completed"}, true, true},
};

class Removal : public AutoResponderWindow, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(Removal, AsksAndRemovesAsAnswered)
{
    const RemovalCase& c = GetParam();
    createListTable("EMLPEOPLE");
    // An empty linkedTable gives a responder with no linked table.
    db.exec(QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (5, 'Gone', '%1')")
                .arg(c.linkedTable));
    // Responder 6 is the other responder and must survive every case.
    db.exec(QStringLiteral("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (6, 'Stays', '%1')")
                .arg(c.otherUsesTable ? "EMLPEOPLE" : ""));
    // A follow-up row and an attachment row for responder 5; the follow-up is expected to go with
    // the responder, while the attachment row is expected to stay.
    db.exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE) VALUES (1, 5, 1, 'M')");
    db.exec("INSERT INTO TBLATTACHMENT (ID, IDRESPONSE, FOLLOWUP, FILENAME) VALUES ('A', 5, 1, '/tmp/a.pdf')");
    // Queued for the fixture's responder, which hands them out in order.
    answers = c.answers;
    {
        TfrmAutoResponder window(db.dm());
        ASSERT_TRUE(window.OpenResponder(5));
        window.open();
        // An edit made before removing is not written back afterwards.
        window.edtTitle->setText("Edited");
        window.edtTitle->textEdited("Edited");
        window.btnRemove->click();
        EXPECT_EQ(window.isVisible(), !c.removed);
        for (const MessageBoxRequest& box : boxes)
            if (box.buttons.testFlag(MsgButton::Yes))
                EXPECT_EQ(box.defaultButton, MsgDefault::No);
        // Cancel after a removal must not write the edited title back.
        window.btnCancel->click();
    }
    EXPECT_EQ(contents(), c.questions);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLAUTORESPONSE WHERE ID = 5"), c.removed ? 0 : 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLRESPONDER WHERE IDRESPONSE = 5"), c.removed ? 0 : 1);
    // The attachment row stays in every case.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLATTACHMENT WHERE IDRESPONSE = 5"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLAUTORESPONSE WHERE ID = 6"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLAUTORESPONSE WHERE TITLE = 'Edited'"), 0);
    // EMLPEOPLE is dropped only in the case where the user agreed to it and no other responder
    // uses it.
    EXPECT_EQ(tableExists("EMLPEOPLE"), c.tableKept);
}

INSTANTIATE_TEST_SUITE_P(Answers, Removal, ::testing::ValuesIn(kRemovalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoResponderWindow, FailedTableDropIsReportedAndTheWindowStaysOpen)
{
    // The link names a table that no longer exists.
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME) VALUES (5, 'Gone', 'EMLVANISHED')");
    // Yes to both questions, so the drop of the missing table is attempted.
    answers = {MsgResult::Yes, MsgResult::Yes};
    TfrmAutoResponder window(db.dm());
    ASSERT_TRUE(window.OpenResponder(5));
    window.open();
    window.btnRemove->click();
    EXPECT_TRUE(window.isVisible());
    // Two questions, then the error report in place of the completion notice.
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_NE(boxes.last().content, "Operation has been completed");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLAUTORESPONSE"), 0) << "the rows went before the drop";
}

TEST_F(AutoResponderWindow, CreatedTableIsLinkedWithTheDesignersColumnsAndOffered)
{
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, FLDEMAIL) VALUES (5, 'Old', 'MAIL')");
    TfrmAutoResponder window(db.dm());
    ASSERT_TRUE(window.OpenResponder(5));
    // The create-table hook is replaced by one that creates a list table and returns its name, as
    // a designer that succeeded would.
    window.createTableDesigner = [this](TdmFIB&, QWidget*) -> std::optional<QString> {
        createListTable("EMLFRESH");
        return QStringLiteral("EMLFRESH");
    };
    window.btnCreateTable->click();
    // The new table is offered and selected at once, without reopening the window.
    EXPECT_EQ(itemsOf(window.edtTableName), QStringList({"EMLFRESH"}));
    EXPECT_EQ(window.edtTableName->currentText(), "EMLFRESH");
    // The column boxes take the standard column names, replacing the stored MAIL, which the new
    // table does not have.
    EXPECT_EQ(window.edtFldEmail->currentText(), "EMAIL");
    EXPECT_EQ(window.edtFldEmail->count(), 5);
    window.btnOK->click();
    EXPECT_EQ(row(5, "TRIM(TBLNAME) || '|' || TRIM(FLDEMAIL) || '|' || TRIM(FLDSTATUS) || '|' || "
                     "TRIM(FLDFOLLOWUPDATE) || '|' || TRIM(FLDFOLLOWUP)"),
              "EMLFRESH|EMAIL|STATUS|FOLLOWUPDATE|FOLLOWUP");
}

TEST_F(AutoResponderWindow, DesignerCancelledLeavesTheLinkAlone)
{
    createListTable("EMLPEOPLE");
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME, FLDEMAIL) VALUES (5, 'Old', 'EMLPEOPLE', 'EMAIL')");
    {
        TfrmAutoResponder window(db.dm());
        ASSERT_TRUE(window.OpenResponder(5));
        // An empty optional stands for a cancelled designer.
        window.createTableDesigner = [](TdmFIB&, QWidget*) { return std::optional<QString>(); };
        window.btnCreateTable->click();
        EXPECT_EQ(window.edtTableName->currentText(), "EMLPEOPLE");
        window.btnOK->click();
    }
    // Neither the link nor the stored e-mail column changed.
    EXPECT_EQ(row(5, "TRIM(TBLNAME) || '|' || TRIM(FLDEMAIL)"), "EMLPEOPLE|EMAIL");
}

TEST_F(AutoResponderWindow, AlterAndExtractNeedALinkedTable)
{
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE) VALUES (5, 'Old')");
    TfrmAutoResponder window(db.dm());
    ASSERT_TRUE(window.OpenResponder(5));
    int opened = 0;
    // Both hooks count their calls, so the test can show that neither ran without a linked table.
    window.alterTableDesigner = [&](TdmFIB&, QWidget*, const QString&) { ++opened; };
    window.extractEditor = [&](TdmFIB&, QWidget*, int, const QString&, QString&) { ++opened; };
    // With no linked table, the alter button quietly does nothing, while the extraction button
    // asks for a table.
    window.btnAlterTable->click();
    EXPECT_TRUE(boxes.isEmpty()) << "no table: nothing happens";
    window.cxButton1->click();
    EXPECT_EQ(contents(), QStringList({"Please specify the table to link with"}));
    EXPECT_EQ(opened, 0);

    createListTable("EMLPEOPLE");
    // Links EMLPEOPLE through the create hook, without saving the row.
    window.createTableDesigner = [](TdmFIB&, QWidget*) { return std::optional<QString>("EMLPEOPLE"); };
    window.btnCreateTable->click();
    QString alteredTable;
    // This hook adds a column to the table it is given, as a real designer might.
    window.alterTableDesigner = [&](TdmFIB& dm, QWidget*, const QString& table) {
        alteredTable = table;
        ExecCommitted(dm, "ALTER TABLE EMLPEOPLE ADD SIGNUPMAIL VARCHAR(80)");
    };
    window.btnAlterTable->click();
    // The table name comes from the window's current choice, not from the stored row, which still
    // has none.
    EXPECT_EQ(alteredTable, "EMLPEOPLE") << "the table linked in the window, not yet saved";
    // The new field lands at index 5, after the five standard columns, while the current choice
    // stays EMAIL.
    EXPECT_EQ(window.edtFldEmail->findText("SIGNUPMAIL"), 5) << "a new field is offered at once";
    EXPECT_EQ(window.edtFldEmail->currentText(), "EMAIL");
}

// The extraction rules hand the delimiter back for this window to store
// with its row: typed edits and columns stored meanwhile both survive.
TEST_F(AutoResponderWindow, DelimiterRoundTripKeepsEveryOtherColumn)
{
    createListTable("EMLPEOPLE", ", FIRSTNAME VARCHAR(40)");
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, DESCRIPTION, TBLNAME, FLDEMAIL, FLDSTATUS, EMAILFLDSEP) "
            "VALUES (5, 'Old', 'Details', 'EMLPEOPLE', 'EMAIL', 'STATUS', ':')");
    {
        TfrmAutoResponder window(db.dm());
        ASSERT_TRUE(window.OpenResponder(5));
        window.edtTitle->setText("Typed");
        window.edtTitle->textEdited("Typed");
        int seenId = 0;
        QString seenTable, seenDelimiter;
        // The editor receives the responder ID, the linked table and the delimiter by reference,
        // and stores rows of its own meanwhile.
        window.extractEditor = [&](TdmFIB& dm, QWidget*, int id, const QString& table, QString& delimiter) {
            seenId = id;
            seenTable = table;
            seenDelimiter = delimiter;
            ExecCommitted(dm, "INSERT INTO TBLAUTOEXTRACT (ID, IDRESPONSE, EMAILTXT, FLDNAME) "
                              "VALUES (1, 5, 'First name:', 'FIRSTNAME')");
            // A column changed behind the window's back, which the window's own save must not
            // overwrite.
            ExecCommitted(dm, "UPDATE TBLAUTORESPONSE SET DESCRIPTION = 'Stored by the rules' WHERE ID = 5");
            // The new delimiter is handed back through the reference.
            delimiter = "=";
        };
        window.cxButton1->click();
        EXPECT_EQ(seenId, 5);
        EXPECT_EQ(seenTable, "EMLPEOPLE");
        EXPECT_EQ(seenDelimiter, ":");
        // Stored at once, before the window closes.
        EXPECT_EQ(row(5, "TRIM(EMAILFLDSEP) || '|' || TRIM(TITLE)"), "=|Typed");
        // Cancel afterwards neither restores the old delimiter nor overwrites the description the
        // rules stored, and the typed title stays as written in the round trip.
        window.btnCancel->click();
    }
    EXPECT_EQ(row(5, "TRIM(TITLE) || '|' || TRIM(DESCRIPTION) || '|' || TRIM(TBLNAME) || '|' || TRIM(FLDEMAIL) || "
                     "'|' || TRIM(FLDSTATUS) || '|' || TRIM(EMAILFLDSEP)"),
              "Typed|Stored by the rules|EMLPEOPLE|EMAIL|STATUS|=");
    EXPECT_EQ(count("SELECT COUNT(*) FROM TBLAUTOEXTRACT WHERE IDRESPONSE = 5"), 1);
}

TEST_F(AutoResponderWindow, FailingDesignerIsReportedNotPassedOn)
{
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE) VALUES (5, 'Old')");
    TfrmAutoResponder window(db.dm());
    ASSERT_TRUE(window.OpenResponder(5));
    window.createTableDesigner = [](TdmFIB&, QWidget*) -> std::optional<QString> {
        // A throwing designer is expected to end in an error box carrying the exception's message,
        // not an escaping exception.
        throw std::runtime_error("designer failed");
    };
    window.btnCreateTable->click();
    EXPECT_EQ(contents(), QStringList({"designer failed"}));
}

TEST_F(AutoResponderWindow, SendTestWithABlankAnswerSendsAndShowsNothing)
{
    db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, SMTPSERVER, SMTPPORTNO) VALUES (5, 'Old', '127.0.0.1', 9)");
    TfrmAutoResponder window(db.dm());
    ASSERT_TRUE(window.OpenResponder(5));
    // Each set leaves one of the two answers blank: spaces for the sender in the first set, an
    // empty recipient in the second.
    const QStringList answerSets[][2] = {{{"to@example.test"}, {"  "}}, {{""}, {"from@example.test"}}};
    for (const auto& set : answerSets) {
        QStringList prompts;
        QStringList given = {set[0].first(), set[1].first()};
        // The input hook records each prompt title and returns the queued answers in order.
        window.InputBox = [&](const QString& title, const QString&) -> std::optional<QString> {
            prompts << title;
            return given.takeFirst();
        };
        window.btnSendTest->click();
        // Both prompts are asked even when the first answer is empty.
        EXPECT_EQ(prompts, QStringList({"Send email to", "Email from"}));
    }
    EXPECT_TRUE(boxes.isEmpty()) << "a send to the closed port would have shown its error";
}

} // namespace
} // namespace mox::test
