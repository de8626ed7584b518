#pragma once
// Small text and path routines shared by the windows and the mail code.
#include <QString>

namespace mox {

// Modes of AdjustTrailingBackslash.
enum TrailingSeparatorMode : int {
    AddTrailingSeparator = 0,
    RemoveTrailingSeparator = 1
};

// Adds (mode 0) or removes (mode 1) the path separator "/" at the end of a
// folder path. The decision looks at the last character that is not blank
// (code 32 or below): mode 0 appends "/" unless that character already is
// one; mode 1 cuts the text just before it when it is one. Any other mode,
// and an empty or all-blank text, give the text unchanged.
QString AdjustTrailingBackslash(const QString& text, int mode);

// Upper-cases the first character and every character after a blank or a
// control character (code 32 or below), lower-cases all others. Only the
// ASCII letters change: FIRST_NAME gives First_name, NEW LIST gives New List.
QString ProperCase(const QString& text);

// At most count characters (UTF-16 code units) of text from the 1-based
// position start. A start below 1 counts from the first character; a count
// of 0 or less, or a start past the end, gives an empty text.
QString CopyText(const QString& text, qsizetype start, qsizetype count);

} // namespace mox
