#pragma once
// The table of window commands the main window offers: every window library
// registers the commands that open its windows here, by id, and the main
// window builds its tool bar pages, application menu and tray entries from
// the table. A new window therefore needs no edit of the main window.
//
// The main window lays out its planned commands first (disabled, without
// an opener); a registered command with the same id takes that entry's
// place and position, and enables it. A new id goes after the commands
// already on its page, a new page after the known ones.
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QVariant>

#include <functional>

class QWidget;

namespace mox {

class TdmFIB;

// What an opener receives: the main window as parent, the data module, and
// the auto-responder selected in the list (invalid when none).
struct WindowCommandContext {
    QWidget* parent = nullptr;
    TdmFIB& dm;
    QVariant selectedResponderId;
    // The list table the subscriber grid shows (empty when none).
    QString shownListTable;
};

struct WindowCommand {
    QString id;                    // also the action's object name
    QString caption;
    QStyle::StandardPixmap icon = QStyle::SP_FileIcon;
    QString page;                  // a tool bar page, or kApplicationMenu
    // Opens the window modally; empty while the window is not part of the
    // program (the command shows disabled). May throw: the main window
    // reports the error.
    std::function<void(const WindowCommandContext&)> open;
    bool reloadsLists = false;     // the auto-responder list is reloaded afterwards
    bool pausesCheckTimer = false; // the check timer is stopped while it is open
    bool needsOpenList = false;    // runs only while the auto-responder list is open
    // With pausesCheckTimer: afterwards the timer is armed afresh from the
    // stored interval (the settings window may have changed it). Otherwise
    // a paused timer is only started again with the interval it had.
    bool reArmsCheckTimer = false;
};

// The opener of a window that takes the data module and its parent and
// runs as a modal dialog: most windows of the program.
template <typename Window>
std::function<void(const WindowCommandContext&)> modalWindow()
{
    return [](const WindowCommandContext& context) {
        Window window(context.dm, context.parent);
        window.exec();
    };
}

// The page name of the application menu's entries.
inline const QString kApplicationMenu = QStringLiteral("Application menu");
// The page of the commands that the link lines above the subscriber grid
// run: each command's id is the anchor's name ("followup", "deletebounce",
// "specialmail"). They appear on no tool bar page and in no menu.
inline const QString kLinkAnchors = QStringLiteral("Link anchors");

class WindowCommands {
public:
    // Adds the command, or replaces the one with the same id in its place.
    void add(WindowCommand command);
    // Adds every command of `other`, in its order.
    void add(const WindowCommands& other);
    const WindowCommand* find(const QString& id) const;
    // The commands of one page, in order.
    QList<const WindowCommand*> page(const QString& page) const;
    // The page names, in the order of their first command.
    QStringList pages() const;

private:
    QList<WindowCommand> commands_;
};

} // namespace mox
