#include "ResponseEditor.h"

#include "ufrmResponsetxt.h"

namespace mox {

void runResponseEditor(TdmFIB& dm, QWidget* parent, int responderId, int followUpNo)
{
    TfrmReponsetxt window(dm, parent);
    window.FollowUpNo = followUpNo;
    // A message that can be neither read nor created closes the editor at
    // once: it is then not shown at all.
    if (!window.OpenMessage(responderId))
        return;
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}

} // namespace mox
