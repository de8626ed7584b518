#pragma once
// How the data module's start-up talks to the user in the program: the
// common message box (questions Yes/No with the question icon, the first
// button default; information and errors with OK and the information icon)
// and the busy cursor.
#include "TdmFIB.h"

namespace mox {

DataModuleDialogs MessageBoxDialogs();

} // namespace mox
