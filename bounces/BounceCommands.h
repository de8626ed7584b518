#pragma once
// The bounce windows' entries in the main window's command table:
// "Maintain bounced emails..." on the page Process, "Bounced mail text..."
// on the page Setup, and the purge of bounced addresses from the shown list
// behind the "deletebounce" link.
#include <QString>

namespace mox {

class TdmFIB;
class WindowCommands;

void registerBounceCommands(WindowCommands& commands);

// Asks, then removes the bounced addresses from the list table and tells
// how many went; an error is shown with its own text and leaves the list
// unchanged.
void PurgeBouncedFromList(TdmFIB& dm, const QString& listTable);

} // namespace mox
