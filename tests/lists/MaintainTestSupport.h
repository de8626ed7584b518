/*
 * Shared fixture for the maintenance window tests: each test gets its own TestDatabase, and
 * EMLPEOPLE is created through TableDesign and filled with plain SQL. Tests call createPeople
 * before addPerson and openWindow after the rows are in place, so the window lists them when it
 * opens. The static helpers read what the grid's view shows, looking up columns by the dataset's
 * field index, and boxes records the message boxes the tests then check.
 */
#pragma once
// What the maintenance window tests share: a database with list tables
// made by the designer, and the window shown offscreen.
#include "DesignerTestSupport.h"
#include "TestDatabase.h"

#include "DatasetGrid.h"
#include "MaintainedList.h"
#include "TableDesign.h"
#include "TableDesignStatements.h"
#include "ufrmMaintainList.h"

#include "Dataset.h"
#include "DatasetModel.h"

#include <QComboBox>
#include <QPushButton>
#include <QTableView>

#include <memory>

namespace mox::test {

class MaintainListFixture : public ::testing::Test {
protected:
    // EMLPEOPLE: the five fixed columns and FIRST_NAME.
    void createPeople()
    {
        // createTable adds the EML prefix, so PEOPLE becomes EMLPEOPLE; FIRST_NAME is an unindexed
        // 30-character Char.
        TableDesign(db.dm().dbFBAuto)
            .createTable("PEOPLE", defaultFieldRows() + QList<FieldRow>{{"FIRST_NAME", FieldTypes::Char, 30, 0, false,
                                                                           false, false}});
    }

    void addPerson(const QString& id, const QString& email, const QString& firstName, const QString& due = "NULL")
    {
        // Quotes in email and firstName are doubled to fit the SQL literal. due is inserted
        // unquoted, so it must already be an SQL expression such as NULL. STATUS and FOLLOWUP are
        // set to 0.
        db.exec(QStringLiteral("INSERT INTO EMLPEOPLE (ID, STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP, FIRST_NAME) "
                               "VALUES ('%1', 0, '%2', %3, 0, '%4')")
                    .arg(id, QString(email).replace("'", "''"), due, QString(firstName).replace("'", "''")));
    }

    std::unique_ptr<TfrmMaintainList> openWindow()
    {
        // Waiting for exposure lets tests check visibility and send keys to the focused widget;
        // the unique_ptr destroys the window when the test ends.
        auto window = std::make_unique<TfrmMaintainList>(db.dm());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    static QAbstractItemModel* rows(TfrmMaintainList& w) { return w.gridEmails->view()->model(); }
    // The dataset's field index is used as the view column; for example EMAIL, the third fixed
    // column, is 2.
    static int column(TfrmMaintainList& w, const QString& field) { return w.emails().dataset().fieldIndex(field); }
    static QString cell(TfrmMaintainList& w, int row, const QString& field)
    {
        return rows(w)->index(row, column(w, field)).data().toString();
    }
    // The addresses shown, in order.
    static QStringList addresses(TfrmMaintainList& w)
    {
        QStringList shown;
        for (int row = 0; row < rows(w)->rowCount(); ++row)
            shown.append(cell(w, row, "EMAIL"));
        return shown;
    }
    static bool buttonsEnabled(TfrmMaintainList& w)
    {
        // True only when all four buttons are enabled; buttonsDisabled needs all four disabled, so
        // a mixed state makes both false.
        return w.btnNew->isEnabled() && w.btnCancel->isEnabled() && w.btnSave->isEnabled() && w.btnDelete->isEnabled();
    }
    static bool buttonsDisabled(TfrmMaintainList& w)
    {
        return !w.btnNew->isEnabled() && !w.btnCancel->isEnabled() && !w.btnSave->isEnabled()
            && !w.btnDelete->isEnabled();
    }

    TestDatabase db;
    // Records each message box shown, with its icon and instruction, so tests can count and
    // inspect them.
    AnsweredBoxes boxes;
};

} // namespace mox::test
