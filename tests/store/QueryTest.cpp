// Statements, parameters, value types and the connection character set.
#include "Generators.h"
#include "Query.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace mox;

namespace {

class Queries : public ::testing::Test {
protected:
    // One database and TYPES table serve the whole suite; SetUp empties the table so each test can
    // reuse ID 1.
    static void SetUpTestSuite()
    {
        db = new test::TestDatabase;
        db->exec("CREATE TABLE TYPES (ID INTEGER NOT NULL PRIMARY KEY, S SMALLINT, I INTEGER, B BIGINT, "
                 "D DECIMAL(15,2), DT DATE, TS TIMESTAMP, NAME STR40, MEMO MEMOFLD)");
    }
    static void TearDownTestSuite()
    {
        delete db;
        db = nullptr;
    }
    void SetUp() override { db->exec("DELETE FROM TYPES"); }

    // Inserts one row with the values given, reads it back.
    QVector<QVariant> roundTrip(const QVariantMap& values)
    {
        // Writes one row in TransWrite and commits, then reads it in TransRead and rolls back; the
        // result holds S, I, B, D, DT, TS, NAME, MEMO at indices 0 to 7.
        TdmFIB& dm = db->dm();
        dm.TransWrite.start();
        {
            Query q(dm.dbFBAuto, dm.TransWrite);
            q.setSql("INSERT INTO TYPES (ID, S, I, B, D, DT, TS, NAME, MEMO) "
                     "VALUES (1, :S, :I, :B, :D, :DT, :TS, :NAME, :MEMO)");
            for (const QString& p : q.parameterNames())
                q.setParam(p, values.value(p));
            q.exec();
        }
        dm.TransWrite.commit();
        dm.TransRead.start();
        QVector<QVariant> out;
        {
            Query q(dm.dbFBAuto, dm.TransRead);
            q.setSql("SELECT S, I, B, D, DT, TS, NAME, MEMO FROM TYPES WHERE ID = :ID");
            // Lower-case "id" binds :ID, as ":v" binds :V below: parameter names match regardless
            // of case and leading colon.
            q.setParam("id", 1);
            q.exec();
            // Exactly one row is expected.
            EXPECT_TRUE(q.next());
            out = q.rowValues();
            EXPECT_FALSE(q.next());
        }
        dm.TransRead.rollback();
        return out;
    }

    static test::TestDatabase* db;
};
test::TestDatabase* Queries::db = nullptr;

QString padded(const QString& s, int width)
{
    // CHAR columns come back blank-padded to their declared width.
    return s.leftJustified(width, ' ');
}

} // namespace

TEST_F(Queries, ValuesOfEveryTypeRoundTrip)
{
    const QDate date(2026, 6, 10);
    const QDateTime stamp(QDate(2026, 6, 10), QTime(13, 45, 7, 250));
    const QString cyrillic = QString::fromUtf8("Привет, Ёжик №5");
    // 7 characters repeated 20000 times: 140000 characters in the memo.
    const QString longMemo = QString::fromUtf8("Строка ").repeated(20000); // spans many blob segments
    // B holds 9000000000, beyond the 32-bit range.
    const auto row = roundTrip({{"S", 7}, {"I", -123456}, {"B", Q_INT64_C(9000000000)}, {"D", 1234.56},
                                {"DT", date}, {"TS", stamp}, {"NAME", cyrillic}, {"MEMO", longMemo}});
    EXPECT_EQ(row[0].toInt(), 7);
    EXPECT_EQ(row[1].toInt(), -123456);
    EXPECT_EQ(row[2].toLongLong(), Q_INT64_C(9000000000));
    EXPECT_DOUBLE_EQ(row[3].toDouble(), 1234.56);
    EXPECT_EQ(row[4].toDate(), date);
    EXPECT_EQ(row[5].toDateTime(), stamp);
    EXPECT_EQ(row[6].toString(), padded(cyrillic, 40)); // CHAR comes back blank-padded
    EXPECT_EQ(row[7].toString(), longMemo);
}

TEST_F(Queries, NullsAndTextForNumbersAreAccepted)
{
    // Text is converted for numeric parameters; S, DT and MEMO are left out and come back NULL.
    const auto row = roundTrip({{"I", QString("42")}, {"D", QString("3.5")}});
    EXPECT_TRUE(row[0].isNull());
    EXPECT_EQ(row[1].toInt(), 42);
    EXPECT_DOUBLE_EQ(row[3].toDouble(), 3.5);
    EXPECT_TRUE(row[4].isNull());
    EXPECT_TRUE(row[7].isNull());
}

