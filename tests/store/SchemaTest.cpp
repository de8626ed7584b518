// The catalogue of a freshly created database holds exactly the schema.
#include "Query.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace mox;

namespace {

// Returns every row of the query as a list of strings, each field trimmed so CHAR padding and
// padded catalogue names compare as plain text. The module's read transaction is made to run for
// the query and is rolled back afterwards, so the call leaves no changes behind.
QList<QStringList> rows(test::TestDatabase& db, const QString& sql)
{
    QList<QStringList> out;
    Transaction& t = db.dm().TransRead;
    t.ensureStarted();
    {
        // The query lives in its own block so that it is destroyed before the transaction is
        // rolled back below.
        Query q(db.dm().dbFBAuto, t);
        q.setSql(sql);
        q.exec();
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row.append(q.field(i).asString().trimmed());
            out.append(row);
        }
    }
    t.rollbackQuietly();
    return out;
}

// One database serves the whole suite, because these tests only read the catalogue and settings.
// It is made in SetUpTestSuite and deleted in TearDownTestSuite, and the pointer is null outside
// the suite.
class Schema : public ::testing::Test {
protected:
    static void SetUpTestSuite() { db = new test::TestDatabase; }
    static void TearDownTestSuite() { delete db; db = nullptr; }
    static test::TestDatabase* db;
};
test::TestDatabase* Schema::db = nullptr;

} // namespace

