#pragma once
// Sizing a window to the desktop work area (the screen without task bars).
class QWidget;

namespace mox {

// Places the window exactly over the work area of the screen it is on. The
// busy cursor shows and the window does not repaint meanwhile; any failure
// leaves the window as it was.
void MaximiseToWorkArea(QWidget* window);

} // namespace mox
