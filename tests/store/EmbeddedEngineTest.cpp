// The engine root the program makes so that its processes share the
// database file: built from an installed root, kept as it is while nothing
// changed, brought up to date when the engine is updated.
#include "EmbeddedEngine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace mox::fb;

namespace {

// Creates missing parent folders; the ASSERT only returns from this helper.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unreadable file yields an empty array.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// lstat reports a link's own inode, not its target's; 0 means the path is missing. Unchanged
// inodes show that an entry was not recreated.
ino_t Inode(const QString& path)
{
    struct stat s {};
    return ::lstat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_ino : 0;
}

class EngineRoot : public ::testing::Test {
protected:
    // A minimal installed root: config, message file, a character-set library under intl and a
    // plugin under plugins.
    void SetUp() override
    {
        installed = dir.path() + "/installed";
        made = dir.path() + "/made";
        Write(installed + "/firebird.conf", "UdfAccess = None\n");
        Write(installed + "/firebird.msg", "messages");
        Write(installed + "/intl/libfbintl.so", "charsets v1");
        Write(installed + "/plugins/libEngine12.so", "engine");
    }
    QTemporaryDir dir;
    QString installed;
    QString made;
};

TEST_F(EngineRoot, LinksTheInstalledRootCopiesTheCharsetsAndSharesTheFile)
{
    ASSERT_TRUE(MakeSharedEngineRoot(installed, made));
    // Top-level entries are links back into the installed root.
    for (const char* name : {"firebird.msg", "plugins"}) {
        const QFileInfo link(made + "/" + name);
        EXPECT_TRUE(link.isSymLink()) << name;
        EXPECT_EQ(link.symLinkTarget(), installed + "/" + name);
    }
    // The engine will not load its character sets through a link.
    EXPECT_FALSE(QFileInfo(made + "/intl/libfbintl.so").isSymLink());
    EXPECT_EQ(Read(made + "/intl/libfbintl.so"), "charsets v1");
    const QByteArray config = Read(made + "/firebird.conf");
    // The generated config includes the installed config by absolute path and sets SuperClassic
    // mode, and it matches SharedEngineConfig exactly.
    EXPECT_TRUE(config.contains("include " + QFile::encodeName(installed) + "/firebird.conf\n")) << config.constData();
    EXPECT_TRUE(config.contains("ServerMode = SuperClassic\n"));
    EXPECT_EQ(config, SharedEngineConfig(installed).toUtf8());
}

TEST_F(EngineRoot, AnotherStartLeavesItAloneAndAnUpdateIsTakenOver)
{
    ASSERT_TRUE(MakeSharedEngineRoot(installed, made));
    const ino_t link = Inode(made + "/plugins");
    const ino_t copy = Inode(made + "/intl/libfbintl.so");
    const ino_t config = Inode(made + "/firebird.conf");
    // A second run with nothing changed keeps the same inodes, so no link, copy or config is
    // rewritten.
    ASSERT_TRUE(MakeSharedEngineRoot(installed, made));
    EXPECT_EQ(Inode(made + "/plugins"), link);
    EXPECT_EQ(Inode(made + "/intl/libfbintl.so"), copy);
    EXPECT_EQ(Inode(made + "/firebird.conf"), config);

    // New character-set content and a new top-level folder: the next run recopies the library and
    // links UDF.
    Write(installed + "/intl/libfbintl.so", "charsets version 2");
    Write(installed + "/UDF/placeholder", "");
    ASSERT_TRUE(MakeSharedEngineRoot(installed, made));
    EXPECT_EQ(Read(made + "/intl/libfbintl.so"), "charsets version 2");
    EXPECT_TRUE(QFileInfo(made + "/UDF").isSymLink());
}

TEST_F(EngineRoot, UnusableInstalledRootMakesNothing)
{
    // Without its firebird.conf the installed root is unusable, an empty path fails as well, and
    // no config is written.
    QFile::remove(installed + "/firebird.conf");
    EXPECT_FALSE(MakeSharedEngineRoot(installed, made));
    EXPECT_FALSE(MakeSharedEngineRoot(QString(), made));
    EXPECT_FALSE(QFileInfo::exists(made + "/firebird.conf"));
}

TEST(EngineUserFolderTest, ComesFromTheAccountNotTheEnvironment)
{
    const QString before = EngineUserFolder();
    const QByteArray home = qgetenv("HOME");
    // HOME is pointed at a missing folder; the result must not change, so the folder does not come
    // from HOME.
    qputenv("HOME", "/nonexistent-home-of-a-cron-job");
    const QString during = EngineUserFolder();
    // HOME is restored before the checks, so a failing check cannot leave it changed.
    qputenv("HOME", home);
    EXPECT_EQ(during, before);
    EXPECT_TRUE(before.endsWith("/.cache/mox-autoresponder"));
}

} // namespace
