/*
 * Wires the new special mailing and the special mailings window into the main window's command
 * table. ProgramMailingWindows pairs the response text editor with a modal send window, and
 * RunNewSpecialMailing opens them in turn for one number. Both commands do nothing unless a
 * responder is selected.
 */
#include "MailingCommands.h"

#include "Bookkeeping.h"
#include "ResponseEditor.h"
#include "WindowCommands.h"
#include "ufrmSpecialMailing.h"
#include "ufrmsendmailing.h"

namespace mox {

NewSpecialMailingWindows ProgramMailingWindows()
{
    NewSpecialMailingWindows windows;
    windows.responseEditor = runResponseEditor;
    // The send window reads its target from these fields, so they are set before exec() shows it
    // modally.
    windows.sendMailing = [](TdmFIB& dm, QWidget* parent, int responderId, int followUpNo, bool skipAlreadySent) {
        TfrmSendMailing window(dm, parent);
        window.ResponderId = responderId;
        window.FollowUpNo = followUpNo;
        window.SkipAlreadySent = skipAlreadySent;
        window.exec();
    };
    return windows;
}

int RunNewSpecialMailing(TdmFIB& dm, QWidget* parent, int responderId, const NewSpecialMailingWindows& windows)
{
    // A result of 0 or more, for example 3, makes the function return 0 with no window opened.
    const int number = GetNextSpecialMailingNo(responderId);
    // Only a negative number keeps the mailing out of the timed sequence.
    if (number >= 0)
        return 0;
    // An empty std::function is skipped. The send window opens after the editor whether or not the
    // text was saved, and always starts a fresh run (skipAlreadySent false).
    if (windows.responseEditor)
        windows.responseEditor(dm, parent, responderId, number);
    if (windows.sendMailing)
        windows.sendMailing(dm, parent, responderId, number, false);
    return number;
}

void registerMailingCommands(WindowCommands& commands)
{
    commands.add({QStringLiteral("Process_email"), QStringLiteral("Send email to list..."), QStyle::SP_ArrowForward,
                  QStringLiteral("Process"),
                  [](const WindowCommandContext& context) {
                      if (!context.selectedResponderId.isValid())
                          return;
                      RunNewSpecialMailing(context.dm, context.parent, context.selectedResponderId.toInt(),
                                           ProgramMailingWindows());
                  },
                  true, false, false});
    // The main window reloads its list after every link.
    commands.add({QStringLiteral("specialmail"), QStringLiteral("View recent special mailings"),
                  QStyle::SP_FileDialogContentsView, kLinkAnchors,
                  [](const WindowCommandContext& context) {
                      if (!context.selectedResponderId.isValid())
                          return;
                      // The window is modal; OpenMailings must run before exec() so it shows this
                      // responder's mailings.
                      TfrmSpecialMailing window(context.dm, context.parent);
                      window.OpenMailings(context.selectedResponderId.toInt());
                      window.exec();
                  },
                  false, false, false});
}

} // namespace mox
