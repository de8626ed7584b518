// The bounce phrases without a window: new rows keyed and stored at once,
// the order of the list, the empty-phrase rule and the deletion check that
// keeps a phrase the register refers to.
#include "BouncePhrases.h"
#include "TestDatabase.h"

#include "Dataset.h"
#include "DatasetModel.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace mox::test {
namespace {

// Each test gets a fresh TestDatabase and a BouncePhrases bound to it; refusals collects every
// message the phrases object reports, so tests count refusals without any window or message box.
class BouncePhrasesTest : public ::testing::Test {
protected:
    BouncePhrasesTest()
    {
        // Every refusal is appended in order; the tests check both how many arrived and the exact
        // text.
        phrases.refused = [this](const QString& message) { refusals.append(message); };
    }

    void phrase(const QString& id, const QString& text)
    {
        // Writes straight to the table, bypassing BouncePhrases, so the phrases exist before
        // open() reads them; the id and text are spliced into the statement as they are.
        db.exec(QStringLiteral("INSERT INTO TBLBOUNCEMSG (ID, BOUNCEMSG) VALUES ('%1', '%2')").arg(id, text));
    }
    void bounced(const QString& email, const QString& phraseId)
    {
        // A register row naming phraseId, dated now; it is what makes a phrase count as in use.
        db.exec(QStringLiteral("INSERT INTO TBLBOUNCEEMAIL (EMAIL, BOUNCEID, BOUNCEDATE) VALUES ('%1', '%2', "
                               "CURRENT_TIMESTAMP)")
                    .arg(email, phraseId));
    }
    // Counts stored rows in the table itself, independent of what the model holds.
    int storedPhrases() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM TBLBOUNCEMSG")).toInt(); }
    int phraseColumn() const { return phrases.dataset().fieldIndex(QStringLiteral("BOUNCEMSG")); }
    // Compares the trimmed id, so a stored id carrying trailing blanks still matches; returns -1
    // when no row has the id, which the removal tests rely on.
    int rowOf(const QString& id) const
    {
        for (int row = 0; row < phrases.rowCount(); ++row)
            if (phrases.id(row).trimmed() == id)
                return row;
        return -1;
    }
    // What typing into a row's cell and leaving it does.
    bool type(int row, const QString& text)
    {
        // Goes through the model's setData as a committed cell edit does; the result is false when
        // the model refuses the value.
        return phrases.model().setData(phrases.model().index(row, phraseColumn()), text);
    }
    // Phrase texts in the model's row order, which is the order the tests compare against.
    QStringList shown() const
    {
        QStringList texts;
        for (int row = 0; row < phrases.rowCount(); ++row)
            texts << phrases.phrase(row);
        return texts;
    }

    // Declared before phrases so the database exists when phrases is built from db.dm().
    TestDatabase db;
    BouncePhrases phrases{db.dm()};
    QStringList refusals;
};

// Inserted by id P1, P2, P3 but listed by text, so the first one inserted is shown last.
TEST_F(BouncePhrasesTest, PhrasesAreListedInAscendingOrderUnderOneCaption)
{
    phrase("P1", "undeliverable");
    phrase("P2", "Delivery Status Notification");
    phrase("P3", "mail delivery failed");
    phrases.open();
    EXPECT_EQ(shown(), QStringList({"Delivery Status Notification", "mail delivery failed", "undeliverable"}));
    EXPECT_EQ(phrases.model().headerData(phraseColumn(), Qt::Horizontal).toString(), "Bounce Message");
}

TEST_F(BouncePhrasesTest, NewRowIsKeyedTheMomentItStartsAndStoredWhenSaved)
{
    phrase("P1", "undeliverable");
    phrases.open();
    const int row = phrases.model().insertPendingRow();
    // One stored row occupies row 0, so the pending row is appended at index 1.
    ASSERT_EQ(row, 1); // after the stored rows
    // The id is read before any text is typed: it is filled in when the row is inserted.
    const QString id = phrases.id(row);
    // Upper-case hex GUID of 36 characters with no braces.
    const QRegularExpression guid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    EXPECT_TRUE(guid.match(id).hasMatch())
        << id.toStdString();
    ASSERT_TRUE(type(row, "Returned mail"));
    ASSERT_TRUE(phrases.model().postPendingRow());
    // False means the saved phrase was not empty and nothing was deleted.
    EXPECT_FALSE(phrases.settleSavedPhrase());
    // Committed: the shared read transaction sees it.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TRIM(BOUNCEMSG) FROM TBLBOUNCEMSG WHERE ID = '%1'").arg(id)).toString(),
              "Returned mail");
    EXPECT_TRUE(refusals.isEmpty());
}

