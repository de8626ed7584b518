// Takes the README's pictures of the main window and of the pass window:
// a demonstration database in a temporary program folder, the window shown
// as the program shows it, the screen grabbed. Run under a display (the
// screenshot script starts a virtual one).
//
//   mox_ui_screenshots <output folder>
#include "DatasetGrid.h"
#include "EventWait.h"
#include "MessageBox.h"
#include "ProgramWindows.h"
#include "Query.h"
#include "RecordId.h"
#include "StartupDialogs.h"
#include "TdmFIB.h"
#include "Transaction.h"
#include "ufrmMenu.h"
#include "ufrmFollowUps.h"
#include "ufrmProcessAR.h"
#include "ufrmImportData.h"
#include "ufrmResponsetxt.h"
#include "ufrmSpecialMailing.h"
#include "ufrmsendmailing.h"
#include "ListDesigners.h"
#include "ResponseEditor.h"

#include <QApplication>
#include <QAction>
#include <QDate>
#include <QDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <unistd.h>

using namespace mox;
using mox::test::WaitUntil;

namespace {

// Starts the write transaction if needed, binds each named parameter and commits after every
// statement. Each change is therefore committed before the next call.
void Exec(TdmFIB& dm, const QString& sql, const QList<std::pair<QString, QVariant>>& params = {})
{
    dm.TransWrite.ensureStarted();
    Query q(dm.dbFBAuto, dm.TransWrite);
    q.setSql(sql);
    for (const auto& [name, value] : params)
        q.setParam(name, value);
    q.exec();
    dm.TransWrite.commit();
}

// Hands WaitUntil a condition that never holds, so the call returns only when ms has run out.
void Settle(int ms)
{
    WaitUntil([] { return false; }, ms);
}

// Auto-responders reading the loopback mail rig's mailboxes, messages left
// on the server so that the pictures change nothing there.
void AddResponder(TdmFIB& dm, int id, const QString& title, const QString& table, const QString& mailbox)
{
    // TITLE fills both TITLE and DESCRIPTION. The mailbox address serves as both sender and POP3
    // login, and the password is the mailbox name plus "-secret".
    Exec(dm,
         "INSERT INTO TBLAUTORESPONSE (ID, TITLE, DESCRIPTION, FROMEMAIL, FROMNAME, TBLNAME, FLDSTATUS, FLDEMAIL, "
         "FLDFOLLOWUPDATE, FLDFOLLOWUP, SUBRULE, USUBRULE, SSLVERSION, POP3SERVER, POP3PORTNO, POP3USERNAME, POP3PWD, "
         "POP3AUTH, POP3SSL, POP3MSG, SMTPSERVER, SMTPPORTNO, SMTPAUTH, SMTPSSL, EMAILFLDSEP) VALUES (:ID, :TITLE, "
         ":TITLE, :MAILBOX, 'Velmora Ltd', :TBL, 'STATUS', 'EMAIL', 'FOLLOWUPDATE', 'FOLLOWUP', 'subscribe', "
         "'unsubscribe', 1, '127.0.0.1', 10110, :MAILBOX, :PWD, 1, 1, 1, '127.0.0.1', 10025, 1, 1, ':')",
         {{"ID", id}, {"TITLE", title}, {"TBL", table}, {"MAILBOX", mailbox + "@rig.test"}, {"PWD", mailbox + "-secret"}});
}

// Fills the new database with the demonstration data that the pictures show.
void Seed(TdmFIB& dm)
{
    // A 30 minute interval instead of the fresh database's 60.
    Exec(dm, "UPDATE TBLSETUP SET COMPANYNAME = 'Velmora Ltd', CHECKINT = 30");
    Exec(dm, "CREATE TABLE EMLNEWSLETTER (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
             "FOLLOWUP INTEGERVALUE, FIRST_NAME STR40, LAST_NAME STR40, COMPANY STR40, "
             "CONSTRAINT PK_EMLNEWSLETTER PRIMARY KEY (ID))");
    Exec(dm, "CREATE TABLE EMLWEBINAR (ID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
             "FOLLOWUP INTEGERVALUE, FIRST_NAME STR40, CONSTRAINT PK_EMLWEBINAR PRIMARY KEY (ID))");
    AddResponder(dm, 2, "Monthly Newsletter", "EMLNEWSLETTER", "alice");
    AddResponder(dm, 3, "Webinar follow-ups", "EMLWEBINAR", "bob");
    // Responders 3 and 4 share the EMLWEBINAR table and bob's mailbox.
    AddResponder(dm, 4, "Price list requests", "EMLWEBINAR", "bob");

    const struct {
        int no;
        int days;
        const char* title;
        const char* subject;
    } messages[] = {
        {1, 0, "Welcome", "Welcome to the Velmora newsletter, [*First Name]"},
        {2, 3, "Getting started", "Three things to try this week"},
        {3, 7, "Customer stories", "How Northwind cut their costs"},
        {4, 14, "Spring offer", "Your spring discount inside"},
    };
    // Each entry becomes follow-up 1 to 4 of responder 2, sent the given number of days later. The
    // generator supplies the ID.
    for (const auto& m : messages)
        Exec(dm,
             "INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE, FOLLOWWHEN, SUBJECT, TXTHTML, TXTPLAIN, DELAY) "
             "VALUES (GEN_ID(GEN_RESPONDER, 1), 2, :NO, :TITLE, :DAYS, :SUBJECT, :HTML, :PLAIN, 0)",
             {{"NO", m.no},
              {"TITLE", QString::fromUtf8(m.title)},
              {"DAYS", m.days},
              {"SUBJECT", QString::fromUtf8(m.subject)},
              {"HTML", QStringLiteral("<!DOCTYPE html><html><body style=\"font-family: sans-serif\">"
                                      "<h2 style=\"color: #1c569c\">Hello [*First Name],</h2><p>Thank you for "
                                      "subscribing to the <b>Velmora</b> newsletter. Each month you will find:</p>"
                                      "<ul><li>new products before anyone else,</li><li>a customer story,</li>"
                                      "<li>an offer for subscribers only.</li></ul><p>Questions? Write to "
                                      "<a href=\"mailto:[*From Email]\">[*From Email]</a>.</p>"
                                      "<p><i>[*Company Name]</i></p></body></html>")},
              {"PLAIN", QStringLiteral("Hello [*First Name],\n\nThank you for subscribing.")}});

    // Bounce phrases, and a few addresses in the bounced register with the phrase that matched.
    const char* bounced[][3] = {
        {"Delivery to the following recipient failed permanently", "old.address@example.org",
         "Delivery to the following recipient failed permanently:\n\n    old.address@example.org"},
        {"Recipient address rejected", "m.keller@example.net",
         "550 5.1.1 <m.keller@example.net>: Recipient address rejected: User unknown"},
        {"Host or domain name not found", "info@closed-shop.example",
         "Host or domain name not found. Name service error for name=closed-shop.example"},
        {"Mailbox full", nullptr, nullptr},
    };
    // Each phrase gets a new record ID. A row with a null address adds the phrase alone, with no
    // register entry.
    for (const auto& b : bounced) {
        const QString phraseId = NewRecordId();
        Exec(dm, "INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES (:ID, :MSG)",
             {{"ID", phraseId}, {"MSG", QString::fromUtf8(b[0])}});
        if (b[1])
            Exec(dm,
                 "INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID, BOUNCEDATE, BOUNCERESULT) "
                 "VALUES (:EMAIL, :ID, CURRENT_TIMESTAMP, :RESULT)",
                 {{"EMAIL", QString::fromUtf8(b[1])}, {"ID", phraseId}, {"RESULT", QString::fromUtf8(b[2])}});
    }

    // A special mailing of the webinar auto-responder to a few rig mailboxes.
    Exec(dm,
         "INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP, TITLE, FOLLOWWHEN, SUBJECT, TXTHTML, TXTPLAIN, DELAY) "
         "VALUES (GEN_ID(GEN_RESPONDER, 1), 3, -1, 'Webinar recording', 0, 'The recording of [*Responder Title]', "
         "'<p>Hello [FIRST_NAME], here is the recording.</p>', 'Hello [FIRST_NAME], here is the recording.', 0)");
    // The first letter is capitalised for the name, so "alice" becomes "Alice".
    for (const char* name : {"alice", "subscriber", "bob"})
        Exec(dm, "INSERT INTO EMLWEBINAR (ID, STATUS, EMAIL, FOLLOWUP, FIRST_NAME) VALUES (:ID, 0, :EMAIL, 0, :NAME)",
             {{"ID", NewRecordId()},
              {"EMAIL", QString::fromUtf8(name) + "@rig.test"},
              {"NAME", QString::fromUtf8(name).left(1).toUpper() + QString::fromUtf8(name).mid(1)}});

    const QStringList first = {"Anna", "Ben", "Carla", "David", "Elena", "Farid", "Grace", "Hugo", "Ines", "Jonas",
                               "Kira", "Liam", "Maya", "Noah", "Olga", "Pavel", "Quinn", "Rosa", "Sami", "Tara"};
    const QStringList last = {"Berg", "Costa", "Dahl", "Evans", "Fischer", "Garcia", "Holm", "Ivanova", "Jansen",
                              "Kowalski"};
    const QStringList company = {"Northwind", "Bluebird Cafe", "Atlas Tools", "Greenfield Farm", "Orbit Print"};
    for (int i = 0; i < first.size(); ++i) {
        const QString name = first.at(i);
        Exec(dm,
             "INSERT INTO EMLNEWSLETTER (ID, STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP, FIRST_NAME, LAST_NAME, COMPANY) "
             "VALUES (:ID, 0, :EMAIL, :DUE, :NO, :FIRST, :LAST, :COMPANY)",
             {{"ID", NewRecordId()},
              {"EMAIL", name.toLower() + "." + last.at(i % last.size()).toLower() + "@example.com"},
              {"DUE", QDate::currentDate().addDays(3 + i % 9)},
              {"NO", 1 + i % 4},
              {"FIRST", name},
              {"LAST", last.at(i % last.size())},
              {"COMPANY", company.at(i % company.size())}});
    }
}

bool Grab(const QString& path)
{
    // Window ID 0 grabs the whole screen.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    // Reports failure when the grab is empty or the file cannot be written; a line is printed
    // either way.
    const bool saved = !shot.isNull() && shot.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

// One window with a margin of what lies around it.
bool GrabWindow(QWidget* window, const QString& path)
{
    // Adds 12 pixels on every side of the frame.
    const QRect area = window->frameGeometry().adjusted(-12, -12, 12, 12);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const bool saved = !shot.isNull() && shot.save(path);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    // The response editor's web view, as the program starts it.
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // Qt requires this to be set before QApplication is constructed, for the web view to work.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Mox Auto Responder"));
    // Missing output folder: print usage and exit with 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // The trailing slash lets file names be appended directly.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + "/";
    QDir().mkpath(out);
    // The program folder, which is removed when folder is destroyed at the end of main.
    QTemporaryDir folder;
    // Answers Yes to any box that offers Yes, such as the first-run question, and Ok to the rest,
    // so no box waits for input.
    SetMessageBoxResponder([](const MessageBoxRequest& r) {
        return r.buttons.testFlag(MsgButton::Yes) ? MsgResult::Yes : MsgResult::Ok;
    });

    WindowCommands commands;
    registerProgramWindows(commands);
    // The menu and the data module are given the same program folder.
    auto menu = std::make_unique<TfrmMenu>(folder.path() + "/", commands);
    auto dm = std::make_unique<TdmFIB>(folder.path() + "/", MessageBoxDialogs());
    menu->setDataModule(dm.get());
    if (!dm->DataModuleCreate())
        return 1;
    Seed(*dm);

    menu->showMaximized();
    // Waits up to 60 seconds for the first paint and its automatic pass to finish.
    if (!WaitUntil([&] { return menu->firstPaintDone() && !menu->passRunning(); }, 60000))
        return 1;
    menu->selectResponder(0);
    menu->findChild<DatasetGrid*>(QStringLiteral("gridEmail"))->setFocus();
    Settle(1500);
    bool ok = Grab(out + "main-window.png");

    // A manual pass, pictured when it has finished and waits to be closed.
    QTimer::singleShot(0, [&] {
        // Runs from the queued timer while RunManualCheck below is still inside the pass window,
        // so the window can be found among the top-level widgets.
        TfrmProcessAR* pass = nullptr;
        WaitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<TfrmProcessAR*>(w); p && p->isVisible())
                    pass = p;
            return pass && !pass->running() && !pass->logFile().isEmpty();
        }, 60000);
        Settle(800);
        // Grab is called before ok is tested, so every picture is attempted even after an earlier
        // failure. The same order is used for each later grab.
        ok = Grab(out + "pass-window.png") && ok;
        if (pass)
            pass->btnClose->click();
    });
    menu->RunManualCheck();

    // The two settings windows, each pictured once it shows, then cancelled.
    const auto pictureWindow = [&](const QString& file, int settleMs = 600) {
        // Queues a timer that fires inside the next modal window's loop, so it must be called just
        // before the trigger that opens that window. file and settleMs are copied because the
        // timer outlives this call.
        QTimer::singleShot(0, [&ok, &out, file, settleMs] {
            QDialog* window = nullptr;
            WaitUntil([&] {
                // Only the modal window opened by the following trigger is caught.
                window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return window && window->isVisible();
            }, 20000);
            Settle(settleMs);
            if (window) {
                ok = GrabWindow(window, out + file) && ok;
                // Cancels the window after the picture, so nothing is saved.
                window->reject();
            }
        });
    };
    pictureWindow("settings-email.png");
    menu->findChild<QAction*>(QStringLiteral("Setup_Settings"))->trigger();
    pictureWindow("settings-company.png");
    menu->findChild<QAction*>(QStringLiteral("Setup_Company"))->trigger();

    // The authoring windows, on the first auto-responder.
    menu->selectResponder(0);
    pictureWindow("responder-editor.png");
    menu->findChild<QAction*>(QStringLiteral("edit_autoResponder"))->trigger();
    {
        TfrmFollowUps followUps(*dm, menu.get());
        followUps.OpenSequence(2);
        // Queued before exec(), so it fires inside the follow-ups window's own loop.
        pictureWindow("followups.png");
        followUps.exec();
    }
    // The first message in the response editor, on its formatting tools and visual page once the web
    // view has drawn it.
    QTimer::singleShot(0, [&] {
        // Finds the editor that runResponseEditor below opens as a modal window.
        TfrmReponsetxt* editor = nullptr;
        WaitUntil([&] {
            editor = qobject_cast<TfrmReponsetxt*>(QApplication::activeModalWidget());
            return editor && editor->isVisible();
        }, 20000);
        if (!editor)
            return;
        // Switches every tab widget to its second page.
        for (QTabWidget* tabs : editor->findChildren<QTabWidget*>())
            tabs->setCurrentIndex(1);
        editor->resize(1180, 700);
        editor->move(40, 30);
        // The longest pause, giving the web view time to draw.
        Settle(4000);
        ok = GrabWindow(editor, out + "response-editor.png") && ok;
        editor->reject();
    });
    // Responder 2 is the newsletter whose four messages Seed wrote.
    runResponseEditor(*dm, menu.get(), 2, 1);
    pictureWindow("table-designer.png");
    runCreateTableDesigner(*dm, menu.get());

    // List maintenance on the first list table.
    pictureWindow("maintain-list.png");
    menu->findChild<QAction*>(QStringLiteral("Process_emailList"))->trigger();

    // An import from a semicolon-separated file of another program, previewed and run: a duplicate
    // and a malformed address are reported and skipped.
    {
        const QString csv = folder.path() + "/customers.csv";
        QFile file(csv);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("E-mail;First name;Last name;Company;Signed up\r\n"
                       "lena.novak@example.com;Lena;Novak;Harbour Books;3/11/2026\r\n"
                       "omar.haddad@example.com;Omar;Haddad;\"Haddad; Sons\";2026-11-05\r\n"
                       "anna.berg@example.com;Anna;Berg;Northwind;6/11/2026\r\n"
                       "petra.lind@example;Petra;Lind;Lind Design;7/11/2026\r\n"
                       "jose.ramos@example.com;Jos\xc3\xa9;Ramos;Ramos Caf\xc3\xa9;9/11/2026\r\n"
                       "\r\n"
                       "yuki.sato@example.com;Yuki;Sato;Sato Print;12/11/2026\r\n");
            file.close();
        }
        TfrmImportData importing(*dm, menu.get());
        QTimer::singleShot(0, [&] {
            WaitUntil([&] { return importing.isVisible(); }, 20000);
            // Selects the import target by its text, not by its position.
            importing.edtemlTable->setCurrentIndex(importing.edtemlTable->findText("EMLNEWSLETTER"));
            importing.setSourceFile(csv);
            importing.resize(1040, 720);
            importing.move(60, 40);
            Settle(300);
            // The import runs before the picture, so the picture shows its result.
            importing.btnImport->click();
            Settle(2500);
            ok = GrabWindow(&importing, out + "import-data.png") && ok;
            importing.btnClose->click();
        });
        importing.exec();
    }

    // The special mailing sent in its window, pictured when it has finished; then the register of
    // special mailings.
    {
        TfrmSendMailing sending(*dm, menu.get());
        // Responder 3 with follow-up -1 is the special mailing row Seed inserted for the webinar
        // list.
        sending.ResponderId = 3;
        sending.FollowUpNo = -1;
        QTimer::singleShot(0, [&] {
            WaitUntil([&] { return sending.isVisible(); }, 20000);
            Settle(300);
            sending.btnStart->click();
            // The picture waits up to 60 seconds for the sending to end.
            WaitUntil([&] { return !sending.running(); }, 60000);
            Settle(800);
            ok = GrabWindow(&sending, out + "send-mailing.png") && ok;
            sending.reject();
        });
        sending.exec();
    }
    {
        TfrmSpecialMailing mailings(*dm, menu.get());
        // Shows the register for responder 3, which holds the seeded mailing.
        mailings.OpenMailings(3);
        pictureWindow("special-mailings.png");
        mailings.exec();
    }

    // The bounce windows.
    pictureWindow("bounce-phrases.png");
    // Each trigger opens its window modally, and the timer queued just before it grabs and cancels
    // that window.
    menu->findChild<QAction*>(QStringLiteral("Setup_Bounced"))->trigger();
    pictureWindow("bounce-register.png");
    menu->findChild<QAction*>(QStringLiteral("Process_FindEmail"))->trigger();

    // The menu was given the data module, so it is destroyed first and never outlives it.
    menu.reset();
    dm.reset();
    // Clears the responder set at the start of main.
    SetMessageBoxResponder({});
    // The exit status is 0 only when every grab succeeded.
    return ok ? 0 : 1;
}
