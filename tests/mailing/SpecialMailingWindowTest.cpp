// Special mailings: numbered -1, -2, -3 as they are written and listed
// oldest first; a new one opens the editor and then the send window; the
// window's grids, the history of the selected mailing only, its buttons,
// and the commands the main window gets.
#include "MailingCommands.h"
#include "MailingTestSupport.h"
#include "MessageBox.h"
#include "WindowCommands.h"
#include "ufrmSpecialMailing.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QUuid>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace mox::test {
namespace {

// One recorded call to a window hook: the responder id, the mailing number and the skip flag it
// was given. The editor hook takes no skip flag, so its entries always hold false. The defaulted
// equality lets EXPECT_EQ compare whole QLists of calls in order.
struct Opened {
    int responderId;
    int followUpNo;
    bool skip;
    bool operator==(const Opened&) const = default;
};

// Each test gets an EMLNEWS list table, one responder, a recorded message box for every box shown,
// and two window hooks that log their calls into editorOpened and sendOpened.
class SpecialMailings : public MailingFixture {
protected:
    SpecialMailings()
    {
        // The earlier responder is kept so the destructor can put it back. Each box is appended to
        // boxes and answered Ok, so a test can assert that no box was shown.
        previous_ = SetMessageBoxResponder([this](const MessageBoxRequest& request) {
            boxes.append(request);
            return int(MsgResult::Ok);
        });
        createListTable("EMLNEWS");
        ResponderSetup setup;
        addResponder(setup);
        // Windows that stand in for the editor (creating the row, as the
        // editor does) and for the send window.
        windows.responseEditor = [this](TdmFIB& dm, QWidget*, int responderId, int number) {
            // Besides logging the call, the editor hook writes the TBLRESPONDER row that the list
            // window later reads. Title and subject are built from -number, so mailing -2 becomes
            // 'Mailing 2' and 'Subject 2'.
            editorOpened.append({responderId, number, false});
            ExecCommitted(dm, QStringLiteral("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE, SUBJECT, "
                                             "FOLLOWWHEN, DELAY) VALUES (GEN_ID(GEN_RESPONDER, 1), %1, %2, "
                                             "'Mailing %3', 'Subject %3', 0, 0)")
                                  .arg(responderId)
                                  .arg(number)
                                  .arg(-number));
        };
        // Only records the call; skip is what tells a new mailing (false) from a restart (true).
        windows.sendMailing = [this](TdmFIB&, QWidget*, int responderId, int number, bool skip) {
            sendOpened.append({responderId, number, skip});
        };
    }
    ~SpecialMailings() override { SetMessageBoxResponder(previous_); }

    // Collects the trimmed text of every row under each shown column whose header equals caption.
    // A hidden column with the same caption adds nothing, and no match gives an empty list.
    static QStringList column(const QTableView* grid, const QString& caption)
    {
        const QAbstractItemModel* model = grid->model();
        QStringList values;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() != caption || grid->isColumnHidden(c))
                continue;
            for (int r = 0; r < model->rowCount(); ++r)
                values << model->index(r, c).data().toString().trimmed();
        }
        return values;
    }

    // Walks the visual positions and maps each one to its logical column through the header, so
    // the captions come out in on-screen order, hidden columns left out.
    static QStringList shownCaptions(const QTableView* grid)
    {
        QStringList captions;
        const QAbstractItemModel* model = grid->model();
        for (int visual = 0; visual < model->columnCount(); ++visual) {
            const int c = grid->horizontalHeader()->logicalIndex(visual);
            if (!grid->isColumnHidden(c))
                captions << model->headerData(c, Qt::Horizontal).toString();
        }
        return captions;
    }

    // Adds one history row for responder 2 under the given follow-up number. A fresh upper-case
    // UUID without braces is the ID, so repeated calls never clash on the key.
    void addHistory(int followUpNo, const QString& email, const QString& when, const QString& result)
    {
        db.exec(QStringLiteral("INSERT INTO TBLEMAILHISTORY (ID, EMAIL, DATESENT, RESPONSEID, FOLLOWUP, SENDRESULT) "
                               "VALUES ('%1', '%2', '%3', 2, %4, '%5')")
                    .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), email, when)
                    .arg(followUpNo)
                    .arg(result));
    }

    // The hooks passed to RunNewSpecialMailing. A test can copy them onto a window or clear one to
    // nullptr.
    NewSpecialMailingWindows windows;
    QList<Opened> editorOpened;
    QList<Opened> sendOpened;
    QList<MessageBoxRequest> boxes;

private:
    MessageBoxResponder previous_;
};

TEST_F(SpecialMailings, NewMailingsAreNumberedDownwardsAndEachOpensTheEditorThenTheSendWindow)
{
    // Three new mailings on responder 2 take -1, -2 and -3 in turn, each logging an editor call
    // and then a send call with skip false.
    for (int i = 0; i < 3; ++i)
        RunNewSpecialMailing(db.dm(), nullptr, 2, windows);
    EXPECT_EQ(editorOpened, (QList<Opened>{{2, -1, false}, {2, -2, false}, {2, -3, false}}));
    EXPECT_EQ(sendOpened, (QList<Opened>{{2, -1, false}, {2, -2, false}, {2, -3, false}}));
    // The sequence's own messages do not change the numbering.
    addMessage(2, SequenceMessage{});
    // RunNewSpecialMailing returns the number it used. A positive sequence message sits beside -1
    // to -3 and the next number is still -4.
    EXPECT_EQ(RunNewSpecialMailing(db.dm(), nullptr, 2, windows), -4);

    // The send window opens even when the editor left no message behind.
    windows.responseEditor = nullptr;
    // No editor means no row is written for -5, yet the number is still taken and the send window
    // opens for it.
    EXPECT_EQ(RunNewSpecialMailing(db.dm(), nullptr, 2, windows), -5);
    EXPECT_EQ(sendOpened.last(), (Opened{2, -5, false}));
}

