// The list table designers' statements, and their run against a real
// database, checked in the catalogue.
#include "ListCatalogue.h"
#include "Dataset.h"
#include "Query.h"
#include "TableDesign.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

using namespace mox;

namespace {

// Builds a row that is not yet in the table, shown by the last member being false; rows read back
// by presentStructure have it true.
FieldRow userRow(const QString& name, const QString& type, int size = 0, int decimals = 0, bool index = false,
                 bool unique = false)
{
    return {name, type, size, decimals, index, unique, false};
}

QList<FieldRow> withDefaults(const QList<FieldRow>& user)
{
    // The five fixed rows come first, ahead of the user's rows.
    return defaultFieldRows() + user;
}

// ---------------------------------------------------------------- statements

TEST(TableDesignStatements, TheCustomersExampleGivesTheTableAndFourIndexes)
{
    // CITY has its index set, so it gets a fourth index, numbered 04 after the three that come
    // from the fixed rows.
    const TableStatements s
        = createTableStatements("CUSTOMERS", withDefaults({userRow("CITY", FieldTypes::Char, 30, 0, true)}));
    EXPECT_EQ(s.table.toStdString(),
              "CREATE TABLE EMLCUSTOMERS( \r\nID RECID, STATUS INTEGERVALUE, EMAIL EMAILADDR, FOLLOWUPDATE DATEVALUE, "
              "FOLLOWUP INTEGERVALUE, CITY STR30, CONSTRAINT PK_EMLCUSTOMERS PRIMARY KEY(ID) ); ");
    EXPECT_EQ(s.indexes, (QStringList{"CREATE UNIQUE INDEX EMLCUSTOMERS01 on EMLCUSTOMERS ( EMAIL ); ",
                                      "CREATE INDEX EMLCUSTOMERS02 on EMLCUSTOMERS ( FOLLOWUPDATE ); ",
                                      "CREATE INDEX EMLCUSTOMERS03 on EMLCUSTOMERS ( FOLLOWUP ); ",
                                      "CREATE INDEX EMLCUSTOMERS04 on EMLCUSTOMERS ( CITY ); "}));
}

TEST(TableDesignStatements, EachTypeHasItsColumnDomain)
{
    struct Case {
        FieldRow row;
        const char* domain;
    } cases[] = {
        {userRow("A", FieldTypes::Boolean), "\"BOOLEAN\""}, // never the engine's native boolean
        {userRow("A", FieldTypes::Char, 5), "STR05"},
        {userRow("A", FieldTypes::Char, 10), "STR10"},
        {userRow("A", FieldTypes::Char, 255), "STR255"},
        {userRow("A", FieldTypes::Date), "DATEVALUE"},
        {userRow("A", FieldTypes::DateTime), "TIMESTAMPVALUE"},
        {userRow("A", FieldTypes::Decimal, 10, 2), "DECIMAL102"},
        {userRow("A", FieldTypes::Decimal, 15, 2), "DECIMAL152"},
        {userRow("A", FieldTypes::Integer, 99, 9), "INTEGERVALUE"},
        {userRow("A", FieldTypes::Memo), "MEMOFLD"},
    };
    // Char sizes under ten are padded to two digits (STR05) and larger sizes written in full
    // (STR255); Decimal joins precision and scale (DECIMAL102); Integer ignores size and decimals.
    for (const Case& c : cases)
        EXPECT_EQ(columnDomain(c.row).toStdString(), c.domain) << c.row.type.toStdString() << " " << c.row.size;
}

TEST(TableDesignStatements, DomainsAreAskedForOnceEachInRowOrder)
{
    // The fixed rows need STR40 and STR80 first. C repeats STR05 and is skipped, D needs no
    // domain, and E and F give none, which leaves four names.
    const QList<DomainNeed> needs = domainsNeeded(withDefaults({
        userRow("A", FieldTypes::Char, 5),
        userRow("B", FieldTypes::Decimal, 10, 2),
        userRow("C", FieldTypes::Char, 5),
        userRow("D", FieldTypes::Integer, 7),
        userRow("E", FieldTypes::Char, 0),        // no valid domain: left to the checks
        userRow("F", FieldTypes::Decimal, 1, 12), // would read as DECIMAL(11,2)
    }));
    QStringList names, statements;
    for (const DomainNeed& n : needs) {
        names.append(n.name);
        statements.append(n.statement);
    }
    EXPECT_EQ(names, (QStringList{"STR40", "STR80", "STR05", "DECIMAL102"}));
    EXPECT_EQ(statements.at(2), "CREATE DOMAIN STR05 as CHAR(5);");
    EXPECT_EQ(statements.at(3), "CREATE DOMAIN DECIMAL102 as DECIMAL(10,2)");
}

TEST(TableDesignStatements, AlterationAddsNewRowsOnlyWithIndexesContinuingFromTheGivenId)
{
    // Only CITY, VIP and SEEN, the rows after the fixed ones, become ADD clauses.
    QList<FieldRow> rows = defaultFieldRows();
    rows.append(userRow("CITY", FieldTypes::Char, 30, 0, true));
    rows.append(userRow("VIP", FieldTypes::Boolean, 0, 0, true, true));
    rows.append(userRow("SEEN", FieldTypes::DateTime));
    // The given id 5 numbers the first new index 05; SEEN has no index and takes no number, so
    // VIP's index is 06.
    const TableStatements s = alterTableStatements("EMLCUSTOMERS", rows, 5);
    EXPECT_EQ(s.table.toStdString(),
              "ALTER TABLE EMLCUSTOMERS \r\nADD CITY STR30, ADD VIP \"BOOLEAN\", ADD SEEN TIMESTAMPVALUE");
    EXPECT_EQ(s.indexes, (QStringList{"CREATE INDEX EMLCUSTOMERS05 on EMLCUSTOMERS ( CITY ); ",
                                      "CREATE UNIQUE INDEX EMLCUSTOMERS06 on EMLCUSTOMERS ( VIP ); "}));

    // A single added field, and the empty alteration the server refuses.
    EXPECT_EQ(alterTableStatements("EMLCUSTOMERS", withDefaults({userRow("CITY", FieldTypes::Char, 30, 0, true)}), 5)
                  .table.toStdString(),
              "ALTER TABLE EMLCUSTOMERS \r\nADD CITY STR30");
    EXPECT_EQ(alterTableStatements("EMLCUSTOMERS", defaultFieldRows(), 5).table, "ALTER TABLE EMLCUSTOMER");
    EXPECT_EQ(twoDigitNumber(9), "09");
    EXPECT_EQ(twoDigitNumber(10), "10");
}

TEST(TableDesignStatements, ARowWithoutNameOrTypeStopsTheStatements)
{
    // A nameless row and a typeless row both stop the create and alter statements with the same
    // error.
    for (const FieldRow& row : {userRow("", FieldTypes::Char, 5), userRow("CITY", "")}) {
        try {
            createTableStatements("X", withDefaults({row}));
            ADD_FAILURE() << "accepted a row without name or type";
        } catch (const TableDesignError& e) {
            EXPECT_EQ(e.message(), "A Field name and Field type must be specified");
        }
        EXPECT_THROW(alterTableStatements("EMLX", withDefaults({row}), 5), TableDesignError);
    }
    // Present columns of unknown type are not the alteration's business.
    FieldRow varchar{"NOTE", "", 20, 0, false, false, true};
    // The last member true marks NOTE as already present, so its empty type does not stop the
    // alteration.
    EXPECT_NO_THROW(alterTableStatements("EMLX", {varchar, userRow("CITY", FieldTypes::Char, 30)}, 2));
}

TEST(TableDesignStatements, TypedNamesThatCouldShapeAStatementAreRefused)
{
    struct Case {
        const char* name;
        bool accepted;
    } tableNames[] = {
        {"CUSTOMERS", true},
        {"A_1", true},
        {"customers", false}, // kept as CUSTOMERS by the server, handed on as typed
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", true}, // 25: PK_EML + name is 31
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", false},
        {"", false},
        {" CUSTOMERS", false},
        {"MY LIST", false},
        {"1LIST", false},
        {"_LIST", false},
        {"LIST\"X", false},
        {"X(ID INTEGER); DROP TABLE TBLSETUP", false},
        {"LIST-2", false},
        {"\xC3\x84PFEL", false}, // a letter beyond ASCII
    };
    // The cases accept names that start with a capital ASCII letter and hold only capitals, digits
    // and underscores, up to 25 characters, and refuse lower case, spaces, punctuation, a leading
    // digit or underscore, and letters beyond ASCII.
    for (const Case& c : tableNames) {
        const QString name = QString::fromUtf8(c.name);
        if (c.accepted)
            EXPECT_NO_THROW(checkTypedTableName(name)) << c.name;
        else
            EXPECT_THROW(checkTypedTableName(name), TableDesignError) << c.name;
    }

    struct RowCase {
        FieldRow row;
        bool accepted;
    } rows[] = {
        {userRow("CITY", FieldTypes::Char, 30), true},
        {userRow(QString(30, 'N'), FieldTypes::Integer), true},
        {userRow(QString(31, 'N'), FieldTypes::Integer), false},
        {userRow("FIRST NAME", FieldTypes::Char, 30), false},
        {userRow("CITY STR30, X", FieldTypes::Char, 30), false},
        {userRow("2ND", FieldTypes::Integer), false},
        {userRow("city", FieldTypes::Char, 30), false},
        {userRow("CITY", "Text"), false},
        {userRow("CITY", FieldTypes::Char, 0), false},
        {userRow("CITY", FieldTypes::Char, 32768), false},
        {userRow("PRICE", FieldTypes::Decimal, 18, 4), true},
        {userRow("PRICE", FieldTypes::Decimal, 19, 2), false},
        {userRow("PRICE", FieldTypes::Decimal, 1, 12), false}, // DECIMAL112 is (11,2)
        {userRow("PRICE", FieldTypes::Decimal, 0, 0), false},
        {userRow("", FieldTypes::Char, 0), true}, // left to the missing-name message
        {FieldRow{"RDB$DB_KEY X", "", 0, 0, false, false, true}, true}, // a present column
    };
    // Field names may run to 30 characters. Char sizes from 1 to 32767 are accepted, and Decimal
    // precision may go up to 18. A nameless row passes here so that the missing-name message
    // reports it later, and present rows are not checked.
    for (const RowCase& c : rows) {
        if (c.accepted)
            EXPECT_NO_THROW(checkNewFieldRows({c.row})) << c.row.name.toStdString();
        else
            EXPECT_THROW(checkNewFieldRows({c.row}), TableDesignError) << c.row.name.toStdString();
    }
}

// ------------------------------------------------------------ on the server

class TableDesignRun : public ::testing::Test {
protected:
    // Each test gets a fresh database and designer, so it starts without EML tables or the STR05
    // and STR06 domains.
    void SetUp() override { design = std::make_unique<TableDesign>(db.dm().dbFBAuto); }

