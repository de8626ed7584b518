/*
 * Builds the program's main window: tool bar pages and an application menu made from the
 * registered window commands, the auto-responder list beside the subscriber grid, a status bar
 * with connection and countdown, and a tray menu. The data module is attached after construction:
 * setDataModule creates both lists over its connection, and releaseLists tears them down, views
 * first. The first paint, or StartMinimized for a hidden start, queues FormFirstPaint once; it
 * restores settings, arms the check timer, opens the lists and runs the first pass. Passes and
 * command windows run modally through runModal, which pauses and restarts the check timer as each
 * command asks. Window placement and link panel height live in the desktop settings file.
 */
#include "ufrmMenu.h"

#include "AboutBox.h"
#include "AppIcon.h"
#include "AppInfo.h"
#include "Autostart.h"
#include "CheckInterval.h"
#include "ConnectionIndicator.h"
#include "CountdownDisplay.h"
#include "DatasetGrid.h"
#include "DesktopSettings.h"
#include "LinkPanel.h"
#include "MessageBox.h"
#include "PlannedWindowCommands.h"
#include "ProgramFolder.h"
#include "ResponderList.h"
#include "SubscriberList.h"
#include "WorkArea.h"

#include "DatasetModel.h"
#include "TdmFIB.h"

#include "PassCounts.h"
#include "ufrmProcessAR.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QSignalBlocker>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace mox {

namespace {

// Height the link panel above the subscriber grid gets until a saved height is read.
constexpr int kDesignLinkPanelHeight = 132;
// Starting width of the auto-responder list; the rest of the body splitter goes to the right-hand
// side.
constexpr int kResponderListWidth = 260;
// Upper bound for a subscriber column after widening, so that one long value cannot push the other
// columns out of view.
constexpr int kWidestStartColumn = 320;

const QString kCaption = QStringLiteral("Mox Auto-responder utility");
const QString kTrayHint = QStringLiteral("Mox Auto-Responder Utility");

// Icons come from the current style's standard set; the object name is what commandAction later
// searches by.
QAction* NewAction(QObject* owner, const QString& name, const QString& caption, QStyle::StandardPixmap icon)
{
    auto* action = new QAction(qApp->style()->standardIcon(icon), caption, owner);
    action->setObjectName(name);
    return action;
}

// Restores a widget's drawing however the work in between ends.
class DrawingSuspended {
public:
    explicit DrawingSuspended(QWidget* widget) : widget_(widget) { widget_->setUpdatesEnabled(false); }
    ~DrawingSuspended() { widget_->setUpdatesEnabled(true); }
    DrawingSuspended(const DrawingSuspended&) = delete;
    DrawingSuspended& operator=(const DrawingSuspended&) = delete;

private:
    QWidget* widget_;
};

} // namespace

// Derives the program folder from the executable's directory; main passes the folder explicitly
// through the other constructor.
TfrmMenu::TfrmMenu(const WindowCommands& commands, QWidget* parent)
    : TfrmMenu(ProgramFolderForExecutable(QCoreApplication::applicationDirPath()), commands, parent)
{
}

// designLinkPanelHeight_ is set in the initializer, before FormCreate, because buildLists sizes
// the link panel from it.
TfrmMenu::TfrmMenu(const QString& programFolder, const WindowCommands& commands, QWidget* parent)
    : QMainWindow(parent), designLinkPanelHeight_(kDesignLinkPanelHeight)
{
    FormCreate(programFolder, commands);
}

TfrmMenu::~TfrmMenu()
{
    // A window that never started (no database) leaves no settings file.
    if (firstPaintDone_) {
        SaveDesktopHeight();
        SaveWindowPlacement();
    }
    releaseLists();
    // Cleared so that the data module, which main destroys after this window, never calls back
    // into a destroyed window.
    if (dm_)
        dm_->ShowConnectionStatus = nullptr;
}

void TfrmMenu::FormCreate(const QString& programFolder, const WindowCommands& commands)
{
    SetProgramFolder(programFolder);
    setObjectName(QStringLiteral("frmMenu"));
    setWindowTitle(kCaption);
    setWindowIcon(AppIcon());

    // Read before buildActions, which sets the tray notifications box from this value.
    trayNotifications_ = ReadTrayNotifications(DesktopSettingsPath());
    // SystemTray is still null here and is created in buildTray; the check runs each time a notice
    // is sent, so without a tray nothing is shown.
    trayNotifier_ = [this](const QString& title, const QString& text) {
        if (SystemTray && SystemTray->isVisible())
            SystemTray->showMessage(title, text, QSystemTrayIcon::Information);
    };

    // Created before the builders; it gets its interval only when ArmCheckTimer runs after the
    // first paint.
    tmProcess = new QTimer(this);
    tmProcess->setObjectName(QStringLiteral("tmProcess"));
    connect(tmProcess, &QTimer::timeout, this, &TfrmMenu::tmProcessTimer);

    // Order matters: the tool bar pages and lists look up the actions built here through
    // commandAction, and the tray menu reuses File_About and File_Exit.
    buildActions(commands);
    buildToolBarPages();
    buildLists();
    buildStatusBar();
    buildTray();

    setWindowState(Qt::WindowMaximized);
    MaximiseToWorkArea(this);
}