TEST_F(Schema, DomainsHaveTheirTypes)
{
    // name -> "type length subtype default check"; field types: 7 SMALLINT,
    // 8 INTEGER, 12 DATE, 14 CHAR, 16 BIGINT, 35 TIMESTAMP, 261 BLOB.
    const QMap<QString, QString> expected = {
        {"AUTOID", "16 8 0"}, {"TIMESTAMPVALUE", "35 8 0"}, {"INTEGERVALUE", "8 4 0"},
        {"BOOLEAN", "7 2 0 DEFAULT 0 CHECK( VALUE IS NULL OR VALUE IN (1,0))"}, {"DATEVALUE", "12 4 0"},
        {"MEMOFLD", "261 8 1"}, {"STR03", "14 3 0"}, {"STR10", "14 10 0"}, {"STR30", "14 30 0"},
        {"STR40", "14 40 0"}, {"RECID", "14 40 0"}, {"STR60", "14 60 0"}, {"STR80", "14 80 0"},
        {"EMAILADDR", "14 80 0"}, {"STR100", "14 100 0"}, {"STR150", "14 150 0"}, {"STR255", "14 255 0"},
    };
    QMap<QString, QString> actual;
    // Only user domains are read: system flag zero, and no engine-named RDB$ domains, which the
    // engine makes for columns declared with a bare type. The sub type is coalesced to 0 because
    // it is null for types that have none.
    for (const QStringList& r : rows(*db, QStringLiteral(
             "SELECT RDB$FIELD_NAME, RDB$FIELD_TYPE, RDB$FIELD_LENGTH, COALESCE(RDB$FIELD_SUB_TYPE, 0), "
             "RDB$DEFAULT_SOURCE, RDB$VALIDATION_SOURCE FROM RDB$FIELDS "
             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'"))) {
        // The five fields are joined with blanks and trimmed, so an empty default and check leave
        // no trailing blanks. For example, AUTOID reads as "16","8","0","","", which joins to "16
        // 8 0  " and trims to "16 8 0".
        actual.insert(r.at(0), QStringList({r.at(1), r.at(2), r.at(3), r.at(4), r.at(5)}).join(' ').trimmed());
    }
    // Comparing whole maps means a missing domain, an extra domain or a changed one all fail the
    // test.
    EXPECT_EQ(actual, expected);
}

TEST_F(Schema, TablesHaveTheirColumnsInOrder)
{
    // Each table maps to its columns as "column:domain", in column position order, separated by
    // blanks.
    const QMap<QString, QString> expected = {
        {"TBLSETUP",
         "ID:INTEGERVALUE CHECKINT:INTEGERVALUE SSLVERSION:INTEGERVALUE POP3SERVER:STR150 POP3PORTNO:INTEGERVALUE "
         "POP3USERNAME:STR30 POP3PWD:STR30 POP3AUTH:INTEGERVALUE POP3SSL:INTEGERVALUE POP3MSG:BOOLEAN "
         "SMTPSERVER:STR150 SMTPPORTNO:INTEGERVALUE SMTPUSERNAME:STR30 SMTPPWD:STR30 SMTPAUTH:INTEGERVALUE "
         "SMTPSSL:INTEGERVALUE COMPANYNAME:STR40 ADDRESS1:STR40 ADDRESS2:STR40 ADDRESS3:STR40 ADDRESS4:STR40 "
         "ADDRESS5:STR40 CONTACT:STR40 TELEPHONE:STR40 FAX:STR40 EMAIL:EMAILADDR DBVERSION:STR10"},
        {"TBLBOUNCEEMAIL", "EMAIL:EMAILADDR BOUNCEID:RECID BOUNCEDATE:TIMESTAMPVALUE BOUNCERESULT:MEMOFLD"},
        {"TBLBOUNCEMSG", "ID:RECID BOUNCEMSG:STR80"},
        {"TBLEMAILHISTORY",
         "ID:RECID EMAIL:EMAILADDR DATESENT:TIMESTAMPVALUE RESPONSEID:AUTOID FOLLOWUP:AUTOID SENDRESULT:CHAR40"},
        {"TBLRESPONDER",
         "ID:AUTOID IDRESPONSE:AUTOID FOLLOWUP:INTEGERVALUE TITLE:STR30 FOLLOWWHEN:INTEGERVALUE SUBJECT:STR80 "
         "TXTHTML:MEMOFLD TXTPLAIN:MEMOFLD DELAY:INTEGERVALUE"},
        {"TBLAUTOEXTRACT", "ID:AUTOID IDRESPONSE:AUTOID EMAILTXT:STR60 FLDNAME:STR60 INCLUDE:BOOLEAN"},
        {"TBLAUTORESPONSE",
         "ID:AUTOID TITLE:STR40 DESCRIPTION:STR100 FROMEMAIL:EMAILADDR FROMNAME:STR40 TBLNAME:STR80 "
         "FLDSTATUS:STR30 FLDEMAIL:STR30 FLDFOLLOWUPDATE:STR30 FLDFOLLOWUP:STR30 SUBRULE:STR80 USUBRULE:STR80 "
         "SSLVERSION:INTEGERVALUE POP3SERVER:STR150 POP3PORTNO:INTEGERVALUE POP3USERNAME:STR30 POP3PWD:STR30 "
         "POP3AUTH:INTEGERVALUE POP3SSL:INTEGERVALUE POP3MSG:BOOLEAN SMTPSERVER:STR150 SMTPPORTNO:INTEGERVALUE "
         "SMTPUSERNAME:STR30 SMTPPWD:STR30 SMTPAUTH:INTEGERVALUE SMTPSSL:INTEGERVALUE EMAILFLDSEP:STR03"},
        {"TBLATTACHMENT", "ID:RECID IDRESPONSE:INTEGERVALUE FOLLOWUP:INTEGERVALUE FILENAME:STR255"},
        {"TBLREMOVAL", "ID:RECID EMAIL:EMAILADDR RESPONDER:STR30"},
        {"TBLPASSLOCK", "ID:INTEGERVALUE"},
    };
    // Columns are appended in the query's order, which is sorted by table and then field position,
    // so each list keeps the declared column order.
    QMap<QString, QStringList> actual;
    for (const QStringList& r : rows(*db, QStringLiteral(
             "SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_SOURCE, F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH "
             "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"))) {
        // A column declared with a bare type gets an engine-named domain.
        const QString domain = r.at(2).startsWith("RDB$") && r.at(3) == "14" ? "CHAR" + r.at(4) : r.at(2);
        // For example, SENDRESULT declared as CHAR(40) has an RDB$ source, type 14 and length 40,
        // so it is recorded as "SENDRESULT:CHAR40". A bare type other than CHAR keeps its RDB$
        // name and would not match the expected map.
        actual[r.at(0)].append(r.at(1) + ":" + domain);
    }
    // The lists are joined into blank-separated strings so that they compare directly with the
    // expected literals.
    QMap<QString, QString> joined;
    for (auto it = actual.cbegin(); it != actual.cend(); ++it)
        joined.insert(it.key(), it.value().join(' '));
    EXPECT_EQ(joined, expected);
    // The one column default besides those of the domains.
    EXPECT_EQ(rows(*db, "SELECT RDB$DEFAULT_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TBLRESPONDER' "
                        "AND RDB$FIELD_NAME = 'DELAY'").value(0).value(0),
              QString("DEFAULT 1"));
}

TEST_F(Schema, KeysAndIndexesAreNamedAndCoverTheirColumns)
{
    // index -> "table unique columns"
    const QMap<QString, QString> expected = {
        {"PK_TBLSETUP", "TBLSETUP 1 ID"},
        {"PK_TBLBOUNCEEMAIL", "TBLBOUNCEEMAIL 1 EMAIL"},
        {"IDX_TBLBOUNCEEMAIL01", "TBLBOUNCEEMAIL 0 BOUNCEID"},
        {"PK_TBLBOUNCEMSG", "TBLBOUNCEMSG 1 ID"},
        {"PK_TBLEMAILHISTORY", "TBLEMAILHISTORY 1 ID"},
        {"IDX_TBLEMAILHISTORY01", "TBLEMAILHISTORY 0 EMAIL"},
        {"IDX_TBLEMAILHISTORY02", "TBLEMAILHISTORY 0 DATESENT"},
        {"IDX_TBLEMAILHISTORY03", "TBLEMAILHISTORY 0 RESPONSEID"},
        {"IDX_TBLEMAILHISTORY04", "TBLEMAILHISTORY 0 FOLLOWUP"},
        {"PK_TBLRESPONDER", "TBLRESPONDER 1 ID"},
        {"IDX_TBLRESPONDER01", "TBLRESPONDER 0 IDRESPONSE"},
        {"IDX_TBLRESPONDER02", "TBLRESPONDER 0 FOLLOWUP"},
        {"IDX_TBLRESPONDER03", "TBLRESPONDER 1 IDRESPONSE,FOLLOWUP"},
        {"PK_TBLAUTOEXTRACT", "TBLAUTOEXTRACT 1 ID"},
        {"PK_TBLAUTORESPONSE", "TBLAUTORESPONSE 1 ID"},
        {"IDX_TBLAUTORESPONSE01", "TBLAUTORESPONSE 0 TITLE"},
        {"PK_TBLATTACHMENT", "TBLATTACHMENT 1 ID"},
        {"IDX_TBLATTACHMENT01", "TBLATTACHMENT 0 IDRESPONSE,FOLLOWUP"},
        {"PK_TBLREMOVAL", "TBLREMOVAL 1 ID"},
        {"PK_TBLPASSLOCK", "TBLPASSLOCK 1 ID"},
    };
    // segments gathers each index's column names in segment position order. heads keeps the table
    // name and unique flag, rewritten with the same values for every segment row.
    QMap<QString, QStringList> segments;
    QMap<QString, QString> heads;
    for (const QStringList& r : rows(*db, QStringLiteral(
             "SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, COALESCE(I.RDB$UNIQUE_FLAG, 0), S.RDB$FIELD_NAME "
             "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
             "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"))) {
        heads[r.at(0)] = r.at(1) + " " + r.at(2);
        segments[r.at(0)].append(r.at(3));
    }
    QMap<QString, QString> actual;
    // For example, IDX_TBLRESPONDER03 has two segment rows, giving "TBLRESPONDER 1" and
    // [IDRESPONSE, FOLLOWUP], which combine to "TBLRESPONDER 1 IDRESPONSE,FOLLOWUP". An index with
    // no segments is dropped by the inner join.
    for (auto it = heads.cbegin(); it != heads.cend(); ++it)
        actual.insert(it.key(), it.value() + " " + segments.value(it.key()).join(','));
    EXPECT_EQ(actual, expected);

    // Primary keys are named constraints, and each is its table's first index.
    for (const QStringList& r : rows(*db, "SELECT C.RDB$CONSTRAINT_NAME, C.RDB$INDEX_NAME, I.RDB$INDEX_ID "
                                          "FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$INDICES I "
                                          "ON I.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                          "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                          "AND C.RDB$RELATION_NAME STARTING WITH 'TBL'")) {
        // The index that backs each primary key carries the constraint's own name.
        EXPECT_EQ(r.at(0), r.at(1));
        // An index id of 1 marks the first index of its table. The message names the constraint
        // that fails.
        EXPECT_EQ(r.at(2), "1") << r.at(0).toStdString();
    }
}

TEST_F(Schema, DatabaseSettingsGeneratorsAndSettingsRow)
{
    // Page size and dialect come from the monitoring table. The character set comes from
    // RDB$DATABASE and is trimmed of its padding.
    EXPECT_EQ(db->scalar("SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt(), 4096);
    EXPECT_EQ(db->scalar("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE").toString().trimmed(), "WIN1251");
    EXPECT_EQ(db->scalar("SELECT MON$SQL_DIALECT FROM MON$DATABASE").toInt(), 3);
    // A fresh database holds exactly one settings row.
    EXPECT_EQ(rows(*db, "SELECT ID, CHECKINT, DBVERSION FROM TBLSETUP"), QList<QStringList>({{"1", "60", "DB_1.0"}}));
    // Exactly these three user generators exist, compared in name order.
    EXPECT_EQ(rows(*db, "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                        "ORDER BY RDB$GENERATOR_NAME"),
              QList<QStringList>({{"GEN_AUTOEXTRACT"}, {"GEN_AUTORESPONSE"}, {"GEN_RESPONDER"}}));
}

// A fresh database per test below: they change data.
TEST(SchemaRules, GeneratorsStartSoTheFirstValueIsTwo)
{
    // Each of these tests makes its own database, because the tests change data.
    test::TestDatabase db;
    // GEN_ID with step 1 increments the generator and returns the new value, so a result of 2
    // means creation left each generator at 1.
    for (const char* gen : {"GEN_RESPONDER", "GEN_AUTOEXTRACT", "GEN_AUTORESPONSE"})
        EXPECT_EQ(db.scalar(QString("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(gen)).toLongLong(), 2) << gen;
}

TEST(SchemaRules, ConstraintsRefuseWhatTheSchemaForbids)
{
    test::TestDatabase db;
    // The pair (IDRESPONSE 7, FOLLOWUP 1) is covered by the unique two-column index, so the first
    // refused insert repeats it under a new ID.
    db.exec("INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP) VALUES (2, 7, 1)");
    // EMAIL is the primary key of TBLBOUNCEEMAIL, so the second refused insert reuses this
    // address.
    db.exec("INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID) VALUES ('x@rig.test', 'A')");
    db.exec("INSERT INTO TBLAUTOEXTRACT (ID, INCLUDE) VALUES (2, 1)");
    // Both 1 and NULL pass the BOOLEAN domain's check, which allows NULL, 1 and 0.
    db.exec("INSERT INTO TBLAUTOEXTRACT (ID, INCLUDE) VALUES (3, NULL)");
    // unique tells whether the refusal must be a uniqueness violation rather than another
    // constraint error.
    struct Case {
        const char* sql;
        bool unique;
    } refused[] = {
        {"INSERT INTO TBLRESPONDER (ID, IDRESPONSE, FOLLOWUP) VALUES (3, 7, 1)", true},
        {"INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID) VALUES ('x@rig.test', 'B')", true},
        {"INSERT INTO TBLAUTOEXTRACT (ID, INCLUDE) VALUES (4, 2)", false},
        {"INSERT INTO TBLSETUP (ID) VALUES (NULL)", false},
    };
    // Each statement must throw DatabaseError, and reaching ADD_FAILURE means it was accepted. The
    // value 2 breaks the BOOLEAN check, and a NULL ID breaks a not-null rule, so neither of these
    // two counts as a uniqueness violation.
    for (const Case& c : refused) {
        try {
            db.exec(c.sql);
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.isUniqueViolation(), c.unique) << c.sql << ": " << e.what();
        }
    }
    // The default of the flag domain applies when the column is left out.
    db.exec("INSERT INTO TBLAUTOEXTRACT (ID) VALUES (5)");
    // INCLUDE was left out of the insert, so the domain's DEFAULT 0 supplies the value.
    EXPECT_EQ(db.scalar("SELECT INCLUDE FROM TBLAUTOEXTRACT WHERE ID = 5").toInt(), 0);
}

TEST(SchemaRules, RecordIdentifierReadsBackWithFourTrailingBlanks)
{
    test::TestDatabase db;
    const QString id = "0D5F2C1E-3B4A-4C5D-8E9F-A0B1C2D3E4F5";
    db.exec("INSERT INTO TBLREMOVAL (ID, EMAIL) VALUES ('" + id + "', 'a@rig.test')");
    // RECID is CHAR(40), and the identifier has 36 characters (8+1+4+1+4+1+4+1+12), so 4 blanks
    // pad it. scalar does not trim, unlike rows.
    EXPECT_EQ(db.scalar("SELECT ID FROM TBLREMOVAL").toString(), id + "    ");
    // Comparisons in SQL ignore the padding.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLREMOVAL WHERE ID = '" + id + "'").toInt(), 1);
}
