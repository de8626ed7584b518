#pragma once
// A main window and data module started as the program starts them, in a
// temporary program folder, with the message boxes answered and recorded.
#include "CountdownDisplay.h"
#include "EventWait.h"
#include "DatasetGrid.h"
#include "MessageBox.h"
#include "TdmFIB.h"
#include "ufrmMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

#include <ostream>

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace mox::test {

// Runs `interact` once on the first visible top-level window of type W,
// while the test blocks in a modal call made after this object was created.
// A window still open when the time is up fails the test and is closed, so
// that a fault cannot hang the run.
template <typename W>
class WhenWindowShows {
public:
    explicit WhenWindowShows(std::function<void(W&)> interact, int timeoutMs = 20000)
        : interact_(std::move(interact)), timeoutMs_(timeoutMs)
    {
        clock_.start();
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
        poll_.start();
    }

    bool happened() const { return happened_; }

private:
    static W* findWindow()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<W*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }

    void poll()
    {
        W* window = findWindow();
        if (window && !happened_) {
            happened_ = true;
            interact_(*window);
            return;
        }
        if (clock_.elapsed() > timeoutMs_) {
            poll_.stop();
            if (window) {
                ADD_FAILURE() << "the window was still open when the time was up";
                window->close();
            } else if (!happened_) {
                ADD_FAILURE() << "the window never showed";
            }
        }
    }

    std::function<void(W&)> interact_;
    int timeoutMs_;
    QTimer poll_;
    QElapsedTimer clock_;
    bool happened_ = false;
};

// The program's main window, with the widgets the tests use found by their
// object names, as a user's assistive tool would find them.
class MenuUnderTest : public TfrmMenu {
public:
    MenuUnderTest(const QString& programFolder, const WindowCommands& commands);

    template <typename T>
    T* named(const char* name) const
    {
        T* found = findChild<T*>(QLatin1String(name));
        if (!found)
            ADD_FAILURE() << "no " << name << " in the main window";
        return found;
    }

    QLabel* lblConnection = named<QLabel>("lblConnection");
    QLabel* lblHeading = named<QLabel>("lblHeading");
    QLabel* lnkEditResponder = named<QLabel>("lnkEditResponder");
    QLabel* lnkFollowUp = named<QLabel>("lnkFollowUp");
    QLabel* lnkDeleteBounce = named<QLabel>("lnkDeleteBounce");
    QLabel* lnkProcessAuto = named<QLabel>("lnkProcessAuto");
    QLabel* lblSpecialEmail = named<QLabel>("lblSpecialEmail");
    QTableView* cxGridResponse = named<QTableView>("cxGridResponse");
    DatasetGrid* gridEmail = named<DatasetGrid>("gridEmail");
    CountdownDisplay* vwTimeDown = named<CountdownDisplay>("vwTimeDown");
    QMenu* systemPopup = named<QMenu>("systemPopup");
    QAction* File_Exit = named<QAction>("File_Exit");
    QAction* btnHideAuto = named<QAction>("btnHideAuto");
    QAction* ShowMoxAutoResponder1 = named<QAction>("ShowMoxAutoResponder1");
    QAction* Checkandprocessautoresponders1 = named<QAction>("Checkandprocessautoresponders1");
    QAction* Setup_Settings = named<QAction>("Setup_Settings");
    QAction* Setup_Company = named<QAction>("Setup_Company");
    // Null when the desktop has no system tray.
    QSystemTrayIcon* SystemTray = findChild<QSystemTrayIcon*>(QStringLiteral("SystemTray"));
};

class MenuFixture : public ::testing::Test {
protected:
    MenuFixture();
    ~MenuFixture() override;

    QString folder() const { return dir_.path() + QStringLiteral("/"); }

    // Creates the window, then the data module, as the program does;
    // returns what DataModuleCreate() returned.
    bool startProgram();
    // Shows the window and waits for its first paint to have run (the
    // automatic pass included).
    void showAndWaitForStart();
    // Destroys the window, then the data module, as a normal exit does.
    void endProgram();

    // The error boxes shown so far.
    int errorBoxes() const;

    // Statements against the program's own connection.
    void exec(const QString& sql);
    QVariant scalar(const QString& sql);

    // Windows a test adds to the program's before startProgram().
    WindowCommands testCommands;

    QList<MessageBoxRequest> boxes;
    // The answer to every box; Yes to questions, OK otherwise by default.
    std::function<int(const MessageBoxRequest&)> answer;

    std::unique_ptr<TdmFIB> dm;   // declared first: destroyed after the window
    std::unique_ptr<MenuUnderTest> menu;

private:
    QTemporaryDir dir_;
    MessageBoxResponder previousResponder_;
};

} // namespace mox::test