void TfrmMenu::buildActions(const WindowCommands& registered)
{
    File_About = NewAction(this, QStringLiteral("File_About"), QStringLiteral("About..."), QStyle::SP_MessageBoxInformation);
    File_Exit = NewAction(this, QStringLiteral("File_Exit"), QStringLiteral("E&xit"), QStyle::SP_DialogCloseButton);
    File_Exit->setToolTip(QStringLiteral("Exit System"));
    File_Exit->setStatusTip(QStringLiteral("Exit System"));
    btnHideAuto = NewAction(this, QStringLiteral("btnHideAuto"), QStringLiteral("Hide Mox Auto-Responder"), QStyle::SP_ArrowDown);
    connect(File_About, &QAction::triggered, this, &TfrmMenu::File_AboutExecute);
    connect(File_Exit, &QAction::triggered, this, &TfrmMenu::File_ExitExecute);
    connect(btnHideAuto, &QAction::triggered, this, &TfrmMenu::btnHideAutoClick);
    // Shortcuts work wherever the focus is in the window, menus closed.
    File_About->setShortcut(QKeySequence(Qt::Key_F1));
    File_Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(File_About);
    addAction(File_Exit);

    Setup_StartAtLogin = NewAction(this, QStringLiteral("Setup_StartAtLogin"), QStringLiteral("Start at login"),
                                   QStyle::SP_MediaPlay);
    Setup_StartAtLogin->setCheckable(true);
    // The box starts from what is on disk, not from a stored setting.
    Setup_StartAtLogin->setChecked(AutostartEntryExists());
    Setup_StartAtLogin->setToolTip(QStringLiteral("Start Mox Auto Responder in the tray when you log in"));
    connect(Setup_StartAtLogin, &QAction::toggled, this, &TfrmMenu::Setup_StartAtLoginToggled);
    Setup_TrayNotify = NewAction(this, QStringLiteral("Setup_TrayNotify"), QStringLiteral("Tray notifications"),
                                 QStyle::SP_MessageBoxInformation);
    Setup_TrayNotify->setCheckable(true);
    Setup_TrayNotify->setChecked(trayNotifications_);
    Setup_TrayNotify->setToolTip(
        QStringLiteral("Tell in the tray whom a check subscribed, removed or found bounced while the window is hidden"));
    connect(Setup_TrayNotify, &QAction::toggled, this, &TfrmMenu::Setup_TrayNotifyToggled);

    // The planned windows first, so that registered ones take their places.
    addPlannedWindowCommands(commands_);
    commands_.add(registered);
    // One action per command on every page, including the application menu and link anchor pages,
    // which get no tab but whose actions are still found by id.
    for (const QString& page : commands_.pages())
        for (const WindowCommand* command : commands_.page(page)) {
            QAction* action = NewAction(this, command->id, command->caption, command->icon);
            // A window not yet part of the program shows disabled.
            action->setEnabled(static_cast<bool>(command->open));
            // The id is captured by value, so the slot looks the command up again each time it is
            // triggered.
            const QString id = command->id;
            connect(action, &QAction::triggered, this, [this, id] { runWindowCommand(id); });
            commandActions_.append(action);
        }
}

// Linear search by object name; null when no action carries that id.
QAction* TfrmMenu::commandAction(const QString& id) const
{
    for (QAction* action : commandActions_)
        if (action->objectName() == id)
            return action;
    return nullptr;
}

