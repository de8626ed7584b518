// The extraction rules window driven offscreen: the rules of one
// responder, the columns they may fill, what closing keeps, and the
// delimiter handed back through the editors' interface.
#include "DesignerTestSupport.h"
#include "TestDatabase.h"

#include "DatasetGrid.h"
#include "ListDesigners.h"
#include "TableDesign.h"
#include "ufrmEmailExtract.h"

#include "Dataset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace mox;

namespace {

// Each test sets up EMLPEOPLE with FIRSTNAME and a computed GREETING column. It also adds
// responder 2 with '=' as its field separator, and one rule that belongs to responder 3.
class EmailExtractWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableDesign(db.dm().dbFBAuto)
            .createTable("PEOPLE", defaultFieldRows() + QList<FieldRow>{{"FIRSTNAME", FieldTypes::Char, 30, 0, false,
                                                                           false, false}});
        // The computed column exists so the tests can show that the column list leaves it out.
        db.exec("ALTER TABLE EMLPEOPLE ADD GREETING COMPUTED BY ('Dear ' || FIRSTNAME)");
        db.exec("INSERT INTO TBLAUTORESPONSE (ID, TITLE, TBLNAME, EMAILFLDSEP) VALUES (2, 'News', 'EMLPEOPLE', '=')");
        // This rule belongs to responder 3, so the window for responder 2 must not show it.
        db.exec("INSERT INTO TBLAUTOEXTRACT (ID, IDRESPONSE, EMAILTXT, FLDNAME, INCLUDE) "
                "VALUES (90, 3, 'Other', 'EMAIL', 0)");
    }

    // Rules of responder 2 as "EMAILTXT>FLDNAME:INCLUDE", by ID.
    QString storedRules()
    {
        // LIST joins the rules in ID order, taken from the ordered subquery. With no rules the
        // result reads as "", which the delete test relies on.
        return db.scalar("SELECT LIST(TRIM(EMAILTXT) || '>' || COALESCE(TRIM(FLDNAME), '') || ':' || INCLUDE, ' ') "
                         "FROM (SELECT * FROM TBLAUTOEXTRACT WHERE IDRESPONSE = 2 ORDER BY ID)")
            .toString();
    }

    // Runs the window through the editors' interface; drive() acts on it
    // while it is open and must close it.
    QString runWindow(const std::function<void(TfrmEmailExtract&)>& drive, const QString& delimiter = "=")
    {
        // handed is passed to runEmailExtractEditor. The test reads the delimiter back from it
        // after the window closes.
        QString handed = delimiter;
        // runEmailExtractEditor blocks while its modal window is open. The zero-delay timer fires
        // inside that modal loop, so drive() acts on the open window. Capturing by reference is
        // sound because this function waits for the editor to return.
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<TfrmEmailExtract*>(QApplication::activeModalWidget());
            if (!window) {
                ADD_FAILURE() << "the rules window is not open";
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            drive(*window);
            // Lets a close requested by drive() take effect before the visibility check.
            QCoreApplication::processEvents();
            if (window->isVisible()) {
                ADD_FAILURE() << "the window was left open";
                // Closing here ends the modal loop, so a faulty drive() fails the test instead of
                // hanging it.
                window->close();
            }
        });
        runEmailExtractEditor(db.dm(), nullptr, 2, "EMLPEOPLE", handed);
        return handed;
    }

    test::TestDatabase db;
    test::AnsweredBoxes boxes;
};

