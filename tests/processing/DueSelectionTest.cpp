// The statement that selects the rows due for a message (the selection
// itself is tested over the in-process fakes in PassRulesTest).
#include "FollowUpSending.h"

#include <gtest/gtest.h>

using namespace mox;

TEST(DueRowsSql, NamesTheParametersAfterTheirColumns)
{
    EXPECT_EQ(DueRowsSql("EMLNEWS", "FOLLOWUP", "FOLLOWUPDATE", "EMAIL"),
              "SELECT * FROM EMLNEWS WHERE FOLLOWUP = :FOLLOWUP and FOLLOWUPDATE <= :FOLLOWUPDATE ORDER BY EMAIL");
}
