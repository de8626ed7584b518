// The company details and system mail settings windows over the settings
// row: creation of a missing row, stored defaults, and what each way of
// closing keeps.
#include "TestDatabase.h"

#include "MenuFixture.h"

#include "MessageBox.h"
#include "ufrmSetupCompany.h"
#include "ufrmSetupEmail.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <functional>

namespace mox::test {
namespace {

// Fixture for the settings windows; gtest builds a new fixture object for each test, so every test
// has its own TestDatabase instance.
class SettingsWindows : public ::testing::Test {
protected:
    TestDatabase db;
};

// Shows the defaults that appear when CHECKINT is empty, then cancels. The query below proves the
// defaults were written on opening, not on OK.
TEST_F(SettingsWindows, MailSettingsStoreTheirDefaultsOnOpeningEvenWhenCancelled)
{
    // Only CHECKINT is cleared. Every other default that appears is what the window chose when
    // opening.
    db.exec("UPDATE TBLSETUP SET CHECKINT = NULL");
    {
        TfrmSetupEmail window(db.dm());
        EXPECT_EQ(window.windowTitle(), "Email Connection");
        EXPECT_EQ(window.edtCheckInt->value(), 60);
        EXPECT_EQ(window.edtPop3Port->value(), 110);
        EXPECT_EQ(window.edtSMTPPortno->value(), 25);
        for (QComboBox* first : {window.edtSSLVersion, window.edtPop3Auth, window.edtPOP3SSL, window.edtSMTPAuth,
                                 window.edtSMTPSSL})
            EXPECT_EQ(first->currentIndex(), 0) << first->objectName().toStdString();
        EXPECT_EQ(window.edtSSLVersion->currentText(), "SSL/TLS v1");
        EXPECT_EQ(window.edtPOP3SSL->itemText(3), "Explicit TLS");
        EXPECT_FALSE(window.edtPOP3Msg->isChecked());
        EXPECT_EQ(window.edtPop3pwd->echoMode(), QLineEdit::Password);
        window.btnCancel->click();
    }
    // In SQL, concatenating with NULL gives NULL. So this single string matches only when all
    // eight columns hold a value. Each combo at index 0 reads back as code 1.
    EXPECT_EQ(db.scalar("SELECT CHECKINT || ',' || POP3PORTNO || ',' || POP3AUTH || ',' || POP3SSL || ',' || "
                        "SMTPPORTNO || ',' || SMTPAUTH || ',' || SMTPSSL || ',' || SSLVERSION FROM TBLSETUP")
                  .toString(),
              "60,110,1,1,25,1,1,1");
    // POP3MSG and the texts are left as they were.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLSETUP WHERE POP3MSG = 0 AND POP3SERVER IS NULL").toInt(), 1);
}

// The reverse of the test above: stored values must win over the window's defaults.
TEST_F(SettingsWindows, StoredValuesAreShownAndNotReplacedByDefaults)
{
    db.exec("UPDATE TBLSETUP SET CHECKINT = 15, POP3PORTNO = 995, POP3SSL = 2, POP3MSG = 1, "
            "POP3SERVER = 'pop.example.test', SMTPAUTH = 3");
    TfrmSetupEmail window(db.dm());
    EXPECT_EQ(window.edtCheckInt->value(), 15);
    EXPECT_EQ(window.edtPop3Port->value(), 995);
    // From the codes shown in these tests, code n picks the item at index n-1. POP3SSL = 2 selects
    // item 1, while index 3 holds "Explicit TLS".
    EXPECT_EQ(window.edtPOP3SSL->currentText(), "Implicit TLS Support");
    EXPECT_TRUE(window.edtPOP3Msg->isChecked());
    EXPECT_EQ(window.edtPop3Server->text(), "pop.example.test");
    // SMTPAUTH = 3 selects item 2, by the same code-to-index rule.
    EXPECT_EQ(window.edtSMTPAuth->currentText(), "SASL authentication is required");
}

// Both windows must insert the settings row as ID 1 when the table is empty.
TEST_F(SettingsWindows, MissingRowIsCreatedWithIdOne)
{
    db.exec("DELETE FROM TBLSETUP");
    {
        TfrmsetupCompany window(db.dm());
        window.btnCancel->click();
    }
    // The company window creates the row but leaves the mail columns NULL.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLSETUP WHERE ID = 1 AND CHECKINT IS NULL AND POP3PORTNO IS NULL")
                  .toInt(),
              1);
    db.exec("DELETE FROM TBLSETUP");
    {
        TfrmSetupEmail window(db.dm());
        window.btnCancel->click();
    }
    // The mail window creates the row with its mail defaults, even though it was cancelled.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLSETUP WHERE ID = 1 AND CHECKINT = 60 AND SMTPPORTNO = 25").toInt(), 1);
}

// How a window is closed after typing, and whether the typing is kept.
struct CloseWay {
    // Used in test names and in failure output.
    const char* name;
    // Receives the window and both buttons, so each way of closing uses only what it needs.
    std::function<void(TfrmDefaultModal&, QPushButton* ok, QPushButton* cancel)> close;
    // Whether the typed text is expected in TBLSETUP afterwards.
    bool keeps;
};

// Lets gtest print the parameter by name instead of dumping its bytes when a check fails.
void PrintTo(const CloseWay& way, std::ostream* out)
{
    *out << way.name;
}

// Only Cancel discards the typing. Escape and closing the window save just as OK does.
const CloseWay kCloseWays[] = {
    {"OK", [](TfrmDefaultModal&, QPushButton* ok, QPushButton*) { ok->click(); }, true},
    {"Cancel", [](TfrmDefaultModal&, QPushButton*, QPushButton* cancel) { cancel->click(); }, false},
    {"Escape",
     [](TfrmDefaultModal& window, QPushButton*, QPushButton*) {
         // Escape goes to the focused widget, so it passes through the same key handling as a real
         // key press. It falls back to the window when no widget has focus.
         QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
     },
     true},
    {"CloseButton", [](TfrmDefaultModal& window, QPushButton*, QPushButton*) { window.close(); }, true},
};

class ClosingAfterTyping : public SettingsWindows, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(ClosingAfterTyping, CompanyDetails)
{
    db.exec("UPDATE TBLSETUP SET COMPANYNAME = 'Old Name'");
    {
        TfrmsetupCompany window(db.dm());
        EXPECT_EQ(window.windowTitle(), "Your company information ");
        // open() shows the window without blocking, so the test can keep typing into it.
        window.open();
        // Key clicks reach the window only once it is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(window.edtCompanyName->text(), "Old Name");
        window.edtCompanyName->setFocus();
        // Selecting all makes the typing replace "Old Name" instead of adding to it.
        window.edtCompanyName->selectAll();
        QTest::keyClicks(window.edtCompanyName, "Velmora Ltd");
        window.edtEmailNo->setFocus();
        QTest::keyClicks(window.edtEmailNo, "info@velmora.example");
        GetParam().close(window, window.btnOK, window.btnCancel);
        // Every way of closing must hide the window.
        EXPECT_FALSE(window.isVisible());
    }
    const bool keeps = GetParam().keeps;
    // TRIM strips any trailing spaces the column keeps, so only the text itself is compared.
    EXPECT_EQ(db.scalar("SELECT TRIM(COMPANYNAME) FROM TBLSETUP WHERE ID = 1").toString(),
              keeps ? "Velmora Ltd" : "Old Name");
    EXPECT_EQ(db.scalar("SELECT TRIM(EMAIL) FROM TBLSETUP WHERE ID = 1").toString(),
              keeps ? "info@velmora.example" : "");
}

TEST_P(ClosingAfterTyping, MailSettings)
{
    {
        TfrmSetupEmail window(db.dm());
        window.open();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.edtSMTPServer->setFocus();
        QTest::keyClicks(window.edtSMTPServer, "smtp.velmora.example");
        window.edtCheckInt->setFocus();
        window.edtCheckInt->selectAll();
        // Replaces the selected interval with 25.
        QTest::keyClicks(window.edtCheckInt, "25");
        GetParam().close(window, window.btnOK, window.btnCancel);
    }
    const bool keeps = GetParam().keeps;
    EXPECT_EQ(db.scalar("SELECT TRIM(SMTPSERVER) FROM TBLSETUP").toString(), keeps ? "smtp.velmora.example" : "");
    // After Cancel, CHECKINT still holds the 60 that the window wrote when opening.
    EXPECT_EQ(db.scalar("SELECT CHECKINT FROM TBLSETUP").toInt(), keeps ? 25 : 60);
}

// Names each instance after its way of closing, for example
// ClosingAfterTyping.MailSettings/Escape.
INSTANTIATE_TEST_SUITE_P(Ways, ClosingAfterTyping, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsWindows, EnterMovesToTheNextField)
{
    TfrmSetupEmail window(db.dm());
    window.open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.edtCheckInt->setFocus();
    // Return in a field must move focus to the next field rather than accept the dialog. The
    // window staying visible below proves the dialog was not accepted.
    QTest::keyClick(window.edtCheckInt, Qt::Key_Return);
    // Gives the event loop time to carry out the focus change before it is checked.
    QTest::qWait(20);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.edtSSLVersion->hasFocus());
    window.edtPop3Server->setFocus();
    // Key_Enter from the keypad must behave the same as Return.
    QTest::keyClick(window.edtPop3Server, Qt::Key_Enter);
    QTest::qWait(20);
    EXPECT_TRUE(window.edtPop3Port->hasFocus());
    window.btnCancel->click();
}

} // namespace
} // namespace mox::test
