// Record identifiers and the program's name and version.
#include "AppInfo.h"
#include "RecordId.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace mox {
namespace {

TEST(NewRecordId, IsAnUpperCaseGuidWithoutBraces)
{
    const QRegularExpression form(QStringLiteral(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    // One hundred fresh ids, each checked for length, form and hyphen positions.
    for (int i = 0; i < 100; ++i) {
        const QString id = NewRecordId();
        ASSERT_EQ(id.size(), 36) << id.toStdString();
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        // Positions are counted from 1, so the hyphens sit at indexes 8, 13, 18 and 23.
        for (int position : {9, 14, 19, 24})
            ASSERT_EQ(id.at(position - 1), u'-') << id.toStdString();
    }
}

TEST(NewRecordId, NeverRepeats)
{
    QSet<QString> seen;
    // Five thousand ids are collected in a set; any repeat fails at the call that produced it.
    for (int i = 0; i < 5000; ++i) {
        const QString id = NewRecordId();
        ASSERT_FALSE(seen.contains(id)) << "repeated after " << i << " calls: " << id.toStdString();
        seen.insert(id);
    }
}

TEST(AppInfo, VersionIsTheProjectVersionInFourParts)
{
    QStringList expected = QStringLiteral(MOX_EXPECTED_VERSION).split(u'.');
    while (expected.size() < 4)
        expected << QStringLiteral("0");
    EXPECT_EQ(GetVersionString(), expected.join(u'.'));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))
                    .match(GetVersionString())
                    .hasMatch());
}

TEST(AppInfo, ApplicationTitle)
{
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Mox Auto Responder"));
}

} // namespace
} // namespace mox
