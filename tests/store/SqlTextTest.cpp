/*
 * Checks the SQL text helpers: rewriting :NAME parameters as positional question marks while
 * collecting their names, splitting a script into statements, and quoting literals and identifiers
 * by doubling the quote character.
 */
#include "SqlText.h"

#include <gtest/gtest.h>

using namespace mox;

// Names come back upper-cased (":a" gives "A"), and a repeated name is listed at each use. Colons
// inside quotes, double quotes and line or block comments are left untouched.
TEST(SqlText, NamedParametersBecomePositionalOutsideLiteralsAndComments)
{
    struct Case {
        const char* sql;
        const char* positional;
        QStringList names;
    } cases[] = {
        {"SELECT * FROM T WHERE ID = :ID", "SELECT * FROM T WHERE ID = ?", {"ID"}},
        {"INSERT INTO T(A,B) VALUES(:a, :B_2)", "INSERT INTO T(A,B) VALUES(?, ?)", {"A", "B_2"}},
        {"SELECT ':NOT' FROM T WHERE X = :X", "SELECT ':NOT' FROM T WHERE X = ?", {"X"}},
        {"SELECT \"A:B\" FROM T -- :C\nWHERE Y=:Y", "SELECT \"A:B\" FROM T -- :C\nWHERE Y=?", {"Y"}},
        {"SELECT 'it''s :Q' FROM T /* :Z */ WHERE A=:A AND B=:A", "SELECT 'it''s :Q' FROM T /* :Z */ WHERE A=? AND B=?", {"A", "A"}},
        {"SELECT 1 FROM T WHERE T = '12:30'", "SELECT 1 FROM T WHERE T = '12:30'", {}},
    };
    for (const Case& c : cases) {
        const PositionalSql p = ToPositionalParameters(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.sql.toStdString(), c.positional);
        EXPECT_EQ(p.parameters, c.names) << c.sql;
    }
}

TEST(SqlText, ScriptSplitsAtSemicolonsOutsideLiterals)
{
    // The empty statement between "  ;" is dropped and surrounding whitespace is trimmed, so three
    // parts remain.
    const QStringList parts = SplitStatements(QStringLiteral("CREATE A;\n\n INSERT INTO T VALUES('a;b');  ;\nLAST"));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts.at(1), QStringLiteral("INSERT INTO T VALUES('a;b')"));
    EXPECT_EQ(parts.at(2), QStringLiteral("LAST"));
}

TEST(SqlText, QuotingDoublesQuoteCharacters)
{
    EXPECT_EQ(QuoteLiteral(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(QuoteIdentifier(QStringLiteral("A\"B")), QStringLiteral("\"A\"\"B\""));
}
