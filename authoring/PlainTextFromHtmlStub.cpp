#include "PlainTextFromHtml.h"

// Placeholder until the converter is part of the build.
namespace mox {

QString plainTextFromHtml(const QString&) { return {}; }

} // namespace mox
