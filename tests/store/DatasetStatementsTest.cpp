// The statements a dataset writes, checked as text without a database.
#include "DatasetStatements.h"

#include <gtest/gtest.h>

using namespace mox;

namespace {

// The number in each pair becomes the parameter number (:P1, :P3), not the position in the list;
// "Note" keeps its case when quoted.
const QList<StatementColumn> kNameAndNote{{1, QStringLiteral("NAME")}, {3, QStringLiteral("Note")}};

TEST(DatasetStatements, KeysSingleCompositeAndQuoted)
{
    // Table and key names come out upper-cased and quoted, and the n-th key binds :OLD_KEYn; e.g.
    // table "PAIRS" with keys "A" and "b" gives WHERE "A" = :OLD_KEY0 AND "B" = :OLD_KEY1.
    struct Case {
        const char* what;
        QString table;
        QStringList keys;
        QString update, remove, refresh;
    } cases[] = {
        {"single key", "people", {"id"},
         R"(UPDATE "PEOPLE" SET "NAME" = :P1, "Note" = :P3 WHERE "ID" = :OLD_KEY0)",
         R"(DELETE FROM "PEOPLE" WHERE "ID" = :OLD_KEY0)",
         R"(SELECT "NAME", "Note" FROM "PEOPLE" WHERE "ID" = :OLD_KEY0)"},
        {"composite key", "PAIRS", {"A", "b"},
         R"(UPDATE "PAIRS" SET "NAME" = :P1, "Note" = :P3 WHERE "A" = :OLD_KEY0 AND "B" = :OLD_KEY1)",
         R"(DELETE FROM "PAIRS" WHERE "A" = :OLD_KEY0 AND "B" = :OLD_KEY1)",
         R"(SELECT "NAME", "Note" FROM "PAIRS" WHERE "A" = :OLD_KEY0 AND "B" = :OLD_KEY1)"},
        // A quote in a name is doubled, so the name cannot end the identifier.
        {"quote in names", R"(x" OR 1=1 --)", {R"(k"y)"},
         R"(UPDATE "X"" OR 1=1 --" SET "NAME" = :P1, "Note" = :P3 WHERE "K""Y" = :OLD_KEY0)",
         R"(DELETE FROM "X"" OR 1=1 --" WHERE "K""Y" = :OLD_KEY0)",
         R"(SELECT "NAME", "Note" FROM "X"" OR 1=1 --" WHERE "K""Y" = :OLD_KEY0)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(updateStatement(c.table, kNameAndNote, c.keys), c.update) << c.what;
        EXPECT_EQ(deleteStatement(c.table, c.keys), c.remove) << c.what;
        EXPECT_EQ(refreshStatement(c.table, kNameAndNote, c.keys), c.refresh) << c.what;
    }
}

TEST(DatasetStatements, InsertListsOnlyTheColumnsGiven)
{
    EXPECT_EQ(insertStatement(QStringLiteral("people"), kNameAndNote),
              QStringLiteral(R"(INSERT INTO "PEOPLE" ("NAME", "Note") VALUES (:P1, :P3))"));
    // With no columns the statement uses DEFAULT VALUES instead of an empty column list.
    EXPECT_EQ(insertStatement(QStringLiteral("people"), {}), QStringLiteral(R"(INSERT INTO "PEOPLE" DEFAULT VALUES)"));
    // A "%1" in a name is text, never a place for another argument.
    EXPECT_EQ(insertStatement(QStringLiteral("t%1"), {{0, QStringLiteral("%2")}}),
              QStringLiteral(R"(INSERT INTO "T%1" ("%2") VALUES (:P0))"));
}

} // namespace