TEST_F(EmailExtractWindow, ANewRuleTypedInIsSavedOnCloseWithTheDelimiterHandedBack)
{
    const QString delimiter = runWindow([](TfrmEmailExtract& w) {
        EXPECT_EQ(w.windowTitle(), "Email information extraction");
        // Responder 3's rule is in the table but is filtered out, so the grid starts empty.
        EXPECT_EQ(w.fibAutoExtract->rowCount(), 0); // another responder's rule is not shown
        EXPECT_EQ(w.edtFldSep->text(), "=");
        QTableView* view = w.cxGridExtract->view();
        const int emailText = w.fibAutoExtract->fieldIndex("EMAILTXT");
        EXPECT_EQ(view->model()->headerData(emailText, Qt::Horizontal).toString(), "Email form field");
        EXPECT_TRUE(view->isColumnHidden(w.fibAutoExtract->fieldIndex("ID")));

        // New fills INCLUDE with 1 and IDRESPONSE with 2, and starts editing the first column. The
        // focused widget may be a child of the combo box editor, so its parent is also tried.
        w.btnNew->click();
        EXPECT_EQ(w.fibAutoExtract->fieldValue("INCLUDE").toInt(), 1);
        EXPECT_EQ(w.fibAutoExtract->fieldValue("IDRESPONSE").toInt(), 2);
        QWidget* focused = QApplication::focusWidget();
        auto* label = qobject_cast<QComboBox*>(focused);
        if (!label && focused)
            label = qobject_cast<QComboBox*>(focused->parentWidget());
        ASSERT_NE(label, nullptr) << "New did not start typing in the first column: "
                                  << (focused ? focused->metaObject()->className() : "nothing");
        EXPECT_EQ(label->itemText(0), "*email subject");
        test::typeIntoCell("Name");
        // The FLDNAME cell is edited through a combo box that lists the table's columns.
        const QModelIndex field = view->model()->index(0, w.fibAutoExtract->fieldIndex("FLDNAME"));
        view->setCurrentIndex(field);
        view->edit(field);
        auto* columns = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(columns, nullptr);
        columns->setCurrentText("FIRSTNAME");
        w.edtFldSep->setText(":");
        w.btnClose->click();
    });
    // Closing saves the typed rule and hands back the separator typed into edtFldSep.
    EXPECT_EQ(delimiter, ":");
    EXPECT_EQ(storedRules(), "Name>FIRSTNAME:1");
    EXPECT_EQ(db.scalar("SELECT ID FROM TBLAUTOEXTRACT WHERE IDRESPONSE = 2").toInt(), 2); // the generator's first
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(EmailExtractWindow, FieldListHoldsExactlyTheStoredColumnsAndTokensAreStoredAsListed)
{
    runWindow([](TfrmEmailExtract& w) {
        // The list holds only stored columns: the computed GREETING is left out.
        EXPECT_EQ(w.fieldNames(), (QStringList{"ID", "STATUS", "EMAIL", "FOLLOWUPDATE", "FOLLOWUP", "FIRSTNAME"}));
        QAbstractItemModel* rules = w.cxGridExtract->view()->model();
        const int text = w.fibAutoExtract->fieldIndex("EMAILTXT");
        const int field = w.fibAutoExtract->fieldIndex("FLDNAME");
        // Each email token is written through the model and saved, and they are stored in the
        // order emailTokens() lists them.
        for (const QString& token : TfrmEmailExtract::emailTokens()) {
            w.btnNew->click();
            const int row = w.fibAutoExtract->currentRow();
            rules->setData(rules->index(row, text), token);
            rules->setData(rules->index(row, field), "EMAIL");
            w.btnSave->click();
        }
        // A rule started and left empty is not stored.
        w.btnNew->click();
        // Escape on the empty new rule must store nothing and must close the window, or runWindow
        // reports it was left open.
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    EXPECT_EQ(storedRules(), "*email subject>EMAIL:1 *email address>EMAIL:1 *email date>EMAIL:1 *email text>EMAIL:1");
}

// The stored rule names X, which is not a column of EMLPEOPLE. The column editor opens with no
// item selected (index -1), and Enter without a choice keeps X.
TEST_F(EmailExtractWindow, ARuleNamingNoColumnKeepsItWhenItsCellIsOnlyVisited)
{
    db.exec("INSERT INTO TBLAUTOEXTRACT (ID, IDRESPONSE, EMAILTXT, FLDNAME, INCLUDE) VALUES (50, 2, 'City', 'X', 1)");
    runWindow([](TfrmEmailExtract& w) {
        QTableView* view = w.cxGridExtract->view();
        const QModelIndex field = view->model()->index(0, w.fibAutoExtract->fieldIndex("FLDNAME"));
        view->setCurrentIndex(field);
        view->edit(field);
        auto* columns = qobject_cast<QComboBox*>(QApplication::focusWidget());
        ASSERT_NE(columns, nullptr);
        EXPECT_EQ(columns->currentIndex(), -1);
        QTest::keyClick(columns, Qt::Key_Return);
        w.btnClose->click();
    });
    EXPECT_EQ(storedRules(), "City>X:1");
}

TEST_F(EmailExtractWindow, DeleteAsksAndRemovesOnlyOnYes)
{
    db.exec("INSERT INTO TBLAUTOEXTRACT (ID, IDRESPONSE, EMAILTXT, FLDNAME, INCLUDE) VALUES (50, 2, 'City', 'X', 1)");
    // The window runs twice, once answered No and once Yes. Each run shows one delete question,
    // which defaults to No.
    for (const int answer : {int(MsgResult::No), int(MsgResult::Yes)}) {
        boxes.answer = answer;
        runWindow([](TfrmEmailExtract& w) {
            ASSERT_EQ(w.fibAutoExtract->rowCount(), 1);
            // The current cell is set on row 0, column 2, so the delete applies to the one stored
            // rule.
            w.cxGridExtract->view()->setCurrentIndex(w.cxGridExtract->view()->model()->index(0, 2));
            w.btnDelete->click();
            w.btnClose->click();
        });
        EXPECT_EQ(storedRules(), answer == MsgResult::No ? "City>X:1" : "");
    }
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown.at(0).content, "Delete selected record. Are you sure");
    EXPECT_EQ(boxes.shown.at(0).defaultButton, MsgDefault::No);
}

} // namespace
