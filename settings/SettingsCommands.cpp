#include "SettingsCommands.h"

#include "WindowCommands.h"
#include "ufrmSetupCompany.h"
#include "ufrmSetupEmail.h"

namespace mox {

void registerSettingsCommands(WindowCommands& commands)
{
    // A changed check interval takes effect when the window closes: the
    // timer stays stopped while it is open and is armed again afterwards.
    commands.add({QStringLiteral("Setup_Settings"), QStringLiteral("System settings..."), QStyle::SP_ComputerIcon,
                  QStringLiteral("Setup"),
                  modalWindow<TfrmSetupEmail>(), false, true, false, true});
    commands.add({QStringLiteral("Setup_Company"), QStringLiteral("Your company details..."), QStyle::SP_DirHomeIcon,
                  QStringLiteral("Setup"),
                  modalWindow<TfrmsetupCompany>(), false, false});
}

} // namespace mox
