/*
 * Registers three entries in the main window's command table: two on the page Edit that open the
 * auto-responder editor, on the selected auto-responder or on a new one, and the follow-up
 * sequence window behind its link. Each entry's action builds its modal window on the stack from
 * the context's data module and parent and runs it with exec(). The window is therefore destroyed
 * when the action returns.
 */
#include "AuthoringCommands.h"

#include "WindowCommands.h"
#include "ufrmAutoResponder.h"
#include "ufrmFollowUps.h"

namespace mox {

void registerAuthoringCommands(WindowCommands& commands)
{
    const QString edit = QStringLiteral("Edit");
    commands.add({QStringLiteral("edit_autoResponder"), QStringLiteral("Edit Auto responders..."),
                  QStyle::SP_FileDialogDetailedView, edit,
                  [](const WindowCommandContext& context) {
                      // With no auto-responder selected the ID is an invalid QVariant, and the
                      // command does nothing.
                      if (!context.selectedResponderId.isValid())
                          return;
                      TfrmAutoResponder window(context.dm, context.parent);
                      // exec() runs only when OpenResponder reports success, so a responder that
                      // could not be opened shows no window.
                      if (window.OpenResponder(context.selectedResponderId.toInt()))
                          window.exec();
                  },
                  true, false, true});
    commands.add({QStringLiteral("edti_NewResponder"), QStringLiteral("New Auto responder..."),
                  QStyle::SP_FileDialogNewFolder, edit,
                  [](const WindowCommandContext& context) {
                      TfrmAutoResponder window(context.dm, context.parent);
                      // Needs no selection: NewResponder prepares the window before exec() shows
                      // it.
                      window.NewResponder();
                      window.exec();
                  },
                  true, false, false});
    // The main window reloads its list after every link.
    commands.add({QStringLiteral("followup"), QStringLiteral("Followup sequence"), QStyle::SP_FileDialogListView,
                  kLinkAnchors,
                  [](const WindowCommandContext& context) {
                      // The same guard as the edit command; unlike it, OpenSequence's result is
                      // not checked before exec().
                      if (!context.selectedResponderId.isValid())
                          return;
                      TfrmFollowUps window(context.dm, context.parent);
                      window.OpenSequence(context.selectedResponderId.toInt());
                      window.exec();
                  },
                  false, false, false});
}

} // namespace mox
