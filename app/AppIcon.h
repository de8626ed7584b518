#pragma once
// The program's icon (window and tray): an envelope on a rounded tile,
// drawn at run time so that no image files need installing.
#include <QIcon>

namespace mox {

QIcon AppIcon();

} // namespace mox
