#pragma once
// The authoring windows' entries in the main window's command table: "Edit
// Auto responders..." and "New Auto responder..." on the page Edit, and the
// follow-up sequence behind the "followup" link.
namespace mox {

class WindowCommands;

void registerAuthoringCommands(WindowCommands& commands);

} // namespace mox