void TfrmMenu::buildToolBarPages()
{
    AdvToolBarPager1 = new QTabWidget;
    AdvToolBarPager1->setObjectName(QStringLiteral("AdvToolBarPager1"));
    AdvToolBarPager1->setAccessibleName(QStringLiteral("Tool bar pages"));
    AdvToolBarPager1->setDocumentMode(true);
    AdvToolBarPager1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Returns a page's actions in the order commands_.page lists its commands.
    const auto actionsOf = [this](const QString& page) {
        QList<QAction*> actions;
        for (const WindowCommand* command : commands_.page(page))
            actions.append(commandAction(command->id));
        return actions;
    };
    // Each page becomes a tab except the application menu, which goes into the corner button, and
    // the link anchors, which are reached from the link panel.
    for (const QString& title : commands_.pages()) {
        if (title == kApplicationMenu || title == kLinkAnchors)
            continue;
        auto* page = new QToolBar(title);
        // Object names are "page" plus the title, e.g. "pageEdit" for the page Edit.
        page->setObjectName(QStringLiteral("page") + title);
        page->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        page->setIconSize(QSize(32, 32));
        page->setMovable(false);
        page->addActions(actionsOf(title));
        // The page Edit also carries the main window's own hide button.
        if (title == QLatin1String("Edit"))
            page->addAction(btnHideAuto);
        // And the page Setup the main window's own choices.
        if (title == QLatin1String("Setup")) {
            page->addSeparator();
            page->addAction(Setup_StartAtLogin);
            page->addAction(Setup_TrayNotify);
        }
        AdvToolBarPager1->addTab(page, title);
    }

    // The application menu button and the quick-access button sit beside
    // the page tabs.
    auto* appMenu = new QMenu(this);
    appMenu->setObjectName(QStringLiteral("appMenu"));
    appMenu->addActions(actionsOf(kApplicationMenu));
    appMenu->addSeparator();
    appMenu->addAction(File_Exit);
    appMenu->addSeparator();
    appMenu->addAction(File_About);
    auto* btnOfficemnu = new QToolButton;
    btnOfficemnu->setObjectName(QStringLiteral("btnOfficemnu"));
    btnOfficemnu->setAccessibleName(QStringLiteral("Application menu"));
    btnOfficemnu->setIcon(AppIcon());
    btnOfficemnu->setIconSize(QSize(20, 20));
    btnOfficemnu->setText(QStringLiteral("Mox"));
    btnOfficemnu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // InstantPopup opens the menu on a plain click, since the button has no action of its own.
    btnOfficemnu->setPopupMode(QToolButton::InstantPopup);
    btnOfficemnu->setAutoRaise(true);
    btnOfficemnu->setMenu(appMenu);
    AdvToolBarPager1->setCornerWidget(btnOfficemnu, Qt::TopLeftCorner);

    auto* quickAbout = new QToolButton;
    quickAbout->setObjectName(QStringLiteral("btnQuickAbout"));
    quickAbout->setAccessibleName(File_About->text());
    quickAbout->setDefaultAction(File_About);
    quickAbout->setAutoRaise(true);
    quickAbout->setToolButtonStyle(Qt::ToolButtonIconOnly);
    AdvToolBarPager1->setCornerWidget(quickAbout, Qt::TopRightCorner);
}

void TfrmMenu::buildLists()
{
    cxGridResponse = new QTableView;
    cxGridResponse->setObjectName(QStringLiteral("cxGridResponse"));
    cxGridResponse->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridResponse->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridResponse->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGridResponse->setAlternatingRowColors(true);
    cxGridResponse->setSortingEnabled(false);
    cxGridResponse->verticalHeader()->hide();
    // Rows are the font height plus 10 pixels, e.g. 27 pixels for a 17-pixel font.
    cxGridResponse->verticalHeader()->setDefaultSectionSize(cxGridResponse->fontMetrics().height() + 10);
    cxGridResponse->horizontalHeader()->setStretchLastSection(true);
    cxGridResponse->horizontalHeader()->setHighlightSections(false);
    cxGridResponse->setWordWrap(false);
    cxGridResponse->setAccessibleName(QStringLiteral("Auto-responders"));
    // A double click goes through the editor's action, so while that action is disabled a double
    // click does nothing.
    connect(cxGridResponse, &QTableView::doubleClicked, this, [this] {
        if (QAction* edit = commandAction(QStringLiteral("edit_autoResponder")))
            edit->trigger();
    });

    lblHeading = new QLabel;
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setTextFormat(Qt::PlainText);
    QFont headingFont = lblHeading->font();
    headingFont.setBold(true);
    // The heading is 1.45 times the default point size, e.g. 9 pt becomes 13.05 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.45);
    lblHeading->setFont(headingFont);
    auto* pnlHeader = new QFrame;
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    pnlHeader->setFrameShape(QFrame::NoFrame);
    auto* headerLayout = new QHBoxLayout(pnlHeader);
    headerLayout->setContentsMargins(12, 8, 12, 4);
    headerLayout->addWidget(lblHeading);

    pnlOptions = new LinkPanel;
    connect(pnlOptions, &LinkPanel::anchorClicked, this, &TfrmMenu::lnkEditResponderAnchorClick);
    // As their actions: enabled once their windows are part of the program.
    pnlOptions->setAnchorEnabled(QStringLiteral("edit"), commandAction(QStringLiteral("edit_autoResponder"))->isEnabled());
    for (const char* anchor : {"followup", "deletebounce", "specialmail"})
        pnlOptions->setAnchorEnabled(QLatin1String(anchor), commands_.find(QLatin1String(anchor)) != nullptr);

    gridEmail = new DatasetGrid;
    gridEmail->setObjectName(QStringLiteral("gridEmail"));
    gridEmail->view()->setAccessibleName(QStringLiteral("Subscribers"));

    AdvSplitter1 = new QSplitter(Qt::Vertical);
    AdvSplitter1->setObjectName(QStringLiteral("AdvSplitter1"));
    AdvSplitter1->setChildrenCollapsible(false);
    AdvSplitter1->addWidget(pnlOptions);
    AdvSplitter1->addWidget(gridEmail);
    // The link panel keeps its height when the window grows; the grid takes the extra space.
    AdvSplitter1->setStretchFactor(0, 0);
    AdvSplitter1->setStretchFactor(1, 1);
    // Called before the splitter is laid out; setLinkPanelHeight then falls back to an assumed
    // total.
    setLinkPanelHeight(designLinkPanelHeight_);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(pnlHeader);
    rightLayout->addWidget(AdvSplitter1, 1);

    auto* body = new QSplitter(Qt::Horizontal);
    body->setObjectName(QStringLiteral("bodySplitter"));
    body->setChildrenCollapsible(false);
    body->addWidget(cxGridResponse);
    body->addWidget(right);
    body->setStretchFactor(0, 0);
    body->setStretchFactor(1, 1);
    // The sizes set a proportion: the list starts near 260 pixels and the rest goes to the
    // right-hand side.
    body->setSizes({kResponderListWidth, 1000});

    auto* central = new QWidget;
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(4, 0, 4, 0);
    centralLayout->setSpacing(4);
    centralLayout->addWidget(AdvToolBarPager1);
    centralLayout->addWidget(body, 1);
    setCentralWidget(central);
}