// The empty-phrase rule, for new rows and stored ones, with and without a
// register row naming the phrase.
TEST_F(BouncePhrasesTest, PhraseSavedEmptyIsDeletedUnlessTheRegisterNamesIt)
{
    // typed is null when a new row is saved without ever setting its text; kept says whether the
    // edited or new phrase survives, and keptText is checked only for stored rows.
    struct Case {
        const char* name;
        bool newRow;
        const char* typed;
        bool inRegister;
        bool kept;
        const char* keptText;
    };
    const Case cases[] = {
        {"new row saved without text", true, nullptr, false, false, ""},
        {"new row of blanks", true, "   ", false, false, ""},
        {"stored phrase emptied", false, "", false, false, ""},
        {"stored phrase blanked", false, "  ", false, false, ""},
        {"stored phrase emptied while the register names it", false, "", true, true, ""},
        {"stored phrase changed", false, "Mail returned", false, true, "Mail returned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Register rows are cleared before phrases so each case starts from the same two phrases
        // and no register rows.
        db.exec("DELETE FROM TBLBOUNCEEMAIL");
        db.exec("DELETE FROM TBLBOUNCEMSG");
        refusals.clear();
        phrase("KEEP", "undeliverable");
        phrase("EDIT", "failure notice");
        if (c.inRegister)
            bounced("gone@example.test", "EDIT");
        // Reopened each case so the model reflects the freshly inserted rows.
        phrases.open();
        // Defaults to the stored EDIT row; the new-row cases replace it with the pending row.
        int row = rowOf("EDIT");
        if (c.newRow) {
            row = phrases.model().insertPendingRow();
            if (c.typed)
                phrases.model().setData(phrases.model().index(row, phraseColumn()), QString::fromLatin1(c.typed));
            ASSERT_TRUE(phrases.model().postPendingRow());
        } else {
            ASSERT_TRUE(type(row, QString::fromLatin1(c.typed)));
        }
        // settleSavedPhrase returns true exactly when the saved phrase was deleted.
        EXPECT_EQ(phrases.settleSavedPhrase(), !c.kept);
        // New row cases: KEEP and EDIT remain whatever happens to the new row, so 2; stored cases
        // keep 2 when EDIT survives, else 1. Example: "stored phrase blanked" is stored and not
        // kept, so 1.
        const int expectedRows = c.newRow ? 2 : (c.kept ? 2 : 1);
        EXPECT_EQ(storedPhrases(), expectedRows);
        EXPECT_EQ(phrases.rowCount(), expectedRows);
        if (!c.newRow && c.kept)
            EXPECT_EQ(db.scalar("SELECT TRIM(BOUNCEMSG) FROM TBLBOUNCEMSG WHERE ID = 'EDIT'").toString(),
                      QString::fromLatin1(c.keptText));
        // One refusal only for the case where the register names EDIT and the empty phrase is
        // therefore kept.
        EXPECT_EQ(refusals.size(), c.inRegister ? 1 : 0);
        // KEEP is never touched, whichever case ran.
        EXPECT_EQ(phrases.phrase(rowOf("KEEP")), "undeliverable");
    }
}

TEST_F(BouncePhrasesTest, RemovalDeletesAnUnusedPhraseAndRefusesOneTheRegisterNames)
{
    phrase("FREE", "undeliverable");
    phrase("USED", "failure notice");
    bounced("one@example.test", "USED");
    bounced("two@example.test", "USED");
    phrases.open();

    // USED has two register rows; one refusal is expected all the same.
    const BouncePhrases::RemovalResult refused = phrases.remove(rowOf("USED"));
    EXPECT_EQ(refused.outcome, BouncePhrases::Removal::Refused);
    ASSERT_EQ(refusals.size(), 1);
    // The two sentences are joined by a carriage return alone.
    EXPECT_EQ(refusals.first(), "At least one email has been flagged with this bounce message\r"
                                "This bounce message can not be deleted");
    // A refused removal leaves the row in the model as well as in the table.
    EXPECT_GE(rowOf("USED"), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLBOUNCEMSG WHERE ID = 'USED'").toInt(), 1);

    const BouncePhrases::RemovalResult deleted = phrases.remove(rowOf("FREE"));
    EXPECT_EQ(deleted.outcome, BouncePhrases::Removal::Deleted);
    EXPECT_EQ(rowOf("FREE"), -1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM TBLBOUNCEMSG WHERE ID = 'FREE'").toInt(), 0);
    // A successful delete adds no refusal to the one from the earlier attempt.
    EXPECT_EQ(refusals.size(), 1);
}

// Trailing blanks on the asked id still match, a shorter prefix does not, and letter case does.
TEST_F(BouncePhrasesTest, RegisterRowMatchesThePhraseIdWhateverItsPadding)
{
    phrase("ABC", "undeliverable");
    bounced("one@example.test", "ABC");
    EXPECT_TRUE(IsBounceMessageInUse(db.dm(), "ABC"));
    EXPECT_TRUE(IsBounceMessageInUse(db.dm(), "ABC    "));
    EXPECT_FALSE(IsBounceMessageInUse(db.dm(), "AB"));
    EXPECT_FALSE(IsBounceMessageInUse(db.dm(), "abc"));
}

// A pending row never posted reports Deleted, yet no row ever reaches the table.
TEST_F(BouncePhrasesTest, RemovingARowNeverSavedOnlyDropsIt)
{
    phrases.open();
    const int row = phrases.model().insertPendingRow();
    type(row, "typed but not saved");
    EXPECT_EQ(phrases.remove(row).outcome, BouncePhrases::Removal::Deleted);
    EXPECT_EQ(phrases.rowCount(), 0);
    EXPECT_EQ(storedPhrases(), 0);
}

} // namespace
} // namespace mox::test
