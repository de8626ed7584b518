#pragma once
// The program's name and version as the user sees them.
#include <QString>

namespace mox {

// "Mox Auto Responder": the title of every message box and of the About box.
QString ApplicationTitle();

// The program's four-part version, "major.minor.release.build", taken from
// the build's project version.
QString GetVersionString();

} // namespace mox