void TfrmMenu::buildStatusBar()
{
    QStatusBar* appStatusBar = statusBar();
    appStatusBar->setObjectName(QStringLiteral("appStatusBar"));
    appStatusBar->setSizeGripEnabled(false);

    connectionIndicator_ = new ConnectionIndicator;
    connectionIndicator_->setMinimumWidth(300);

    auto* countdown = new QWidget;
    auto* countdownLayout = new QHBoxLayout(countdown);
    countdownLayout->setContentsMargins(6, 2, 6, 2);
    countdownLayout->setSpacing(8);
    auto* countdownLabel = new QLabel(QStringLiteral("Time till next check"));
    QFont bold = countdownLabel->font();
    bold.setBold(true);
    countdownLabel->setFont(bold);
    vwTimeDown = new CountdownDisplay;
    vwTimeDown->setObjectName(QStringLiteral("vwTimeDown"));
    vwTimeDown->setAccessibleName(countdownLabel->text());
    // Fixed-width digits keep the countdown from shifting as it ticks, at the size the display
    // already had.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(vwTimeDown->font().pointSizeF());
    vwTimeDown->setFont(digits);
    countdownLayout->addWidget(countdownLabel);
    countdownLayout->addWidget(vwTimeDown);
    countdown->setMinimumWidth(200);

    appStatusBar->addWidget(connectionIndicator_);
    appStatusBar->addWidget(countdown);
    // An empty stretching widget keeps the indicator and countdown at the left.
    appStatusBar->addWidget(new QWidget, 1);
}

void TfrmMenu::buildTray()
{
    ShowMoxAutoResponder1 = new QAction(QStringLiteral("Show Mox Auto Responder"), this);
    ShowMoxAutoResponder1->setObjectName(QStringLiteral("ShowMoxAutoResponder1"));
    Checkandprocessautoresponders1 = new QAction(QStringLiteral("Check and process auto-responders..."), this);
    Checkandprocessautoresponders1->setObjectName(QStringLiteral("Checkandprocessautoresponders1"));
    connect(ShowMoxAutoResponder1, &QAction::triggered, this, &TfrmMenu::ShowMoxAutoResponder);
    connect(Checkandprocessautoresponders1, &QAction::triggered, this, &TfrmMenu::RunManualCheck);
    // F5, as the link "Check and process autoresponders".
    Checkandprocessautoresponders1->setShortcut(QKeySequence(Qt::Key_F5));
    // Added to the window as well, so F5 works in the window and not only from the tray menu.
    addAction(Checkandprocessautoresponders1);

    systemPopup = new QMenu(this);
    systemPopup->setObjectName(QStringLiteral("systemPopup"));
    systemPopup->addAction(ShowMoxAutoResponder1);
    systemPopup->addAction(Checkandprocessautoresponders1);
    systemPopup->addSeparator();
    systemPopup->addAction(File_About);
    systemPopup->addSeparator();
    systemPopup->addAction(File_Exit);

    // Without a system tray SystemTray stays null; each use checks it, and hiding then falls back
    // to minimising.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    SystemTray = new QSystemTrayIcon(AppIcon(), this);
    SystemTray->setObjectName(QStringLiteral("SystemTray"));
    SystemTray->setToolTip(kTrayHint);
    SystemTray->setContextMenu(systemPopup);
    connect(SystemTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click shows the window; the context menu opens on its own.
        if (reason == QSystemTrayIcon::Trigger)
            ShowMoxAutoResponder();
    });
    SystemTray->show();
}

