#pragma once
// The main window: the auto-responder list, the selected auto-responder's
// links and subscriber grid, the tool bar pages, the status bar with the
// countdown to the next check, the tray icon, and the check timer that runs
// a processing pass every CHECKINT minutes.
//
// The lists themselves are ResponderList and SubscriberList; the windows the
// tool bar pages and the application menu open come from the command table
// (WindowCommands) the window is built with. Tests reach the widgets by
// their object names.
#include "WindowCommands.h"

#include <QMainWindow>
#include <QRect>
#include <QVariant>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QTableView;
class QTimer;

namespace mox {

struct PassCounts;
class ConnectionIndicator;
class CountdownDisplay;
class DatasetGrid;
class LinkPanel;
class ResponderList;
class SubscriberList;
class TdmFIB;

class TfrmMenu : public QMainWindow {
    Q_OBJECT
public:
    // Sets the program folder from the executable's folder.
    explicit TfrmMenu(const WindowCommands& commands = {}, QWidget* parent = nullptr);
    // Uses the given program folder (tests, tools).
    explicit TfrmMenu(const QString& programFolder, const WindowCommands& commands = {}, QWidget* parent = nullptr);
    // Writes the settings file (when the window has started).
    ~TfrmMenu() override;

    // The program's two ways of showing the window at start: as it was
    // left (size, position, maximised; kept in the settings file), or
    // hidden in the tray (minimised when the desktop has no tray), the
    // start-up work running all the same. Call one of them, once, in place
    // of show().
    void ShowAtStart();
    void StartMinimized();

    // The data module this window shows and reports the connection of. Set
    // it before DataModuleCreate() so that the status bar sees the
    // connection open. The window must be destroyed before the module.
    void setDataModule(TdmFIB* dm);
    TdmFIB* dataModule() const { return dm_; }

    // Start of the program on the first paint: settings file, check timer,
    // auto-responder list, and an automatic pass at once. Runs once; closes
    // the window when the database is not connected.
    void FormFirstPaint();
    bool firstPaintDone() const { return firstPaintDone_; }

    void ShowConnectionStatus(bool connected);
    void LoadDesktopHeight();
    void SaveDesktopHeight();
    // The window's size and position in the settings file. Restoring runs
    // once, before the window first shows or at the latest on the first
    // paint; a place no longer on any screen is not restored.
    void RestoreWindowPlacement();
    void SaveWindowPlacement();

    // After a pass: when the window is hidden (or minimised) and the tray
    // notifications are on, the tray tells whom the pass subscribed,
    // removed or registered as bounced; nothing when it did none of these.
    void NotifyPassResult(const PassCounts& counts);
    // Shows a notification (title, text); the tray's by default.
    using TrayNotifier = std::function<void(const QString&, const QString&)>;
    void setTrayNotifier(TrayNotifier notifier) { trayNotifier_ = std::move(notifier); }
    bool trayNotifications() const { return trayNotifications_; }

    // (Re)starts the check timer and the countdown from CHECKINT.
    void ArmCheckTimer();
    // The timer's pass: the pass window closes itself when done.
    void tmProcessTimer();
    // A pass whose window stays open until the user closes it.
    void RunManualCheck();
    bool passRunning() const { return passRunning_; }
    // The armed interval in milliseconds and whether the timer runs.
    int checkInterval() const;
    bool checkTimerActive() const;

    // The auto-responder list: opened, and closed and opened again after a
    // window that may have changed it. The selected auto-responder stays
    // selected when it still exists.
    void OpenResponderList();
    void ReloadResponderList();
    // Selects the auto-responder row (in list order); false when out of range.
    bool selectResponder(int row);
    int responderCount() const;
    // The selected auto-responder's ID and list table ("" when none).
    QVariant selectedResponderId() const;
    QString shownListTable() const;

    // A click on a link of the link panel.
    void lnkEditResponderAnchorClick(const QString& anchor);

    // Actions.
    void File_AboutExecute();
    void File_ExitExecute();
    void edit_autoResponderExecute();
    void btnHideAutoClick();
    // The check boxes of the Setup page.
    void Setup_StartAtLoginToggled(bool on);
    void Setup_TrayNotifyToggled(bool on);
    // Brings the window back from the tray or the task bar.
    void ShowMoxAutoResponder();

    int linkPanelHeight() const;
    void setLinkPanelHeight(int height);

signals:
    // The window was closed: the program ends.
    void windowClosed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate(const QString& programFolder, const WindowCommands& commands);
    void buildActions(const WindowCommands& registered);
    void buildToolBarPages();
    void buildLists();
    void buildStatusBar();
    void buildTray();
    QAction* commandAction(const QString& id) const;
    void runWindowCommand(const QString& id);
    // How a modal window treats the check timer while it is open.
    enum class CheckTimerWhileOpen {
        Runs,
        // Stopped with the countdown; afterwards, also after an error,
        // started again with the interval it had: the next pass comes a
        // full interval after the window closed, and the countdown says so.
        Paused,
        // Stopped; afterwards armed afresh from the stored interval.
        PausedThenReArmed,
    };
    // Runs a modal window: errors shown in the error box.
    void runModal(const std::function<void()>& open, CheckTimerWhileOpen timer);
    void RunPass(bool autoClose);
    // A row of the auto-responder grid became focused (list order).
    void cxGridResponseFocusedRecordChanged(int row);
    void openResponderListAt(const QVariant& responderId);
    void closeSubscriberList();
    void closeResponderList();
    void releaseLists();
    void widenSubscriberColumns();
    void showError(const QString& message);
    bool hiddenFromUser() const;
    bool normalFrameNow() const;

    TdmFIB* dm_ = nullptr;
    WindowCommands commands_;
    ResponderList* responders_ = nullptr;
    SubscriberList* subscribers_ = nullptr;

    QAction* File_About;
    QAction* File_Exit;
    QAction* btnHideAuto;
    QAction* ShowMoxAutoResponder1;
    QAction* Checkandprocessautoresponders1;
    QAction* Setup_StartAtLogin;
    QAction* Setup_TrayNotify;
    QList<QAction*> commandActions_;

    QTabWidget* AdvToolBarPager1;
    QTableView* cxGridResponse;
    QLabel* lblHeading;
    LinkPanel* pnlOptions;
    QSplitter* AdvSplitter1;
    DatasetGrid* gridEmail;
    ConnectionIndicator* connectionIndicator_;
    CountdownDisplay* vwTimeDown;
    QTimer* tmProcess;
    // Null when the desktop has no system tray.
    QSystemTrayIcon* SystemTray = nullptr;
    QMenu* systemPopup;

    int designLinkPanelHeight_;
    bool firstPaintQueued_ = false;
    bool firstPaintDone_ = false;
    bool passRunning_ = false;
    bool placementApplied_ = false;
    // The window's frame when last neither maximised nor minimised.
    QRect normalFrame_;
    bool trayNotifications_ = true;
    TrayNotifier trayNotifier_;
};

} // namespace mox