    int count(const QString& sql) { return db.scalar(sql).toInt(); }
    bool tableExists(const QString& table)
    {
        // The table name is placed in the query text as given; the catalogue keeps names in
        // capitals, so callers pass the capitalised EML name.
        return count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + table + "'") == 1;
    }
    int domainCount(const QString& domain)
    {
        // A domain name is unique in RDB$FIELDS, so the count is 0 or 1.
        return count("SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME = '" + domain + "'");
    }
    // "name:unique:column" for each index of the table but the key's, in
    // index number order.
    QStringList indexes(const QString& table)
    {
        // The primary key's index is included, so a table made from the fixed rows alone gives
        // four entries. Each index segment adds one entry.
        Transaction t(db.dm().dbFBAuto, TransactionKind::ReadCommittedNoWait);
        t.start();
        Query q(db.dm().dbFBAuto, t);
        q.setSql("SELECT TRIM(i.RDB$INDEX_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), TRIM(s.RDB$FIELD_NAME) "
                 "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                 "WHERE i.RDB$RELATION_NAME = :T ORDER BY i.RDB$INDEX_ID");
        q.setParam("T", table);
        q.exec();
        QStringList found;
        // A null RDB$UNIQUE_FLAG is read as 0 through COALESCE.
        while (q.next())
            found.append(q.field(0).asString() + ":" + q.field(1).asString() + ":" + q.field(2).asString());
        return found;
    }
    QStringList columnsWithDomains(const QString& table)
    {
        QStringList found;
        Transaction t(db.dm().dbFBAuto, TransactionKind::ReadCommittedNoWait);
        // tableColumns lists the columns in table order, each with the domain it uses.
        for (const CatalogueColumn& c : tableColumns(t, table))
            found.append(c.name + " " + c.domain);
        return found;
    }

    test::TestDatabase db;
    std::unique_ptr<TableDesign> design;
};

TEST_F(TableDesignRun, DefaultRowsOnlyGiveTheFiveColumnsTheKeyAndThreeIndexes)
{
    // createTable returns the full name, with the EML prefix added.
    EXPECT_EQ(design->createTable("PLAIN", defaultFieldRows()), "EMLPLAIN");
    EXPECT_EQ(columnsWithDomains("EMLPLAIN"),
              (QStringList{"ID RECID", "STATUS INTEGERVALUE", "EMAIL EMAILADDR", "FOLLOWUPDATE DATEVALUE",
                           "FOLLOWUP INTEGERVALUE"}));
    const QStringList found = indexes("EMLPLAIN");
    // The four entries are the key's unique index, the unique EMAIL index, and the plain
    // FOLLOWUPDATE and FOLLOWUP indexes.
    ASSERT_EQ(found.size(), 4);
    EXPECT_EQ(found.join(' ').toStdString(),
              "PK_EMLPLAIN:1:ID EMLPLAIN01:1:EMAIL EMLPLAIN02:0:FOLLOWUPDATE EMLPLAIN03:0:FOLLOWUP");
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'PK_EMLPLAIN' "
                    "AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
              1);
    // The key column is read back from the constraint that the create statement made.
    EXPECT_EQ(GetTablePrimaryKey("EMLPLAIN"), "ID");
}