TEST_F(Queries, CharactersOutsideTheCharacterSetBecomeQuestionMarks)
{
    const auto row = roundTrip({{"NAME", QString::fromUtf8("Zoë 山田 😀")}, {"MEMO", QString::fromUtf8("Ω≈ 山")}});
    // Each character the connection cannot carry becomes one '?', including ë, each of the two
    // ideographs and the emoji.
    EXPECT_EQ(row[6].toString(), padded(QString::fromUtf8("Zo? ?? ?"), 40));
    EXPECT_EQ(row[7].toString(), QString::fromUtf8("?? ?"));
}

TEST_F(Queries, TextFromMailCannotChangeTheStatement)
{
    const QString hostile = "x'); DELETE FROM TBLSETUP; --";
    const auto row = roundTrip({{"NAME", hostile}});
    // The text is bound as a parameter and stored verbatim, while TBLSETUP keeps its single row.
    EXPECT_EQ(row[6].toString().trimmed(), hostile);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM TBLSETUP").toInt(), 1);
}

TEST_F(Queries, EngineErrorsCarryTheEnginesText)
{
    TdmFIB& dm = db->dm();
    dm.TransWrite.start();
    Query q(dm.dbFBAuto, dm.TransWrite);
    // Each statement must throw a DatabaseError whose text contains the fragment; for example, a
    // NULL key is reported with the column name ID.
    struct Case {
        const char* sql;
        const char* fragment;
    } cases[] = {
        {"SELECT NOPE FROM TYPES", "NOPE"},
        {"INSERT INTO TYPES (ID, NAME) VALUES (2, 'an overlong value that does not fit into forty characters')",
         "truncation"},
        {"INSERT INTO TYPES (ID) VALUES (NULL)", "ID"},
    };
    for (const Case& c : cases) {
        try {
            q.setSql(c.sql);
            q.exec();
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
    // An unknown parameter name and a field absent from the result set both throw.
    EXPECT_THROW(q.setParam("MISSING", 1), DatabaseError);
    q.setSql("SELECT ID FROM TYPES");
    q.exec();
    EXPECT_THROW(q.fieldByName("NAME"), DatabaseError);
    dm.TransWrite.rollback();
}

TEST_F(Queries, PreparedStatementRunsAgainAfterTheEngineRefusesItsValues)
{
    // Row 7 already exists, so the third refusal is a duplicate key.
    db->exec("INSERT INTO TYPES (ID) VALUES (7)");
    TdmFIB& dm = db->dm();
    dm.TransWrite.start();
    Query q(dm.dbFBAuto, dm.TransWrite);
    q.setSql("INSERT INTO TYPES (ID, I, NAME, MEMO) VALUES (:ID, :I, :NAME, :MEMO)");
    struct Refusal {
        const char* what;
        QVariant id, i, name;
    } refusals[] = {
        {"text for a number", 1, QString("not a number"), QString("n")},
        {"text too long for its column", 1, 1, QString(41, QLatin1Char('x'))},
        {"an existing key", 7, 1, QString("n")},
    };
    // Each refused run leaves the statement, its blobs and its descriptions
    // in order: the same prepared statement then stores a good row.
    int nextId = 100;
    for (const Refusal& r : refusals) {
        q.setParam("ID", r.id);
        q.setParam("I", r.i);
        q.setParam("NAME", r.name);
        // A 40000-character memo on every run means each refused execution has already written a
        // blob.
        q.setParam("MEMO", QString(40000, QLatin1Char('m')));
        EXPECT_THROW(q.exec(), DatabaseError) << r.what;
        q.setParam("ID", nextId);
        q.setParam("I", 3);
        q.setParam("NAME", QString("fine"));
        ASSERT_NO_THROW(q.exec()) << r.what;
        EXPECT_EQ(q.rowsAffected(), 1) << r.what;
        // The good rows get IDs 100, 101 and 102, hence the count of 3 at the end.
        ++nextId;
    }
    dm.TransWrite.commit();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM TYPES WHERE I = 3 AND CHAR_LENGTH(MEMO) = 40000").toInt(), 3);
}

TEST_F(Queries, RepeatedParameterAndRowsAffected)
{
    db->exec("INSERT INTO TYPES (ID, I, B) VALUES (1, 5, 5)");
    db->exec("INSERT INTO TYPES (ID, I, B) VALUES (2, 5, 6)");
    TdmFIB& dm = db->dm();
    dm.TransWrite.start();
    Query q(dm.dbFBAuto, dm.TransWrite);
    // Both occurrences of :V take one value: row (1,5,5) matches and row (2,5,6) does not, so one
    // row is affected.
    q.setSql("UPDATE TYPES SET S = 1 WHERE I = :V AND B = :V");
    q.setParam(":v", 5);
    q.exec();
    EXPECT_EQ(q.rowsAffected(), 1);
    // Consecutive calls return consecutive values, and the lower-case name reaches the same
    // generator.
    EXPECT_EQ(GenId(dm.TransWrite, "GEN_RESPONDER"), 2);
    EXPECT_EQ(GenId(dm.TransWrite, "gen_responder"), 3);
    dm.TransWrite.commit();
}
