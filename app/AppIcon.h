#pragma once
// The program's icon (window and tray): an envelope on a rounded tile,
// drawn at run time so that no image files need installing. The package's
// PNG icons are rendered from the same drawing at build time.
#include <QIcon>
#include <QPixmap>

namespace mox {

QIcon AppIcon();

// The icon drawn at size x size pixels.
QPixmap DrawAppIcon(int size);

} // namespace mox
