// The alteration designer window driven offscreen over a table the list
// table designer made.
#include "DesignerTestSupport.h"
#include "TestDatabase.h"

#include "FieldGridModel.h"
#include "FieldGridView.h"
#include "TableDesign.h"
#include "ufrmAlterTable.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace mox;
using Col = FieldGridModel::Column;

namespace {

// Each test first creates CUSTOMERS through TableDesign: the default rows plus an unindexed
// Boolean VIP field. It then opens the alteration window on the EML-prefixed table that results.
class AlterTableWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TableDesign(db.dm().dbFBAuto)
            .createTable("CUSTOMERS", defaultFieldRows() + QList<FieldRow>{{"VIP", FieldTypes::Boolean, 0, 0, false,
                                                                              false, false}});
        // The window is given the stored table name. The tests read "EMLCUSTOMERS" back from the
        // label and the messages.
        window = std::make_unique<TfrmAlterTable>(db.dm(), "EMLCUSTOMERS");
        window->show();
        window->activateWindow();
        // A fatal assertion in SetUp stops the test before its body runs if the offscreen window
        // never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The structure is loaded once the window has been painted.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->fields->rowCount() > 0; }, 5000));
    }

    // Members are destroyed in reverse order. The window goes first, then boxes puts the earlier
    // message box responder back, and the database goes last.
    test::TestDatabase db;
    test::AnsweredBoxes boxes;
    std::unique_ptr<TfrmAlterTable> window;
};

TEST_F(AlterTableWindow, ShowsThePresentColumnsAndAddsATypedFieldWithTheNextIndexName)
{
    EXPECT_EQ(window->windowTitle(), "Add new fields");
    EXPECT_EQ(window->lblTableName->text(), "EMLCUSTOMERS");
    const QList<FieldRow> shown = window->fields->fieldRows();
    // The six rows are the five default rows plus VIP.
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown.at(1), (FieldRow{"STATUS", "Integer", 4, 0, false, false, true}));
    EXPECT_EQ(shown.at(5).type, "Boolean");
    EXPECT_EQ(window->fields->index(5, Col::colFieldType).data().toString(), "Boolean");
    window->FormPaint(); // a second paint loads nothing more
    EXPECT_EQ(window->fields->rowCount(), 6);

    // The name cell is typed, and Enter moves to the type combo box. Date/Time is picked there,
    // and Enter ends that cell. Space on the index cell of new row 6 then checks it.
    window->btnAddField->click();
    test::typeIntoCell("region");
    auto* typeBox = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(typeBox, nullptr);
    typeBox->setCurrentText("Date/Time");
    QTest::keyClick(typeBox, Qt::Key_Return);
    window->cxGridFields->setCurrentIndex(window->fields->index(6, Col::colFieldIndex));
    QTest::keyClick(window->cxGridFields, Qt::Key_Space);

    // The boxes fixture answers the confirmation with Yes, so the alteration runs and the success
    // message follows.
    window->cxButton1->click();
    EXPECT_EQ(boxes.contents(), (QStringList{"This will add your new fields to the table\r\rDo you wish to continue",
                                             "Table EMLCUSTOMERS has been altered"}));
    EXPECT_TRUE(window->altered());
    // The Date/Time field is stored with the TIMESTAMPVALUE domain. Its index gets the next
    // numbered name after the table's existing ones, EMLCUSTOMERS05.
    EXPECT_EQ(db.scalar("SELECT TRIM(RDB$FIELD_SOURCE) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = "
                        "'EMLCUSTOMERS' AND RDB$FIELD_NAME = 'REGION'")
                  .toString(),
              "TIMESTAMPVALUE");
    EXPECT_EQ(db.scalar("SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS s "
                        "WHERE s.RDB$INDEX_NAME = 'EMLCUSTOMERS05'")
                  .toString(),
              "REGION");
}

// With no new field, the confirmation is still asked, and then the server's refusal is shown. The
// extra length after the "Error creating table" prefix is the server's own text. The table keeps
// its six columns.
TEST_F(AlterTableWindow, AnEmptyAlterationShowsTheServersRefusalAndStaysOpen)
{
    window->cxButton1->click();
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_TRUE(boxes.shown.at(1).content.startsWith("Error creating table \r\r"));
    EXPECT_GT(boxes.shown.at(1).content.size(), QString("Error creating table \r\r").size());
    EXPECT_EQ(boxes.shown.at(1).icon, MsgIcon::Information);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->altered());
    EXPECT_EQ(
        db.scalar("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'EMLCUSTOMERS'").toInt(), 6);
}

// Row 0 is a stored column, so Remove shows no box and leaves the grid unchanged.
TEST_F(AlterTableWindow, OnlyNewFieldsCanBeRemoved)
{
    window->cxGridFields->setCurrentIndex(window->fields->index(0, Col::colFieldName));
    window->btnRemove->click(); // beeps
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(window->fields->rowCount(), 6);

    // The new row can be removed. The box asks first, is answered Yes, and the grid returns to six
    // rows.
    window->btnAddField->click();
    window->btnRemove->click();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.at(0).instruction, "Delete");
    EXPECT_EQ(boxes.shown.at(0).content, "Delete the selected new field\r\rAre you sure");
    EXPECT_EQ(window->fields->rowCount(), 6);
}

} // namespace
