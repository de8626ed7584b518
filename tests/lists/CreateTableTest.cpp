// The list table designer window driven offscreen: the grid typed into,
// the questions and messages it shows, and what it leaves in the database.
#include "DesignerTestSupport.h"
#include "TestDatabase.h"

#include "FieldGridModel.h"
#include "FieldGridView.h"
#include "ufrmCreateTable.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace mox;
using Col = FieldGridModel::Column;

namespace {

// Each test gets a fresh create window on a fresh test database, with every message box answered
// by the boxes fixture.
class CreateTableWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmCreateTable>(db.dm());
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // True only when exactly one relation has that name.
    bool tableExists(const QString& table)
    {
        return db.scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + table + "'").toInt() == 1;
    }
    // Adds a field from the grid as a user would: name, type and size typed
    // in turn, Enter moving from cell to cell.
    void addFieldByKeyboard(const QString& name, const QString& type, int size)
    {
        window->btnAddField->click();
        test::typeIntoCell(name);
        auto* typeBox = qobject_cast<QComboBox*>(QApplication::focusWidget());
        // A fatal assertion here returns only from this helper, not from the calling test.
        ASSERT_NE(typeBox, nullptr) << "Enter did not move on to the type";
        typeBox->setCurrentText(type);
        QTest::keyClick(typeBox, Qt::Key_Return);
        // Only types with a size move the focus to a spin box. For others, such as Memo, the size
        // argument is ignored.
        if (auto* sizeBox = qobject_cast<QSpinBox*>(QApplication::focusWidget())) {
            sizeBox->setValue(size);
            QTest::keyClick(sizeBox, Qt::Key_Return);
        }
    }
    // Space on the current cell toggles its check box, as a keyboard user would.
    void checkBox(int row, int column)
    {
        window->cxGridFields->setCurrentIndex(window->fields->index(row, column));
        QTest::keyClick(window->cxGridFields, Qt::Key_Space);
    }

    test::TestDatabase db;
    test::AnsweredBoxes boxes;
    std::unique_ptr<TfrmCreateTable> window;
};

TEST_F(CreateTableWindow, AFieldTypedIntoTheGridEndsUpInTheCreatedTable)
{
    EXPECT_EQ(window->windowTitle(), "Create Table");
    // The grid starts with the five default rows, which cannot be edited.
    EXPECT_EQ(window->fields->rowCount(), 5);
    // The name is shown upper case both when typed key by key and when set in one piece.
    QTest::keyClicks(window->edtTableName, "customers");
    EXPECT_EQ(window->edtTableName->text(), "CUSTOMERS");
    window->edtTableName->setText("customers"); // pasted
    EXPECT_EQ(window->edtTableName->text(), "CUSTOMERS");

    // The new row is row 5. Its name is upper-cased, and checking the index cell sets its index
    // flag.
    addFieldByKeyboard("city", "Char", 30);
    checkBox(5, Col::colFieldIndex);
    EXPECT_EQ(window->fields->fieldRows().at(5), (FieldRow{"CITY", "Char", 30, 0, true, false, false}));

    // The table is stored as EMLCUSTOMERS. The question defaults to No, and the dialog ends
    // Accepted.
    window->btnCreateTable->click();
    EXPECT_EQ(boxes.contents(), (QStringList{"This will create your new table\r\rDo you wish to continue",
                                             "Table EMLCUSTOMERS has been created"}));
    EXPECT_EQ(boxes.shown.at(0).defaultButton, MsgDefault::No);
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->createdTable(), std::optional<QString>("EMLCUSTOMERS"));
    // A Char field of size 30 is stored with the STR30 domain, and the checked index gets the name
    // EMLCUSTOMERS04.
    EXPECT_EQ(db.scalar("SELECT TRIM(RDB$FIELD_SOURCE) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                        "'EMLCUSTOMERS' AND RDB$FIELD_NAME = 'CITY'")
                  .toString(),
              "STR30");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'EMLCUSTOMERS04'").toInt(), 1);
}

// Each case is one refused design and the boxes it should show. A blank name gets no box at all,
// and "MY LIST" gets one message and no question. "FINE" answered No gets only the question. A
// nameless row gets the question and then an error.
TEST_F(CreateTableWindow, RefusedDesignsAreExplainedAndTheWindowStaysOpen)
{
    struct Case {
        const char* typedName;
        bool namelessRow;
        int answer;
        QStringList said;
    } cases[] = {
        {"   ", false, MsgResult::Yes, {}},
        {"MY LIST", false, MsgResult::Yes, {}}, // checked below: one message, no question
        {"FINE", false, MsgResult::No, {"This will create your new table\r\rDo you wish to continue"}},
        {"FINE", true, MsgResult::Yes,
         {"This will create your new table\r\rDo you wish to continue",
          "Error creating table \r\rA Field name and Field type must be specified"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedName);
        // SetUp is called again for each case. It replaces the window, which destroys the previous
        // one, but it does not reset the recorded boxes, hence the clear.
        SetUp();
        boxes.shown.clear();
        boxes.answer = c.answer;
        window->edtTableName->setText(c.typedName);
        if (c.namelessRow) {
            window->btnAddField->click();
            // Enter on the empty name editor leaves the name empty. The type and size are then set
            // through the model directly on row 5.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // leaves the name empty
            window->fields->setData(window->fields->index(5, Col::colFieldType), FieldTypes::Char);
            window->fields->setData(window->fields->index(5, Col::colFieldSize), 7);
        }
        window->btnCreateTable->click();
        if (QString(c.typedName) == "MY LIST") {
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_TRUE(boxes.shown.at(0).content.startsWith("The table name \"MY LIST\" cannot be used."));
        } else {
            EXPECT_EQ(boxes.contents(), c.said);
        }
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->createdTable().has_value());
    }
    // None of the refused designs left an EML table behind.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'EML'").toInt(), 0);
    // The nameless row's domain was made before the rows were refused.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'STR07'").toInt(), 1);
}

// Row 2 is a default row, so Remove neither asks nor removes anything.
TEST_F(CreateTableWindow, OnlyUserRowsCanBeRemovedAndAMemoRowTakesNoIndex)
{
    window->cxGridFields->setCurrentIndex(window->fields->index(2, Col::colFieldName));
    window->btnRemove->click();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(window->fields->rowCount(), 5);

    // Memo has no size, so only the name and type are typed. Checking the index cell of a Memo row
    // leaves index false.
    addFieldByKeyboard("NOTE", "Memo", 0);
    checkBox(5, Col::colFieldIndex);
    EXPECT_FALSE(window->fields->fieldRows().at(5).index);

    // Answered No, the row stays. Answered Yes, it goes. Both attempts show the same question.
    boxes.answer = MsgResult::No;
    window->btnRemove->click();
    EXPECT_EQ(window->fields->rowCount(), 6);
    boxes.answer = MsgResult::Yes;
    window->btnRemove->click();
    EXPECT_EQ(window->fields->rowCount(), 5);
    EXPECT_EQ(boxes.contents(), (QStringList{"Delete selected field", "Delete selected field"}));
}

} // namespace
