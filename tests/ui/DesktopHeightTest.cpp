// The link panel's height kept in autorespond.ini.
#include "MenuFixture.h"

#include <QFile>
#include <QSettings>

namespace mox::test {
namespace {

// Each test writes autorespond.ini before starting the program, so the height read at start is
// known.
class DesktopHeight : public MenuFixture {
protected:
    QString iniPath() const { return folder() + "autorespond.ini"; }

    void writeIni(const QByteArray& text)
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Write replaces the whole file; the QFile closes at the end of scope, before startProgram
        // reads it.
        ini.write(text);
    }
};

TEST_F(DesktopHeight, WithoutTheSectionTheDesignHeightStaysAndExitWritesTheKey)
{
    writeIni("[Other]\nKey=1\n");
    ASSERT_TRUE(startProgram());
    // Taken before the window is shown, so it is the design height and not one read from the file.
    const int designHeight = menu->linkPanelHeight();
    showAndWaitForStart();
    EXPECT_EQ(menu->linkPanelHeight(), designHeight);

    menu->setLinkPanelHeight(150);
    menu->File_Exit->trigger();
    endProgram();
    QSettings ini(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("System/Desktop_Height").toString(), "150");
    // The key is added under System, and the unrelated [Other] section is kept.
    EXPECT_EQ(ini.value("Other/Key").toString(), "1");
}

TEST_F(DesktopHeight, StoredValueIsUsedAndAnUnreadableOneGives196)
{
    struct Case {
        const char* stored;
        int height;
    } cases[] = {{"170", 170}, {"abc", 196}, {"12.5", 196}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeIni(QByteArray("[System]\nDesktop_Height=") + c.stored + "\n");
        ASSERT_TRUE(startProgram());
        showAndWaitForStart();
        EXPECT_EQ(menu->linkPanelHeight(), c.height);
        endProgram();
    }
}

} // namespace
} // namespace mox::test
