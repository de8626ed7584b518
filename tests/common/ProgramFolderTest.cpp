/*
 * Checks how the program folder is chosen: a set folder is returned ending in one '/', an unset
 * one is worked out from the executable's folder, and ProgramFolderForExecutable keeps a writable
 * executable folder but falls back to a mox-autoresponder folder under the user's generic data
 * location when the folder is missing, read-only or one of the system binary folders. Standard
 * paths run in test mode so that fallback lands in a test location, and each test clears the set
 * folder afterwards so none carries into the next.
 */
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace mox {
namespace {

// Keeps the test runs away from the real user data folder and leaves the
// program folder unset afterwards.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Test mode redirects the writable standard locations away from the user's real folders.
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(scratch.isValid());
    }
    void TearDown() override
    {
        // An empty string unsets the folder, so the next test starts with it worked out again.
        SetProgramFolder(QString());
        QStandardPaths::setTestModeEnabled(false);
    }

    QString userFolder() const
    {
        // The fallback folder the tests expect, ending in '/'.
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/mox-autoresponder/");
    }

    QTemporaryDir scratch;
};

TEST_F(ProgramFolderTest, SetFolderAlwaysEndsInSeparator)
{
    SetProgramFolder(scratch.path());
    EXPECT_EQ(ProgramFolder(), scratch.path() + u'/');
    // A path already ending in '/' does not get a second one.
    SetProgramFolder(scratch.path() + u'/');
    EXPECT_EQ(ProgramFolder(), scratch.path() + u'/');
}

TEST_F(ProgramFolderTest, UnsetFolderIsWorkedOutFromTheExecutable)
{
    SetProgramFolder(QString());
    EXPECT_EQ(ProgramFolder(), ProgramFolderForExecutable(QCoreApplication::applicationDirPath()));
    EXPECT_TRUE(ProgramFolder().endsWith(u'/'));
}

TEST_F(ProgramFolderTest, WritableExecutableFolderIsUsed)
{
    EXPECT_EQ(ProgramFolderForExecutable(scratch.path()), scratch.path() + u'/');
}

TEST_F(ProgramFolderTest, MissingExecutableFolderFallsBackToUserData)
{
    const QString folder = ProgramFolderForExecutable(scratch.filePath(QStringLiteral("no/such/bin")));
    EXPECT_EQ(folder, userFolder());
    // The fallback folder is created, not just named.
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the user folder is made ready for the database";
}

// Root may write to /usr/bin, yet a packaged program must not put its
// database there.
TEST_F(ProgramFolderTest, SystemFoldersAlwaysUseUserData)
{
    // A trailing slash on the system folder changes nothing.
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/usr/bin/", "/bin", "/sbin"})
        EXPECT_EQ(ProgramFolderForExecutable(QString::fromLatin1(dir)), userFolder()) << dir;
    // Only the system's own folders count, not look-alikes elsewhere.
    const QString lookAlike = scratch.filePath(QStringLiteral("usr/bin"));
    ASSERT_TRUE(QDir().mkpath(lookAlike));
    // The same name inside the temporary folder is writable and kept.
    EXPECT_EQ(ProgramFolderForExecutable(lookAlike), lookAlike + u'/');
}

TEST_F(ProgramFolderTest, ReadOnlyExecutableFolderFallsBackToUserData)
{
    const QString bin = scratch.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // Read and execute for everyone, write for no one.
    ASSERT_TRUE(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    // Checked against the real system, since root can write despite the bits.
    const bool stillWritable = ::access(QFile::encodeName(bin).constData(), W_OK) == 0;
    QString folder = ProgramFolderForExecutable(bin);
    // Write permission is given back before any skip, so the temporary folder can still be
    // removed.
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (stillWritable)
        GTEST_SKIP() << "permissions do not bind this user (root)";
    EXPECT_EQ(folder, userFolder());
}

} // namespace
} // namespace mox
