#include "ResponseEditor.h"

// Placeholder until the response text editor is part of the program.
namespace mox {

void runResponseEditor(TdmFIB&, QWidget*, int, int) {}

} // namespace mox