TEST_F(SpecialMailings, ListsOldestFirstWithTheHistoryOfTheSelectedMailingOnly)
{
    for (int i = 0; i < 3; ++i)
        RunNewSpecialMailing(db.dm(), nullptr, 2, windows);
    addMessage(2, SequenceMessage{});
    // The two rows for -2 go in newest first, so their order on screen has to come from the sort,
    // not from insertion. The row under follow-up 1 belongs to the sequence and must never show.
    addHistory(-2, "late@example.com", "2026-03-02 10:00:00", "OK");
    addHistory(-2, "early@example.com", "2026-03-01 09:00:00", "550 refused");
    addHistory(-1, "other@example.com", "2026-02-01 09:00:00", "OK");
    addHistory(1, "sequence@example.com", "2026-02-01 09:00:00", "OK");

    TfrmSpecialMailing window(db.dm());
    window.OpenMailings(2);
    EXPECT_EQ(window.windowTitle(), "Special Mailings");
    EXPECT_EQ(window.lblTitle->text(), "News");
    EXPECT_EQ(shownCaptions(window.cxGridMailings), (QStringList{"Email Title", "Email Subject"}));
    // Mailings -1, -2 and -3 show as Mailing 1, 2 and 3, which is oldest first.
    EXPECT_EQ(column(window.cxGridMailings, "Email Title"), (QStringList{"Mailing 1", "Mailing 2", "Mailing 3"}));
    EXPECT_EQ(column(window.cxGridMailings, "Email Subject"), (QStringList{"Subject 1", "Subject 2", "Subject 3"}));
    // The captions "Email " and "Result " carry a trailing blank, and the lookups below use them
    // exactly.
    EXPECT_EQ(shownCaptions(window.cxGridHistory), (QStringList{"Date sent", "Email ", "Result "}));
    // With the first mailing (-1) selected on opening, only its single history row is shown.
    EXPECT_EQ(column(window.cxGridHistory, "Email "), QStringList{"other@example.com"});

    // Row 1 is mailing -2: its two rows appear by date sent, the earlier first, and the Result
    // column keeps the same order.
    window.cxGridMailings->selectRow(1);
    EXPECT_EQ(column(window.cxGridHistory, "Email "), (QStringList{"early@example.com", "late@example.com"}));
    EXPECT_EQ(column(window.cxGridHistory, "Result "), (QStringList{"550 refused", "OK"}));
    window.cxGridMailings->selectRow(2);
    // Mailing -3 has no history, and the follow-up 1 row never leaks into any mailing's list.
    EXPECT_TRUE(column(window.cxGridHistory, "Email ").isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(SpecialMailings, ButtonsOpenTheSelectedMailingAndAreDisabledWithoutOne)
{
    // A responder with no mailings leaves nothing selected, so both buttons start disabled.
    TfrmSpecialMailing empty(db.dm());
    empty.OpenMailings(2);
    EXPECT_FALSE(empty.btnRestartMail->isEnabled());
    EXPECT_FALSE(empty.btnContents->isEnabled());

    RunNewSpecialMailing(db.dm(), nullptr, 2, windows);
    RunNewSpecialMailing(db.dm(), nullptr, 2, windows);
    // The two runs above logged calls; clearing leaves only what the buttons cause.
    editorOpened.clear();
    sendOpened.clear();
    TfrmSpecialMailing window(db.dm());
    // The window calls its own hooks, not the fixture's, so both are copied on.
    window.openResponseEditor = windows.responseEditor;
    window.openSendMailing = windows.sendMailing;
    window.OpenMailings(2);
    EXPECT_TRUE(window.btnRestartMail->isEnabled());
    EXPECT_TRUE(window.btnContents->isEnabled());
    window.cxGridMailings->selectRow(1);
    // Restart on row 1 opens the send window for -2 with skip true.
    window.btnRestartMail->click();
    EXPECT_EQ(sendOpened, (QList<Opened>{{2, -2, true}}));
    // This editor hook only records, so Contents does not insert a second row for -2.
    window.openResponseEditor = [&](TdmFIB&, QWidget*, int responderId, int number) {
        editorOpened.append({responderId, number, false});
    };
    window.btnContents->click();
    EXPECT_EQ(editorOpened, (QList<Opened>{{2, -2, false}}));
}

TEST_F(SpecialMailings, CommandsJoinTheMainWindow)
{
    WindowCommands commands;
    registerMailingCommands(commands);
    // The send command belongs on the Process page and asks for the lists to be reloaded. The link
    // command sits among kLinkAnchors. Both must carry an open action.
    const WindowCommand* send = commands.find("Process_email");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->caption, "Send email to list...");
    EXPECT_EQ(send->page, "Process");
    EXPECT_TRUE(send->reloadsLists);
    EXPECT_TRUE(bool(send->open));
    const WindowCommand* link = commands.find("specialmail");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->page, kLinkAnchors);
    EXPECT_TRUE(bool(link->open));
}

} // namespace
} // namespace mox::test
