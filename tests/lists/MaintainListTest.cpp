// The list maintenance window: the table choice, the grid rebuilt per
// table, dates, New / Cancel / Save / Delete, the edit stored before the
// table changes or the window closes, and the main window's command.
#include "MaintainTestSupport.h"

#include "MaintenanceCommands.h"
#include "WindowCommands.h"

#include <QAccessible>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QAction>
#include <QLineEdit>

using namespace mox;
using test::MaintainListFixture;

namespace {

// Three people, added out of address order; Bob and Cid have follow-up dates and Ann has none.
class MaintainList : public MaintainListFixture {
protected:
    void SetUp() override
    {
        createPeople();
        addPerson("B", "bob@list.test", "Bob", "'2026-12-25'");
        addPerson("A", "ann@list.test", "Ann");
        addPerson("C", "cid@list.test", "Cid", "'2027-01-02'");
    }

    // Counts the stored rows of EMLPEOPLE that match the condition; with the default it counts
    // every row.
    int stored(const QString& where = "1 = 1")
    {
        return db.scalar("SELECT COUNT(*) FROM EMLPEOPLE WHERE " + where).toInt();
    }
};

TEST_F(MaintainList, OffersEveryEmlTableInAnyCaseAndShowsTheFirstInAddressOrderWithProperCaptions)
{
    // The quoted, mixed-case EmlMixed is offered. TBLOTHER is not, XEML (EML not at the start) is
    // not, and the view EMLVIEW is not.
    db.exec("CREATE TABLE \"EmlMixed\" (ID CHAR(40) NOT NULL PRIMARY KEY, EMAIL CHAR(80))");
    db.exec("CREATE TABLE TBLOTHER (ID INTEGER)");
    db.exec("CREATE TABLE XEML (ID INTEGER)");
    db.exec("CREATE VIEW EMLVIEW AS SELECT ID, EMAIL FROM EMLPEOPLE");
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), "Maintain Email List");
    EXPECT_EQ(w->size(), QSize(886, 637));
    EXPECT_EQ(w->lblemlTable->text(), "Select email list table: ");
    EXPECT_EQ(w->lblemlTable->buddy(), w->edtemlTable);
    QStringList offered;
    for (int i = 0; i < w->edtemlTable->count(); ++i)
        offered.append(w->edtemlTable->itemText(i));
    EXPECT_EQ(offered, (QStringList{"EMLPEOPLE", "EmlMixed"}));
    EXPECT_EQ(w->edtemlTable->currentText(), "EMLPEOPLE");

    QStringList captions;
    for (int c = 0; c < rows(*w)->columnCount(); ++c) {
        captions.append(rows(*w)->headerData(c, Qt::Horizontal).toString());
        EXPECT_FALSE(w->gridEmails->view()->isColumnHidden(c));
    }
    // Captions keep the first letter upper case and lower the rest, underscores included:
    // FIRST_NAME becomes First_name.
    EXPECT_EQ(captions, (QStringList{"Id", "Status", "Email", "Followupdate", "Followup", "First_name"}));
    // Rows are shown in address order (Ann, Bob, Cid), not in the order they were inserted (B, A,
    // C).
    EXPECT_EQ(addresses(*w), (QStringList{"ann@list.test", "bob@list.test", "cid@list.test"}));
    // Dates show as dd/mm/yyyy with leading zeros. 2027-01-02 becomes 02/01/2027, and Ann's NULL
    // date becomes empty text.
    EXPECT_EQ(cell(*w, 1, "FOLLOWUPDATE"), "25/12/2026");
    EXPECT_EQ(cell(*w, 2, "FOLLOWUPDATE"), "02/01/2027");
    EXPECT_EQ(cell(*w, 0, "FOLLOWUPDATE"), "");
    EXPECT_TRUE(buttonsEnabled(*w));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(MaintainList, ATableThatDoesNotOpenLeavesTheGridEmptyAndTheButtonsOffWithoutAMessage)
{
    // Created quoted, so no list statement can name it unquoted.
    db.exec("CREATE TABLE \"EmlMixed\" (ID CHAR(40) NOT NULL PRIMARY KEY, EMAIL CHAR(80))");
    auto w = openWindow();
    // Choosing the quoted table leaves the grid without columns or rows and turns the buttons off,
    // without showing any message.
    w->edtemlTable->setCurrentText("EmlMixed");
    EXPECT_EQ(rows(*w)->columnCount(), 0);
    EXPECT_EQ(rows(*w)->rowCount(), 0);
    EXPECT_TRUE(buttonsDisabled(*w));
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Choosing a table that opens brings back its rows and the buttons.
    w->edtemlTable->setCurrentText("EMLPEOPLE");
    EXPECT_EQ(rows(*w)->rowCount(), 3);
    EXPECT_TRUE(buttonsEnabled(*w));
}

