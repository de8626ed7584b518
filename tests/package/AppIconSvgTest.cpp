// The scalable icon is XML built as text: it must stay a well-formed SVG
// document of the size asked for, with every shape of the drawing.
#include "AppIcon.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace mox {
namespace {

TEST(AppIconSvg, IsWellFormedSvgOfTheAskedSize)
{
    for (int size : {48, 256}) {
        SCOPED_TRACE(size);
        QXmlStreamReader xml(AppIconSvg(size));
        QStringList shapes;
        bool sawRoot = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString name = xml.name().toString();
            if (!sawRoot) {
                ASSERT_EQ(name, QStringLiteral("svg"));
                EXPECT_EQ(xml.namespaceUri().toString(), QStringLiteral("http://www.w3.org/2000/svg"));
                EXPECT_EQ(xml.attributes().value("width").toString(), QString::number(size));
                EXPECT_EQ(xml.attributes().value("viewBox").toString(), QStringLiteral("0 0 %1 %1").arg(size));
                sawRoot = true;
            } else if (name != QStringLiteral("defs") && name != QStringLiteral("stop")
                       && name != QStringLiteral("g") && name != QStringLiteral("linearGradient")) {
                shapes << name;
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_TRUE(sawRoot);
        // Tile, envelope, flap, badge and the arrow's three strokes.
        EXPECT_EQ(shapes, QStringList({"rect", "rect", "path", "circle", "line", "line", "line"}));
    }
}

} // namespace
} // namespace mox