void TfrmMenu::setDataModule(TdmFIB* dm)
{
    // Attaching the same module again keeps the lists that are open.
    if (dm_ == dm)
        return;
    // The old lists read through the old connection, so they go before the pointer changes.
    releaseLists();
    if (dm_)
        dm_->ShowConnectionStatus = nullptr;
    dm_ = dm;
    // A null module leaves both views without models.
    if (!dm_)
        return;
    dm_->ShowConnectionStatus = [this](bool connected) { ShowConnectionStatus(connected); };

    // Both lists are children of the window reading through the module's dbFBAuto connection;
    // releaseLists deletes them.
    responders_ = new ResponderList(dm_->dbFBAuto, this);
    connect(responders_, &ResponderList::databaseError, this, &TfrmMenu::showError);
    cxGridResponse->setModel(responders_->titles());
    // A view has a selection model only once a model is set, so this connection is made after
    // setModel.
    connect(cxGridResponse->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid current index, as closeResponderList sets, changes nothing.
                if (current.isValid())
                    cxGridResponseFocusedRecordChanged(current.row());
            });

    subscribers_ = new SubscriberList(dm_->dbFBAuto, this);
    connect(subscribers_, &SubscriberList::databaseError, this, &TfrmMenu::showError);
    gridEmail->setDatasetModel(subscribers_->model());
    gridEmail->setFirstTypedColumn(SubscriberList::addressField());
    gridEmail->setFilterHandler([this](const QString& text) {
        // subscribers_ is checked because the handler stays on the grid after releaseLists has
        // nulled the list.
        const bool shown = subscribers_ && subscribers_->setFilter(text);
        widenSubscriberColumns();
        return shown;
    });
}

void TfrmMenu::releaseLists()
{
    // Views first: they must not read from lists that are going away.
    if (cxGridResponse)
        cxGridResponse->setModel(nullptr);
    if (gridEmail)
        gridEmail->setDatasetModel(nullptr);
    // Deleting a null pointer does nothing, so calling this again, as the destructor does after a
    // detach, has no effect.
    delete responders_;
    responders_ = nullptr;
    delete subscribers_;
    subscribers_ = nullptr;
}

void TfrmMenu::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    // Only the first paint queues the start-up work.
    if (firstPaintQueued_)
        return;
    firstPaintQueued_ = true;
    // After this paint, so that the window shows before the first pass.
    QTimer::singleShot(0, this, &TfrmMenu::FormFirstPaint);
}

void TfrmMenu::FormFirstPaint()
{
    // Runs once, whichever of paintEvent and StartMinimized queued it.
    if (firstPaintDone_)
        return;
    firstPaintDone_ = true;
    // Also marks the paint as queued, so a later paint does not queue it again.
    firstPaintQueued_ = true;
    // Without an open connection the window closes, and windowClosed then quits the event loop
    // through main.
    if (!dm_ || !dm_->dbFBAuto.isOpen()) {
        close();
        return;
    }
    LoadDesktopHeight();
    RestoreWindowPlacement();
    // Armed before the first pass; RunPass re-arms it anyway when the pass window closes.
    ArmCheckTimer();
    OpenResponderList();
    // Every start of the program begins with an automatic pass.
    tmProcessTimer();
}

void TfrmMenu::closeEvent(QCloseEvent* event)
{
    // Only an accepted close emits windowClosed; main connects it queued to quit, so the close
    // finishes first.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit windowClosed();
}

void TfrmMenu::ShowConnectionStatus(bool connected)
{
    if (!dm_)
        return;
    if (connected)
        connectionIndicator_->showConnected(dm_->DatabasePath());
    else
        connectionIndicator_->showDisconnected();
}

int TfrmMenu::linkPanelHeight() const
{
    // The first splitter section; before the splitter has sizes, the panel's own height.
    return AdvSplitter1->sizes().value(0, pnlOptions->height());
}

void TfrmMenu::setLinkPanelHeight(int height)
{
    // Negative heights are taken as 0.
    height = std::max(0, height);
    QList<int> sizes = AdvSplitter1->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    if (total <= 0)
        total = height + 400; // not laid out yet: keep the proportion the height asks for
    // E.g. a height of 132 on a 600-pixel splitter gives 132 and 468; the grid never gets less
    // than 1 pixel.
    AdvSplitter1->setSizes({height, std::max(1, total - height)});
    pnlOptions->resize(pnlOptions->width(), height);
}

void TfrmMenu::LoadDesktopHeight()
{
    // Without a saved height the design height set in buildLists stays.
    if (const std::optional<int> height = ReadDesktopHeight(DesktopSettingsPath()))
        setLinkPanelHeight(std::max(0, *height));
}

void TfrmMenu::SaveDesktopHeight()
{
    WriteDesktopHeight(DesktopSettingsPath(), linkPanelHeight());
}

