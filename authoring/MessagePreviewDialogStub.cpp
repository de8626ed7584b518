#include "MessagePreviewDialog.h"

// Placeholder until the preview is part of the program.
namespace mox {

void showMessagePreview(TdmFIB&, QWidget*, int, const QString&, const QString&, const QString&) {}

} // namespace mox
