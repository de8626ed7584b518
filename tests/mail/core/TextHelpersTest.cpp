/*
 * Table tests for ReplaceTextAll, SplitLines and WithCrLf, each case named so that a failure shows
 * which rule broke.
 */
#include "TextLines.h"
#include "TextReplace.h"

#include <gtest/gtest.h>

namespace mox {
namespace {

struct ReplaceCase {
    const char* name;
    QString text;
    QString oldText;
    QString newText;
    QString expected;
};

TEST(ReplaceTextAll, ReplacesEveryOccurrenceOnceWithoutRegardToCase)
{
    // A scan goes left to right and resumes after each inserted text, so "aaa" with "aa"→"b" gives
    // "ba", and "[A][A]" doubles to four; an empty old text leaves the input unchanged.
    const ReplaceCase cases[] = {
        {"every occurrence", "a[X]b[X]c", "[x]", "1", "a1b1c"},
        {"case-insensitive", "[Name] [NAME] [name]", "[name]", "Ann", "Ann Ann Ann"},
        {"Cyrillic case-insensitive", QString::fromUtf8("Привет ПРИВЕТ"), QString::fromUtf8("привет"), "hi", "hi hi"},
        {"inserted text is not searched again", "[A][A]", "[A]", "[A][A]", "[A][A][A][A]"},
        {"search goes on after the insertion", "aaa", "a", "aa", "aaaaaa"},
        {"left to right without overlap", "aaa", "aa", "b", "ba"},
        {"empty old text changes nothing", "abc", "", "x", "abc"},
        {"no occurrence", "abc", "[x]", "y", "abc"},
        {"replacement by nothing", "a[x]b", "[X]", "", "ab"},
    };
    for (const ReplaceCase& c : cases)
        EXPECT_EQ(ReplaceTextAll(c.text, c.oldText, c.newText), c.expected) << c.name;
}

TEST(SplitLines, SplitsAtEveryKindOfLineBreak)
{
    struct Case {
        const char* name;
        QString text;
        QStringList expected;
    };
    // Empty text gives no lines, and a final break adds no empty last line, so "\r\n" is one empty
    // line.
    const Case cases[] = {
        {"empty", "", {}},
        {"one line without break", "abc", {"abc"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF and lone CR", "a\nb\rc", {"a", "b", "c"}},
        {"blank lines kept", "a\r\n\r\nb", {"a", "", "b"}},
        {"only a break", "\r\n", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.expected) << c.name;
    // LF and lone CR both become CR LF, while an existing CR LF is not doubled.
    EXPECT_EQ(WithCrLf("a\nb\rc\r\n"), QString("a\r\nb\r\nc\r\n"));
}

} // namespace
} // namespace mox
