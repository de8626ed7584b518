// Figures of the list maintenance window (offscreen) on a list table of
// 100,000 rows: opening to the first screen, scrolling to the last row,
// filtering in the database, the bookmark's jump back, and a new row.
#include "BenchSupport.h"

#include "DatasetGrid.h"
#include "MessageBox.h"
#include "TableDesign.h"
#include "TableDesignStatements.h"
#include "ufrmMaintainList.h"

#include "Query.h"
#include "TdmFIB.h"
#include "Transaction.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace mox;
using namespace mox::bench;

namespace {

// The row count the EXECUTE BLOCK below fills; the figure labels spell out 100,000 as text, so
// they go stale if this changes.
constexpr int kRows = 100000;

// Every question from the data module gets the same fixed answer without a dialog, and an inform
// is printed only when its instruction is "ERROR", so nothing waits for a user during the run.
DataModuleDialogs quiet()
{
    DataModuleDialogs dialogs;
    dialogs.ask = [](const QString&, const QString&) { return 6; };
    dialogs.inform = [](const QString& instruction, const QString& content) {
        if (instruction == QLatin1String("ERROR"))
            std::printf("%s\n", qPrintable(content));
    };
    return dialogs;
}

// EMLBIG as the designer makes it (unique address index), with FIRST_NAME
// and CITY; every hundredth row lives in "Riverton". The rows are made by
// the engine in one statement and one transaction.
void fillList(TdmFIB& dm)
{
    // The INSERT below names EMLBIG, so it relies on the table designer turning "BIG" into that
    // table name.
    TableDesign(dm.dbFBAuto)
        .createTable("BIG", defaultFieldRows()
                                + QList<FieldRow>{{"FIRST_NAME", FieldTypes::Char, 40, 0, false, false, false},
                                                  {"CITY", FieldTypes::Char, 40, 0, false, false, false}});
    Transaction t(dm.dbFBAuto, TransactionKind::ReadCommittedWait);
    t.start();
    Query::ExecuteImmediate(
        t, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                          "INSERT INTO EMLBIG (ID, STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP, FIRST_NAME, CITY) "
                          "VALUES (UUID_TO_CHAR(GEN_UUID()), 0, 'person' || LPAD(:I, 7, '0') || '@list.test', "
                          "CURRENT_DATE + MOD(:I, 30), 1, 'Anna', IIF(MOD(:I, 100) = 0, 'Riverton', 'Springfield')); "
                          "I = I + 1; END END")
               .arg(kRows));
    // The rows become visible to the window's own transactions only once this commit is done.
    t.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is chosen only when there is no display, and setenv with 0 keeps any
    // QT_QPA_PLATFORM the caller already set.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Mox Auto Responder");
    // Any message box the window raises returns at once: Yes when Yes is offered, otherwise Ok.
    SetMessageBoxResponder([](const MessageBoxRequest& r) {
        if (r.instruction == QLatin1String("ERROR"))
            std::printf("%s\n", qPrintable(r.content));
        return r.buttons.testFlag(MsgButton::Yes) ? MsgResult::Yes : MsgResult::Ok;
    });
    QTemporaryDir dir;
    // dm is declared after dir, so it is destroyed first and is gone before the temporary
    // directory holding its database is removed.
    TdmFIB dm(dir.path() + "/", quiet());
    if (!dm.DataModuleCreate())
        return 1;
    Stopwatch clock;
    fillList(dm);
    figure("make a list table of 100,000 rows (one statement)", clock.ms(), "ms");

    // The memory figures below are differences from this reading, taken before the window exists.
    const long before = residentKiB();
    clock.restart();
    auto window = std::make_unique<TfrmMaintainList>(dm);
    window->show();
    // One round of events lets the first screen paint before the clock is read.
    QApplication::processEvents();
    const double openMs = clock.ms();
    QTableView* view = window->gridEmails->view();
    QAbstractItemModel* rows = view->model();
    figure("open the window on 100,000 rows: first screen shown", openMs, "ms");
    // The model's row count is what the grid has fetched so far, not the size of the table.
    figure("  rows fetched for it", rows->rowCount(), "rows");
    figure("  memory added", (residentKiB() - before) / 1024.0, "MiB");

    clock.restart();
    for (int page = 0; page < 10; ++page) {
        // Reaching the scroll bar's maximum lets the view ask the model for more rows, so the
        // maximum can grow between the ten rounds.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    figure("scroll down ten times to the bottom of what is fetched", clock.ms(), "ms");
    figure("  rows fetched by then", rows->rowCount(), "rows");

    // Row 6, column 3 becomes current and is bookmarked, so the later jump back has a target near
    // the top.
    view->setCurrentIndex(rows->index(5, 2));
    window->gridEmails->setBookmark();
    clock.restart();
    window->gridEmails->last();
    QApplication::processEvents();
    figure("navigator 'last': scrolled to the last row, all fetched", clock.ms(), "ms");
    figure("  rows in the grid", rows->rowCount(), "rows");
    figure("  memory added since opening", (residentKiB() - before) / 1024.0, "MiB");

    clock.restart();
    window->gridEmails->gotoBookmark();
    QApplication::processEvents();
    figure("go to a bookmark near the top (all rows fetched)", clock.ms(), "ms");

    const struct {
        const char* label;
        const char* text;
    } filters[] = {
        {"filter 'Riverton' (1,000 rows match): first screen", "Riverton"},
        {"filter 'person0099999' (one row, the last address)", "person0099999"},
        {"filter 'nobody' (no row matches: a full scan)", "nobody"},
        {"clear the filter: first screen of all rows again", ""},
    };
    // Each filter is timed up to the first repaint, and the row count shows how much of the match
    // it fetched; the empty text clears the filter.
    for (const auto& f : filters) {
        clock.restart();
        window->gridEmails->applyFilter(QString::fromLatin1(f.text));
        QApplication::processEvents();
        figure(f.label, clock.ms(), "ms");
        figure("  rows fetched", rows->rowCount(), "rows");
    }

    // The last Riverton row is row 99,900 of all; cleared, the filter
    // leaves only the first screen fetched.
    window->gridEmails->applyFilter("Riverton");
    window->gridEmails->last();
    window->gridEmails->setBookmark();
    window->gridEmails->applyFilter("");
    clock.restart();
    window->gridEmails->gotoBookmark();
    QApplication::processEvents();
    // The bookmark lies past the first screen, so the jump has to fetch rows up to it.
    figure("go to a bookmark on row 99,901 (fetching up to it)", clock.ms(), "ms");

    // Back to the first screen only.
    window->gridEmails->applyFilter("Riverton");
    // Applying a filter and clearing it again leaves only the first screen fetched, so New starts
    // from a partial fetch.
    window->gridEmails->applyFilter("");
    clock.restart();
    window->btnNew->click();
    QApplication::processEvents();
    figure("New on 100,000 rows (the rest fetched first)", clock.ms(), "ms");
    window->btnCancel->click();

    clock.restart();
    // Both the close and the destruction of the window fall inside the timed span.
    window->close();
    window.reset();
    figure("close the window", clock.ms(), "ms");
    figure("peak resident memory of the benchmark", peakResidentKiB() / 1024.0, "MiB");
    return 0;
}