TEST_F(TableDesignRun, TheCustomersExamplesCreateAndAlterWithIndexNamesAfterTheHighestId)
{
    design->createTable("SHOP", withDefaults({userRow("CITY", FieldTypes::Char, 30, 0, true)}));
    EXPECT_EQ(indexes("EMLSHOP").join(' ').toStdString(),
              "PK_EMLSHOP:1:ID EMLSHOP01:1:EMAIL EMLSHOP02:0:FOLLOWUPDATE EMLSHOP03:0:FOLLOWUP EMLSHOP04:0:CITY");
    EXPECT_EQ(columnsWithDomains("EMLSHOP").last(), "CITY STR30");

    // Default rows: index ids 1 to 4, so new indexes are named from 05.
    design->createTable("CUSTOMERS", defaultFieldRows());
    QList<FieldRow> rows = design->presentStructure("EMLCUSTOMERS");
    rows.append(userRow("CITY", FieldTypes::Char, 30, 0, true));
    rows.append(userRow("JOINED", FieldTypes::DateTime));
    rows.append(userRow("REGION", FieldTypes::Char, 20, 0, true, true));
    // CITY's index is 05; JOINED has no index; REGION's index is unique and numbered 06.
    design->alterTable("EMLCUSTOMERS", rows);
    EXPECT_EQ(indexes("EMLCUSTOMERS").mid(4).join(' ').toStdString(),
              "EMLCUSTOMERS05:0:CITY EMLCUSTOMERS06:1:REGION");
    EXPECT_EQ(columnsWithDomains("EMLCUSTOMERS").mid(5).join(", ").toStdString(),
              "CITY STR30, JOINED TIMESTAMPVALUE, REGION STR20");
    // The alteration made STR20 for REGION, and made it once.
    EXPECT_EQ(domainCount("STR20"), 1);

    // Each alteration starts after the highest id the table has by then;
    // a name linked in small letters is the same table.
    rows = design->presentStructure(" emlcustomers ");
    // The five fixed columns plus CITY, JOINED and REGION make 8 present rows. Index ids now reach
    // 6, so SCORE's index becomes 07.
    ASSERT_EQ(rows.size(), 8);
    rows.append(userRow("SCORE", FieldTypes::Integer, 0, 0, true));
    // The padded, lower-case name is taken as the same table.
    design->alterTable(" emlcustomers ", rows);
    EXPECT_EQ(indexes("EMLCUSTOMERS").last(), "EMLCUSTOMERS07:0:SCORE");
}

