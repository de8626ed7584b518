#pragma once
// The program's icon (window and tray): an envelope on a rounded tile,
// drawn at run time so that no image files need installing. The package's
// icons (PNGs and the scalable SVG) are made from the same drawing at build
// time.
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace mox {

QIcon AppIcon();

// The icon drawn at size x size pixels.
QPixmap DrawAppIcon(int size);

// The same drawing as an SVG document of size x size units.
QString AppIconSvg(int size = 256);

} // namespace mox
