/*
 * Builds the first-start schema as statement scripts ending each statement with ';', for a
 * splitter that cuts at semicolons outside literals and comments: domains first, since every
 * column below is declared through them, then generators, then tables with their keys and indexes,
 * ending with the pass lock table. The pass lock row and the settings row come separately, as
 * single statements without a trailing semicolon.
 */
#include "SchemaScript.h"

namespace mox {

// BOOLEAN is a reserved word since the engine gained a native boolean type;
// the domain keeps its name as a quoted identifier. Never write it unquoted
// in a column clause: that would silently make a native boolean column.
QString SchemaDomains()
{
    // CHAR domains pad values with blanks to their full length, so a STR30 value reads back as 30
    // characters and readers comparing text must trim it. The quoted boolean domain is the only
    // one with a default or a check: it defaults to 0 and accepts only 0, 1 or NULL; every other
    // domain takes NULL and has no default.
    return QStringLiteral(
        "CREATE DOMAIN AUTOID AS BIGINT;\n"
        "CREATE DOMAIN TIMESTAMPVALUE AS TIMESTAMP;\n"
        "CREATE DOMAIN INTEGERVALUE AS INTEGER;\n"
        "CREATE DOMAIN \"BOOLEAN\" AS SMALLINT DEFAULT 0 CHECK( VALUE IS NULL OR VALUE IN (1,0));\n"
        "CREATE DOMAIN DATEVALUE AS DATE;\n"
        "CREATE DOMAIN MEMOFLD AS BLOB SUB_TYPE 1;\n"
        "CREATE DOMAIN STR03 AS CHAR(3);\n"
        "CREATE DOMAIN STR10 AS CHAR(10);\n"
        "CREATE DOMAIN STR30 AS CHAR(30);\n"
        "CREATE DOMAIN STR40 AS CHAR(40);\n"
        "CREATE DOMAIN RECID AS CHAR(40);\n"
        "CREATE DOMAIN STR60 AS CHAR(60);\n"
        "CREATE DOMAIN STR80 AS CHAR(80);\n"
        "CREATE DOMAIN EMAILADDR AS CHAR(80);\n"
        "CREATE DOMAIN STR100 AS CHAR(100);\n"
        "CREATE DOMAIN STR150 AS CHAR(150);\n"
        "CREATE DOMAIN STR255 AS CHAR(255);\n");
}

QString SchemaGenerators()
{
    // Each generator is set to 1, and GEN_ID returns the value after its increment, so the first
    // GenId(transaction, "GEN_RESPONDER") on a new database yields 2. No trigger reads these
    // generators, so code that inserts rows must fetch values itself.
    return QStringLiteral(
        "CREATE GENERATOR GEN_RESPONDER;\n"
        "SET GENERATOR GEN_RESPONDER TO 1;\n"
        "CREATE GENERATOR GEN_AUTOEXTRACT;\n"
        "SET GENERATOR GEN_AUTOEXTRACT TO 1;\n"
        "CREATE GENERATOR GEN_AUTORESPONSE;\n"
        "SET GENERATOR GEN_AUTORESPONSE TO 1;\n");
}

// No foreign keys or triggers are declared, so nothing in the schema ties one table's rows to
// another's or fills any ID column; that is left to the writing code.
QString SchemaTables()
{
    // Each index is created right after its table, so this relies on the runner committing each
    // table before the index statement runs. The only explicit unique index, on TBLRESPONDER
    // (IDRESPONSE, FOLLOWUP), refuses a second row with the same pair, which surfaces as a unique
    // violation. TBLBOUNCEEMAIL is keyed on EMAIL itself, so an address appears there at most
    // once, while TBLEMAILHISTORY only indexes EMAIL and lets it repeat. PassLockTable() carries
    // no semicolon, so one is appended to end the script's last statement.
    return QStringLiteral(
        "CREATE TABLE TBLSETUP (\n"
        "  ID INTEGERVALUE,\n"
        "  CHECKINT INTEGERVALUE,\n"
        "  SSLVERSION INTEGERVALUE,\n"
        "  POP3SERVER STR150,\n"
        "  POP3PORTNO INTEGERVALUE,\n"
        "  POP3USERNAME STR30,\n"
        "  POP3PWD STR30,\n"
        "  POP3AUTH INTEGERVALUE,\n"
        "  POP3SSL INTEGERVALUE,\n"
        "  POP3MSG \"BOOLEAN\",\n"
        "  SMTPSERVER STR150,\n"
        "  SMTPPORTNO INTEGERVALUE,\n"
        "  SMTPUSERNAME STR30,\n"
        "  SMTPPWD STR30,\n"
        "  SMTPAUTH INTEGERVALUE,\n"
        "  SMTPSSL INTEGERVALUE,\n"
        "  COMPANYNAME STR40,\n"
        "  ADDRESS1 STR40,\n"
        "  ADDRESS2 STR40,\n"
        "  ADDRESS3 STR40,\n"
        "  ADDRESS4 STR40,\n"
        "  ADDRESS5 STR40,\n"
        "  CONTACT STR40,\n"
        "  TELEPHONE STR40,\n"
        "  FAX STR40,\n"
        "  EMAIL EMAILADDR,\n"
        "  DBVERSION STR10,\n"
        "  CONSTRAINT PK_TBLSETUP PRIMARY KEY (ID)\n"
        ");\n"
        "CREATE TABLE TBLBOUNCEEMAIL (\n"
        "  EMAIL EMAILADDR,\n"
        "  BOUNCEID RECID,\n"
        "  BOUNCEDATE TIMESTAMPVALUE,\n"
        "  BOUNCERESULT MEMOFLD,\n"
        "  CONSTRAINT PK_TBLBOUNCEEMAIL PRIMARY KEY (EMAIL)\n"
        ");\n"
        "CREATE INDEX IDX_TBLBOUNCEEMAIL01 ON TBLBOUNCEEMAIL( BOUNCEID );\n"
        "CREATE TABLE TBLBOUNCEMSG (\n"
        "  ID RECID,\n"
        "  BOUNCEMSG STR80,\n"
        "  CONSTRAINT PK_TBLBOUNCEMSG PRIMARY KEY (ID)\n"
        ");\n"
        "CREATE TABLE TBLEMAILHISTORY (\n"
        "  ID RECID,\n"
        "  EMAIL EMAILADDR,\n"
        "  DATESENT TIMESTAMPVALUE,\n"
        "  RESPONSEID AUTOID,\n"
        "  FOLLOWUP AUTOID,\n"
        "  SENDRESULT CHAR(40),\n"
        "  CONSTRAINT PK_TBLEMAILHISTORY PRIMARY KEY (ID)\n"
        ");\n"
        "CREATE INDEX IDX_TBLEMAILHISTORY01 ON TBLEMAILHISTORY( EMAIL );\n"
        "CREATE INDEX IDX_TBLEMAILHISTORY02 ON TBLEMAILHISTORY( DATESENT );\n"
        "CREATE INDEX IDX_TBLEMAILHISTORY03 ON TBLEMAILHISTORY( RESPONSEID );\n"
        "CREATE INDEX IDX_TBLEMAILHISTORY04 ON TBLEMAILHISTORY( FOLLOWUP );\n"
        "CREATE TABLE TBLRESPONDER (\n"
        "  ID AUTOID,\n"
        "  IDRESPONSE AUTOID,\n"
        "  FOLLOWUP INTEGERVALUE,\n"
        "  TITLE STR30,\n"
        "  FOLLOWWHEN INTEGERVALUE,\n"
        "  SUBJECT STR80,\n"
        "  TXTHTML MEMOFLD,\n"
        "  TXTPLAIN MEMOFLD,\n"
        "  DELAY INTEGERVALUE DEFAULT 1,\n"
        "  CONSTRAINT PK_TBLRESPONDER PRIMARY KEY (ID)\n"
        ");\n"
        "CREATE INDEX IDX_TBLRESPONDER01 ON TBLRESPONDER( IDRESPONSE );\n"
        "CREATE INDEX IDX_TBLRESPONDER02 ON TBLRESPONDER( FOLLOWUP );\n"
        "CREATE UNIQUE INDEX IDX_TBLRESPONDER03 ON TBLRESPONDER( IDRESPONSE, FOLLOWUP );\n"
        "CREATE TABLE TBLAUTOEXTRACT (\n"
        "  ID AUTOID,\n"
        "  IDRESPONSE AUTOID,\n"
        "  EMAILTXT STR60,\n"
        "  FLDNAME STR60,\n"
        "  INCLUDE \"BOOLEAN\",\n"
        "  CONSTRAINT PK_TBLAUTOEXTRACT PRIMARY KEY (ID)\n"
        ");\n"
        "CREATE TABLE TBLAUTORESPONSE (\n"
        "  ID AUTOID,\n"
        "  TITLE STR40,\n"
        "  DESCRIPTION STR100,\n"
        "  FROMEMAIL EMAILADDR,\n"
        "  FROMNAME STR40,\n"
        "  TBLNAME STR80,\n"
        "  FLDSTATUS STR30,\n"
        "  FLDEMAIL STR30,\n"
        "  FLDFOLLOWUPDATE STR30,\n"
        "  FLDFOLLOWUP STR30,\n"
        "  SUBRULE STR80,\n"
        "  USUBRULE STR80,\n"
        "  SSLVERSION INTEGERVALUE,\n"
        "  POP3SERVER STR150,\n"
        "  POP3PORTNO INTEGERVALUE,\n"
        "  POP3USERNAME STR30,\n"
        "  POP3PWD STR30,\n"
        "  POP3AUTH INTEGERVALUE,\n"
        "  POP3SSL INTEGERVALUE,\n"
        "  POP3MSG \"BOOLEAN\",\n"
        "  SMTPSERVER STR150,\n"
        "  SMTPPORTNO INTEGERVALUE,\n"
        "  SMTPUSERNAME STR30,\n"
        "  SMTPPWD STR30,\n"
        "  SMTPAUTH INTEGERVALUE,\n"
        "  SMTPSSL INTEGERVALUE,\n"
        "  EMAILFLDSEP STR03,\n"
        "  CONSTRAINT PK_TBLAUTORESPONSE PRIMARY KEY (ID)\n"
        ");\n"
        "CREATE INDEX IDX_TBLAUTORESPONSE01 ON TBLAUTORESPONSE( TITLE );\n"
        "CREATE TABLE TBLATTACHMENT (\n"
        "  ID RECID,\n"
        "  IDRESPONSE INTEGERVALUE,\n"
        "  FOLLOWUP INTEGERVALUE,\n"
        "  FILENAME STR255,\n"
        "  CONSTRAINT PK_TBLATTACHMENT PRIMARY KEY (ID)\n"
        ");\n"
        "CREATE INDEX IDX_TBLATTACHMENT01 ON TBLATTACHMENT( IDRESPONSE, FOLLOWUP );\n"
        "CREATE TABLE TBLREMOVAL (\n"
        "  ID RECID,\n"
        "  EMAIL EMAILADDR,\n"
        "  RESPONDER STR30,\n"
        "  CONSTRAINT PK_TBLREMOVAL PRIMARY KEY (ID)\n"
        ");\n")
        + PassLockTable() + QStringLiteral(";\n");
}

QString PassLockTable()
{
    // Returned without a semicolon so it can run alone through a single-statement call and also be
    // appended inside SchemaTables. ID is NOT NULL and the primary key, so a second insert of ID 1
    // fails on PK_TBLPASSLOCK.
    return QStringLiteral(
        "CREATE TABLE TBLPASSLOCK (\n"
        "  ID INTEGERVALUE NOT NULL,\n"
        "  CONSTRAINT PK_TBLPASSLOCK PRIMARY KEY (ID)\n"
        ")");
}

QString PassLockRowInsert()
{
    // The single row is a fixed ID 1, the row a pass locks.
    return QStringLiteral("INSERT INTO TBLPASSLOCK (ID) VALUES (1)");
}

QString SettingsRowInsert()
{
    // %1 becomes kDatabaseVersion, giving VALUES(1, 60, 'DB_1.0'); the constant contains no quote,
    // so it goes into the literal without escaping. ID is fixed at 1, so running this twice fails
    // on PK_TBLSETUP.
    return QStringLiteral("INSERT INTO TBLSETUP( ID, CHECKINT, DBVERSION ) VALUES(1, 60, '%1' ) ")
        .arg(QLatin1String(kDatabaseVersion));
}

} // namespace mox
