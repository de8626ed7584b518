#pragma once
// Replacing every occurrence of a text, as the merge of placeholders needs it.
#include <QString>

namespace mox {

// Replaces every occurrence of oldText in text by newText, matching without
// regard to letter case. The search runs left to right and goes on after each
// inserted replacement, so an inserted text is never searched again. An empty
// oldText gives the text unchanged.
QString ReplaceTextAll(const QString& text, const QString& oldText, const QString& newText);

} // namespace mox