TEST_F(TableDesignRun, DomainsAreMadeOnceAndOnlyWhenMissing)
{
    ASSERT_EQ(domainCount("STR05") + domainCount("DECIMAL102"), 0);
    // STR10 already exists, so SHORTNAME reuses it and no second copy is made.
    ASSERT_EQ(domainCount("STR10"), 1); // part of the schema
    design->createTable("FIRST", withDefaults({userRow("CODE", FieldTypes::Char, 5),
                                               userRow("AREA", FieldTypes::Char, 5),
                                               userRow("SHORTNAME", FieldTypes::Char, 10),
                                               userRow("PRICE", FieldTypes::Decimal, 10, 2)}));
    design->createTable("SECOND", withDefaults({userRow("CODE", FieldTypes::Char, 5),
                                                userRow("PRICE", FieldTypes::Decimal, 10, 2)}));
    // STR05 is used by CODE and AREA in FIRST and by CODE in SECOND, yet it is made only once.
    for (const char* domain : {"STR05", "STR10", "DECIMAL102"})
        EXPECT_EQ(domainCount(domain), 1) << domain;
    EXPECT_EQ(count("SELECT RDB$FIELD_LENGTH FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'STR05'"), 5);
    // Firebird stores the scale as a negative number, so DECIMAL(10,2) reads 10 * 100 - (-2) =
    // 1002.
    EXPECT_EQ(count("SELECT RDB$FIELD_PRECISION * 100 - RDB$FIELD_SCALE FROM RDB$FIELDS "
                    "WHERE RDB$FIELD_NAME = 'DECIMAL102'"),
              1002);
    EXPECT_EQ(columnsWithDomains("EMLFIRST").mid(5),
              (QStringList{"CODE STR05", "AREA STR05", "SHORTNAME STR10", "PRICE DECIMAL102"}));
}

