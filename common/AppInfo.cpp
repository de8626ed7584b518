/*
 * Supplies the title shown to users and the dotted four-part version string.
 */
#include "AppInfo.h"

#include "AppVersion.h"

namespace mox {

QString ApplicationTitle()
{
    return QStringLiteral("Mox Auto Responder");
}

QString GetVersionString()
{
    // Each part prints as a plain decimal integer.
    return QString::asprintf("%d.%d.%d.%d", MOX_VERSION_MAJOR, MOX_VERSION_MINOR,
                             MOX_VERSION_PATCH, MOX_VERSION_TWEAK);
}

} // namespace mox
