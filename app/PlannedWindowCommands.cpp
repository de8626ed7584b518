/*
 * Fills the command table with the main window's planned entries from one fixed array, in array
 * order. Each entry has no opener, so it stays disabled until a window library registers the same
 * id. Because WindowCommands::add replaces a matching id where it stands, the positions set here
 * survive that registration.
 */
#include "PlannedWindowCommands.h"

#include "WindowCommands.h"

namespace mox {

void addPlannedWindowCommands(WindowCommands& commands)
{
    const QString edit = QStringLiteral("Edit");
    const QString process = QStringLiteral("Process");
    const QString setup = QStringLiteral("Setup");
    struct Planned {
        const char* id;
        const char* caption;
        QStyle::StandardPixmap icon;
        // Held by reference: the page strings named above must outlive the loop, and
        // kApplicationMenu is a global.
        const QString& page;
        bool reloadsLists;
        bool pausesCheckTimer;
        bool needsOpenList;
    };
    const Planned planned[] = {
        {"edit_autoResponder", "Edit Auto responders...", QStyle::SP_FileDialogDetailedView, edit, true, false, true},
        {"edti_NewResponder", "New Auto responder...", QStyle::SP_FileDialogNewFolder, edit, true, false, false},
        {"Process_emailList", "Maintain email list...", QStyle::SP_FileDialogListView, process, true, false, false},
        {"Process_email", "Send email to list...", QStyle::SP_ArrowForward, process, true, false, false},
        {"Process_FindEmail", "Maintain bounced emails...", QStyle::SP_MessageBoxWarning, process, true, false, false},
        {"Setup_Settings", "System settings...", QStyle::SP_ComputerIcon, setup, false, true, false},
        {"Setup_Bounced", "Bounced mail text...", QStyle::SP_FileIcon, setup, false, false, false},
        {"Setup_Company", "Your company details...", QStyle::SP_DirHomeIcon, setup, false, false, false},
        {"File_ExportData", "Export Data...", QStyle::SP_DialogSaveButton, kApplicationMenu, false, true, false},
        {"File_ImportData", "Import Data...", QStyle::SP_DialogOpenButton, kApplicationMenu, false, true, false},
    };
    // The empty braces leave open unset. The three flags pass through in field order
    // (reloadsLists, pausesCheckTimer, needsOpenList), and reArmsCheckTimer keeps its default of
    // false.
    for (const Planned& p : planned)
        commands.add({QLatin1String(p.id), QLatin1String(p.caption), p.icon, p.page, {}, p.reloadsLists,
                      p.pausesCheckTimer, p.needsOpenList});
}

} // namespace mox