TEST_F(TableDesignRun, ANamelessRowStopsCreationButLeavesTheDomainsMade)
{
    try {
        // Domains are made before the table statement, so CODE's STR07 is already in place when
        // the nameless row stops the creation.
        design->createTable("BROKEN", withDefaults({userRow("CODE", FieldTypes::Char, 7),
                                                    userRow("", FieldTypes::Char, 30)}));
        ADD_FAILURE() << "created a table with a nameless row";
    } catch (const TableDesignError& e) {
        EXPECT_EQ(e.message(), "A Field name and Field type must be specified");
    }
    EXPECT_FALSE(tableExists("EMLBROKEN"));
    EXPECT_EQ(domainCount("STR07"), 1);
}

TEST_F(TableDesignRun, RefusedNamesCreateNothingAtAll)
{
    const QList<FieldRow> goodRows = withDefaults({userRow("CODE", FieldTypes::Char, 6)});
    // The name checks run before any statement, so neither the table nor CODE's STR06 is made.
    EXPECT_THROW(design->createTable("MY LIST", goodRows), TableDesignError);
    EXPECT_THROW(design->createTable("GOOD", withDefaults({userRow("CODE", FieldTypes::Char, 6),
                                                           userRow("BAD NAME", FieldTypes::Integer)})),
                 TableDesignError);
    EXPECT_EQ(domainCount("STR06"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'EML'"), 0);

    design->createTable("GOOD", goodRows);
    QList<FieldRow> rows = design->presentStructure("EMLGOOD");
    // A field name containing a comma and a second clause is refused by the name check, which
    // leaves the table's 6 columns untouched.
    rows.append(userRow("X, DROP CODE", FieldTypes::Integer));
    EXPECT_THROW(design->alterTable("EMLGOOD", rows), TableDesignError);
    EXPECT_THROW(design->alterTable("EMLGOOD; DROP TABLE TBLSETUP", {userRow("A", FieldTypes::Integer)}),
                 TableDesignError);
    EXPECT_EQ(columnsWithDomains("EMLGOOD").size(), 6);

    // The longest name accepted fits every name made from it, the key's
    // constraint PK_EML + name included.
    const QString longest(kMaxTypedTableName, 'L');
    // A table named with the longest accepted length is created along with its key constraint and
    // indexes.
    EXPECT_NO_THROW(design->createTable(longest, defaultFieldRows()));
    EXPECT_TRUE(tableExists("EML" + longest));
}

TEST_F(TableDesignRun, AnIndexNameTooLongForTheServerIsRefusedBeforeTheColumnIsAdded)
{
    // A table linked by hand may have a name with no room for the suffix.
    const QString table = "EML" + QString(28, 'H');
    // The name is 3 + 28 = 31 characters, and the key constraint is named independently of it. The
    // key's index has id 1, so CITY's index would be the table name + 02, 33 characters long.
    db.exec("CREATE TABLE " + table + " (ID RECID, EMAIL EMAILADDR, CONSTRAINT PK_LONGLIST PRIMARY KEY (ID))");
    QList<FieldRow> rows = design->presentStructure(table);
    rows.append(userRow("CITY", FieldTypes::Char, 31, 0, true));
    try {
        design->alterTable(table, rows);
        ADD_FAILURE() << "an index name of 33 characters was sent";
    } catch (const TableDesignError& e) {
        EXPECT_TRUE(e.message().contains(table + "02")) << e.message().toStdString();
    }
    EXPECT_EQ(columnsWithDomains(table).size(), 2);
    // The length check runs before the domain pass, so STR31 is not made.
    EXPECT_EQ(domainCount("STR31"), 0); // refused before anything ran
    // Without an index the column is added.
    rows.last().index = false;
    // With the index cleared, the column is added and the table has 3 columns.
    EXPECT_NO_THROW(design->alterTable(table, rows));
    EXPECT_EQ(columnsWithDomains(table).size(), 3);
}

TEST_F(TableDesignRun, AFailingIndexTakesTheTableWithIt)
{
    // The grid clears a Memo row's index; a row built another way still
    // reaches the server, which refuses the index, and nothing is kept.
    EXPECT_THROW(design->createTable("NOTES", withDefaults({userRow("NOTE", FieldTypes::Memo, 0, 0, true)})),
                 DatabaseError);
    // The server refuses an index on a Memo column, and the resulting DatabaseError undoes the
    // table together with its other indexes; the same designer then creates NOTES without the
    // index.
    EXPECT_FALSE(tableExists("EMLNOTES"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME STARTING WITH 'EMLNOTES'"), 0);
    // The same transaction serves the next attempt.
    EXPECT_NO_THROW(design->createTable("NOTES", withDefaults({userRow("NOTE", FieldTypes::Memo)})));
}

TEST_F(TableDesignRun, ATableShownInAnOpenGridCanBeAltered)
{
    design->createTable("SHOWN", defaultFieldRows());
    db.exec("INSERT INTO EMLSHOWN (ID, EMAIL) VALUES ('1', 'ann@rig.test')");
    // The main window keeps the selected list open in a browsing transaction
    // on the same connection while the editors run.
    Transaction browsing(db.dm().dbFBAuto, TransactionKind::ReadCommittedNoWait);
    // This dataset stays open in its own transaction while the alteration runs on the same
    // connection.
    Dataset grid(db.dm().dbFBAuto, browsing);
    grid.setSelectSql("SELECT * FROM EMLSHOWN ORDER BY EMAIL");
    grid.open();
    ASSERT_EQ(grid.rowCount(), 1);
    QList<FieldRow> rows = design->presentStructure("EMLSHOWN");
    rows.append(userRow("CITY", FieldTypes::Char, 30, 0, true));
    // The alteration succeeds even though the browsing dataset is still open.
    ASSERT_NO_THROW(design->alterTable("EMLSHOWN", rows));
    EXPECT_EQ(columnsWithDomains("EMLSHOWN").last(), "CITY STR30");
    grid.close();
    grid.open();
    // After reopening, CITY is field 5, after the five fixed columns counted from 0.
    EXPECT_EQ(grid.fieldIndex("CITY"), 5);
}

TEST_F(TableDesignRun, AnEmptyAlterationIsRefusedByTheServerAndChangesNothing)
{
    design->createTable("CUSTOMERS", defaultFieldRows());
    try {
        // The present structure alone yields no ADD clause; the server's refusal arrives as a
        // DatabaseError, not a TableDesignError.
        design->alterTable("EMLCUSTOMERS", design->presentStructure("EMLCUSTOMERS"));
        ADD_FAILURE() << "an empty alteration succeeded";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(columnsWithDomains("EMLCUSTOMERS").size(), 5);
}

TEST_F(TableDesignRun, ThePresentStructureShowsTypesSizesAndIndexes)
{
    design->createTable("SHOWN", withDefaults({userRow("PRICE", FieldTypes::Decimal, 15, 2),
                                               userRow("VIP", FieldTypes::Boolean, 0, 0, true),
                                               userRow("NOTE", FieldTypes::Memo), userRow("SEEN", FieldTypes::DateTime),
                                               userRow("WHOLE", FieldTypes::Decimal, 12, 0)}));
    // These columns are added by hand, without the designer's domains, so they come back with an
    // empty type but with their size.
    db.exec("ALTER TABLE EMLSHOWN ADD NICK VARCHAR(20), ADD SMALL SMALLINT, ADD NATIVE BOOLEAN");
    db.exec("CREATE INDEX EMLSHOWN_NICK ON EMLSHOWN (NICK)");
    struct Shown {
        const char* name;
        QString type;
        int size;
        int decimals;
        bool index;
        bool unique;
    } expected[] = {
        {"ID", FieldTypes::Char, 40, 0, true, true},
        {"STATUS", FieldTypes::Integer, 4, 0, false, false},
        {"EMAIL", FieldTypes::Char, 80, 0, true, true},
        {"FOLLOWUPDATE", FieldTypes::Date, 4, 0, true, false},
        {"FOLLOWUP", FieldTypes::Integer, 4, 0, true, false},
        {"PRICE", FieldTypes::Decimal, 15, 2, false, false},
        {"VIP", FieldTypes::Boolean, 2, 0, true, false},
        {"NOTE", FieldTypes::Memo, 8, 0, false, false},
        {"SEEN", FieldTypes::DateTime, 8, 0, false, false},
        {"WHOLE", FieldTypes::Decimal, 12, 0, false, false},
        {"NICK", "", 20, 0, true, false},
        {"SMALL", "", 2, 0, false, false},
        {"NATIVE", "", 1, 0, false, false},
    };
    // Every row comes back marked present. Sizes are catalogue lengths: 4 for Integer and Date, 8
    // for Memo and DateTime, while Char and Decimal give their declared size and precision. index
    // is true for any index on the column, including the hand-made EMLSHOWN_NICK.
    const QList<FieldRow> rows = design->presentStructure("EMLSHOWN");
    ASSERT_EQ(rows.size(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < rows.size(); ++i) {
        const Shown& e = expected[i];
        const FieldRow want{e.name, e.type, e.size, e.decimals, e.index, e.unique, true};
        EXPECT_EQ(rows.at(i), want) << e.name << ": got " << rows.at(i).type.toStdString() << " "
                                    << rows.at(i).size << "/" << rows.at(i).decimals;
    }
    // DECIMAL152 was there before, so the domain pass made none for it.
    EXPECT_EQ(domainCount("DECIMAL152"), 1);
}

} // namespace
