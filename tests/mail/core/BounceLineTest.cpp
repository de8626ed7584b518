/*
 * Checks GetDestEmailFromLine on single lines. The cases show the tag found in any letter case and
 * anywhere in the line, and blanks and tabs after its colon and trailing blanks or CR dropped. The
 * result is empty when the tag, its colon or any address after it is missing.
 */
#include "BounceLine.h"

#include <gtest/gtest.h>

namespace mox {
namespace {

TEST(GetDestEmailFromLine, ReadsTheAddressAfterTheTagWhereverItStands)
{
    struct Case {
        const char* name;
        QString line;
        QString expected;
    };
    const Case cases[] = {
        {"tag at the start", "mox_Dest_Email: ann@x.test", "ann@x.test"},
        {"indented", "   mox_Dest_Email: ann@x.test", "ann@x.test"},
        {"quoted reply", "> mox_Dest_Email: ann@x.test  ", "ann@x.test"},
        {"doubly quoted", ">> mox_Dest_Email:ann@x.test", "ann@x.test"},
        {"tag in other letter case", "MOX_DEST_EMAIL:  ann@x.test", "ann@x.test"},
        {"lower-case tag, tab and CR", "\tmox_dest_email:\tann@x.test\r", "ann@x.test"},
        {"tag inside a line", "X-Note: see mox_Dest_Email: ann@x.test", "ann@x.test"},
        {"blanks only after the tag", "mox_Dest_Email:     ", ""},
        {"nothing after the tag", "mox_Dest_Email:", ""},
        {"no tag", "Final-Recipient: rfc822; ann@x.test", ""},
        {"tag without colon", "mox_Dest_Email ann@x.test", ""},
        {"empty line", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDestEmailFromLine(c.line), c.expected) << c.name;
}

} // namespace
} // namespace mox
