#pragma once
// Reading the recipient address back from a bounce report line.
#include <QString>

namespace mox {

// The tag every outgoing message carries as a header line.
inline constexpr char DestEmailTag[] = "mox_Dest_Email:";

// The text after the tag "mox_Dest_Email:" (found without regard to case,
// wherever it stands, so indented or "> "-quoted lines work), trimmed; empty
// when the tag is absent or nothing follows it.
QString GetDestEmailFromLine(const QString& line);

} // namespace mox
