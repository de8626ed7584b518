#pragma once
// Opening the response text editor: the one way other windows reach it.
class QWidget;

namespace mox {

class TdmFIB;

// Opens the response text editor modally on message `followUpNo` of
// auto-responder `responderId`; the editor creates the message row when
// there is none.
void runResponseEditor(TdmFIB& dm, QWidget* parent, int responderId, int followUpNo);

} // namespace mox
