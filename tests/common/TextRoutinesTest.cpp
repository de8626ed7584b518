/*
 * Checks three text helpers against tables of cases: AdjustTrailingBackslash, ProperCase and
 * CopyText. Each test walks its array through the helper and compares the result with the expected
 * text. The failure message names the input, so one bad row is easy to find among the others.
 */
#include "TextRoutines.h"

#include <gtest/gtest.h>

namespace mox {
namespace {

// One row for AdjustTrailingBackslash. Going by the cases, mode 0 adds a trailing '/' and mode 1
// removes one; any other mode returns the text unchanged.
struct SeparatorCase {
    const char* text;
    int mode;
    const char* expected;
};

TEST(TextRoutines, AdjustTrailingBackslash)
{
    // Example: "/" in mode 1 becomes "", and "/opt/prog/  " in mode 1 loses both the slash and the
    // blanks after it, while mode 0 leaves that text as it is.
    const SeparatorCase cases[] = {
        {"/opt/prog", 0, "/opt/prog/"},
        {"/opt/prog/", 0, "/opt/prog/"},
        {"/opt/prog/", 1, "/opt/prog"},
        {"/opt/prog", 1, "/opt/prog"},
        {"/", 0, "/"},
        {"/", 1, ""},
        {"", 0, ""},
        {"", 1, ""},
        {"   ", 0, "   "},
        {"   ", 1, "   "},
        {"\t", 0, "\t"},
        // Only the given modes act.
        {"/opt/prog", 2, "/opt/prog"},
        {"/opt/prog/", -1, "/opt/prog/"},
        // The last non-blank character decides; blanks around do not move it.
        {"/opt/prog/  ", 0, "/opt/prog/  "},
        {"/opt/prog/  ", 1, "/opt/prog"},
        {"  /opt/prog/", 0, "  /opt/prog/"},
        {"  /opt/prog/", 1, "  /opt/prog"},
        {"  /opt/prog", 0, "  /opt/prog/"},
        // The backslash is an ordinary character on this platform.
        {"C:\\Prog\\", 0, "C:\\Prog\\/"},
        {"C:\\Prog\\", 1, "C:\\Prog\\"},
    };
    for (const SeparatorCase& c : cases)
        EXPECT_EQ(AdjustTrailingBackslash(QString::fromUtf8(c.text), c.mode), QString::fromUtf8(c.expected))
            << "text \"" << c.text << "\", mode " << c.mode;
}

TEST(TextRoutines, ProperCase)
{
    // Only the first letter of each blank-separated word is raised and the rest lowered.
    // Apostrophe, hyphen and underscore do not start a word, so "o'NEIL-SMITH" becomes
    // "O'neil-smith". A leading digit takes the capital's place, so "123ABC" becomes "123abc".
    const std::pair<const char*, const char*> cases[] = {
        {"FIRST_NAME", "First_name"},
        {"NEW LIST", "New List"},
        {"EMAIL", "Email"},
        {"FOLLOWUPDATE", "Followupdate"},
        {"", ""},
        {"x", "X"},
        {"new\tlist\nitem", "New\tList\nItem"},
        {"  two  blanks", "  Two  Blanks"},
        {"o'NEIL-SMITH", "O'neil-smith"},
        {"123ABC DEF", "123abc Def"},
        // Only ASCII letters change; other letters still count as characters.
        {"ИМЯ поле", "ИМЯ поле"},
        {"ÉCOLE NEU", "École Neu"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ProperCase(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

TEST(TextRoutines, CopyText)
{
    struct Case {
        const char* text;
        qsizetype start;
        qsizetype count;
        const char* expected;
    };
    // The start is 1-based: start 1, count 3 gives "abc". A start of 0 or below acts as 1 ("-5, 2"
    // gives "ab"), and a start past the end (7 in "abcdef") gives "". A count of 0 or below gives
    // "", and the largest qsizetype count returns the rest without overflowing.
    const Case cases[] = {
        {"abcdef", 1, 3, "abc"},
        {"abcdef", 4, 10, "def"},
        {"abcdef", 6, 1, "f"},
        {"abcdef", 7, 1, ""},
        {"abcdef", 2, 0, ""},
        {"abcdef", 2, -3, ""},
        {"abcdef", 0, 2, "ab"},
        {"abcdef", -5, 2, "ab"},
        {"abcdef", 1, std::numeric_limits<qsizetype>::max(), "abcdef"},
        {"", 1, 5, ""},
        {"Привет", 2, 3, "рив"},
    };
    // The Cyrillic case shows that positions count QString characters, not UTF-8 bytes: from 2,
    // count 3 of "Привет" is "рив".
    for (const Case& c : cases)
        EXPECT_EQ(CopyText(QString::fromUtf8(c.text), c.start, c.count), QString::fromUtf8(c.expected))
            << "\"" << c.text << "\" from " << c.start << " count " << c.count;
}

} // namespace
} // namespace mox