// Here only TBLOTHER exists, so there is nothing to choose. New does nothing, closing succeeds and
// no box appears.
TEST(MaintainListEmpty, WithoutListTablesTheChoiceAndGridAreEmptyAndTheButtonsOff)
{
    test::TestDatabase db;
    test::AnsweredBoxes boxes;
    db.exec("CREATE TABLE TBLOTHER (ID INTEGER)");
    TfrmMaintainList w(db.dm());
    w.show();
    EXPECT_EQ(w.edtemlTable->count(), 0);
    EXPECT_EQ(w.gridEmails->view()->model()->columnCount(), 0);
    EXPECT_FALSE(w.btnNew->isEnabled() || w.btnCancel->isEnabled() || w.btnSave->isEnabled()
                 || w.btnDelete->isEnabled());
    w.btnNew->click(); // nothing to add to
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(MaintainList, NewRowTypedAndSavedGetsARecordIdAndADayFirstDate)
{
    auto w = openWindow();
    w->btnNew->click();
    const int row = w->gridEmails->currentRow();
    // The new row follows the three stored ones, at index 3.
    ASSERT_EQ(row, 3);
    // The record ID is already made when New is pressed: 36 characters long, and the same value is
    // stored later.
    const QString id = w->emails().dataset().fieldValue("ID").toString();
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(w->gridEmails->view()->currentIndex().column(), column(*w, "EMAIL"));
    test::typeIntoCell("dee@list.test");
    QCoreApplication::processEvents(); // the editor ends after the key
    // Enter moved on to the next cell of the same row.
    EXPECT_EQ(w->gridEmails->view()->currentIndex(), rows(*w)->index(row, column(*w, "FOLLOWUPDATE")));
    // The date is typed day first: 01/02/2026 means 1 February 2026.
    rows(*w)->setData(rows(*w)->index(row, column(*w, "FOLLOWUPDATE")), "01/02/2026");
    EXPECT_EQ(stored(), 3); // not yet
    w->btnSave->click();
    EXPECT_EQ(stored("EMAIL = 'dee@list.test'"), 1);
    EXPECT_EQ(db.scalar("SELECT TRIM(ID) FROM EMLPEOPLE WHERE EMAIL = 'dee@list.test'").toString(), id);
    EXPECT_EQ(db.scalar("SELECT FOLLOWUPDATE FROM EMLPEOPLE WHERE EMAIL = 'dee@list.test'").toDate(),
              QDate(2026, 2, 1));
    EXPECT_EQ(cell(*w, row, "FOLLOWUPDATE"), "01/02/2026");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(MaintainList, DatesAreReadDayFirstAndTextThatIsNoSuchDateIsRefusedAndShown)
{
    auto w = openWindow();
    const QModelIndex due = rows(*w)->index(1, column(*w, "FOLLOWUPDATE")); // bob
    // Each case edits Bob's date in turn, starting from 25/12/2026. 03/04/2026 is stored as
    // 2026-04-03. The next two cases (no 31 February, and an ISO form with month 13) are refused,
    // and 2026-04-03 stays. Empty text clears the date to NULL. 7/8/2026 lacks leading zeros and
    // is refused, so NULL stays.
    const struct {
        const char* typed;
        const char* stored; // ISO, or "" for NULL
        bool refused;
    } cases[] = {
        {"03/04/2026", "2026-04-03", false},
        {"31/02/2026", "2026-04-03", true},  // no such day: the stored date stays
        {"2026-13-01", "2026-04-03", true},
        {"", "", false},                     // clears
        {"7/8/2026", "", true},              // only the shown form is read
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        rows(*w)->setData(due, QString::fromLatin1(c.typed));
        QCoreApplication::processEvents();
        // COALESCE turns a NULL date into empty text, so the cleared case compares with "".
        EXPECT_EQ(db.scalar("SELECT COALESCE(CAST(FOLLOWUPDATE AS VARCHAR(10)), '') FROM EMLPEOPLE WHERE ID = 'B'")
                      .toString(),
                  QString::fromLatin1(c.stored))
            << c.typed;
        EXPECT_EQ(boxes.shown.size(), c.refused ? 1 : 0) << c.typed;
        // A refusal shows one box whose text names the dd/mm/yyyy form.
        if (c.refused && !boxes.shown.isEmpty())
            EXPECT_TRUE(boxes.shown.first().content.contains("dd/mm/yyyy")) << c.typed;
    }
}

TEST_F(MaintainList, CancelDropsTheNewRow)
{
    auto w = openWindow();
    w->btnNew->click();
    test::typeIntoCell("dee@list.test");
    QCoreApplication::processEvents();
    // Before Cancel the new row is pending at index 3 and the dataset is inserting.
    EXPECT_EQ(w->emails().model()->pendingRow(), 3);
    EXPECT_EQ(w->emails().dataset().state(), Dataset::State::Insert);
    // Cancel drops the pending row, and closing afterwards stores nothing.
    w->btnCancel->click();
    EXPECT_EQ(rows(*w)->rowCount(), 3);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(stored(), 3);
}

TEST_F(MaintainList, DeleteAsksAndOnlyYesDeletes)
{
    auto w = openWindow();
    w->gridEmails->view()->setCurrentIndex(rows(*w)->index(1, 0)); // bob
    // The first answer is No: the question is shown and nothing is deleted.
    boxes.answer = MsgResult::No;
    w->btnDelete->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    const MessageBoxRequest& asked = boxes.shown.first();
    EXPECT_EQ(asked.content, "Delete the selected email. Are you sure");
    EXPECT_EQ(asked.buttons, MsgButton::Yes | MsgButton::No);
    EXPECT_EQ(asked.icon, MsgIcon::Question);
    // The question offers Yes and No, with No as the default button.
    EXPECT_EQ(asked.defaultButton, MsgDefault::No);
    EXPECT_EQ(stored(), 3);

    boxes.answer = MsgResult::Yes;
    w->btnDelete->click();
    EXPECT_EQ(stored("ID = 'B'"), 0);
    EXPECT_EQ(addresses(*w), (QStringList{"ann@list.test", "cid@list.test"}));

    // The navigator's delete button asks the same question.
    boxes.shown.clear();
    boxes.answer = MsgResult::No;
    w->gridEmails->actDelete->trigger();
    ASSERT_EQ(boxes.contents(), QStringList{"Delete the selected email. Are you sure"});
    // Bob is gone after the earlier Yes, so No keeps two rows and the next Yes leaves one.
    EXPECT_EQ(stored(), 2);
    boxes.answer = MsgResult::Yes;
    w->gridEmails->actDelete->trigger();
    EXPECT_EQ(stored(), 1);
}

TEST_F(MaintainList, TheRowBeingEditedIsStoredBeforeAnotherTableIsShown)
{
    // The table created as QUIET is offered as EMLQUIET.
    TableDesign(db.dm().dbFBAuto).createTable("QUIET", defaultFieldRows());
    auto w = openWindow();
    w->btnNew->click();
    // The typed address is still in the open editor and not yet committed.
    QTest::keyClicks(QApplication::focusWidget(), "dee@list.test"); // the cell editor is still open
    // Switching tables stores the row being edited before the other table is shown.
    w->edtemlTable->setCurrentText("EMLQUIET");
    EXPECT_EQ(stored("EMAIL = 'dee@list.test'"), 1);
    EXPECT_EQ(w->emails().tableName(), "EMLQUIET");
    EXPECT_EQ(rows(*w)->rowCount(), 0);
    EXPECT_TRUE(buttonsEnabled(*w));

    // A column added since shows as a further column when the table is chosen again.
    db.exec("ALTER TABLE EMLPEOPLE ADD CITY CHAR(20)");
    // The column added after the window opened shows, with its caption, when the table is chosen
    // again. The fourth row is the address stored on the switch.
    w->edtemlTable->setCurrentText("EMLPEOPLE");
    EXPECT_EQ(rows(*w)->headerData(column(*w, "CITY"), Qt::Horizontal).toString(), "City");
    EXPECT_EQ(rows(*w)->rowCount(), 4);
}

TEST_F(MaintainList, ARefusedEditIsShownAndKeptInsteadOfBeingLostOnSaveSwitchOrClose)
{
    TableDesign(db.dm().dbFBAuto).createTable("QUIET", defaultFieldRows());
    auto w = openWindow();
    w->btnNew->click();
    // The address is already Ann's, so the store is refused.
    test::typeIntoCell("ann@list.test"); // taken: the address index is unique
    QCoreApplication::processEvents();
    w->btnSave->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().instruction, "ERROR");
    // The refused row stays pending at index 3, not dropped.
    EXPECT_EQ(w->emails().model()->pendingRow(), 3);

    boxes.shown.clear();
    // The switch is refused with a message, and the choice returns to EMLPEOPLE with the pending
    // row kept.
    w->edtemlTable->setCurrentText("EMLQUIET");
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(w->edtemlTable->currentText(), "EMLPEOPLE");
    EXPECT_EQ(w->emails().tableName(), "EMLPEOPLE");
    EXPECT_EQ(w->emails().model()->pendingRow(), 3);

    boxes.shown.clear();
    // Closing is refused while the row cannot be stored, and the window stays open.
    EXPECT_FALSE(w->close());
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(w->isVisible());

    // Corrected, it is stored on closing.
    rows(*w)->setData(rows(*w)->index(3, column(*w, "EMAIL")), "dee@list.test");
    // With a free address the row stores on closing, making four rows.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(stored("EMAIL = 'dee@list.test'"), 1);
    EXPECT_EQ(stored(), 4);
}

TEST_F(MaintainList, EscapeStoresTheRowBeingEditedAndCloses)
{
    auto w = openWindow();
    w->btnNew->click();
    QTest::keyClicks(QApplication::focusWidget(), "dee@list.test");
    // Escape in the cell editor stores the typed row and closes the window, with no question
    // asked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored("EMAIL = 'dee@list.test'"), 1);
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Every control a user can reach has a name an assistive tool can read,
// the navigator's filter box included.
TEST_F(MaintainList, EveryControlHasAnAccessibleName)
{
    auto w = openWindow();
    w->gridEmails->actFilter->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->gridEmails->filterBox()->isVisible());
    QStringList unnamed;
    // Each visible widget that can take focus needs a non-blank accessible name. Those without one
    // are listed by class and object name.
    for (QWidget* widget : w->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->focusPolicy() == Qt::NoFocus)
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(", ").toStdString();
}

// The command sits on the Process page, has an open handler, reloads the lists afterwards and does
// not pause the check timer.
TEST(MaintenanceCommand, MaintainEmailListIsOnTheProcessPageAndReloadsTheLists)
{
    WindowCommands commands;
    registerMaintenanceCommands(commands);
    const WindowCommand* command = commands.find("Process_emailList");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->caption, "Maintain email list...");
    EXPECT_EQ(command->page, "Process");
    EXPECT_TRUE(bool(command->open));
    EXPECT_TRUE(command->reloadsLists);
    EXPECT_FALSE(command->pausesCheckTimer);
}

} // namespace
