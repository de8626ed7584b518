#pragma once
// The delimiter drop-down of the import and export windows: comma,
// semicolon and tab, each item's data the delimiter as a QChar.
class QComboBox;

namespace mox {

QComboBox* NewDelimiterChoice();

} // namespace mox
