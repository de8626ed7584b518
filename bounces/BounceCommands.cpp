#include "BounceCommands.h"

#include "BouncePurge.h"
#include "MessageBox.h"
#include "WindowCommands.h"
#include "ufrmBounceEmails.h"
#include "ufrmSetupBounceMsg.h"

#include <QApplication>

namespace mox {

namespace {

void inform(const QString& text)
{
    ShowMessageBox(QString(), QString(), text, MsgButton::Ok, MsgIcon::Information, MsgDefault::First);
}

// The busy cursor for as long as the purge runs, whatever way it ends.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void PurgeBouncedFromList(TdmFIB& dm, const QString& listTable)
{
    // Only a clear Yes removes anything.
    if (ShowMessageBox(QString(), QString(), PurgeBouncedQuestion(), MsgButton::Yes | MsgButton::No,
                       MsgIcon::Question, MsgDefault::No)
        != MsgResult::Yes)
        return;
    long long removed = 0;
    try {
        BusyCursor busy;
        removed = DeleteBouncedFromList(dm, listTable);
    } catch (const std::exception& e) {
        inform(QString::fromUtf8(e.what()));
        return;
    }
    inform(PurgeBouncedResult(removed));
}

void registerBounceCommands(WindowCommands& commands)
{
    commands.add({QStringLiteral("Process_FindEmail"), QStringLiteral("Maintain bounced emails..."),
                  QStyle::SP_MessageBoxWarning, QStringLiteral("Process"), modalWindow<TfrmBounceEmails>(), true,
                  false, false});
    commands.add({QStringLiteral("Setup_Bounced"), QStringLiteral("Bounced mail text..."), QStyle::SP_FileIcon,
                  QStringLiteral("Setup"), modalWindow<TfrmSetupBounceMsg>(), false, false, false});
    // The main window closes its subscriber list before (what was typed
    // there is stored) and opens it again after, showing what is left.
    commands.add({QStringLiteral("deletebounce"), QStringLiteral("Delete bounced emails"), QStyle::SP_TrashIcon,
                  kLinkAnchors,
                  [](const WindowCommandContext& context) {
                      PurgeBouncedFromList(context.dm, context.shownListTable);
                  },
                  true, false, false});
}

} // namespace mox
