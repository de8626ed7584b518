#pragma once
// The mailings' entries in the main window's command table: "Send email to
// list..." on the page Process (a new special mailing: its number, the
// response text editor, then the send window) and the special mailings
// window behind the "specialmail" link.
#include <functional>

class QWidget;

namespace mox {

class TdmFIB;
class WindowCommands;

void registerMailingCommands(WindowCommands& commands);

// The windows a new special mailing opens, one after the other.
struct NewSpecialMailingWindows {
    std::function<void(TdmFIB&, QWidget*, int responderId, int followUpNo)> responseEditor;
    std::function<void(TdmFIB&, QWidget*, int responderId, int followUpNo, bool skipAlreadySent)> sendMailing;
};
// The program's: the response text editor and the send window.
NewSpecialMailingWindows ProgramMailingWindows();

// A new special mailing of the auto-responder: the next special number, the
// response text editor on it, and, whatever was done there, the send window
// for it. Returns the number used; 0 when none could be had.
int RunNewSpecialMailing(TdmFIB& dm, QWidget* parent, int responderId, const NewSpecialMailingWindows& windows);

} // namespace mox