void TfrmMenu::RestoreWindowPlacement()
{
    // Runs once: ShowAtStart or StartMinimized and FormFirstPaint all call it, and only the first
    // call applies the saved place.
    if (placementApplied_)
        return;
    placementApplied_ = true;
    const std::optional<WindowPlacement> saved = ReadWindowPlacement(DesktopSettingsPath());
    // Without a saved place the window stays maximised over the work area, as FormCreate left it.
    if (!saved)
        return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    // A place on a monitor that is gone: maximised over the work area, as
    // at the first start.
    const std::optional<QRect> placed = PlaceOnScreens(saved->normal, screens);
    if (!placed)
        return;
    // Only a window that was already visible is shown at the end; a hidden start stays hidden.
    const bool visible = isVisible();
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    // The native window can still be maximised from creation: sizing to
    // the work area cleared only the widget's own flag.
    if (QWindow* handle = windowHandle())
        handle->setWindowStates(handle->windowStates() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    setGeometry(*placed);
    // Set by hand because moveEvent and resizeEvent record the frame only while the window is
    // visible.
    normalFrame_ = *placed;
    // Maximised on the screen it was left on; un-maximising gives the
    // saved frame back.
    if (saved->maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    if (visible)
        show();
}

void TfrmMenu::SaveWindowPlacement()
{
    WindowPlacement placement;
    placement.maximized = windowState().testFlag(Qt::WindowMaximized);
    // The current geometry when the window is in its normal state or no frame was ever recorded;
    // otherwise the frame a maximised window goes back to.
    placement.normal = normalFrameNow() || !normalFrame_.isValid() ? geometry() : normalFrame_;
    WriteWindowPlacement(DesktopSettingsPath(), placement);
}

void TfrmMenu::ShowAtStart()
{
    RestoreWindowPlacement();
    // Placement before show, so the window appears where it was left.
    show();
}

void TfrmMenu::StartMinimized()
{
    RestoreWindowPlacement();
    // The start-up work does not wait for a paint that a hidden window
    // never gets.
    if (!firstPaintQueued_) {
        firstPaintQueued_ = true;
        QTimer::singleShot(0, this, &TfrmMenu::FormFirstPaint);
    }
    // Without a tray there would be no way back to a hidden window.
    if (!(SystemTray && SystemTray->isVisible()))
        showMinimized();
}

bool TfrmMenu::normalFrameNow() const
{
    // A minimised window is not in its normal state, so its geometry is never recorded as the
    // normal frame.
    return !(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

void TfrmMenu::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Kept here rather than asked of the platform, which does not always
    // know the frame a maximised window goes back to.
    if (isVisible() && normalFrameNow())
        normalFrame_ = geometry();
}

void TfrmMenu::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible() && normalFrameNow())
        normalFrame_ = geometry();
}

bool TfrmMenu::hiddenFromUser() const
{
    // Both hidden in the tray and minimised count as out of view.
    return !isVisible() || isMinimized();
}

void TfrmMenu::NotifyPassResult(const PassCounts& counts)
{
    // Nothing is shown when the choice is off, when the window is in view, or when the summary is
    // empty.
    if (!trayNotifications_ || !hiddenFromUser() || !trayNotifier_)
        return;
    const QString text = PassCountsSummary(counts);
    if (text.isEmpty())
        return;
    trayNotifier_(ApplicationTitle(), text);
}

void TfrmMenu::Setup_StartAtLoginToggled(bool on)
{
    // A failure to write or remove the entry is shown, not passed on.
    try {
        if (on)
            WriteAutostartEntry(QCoreApplication::applicationFilePath());
        else
            RemoveAutostartEntry();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    // The box shows what is on disk, also after a failure.
    const QSignalBlocker quiet(Setup_StartAtLogin);
    Setup_StartAtLogin->setChecked(AutostartEntryExists());
}

void TfrmMenu::Setup_TrayNotifyToggled(bool on)
{
    // The choice in memory changes first, so it holds even when the write fails.
    trayNotifications_ = on;
    if (!WriteTrayNotifications(DesktopSettingsPath(), on))
        showError(QStringLiteral("The choice could not be saved in %1; it holds until the program ends.")
                      .arg(QDir::toNativeSeparators(DesktopSettingsPath())));
}

int TfrmMenu::checkInterval() const
{
    return tmProcess->interval();
}

bool TfrmMenu::checkTimerActive() const
{
    return tmProcess->isActive();
}

void TfrmMenu::ArmCheckTimer()
{
    // Timer and countdown stop and reset first, so each call starts a fresh interval.
    tmProcess->stop();
    vwTimeDown->stop();
    vwTimeDown->setEndTime(0);
    tmProcess->setInterval(0);
    vwTimeDown->reset();

    // Without a data module the interval is nullopt and left to CheckTimerIntervalMs.
    const std::optional<int> minutes = dm_ ? ReadCheckInterval(*dm_) : std::nullopt;
    tmProcess->setInterval(CheckTimerIntervalMs(minutes));
    // A countdown of a day or more is refused; the display then counts up
    // while the timer keeps the full interval.
    vwTimeDown->setEndTime(minutes && *minutes > 0 ? *minutes : 0);

    tmProcess->start();
    vwTimeDown->start();
}

void TfrmMenu::tmProcessTimer()
{
    // True: the pass window closes by itself, as for the first pass at start.
    RunPass(true);
}

void TfrmMenu::RunManualCheck()
{
    // False: a check the user asked for keeps its window open at the end.
    RunPass(false);
}

void TfrmMenu::runModal(const std::function<void()>& open, CheckTimerWhileOpen timer)
{
    // Runs leaves timer and countdown alone; both paused kinds stop them while the window is open.
    if (timer != CheckTimerWhileOpen::Runs) {
        tmProcess->stop();
        vwTimeDown->stop();
    }
    // An exception from the window is shown here, and the timer is still restarted below.
    try {
        open();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
    if (timer == CheckTimerWhileOpen::PausedThenReArmed) {
        // Reads the interval from the database again, so an interval stored meanwhile takes
        // effect.
        ArmCheckTimer();
    } else if (timer == CheckTimerWhileOpen::Paused) {
        // Restarting a QTimer counts its full interval again from now, with the interval it had.
        tmProcess->start();
        // Counted from the restart, in step with the timer.
        vwTimeDown->reset();
        vwTimeDown->start();
    }
}

void TfrmMenu::runWindowCommand(const QString& id)
{
    const WindowCommand* command = commands_.find(id);
    // Unknown ids, commands without an open function and a missing data module do nothing.
    if (!command || !command->open || !dm_)
        return;
    // A command that needs the list does nothing while the auto-responder list is closed.
    if (command->needsOpenList && !(responders_ && responders_->isOpen()))
        return;
    // Taken before the subscriber list is closed, so shownListTable still names the table the grid
    // showed.
    const WindowCommandContext context{this, *dm_, selectedResponderId(), shownListTable()};
    if (command->reloadsLists) {
        // Such a window may alter or drop the list table the subscriber grid
        // shows, which the engine refuses while the grid holds it open; the
        // reload afterwards shows it again. What was typed there is stored.
        gridEmail->leaveRow();
        closeSubscriberList();
    }
    // E.g. pausesCheckTimer and reArmsCheckTimer both true give PausedThenReArmed;
    // pausesCheckTimer false gives Runs whatever the other flag says.
    const CheckTimerWhileOpen timer = !command->pausesCheckTimer ? CheckTimerWhileOpen::Runs
                                      : command->reArmsCheckTimer ? CheckTimerWhileOpen::PausedThenReArmed
                                                                  : CheckTimerWhileOpen::Paused;
    runModal([&] { command->open(context); }, timer);
    // Selecting the kept row again goes through currentRowChanged, which reopens the subscriber
    // list.
    if (command->reloadsLists)
        ReloadResponderList();
}

void TfrmMenu::RunPass(bool autoClose)
{
    // Passes never overlap: the tray menu stays usable while a pass window
    // is open.
    if (passRunning_)
        return;
    // The tray entry and its F5 shortcut are one action, so both are off for the length of the
    // pass.
    passRunning_ = true;
    Checkandprocessautoresponders1->setEnabled(false);
    PassCounts counts;
    runModal(
        [&] {
            // exec runs a nested event loop: tray clicks still arrive while the pass runs, and
            // passRunning_ turns a second pass away.
            TfrmProcessAR frm(this);
            frm.AutoClose = autoClose;
            frm.exec();
            // Read after exec returns, before the dialog is destroyed at the end of the lambda.
            counts = frm.counts();
        },
        CheckTimerWhileOpen::PausedThenReArmed);
    passRunning_ = false;
    Checkandprocessautoresponders1->setEnabled(true);
    // After runModal; if the pass threw, counts are still default-constructed.
    NotifyPassResult(counts);
}

int TfrmMenu::responderCount() const
{
    return responders_ ? responders_->count() : 0;
}

QString TfrmMenu::shownListTable() const
{
    return subscribers_ ? subscribers_->tableName() : QString();
}

QVariant TfrmMenu::selectedResponderId() const
{
    if (!responders_)
        return {};
    const QModelIndex current = cxGridResponse->currentIndex();
    // The id of the current row, or an empty QVariant when no row is current.
    return current.isValid() ? responders_->id(current.row()) : QVariant();
}

bool TfrmMenu::selectResponder(int row)
{
    // Rows out of range are refused.
    if (!responders_ || row < 0 || row >= responders_->count())
        return false;
    const QModelIndex index = cxGridResponse->model()->index(row, 0);
    // Setting the current index emits currentRowChanged, which loads that auto-responder's
    // subscribers.
    cxGridResponse->setCurrentIndex(index);
    cxGridResponse->scrollTo(index);
    return true;
}

void TfrmMenu::OpenResponderList()
{
    openResponderListAt(selectedResponderId());
}

void TfrmMenu::openResponderListAt(const QVariant& responderId)
{
    if (!responders_)
        return;
    // Opening focuses the first auto-responder, or the one that was
    // selected before a reload.
    const int row = responders_->open(responderId);
    // A negative row selects nothing.
    if (row >= 0)
        selectResponder(row);
}

void TfrmMenu::closeResponderList()
{
    if (!responders_)
        return;
    // Cleared before closing so the selection does not point into a closed list; the row-change
    // handler ignores the invalid index.
    cxGridResponse->setCurrentIndex({});
    responders_->close();
}

void TfrmMenu::ReloadResponderList()
{
    // The id rather than the row is kept, so the same auto-responder is selected even if its row
    // moved.
    const QVariant keep = selectedResponderId();
    closeResponderList();
    openResponderListAt(keep);
}

void TfrmMenu::closeSubscriberList()
{
    if (!subscribers_)
        return;
    // Edits in progress are cancelled and the filter cleared; callers that must keep typed text
    // call leaveRow first.
    gridEmail->cancel();
    gridEmail->resetFilter();
    subscribers_->close();
}

void TfrmMenu::cxGridResponseFocusedRecordChanged(int row)
{
    // Also reached while the list is closing or reloading; a closed list or a row out of range
    // does nothing.
    if (!responders_ || !responders_->isOpen() || row < 0 || row >= responders_->count())
        return;
    // A cell still being typed, and a new row filled in, belong to the list
    // shown so far; a new row left empty is dropped.
    gridEmail->leaveRow();
    lblHeading->setText(responders_->title(row));
    // The old table closes even when the new row has none, so the grid never shows another
    // auto-responder's subscribers.
    closeSubscriberList();

    const QString table = responders_->tableName(row);
    // Without a list table the grid stays empty and the link panel keeps its old title.
    if (table.isEmpty())
        return;
    {
        // Drawing stays off while the table opens and columns are sized; the early return below
        // still turns it back on.
        DrawingSuspended frozen(gridEmail);
        if (!subscribers_->open(table))
            return;
        widenSubscriberColumns();
    }
    pnlOptions->showTitle(lblHeading->text());
}

void TfrmMenu::widenSubscriberColumns()
{
    QHeaderView* header = gridEmail->view()->horizontalHeader();
    // Columns fit their contents, then gain 12 pixels, capped at 320: 100 pixels becomes 112, 315
    // becomes 320.
    gridEmail->view()->resizeColumnsToContents();
    for (int c = 0; c < header->count(); ++c)
        header->resizeSection(c, std::min(header->sectionSize(c) + 12, kWidestStartColumn));
}

void TfrmMenu::lnkEditResponderAnchorClick(const QString& anchor)
{
    // Anchors are compared trimmed; names other than edit and processauto run only when their
    // command is on the link anchor page.
    const QString name = anchor.trimmed();
    if (name == QLatin1String("edit"))
        edit_autoResponderExecute();
    else if (name == QLatin1String("processauto"))
        RunManualCheck();
    else if (const WindowCommand* command = commands_.find(name); command && command->page == kLinkAnchors)
        runWindowCommand(name);
    // Reloaded after every anchor, even one that matched nothing.
    ReloadResponderList();
}

void TfrmMenu::File_AboutExecute()
{
    TAbout about(this);
    about.exec();
}

void TfrmMenu::File_ExitExecute()
{
    // From the tray, Exit can be chosen while a window of the program is
    // open over this one; the connection must not close under it.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // The open window is brought to the front instead; nothing closes while it stays open.
        ShowMoxAutoResponder();
        modal->raise();
        modal->activateWindow();
        return;
    }
    // Lists close before the connection, since they read through it.
    closeSubscriberList();
    closeResponderList();
    if (dm_) {
        try {
            // A failure to close the connection is shown, and the window closes anyway.
            dm_->dbFBAuto.close();
        } catch (const std::exception& e) {
            showError(QString::fromUtf8(e.what()));
        }
    }
    // Once accepted, the close emits windowClosed, which quits the event loop.
    close();
}

void TfrmMenu::edit_autoResponderExecute()
{
    // The auto-responder editor opens with OpenResponder for
    // selectedResponderId(); the list is reloaded when it closes.
    runWindowCommand(QStringLiteral("edit_autoResponder"));
}

void TfrmMenu::btnHideAutoClick()
{
    // Without a tray there would be no way back to a hidden window.
    if (SystemTray && SystemTray->isVisible())
        hide();
    else
        showMinimized();
}

void TfrmMenu::ShowMoxAutoResponder()
{
    // Back to what it was before, maximised or not.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // Showing, raising and activating together bring a window hidden in the tray back in front.
    show();
    raise();
    activateWindow();
}

void TfrmMenu::showError(const QString& message)
{
    // Database errors from the lists and failures from commands and settings come here, shown with
    // an information icon and a single OK button.
    ShowMessageBox(QString(), QStringLiteral("ERROR"), message, MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
}

} // namespace mox
