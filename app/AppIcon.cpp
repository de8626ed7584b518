/*
 * Paints the application icon with QPainter and writes the same picture as SVG text. Both use one
 * set of constants given as fractions of the side length, so each shape scales by multiplying with
 * the size. DrawAppIcon and AppIconSvg draw the same five layers in the same order: the gradient
 * tile, the white envelope, the flap line, the badge disc and the three arrow strokes. Later
 * layers paint over earlier ones, so the badge covers the envelope's lower right corner. AppIcon
 * collects raster copies at six sizes into one QIcon.
 */
#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace mox {

namespace {

// The drawing, in fractions of the icon's size: shared by the painter and the
// SVG text, so that the installed scalable icon never drifts from the
// program's own.
struct Point {
    qreal x;
    qreal y;
};
// Colours are 0xRRGGBB without alpha. QColor(QRgb) treats them as opaque and Hex() masks them to
// the low 24 bits, so both outputs agree.
constexpr QRgb kTileTop = 0x2f7dd1;
constexpr QRgb kTileBottom = 0x1c569c;
constexpr QRgb kFoldColour = 0x1c569c;
constexpr QRgb kBadgeColour = 0xffb32e;
constexpr qreal kTileRadius = 0.18;
// With these values the envelope spans x 0.16 to 0.84 and y 0.28 to 0.74. The flap below runs from
// (0.19, 0.32) down to (0.50, 0.5468) and back up to (0.81, 0.32).
constexpr qreal kEnvLeft = 0.16, kEnvTop = 0.28, kEnvWidth = 0.68, kEnvHeight = 0.46, kEnvRadius = 0.04;
constexpr qreal kFoldWidth = 0.05;
// The flap: from near the top left corner down to the middle and back up.
constexpr Point kFlap[] = {{kEnvLeft + 0.03, kEnvTop + 0.04},
                           {kEnvLeft + kEnvWidth / 2, kEnvTop + kEnvHeight * 0.58},
                           {kEnvLeft + kEnvWidth - 0.03, kEnvTop + 0.04}};
// A small return arrow on a round badge: the reply going out.
constexpr Point kBadgeCentre = {0.78, 0.76};
constexpr qreal kBadgeRadius = 0.16;
constexpr qreal kArrowWidth = 0.045;
constexpr Point kArrowTip = {0.85, 0.76};
// Each start point gets its own line to kArrowTip. (0.71, 0.76) gives the level shaft, and the
// other two are barbs 0.05 above and below it, so the arrow points right.
constexpr Point kArrowFrom[] = {{0.71, 0.76}, {0.80, 0.71}, {0.80, 0.81}};

QString Num(qreal v)
{
    // Six significant digits keep the SVG short: at size 256 the tile radius 256 × 0.18 comes out
    // as "46.08".
    return QString::number(v, 'g', 6);
}

QString Hex(QRgb colour)
{
    // The value is zero-padded to six hex digits, so a colour whose top byte is zero still gives a
    // full #rrggbb value.
    return QStringLiteral("#%1").arg(colour & 0xffffff, 6, 16, QLatin1Char('0'));
}

} // namespace

QPixmap DrawAppIcon(int size)
{
    QPixmap pixmap(size, size);
    // The transparent fill keeps the corners outside the rounded tile see-through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // The vertical gradient covers the full height, from kTileTop at the top edge to kTileBottom
    // at the bottom.
    QLinearGradient tile(0, 0, 0, s);
    tile.setColorAt(0, QColor(kTileTop));
    tile.setColorAt(1, QColor(kTileBottom));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * kTileRadius, s * kTileRadius);

    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(s * kEnvLeft, s * kEnvTop, s * kEnvWidth, s * kEnvHeight), s * kEnvRadius,
                      s * kEnvRadius);
    // A one-pixel floor keeps the fold and arrow strokes visible at small sizes: at 16 px the fold
    // would otherwise be 0.8 px wide.
    QPen fold(QColor(kFoldColour), std::max(1.0, s * kFoldWidth));
    fold.setJoinStyle(Qt::RoundJoin);
    fold.setCapStyle(Qt::RoundCap);
    p.setPen(fold);
    QPainterPath flap;
    flap.moveTo(s * kFlap[0].x, s * kFlap[0].y);
    flap.lineTo(s * kFlap[1].x, s * kFlap[1].y);
    flap.lineTo(s * kFlap[2].x, s * kFlap[2].y);
    // The brush is cleared so the open flap path is only stroked, not filled as a closed triangle.
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(kBadgeColour));
    p.drawEllipse(QPointF(s * kBadgeCentre.x, s * kBadgeCentre.y), s * kBadgeRadius, s * kBadgeRadius);
    QPen arrow(Qt::white, std::max(1.0, s * kArrowWidth));
    arrow.setCapStyle(Qt::RoundCap);
    arrow.setJoinStyle(Qt::RoundJoin);
    p.setPen(arrow);
    for (const Point& from : kArrowFrom)
        p.drawLine(QPointF(s * from.x, s * from.y), QPointF(s * kArrowTip.x, s * kArrowTip.y));
    return pixmap;
}

QString AppIconSvg(int size)
{
    const qreal s = size;
    auto n = [s](qreal fraction) { return Num(s * fraction); };
    // %1 appears several times, and the multi-argument arg() replaces every occurrence in one
    // pass. userSpaceOnUse with y2 equal to the size makes the gradient span the full height, as
    // the painter's does.
    QString svg = QStringLiteral(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
                      "  <defs>\n"
                      "    <linearGradient id=\"tile\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"%1\" "
                      "gradientUnits=\"userSpaceOnUse\">\n"
                      "      <stop offset=\"0\" stop-color=\"%2\"/>\n"
                      "      <stop offset=\"1\" stop-color=\"%3\"/>\n"
                      "    </linearGradient>\n"
                      "  </defs>\n")
                      .arg(Num(s), Hex(kTileTop), Hex(kTileBottom));
    svg += QStringLiteral("  <rect x=\"0\" y=\"0\" width=\"%1\" height=\"%1\" rx=\"%2\" ry=\"%2\" fill=\"url(#tile)\"/>\n")
               .arg(Num(s), n(kTileRadius));
    svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" ry=\"%5\" fill=\"#ffffff\"/>\n")
               .arg(n(kEnvLeft), n(kEnvTop), n(kEnvWidth), n(kEnvHeight), n(kEnvRadius));
    svg += QStringLiteral("  <path d=\"M %1 %2 L %3 %4 L %5 %6\" fill=\"none\" stroke=\"%7\" stroke-width=\"%8\" "
                          "stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n")
               .arg(n(kFlap[0].x), n(kFlap[0].y), n(kFlap[1].x), n(kFlap[1].y), n(kFlap[2].x), n(kFlap[2].y),
                    Hex(kFoldColour), n(kFoldWidth));
    svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n")
               .arg(n(kBadgeCentre.x), n(kBadgeCentre.y), n(kBadgeRadius), Hex(kBadgeColour));
    svg += QStringLiteral("  <g fill=\"none\" stroke=\"#ffffff\" stroke-width=\"%1\" stroke-linecap=\"round\" "
                          "stroke-linejoin=\"round\">\n")
               .arg(n(kArrowWidth));
    // These are the same three strokes as the painter's loop, grouped so they share one set of
    // stroke settings.
    for (const Point& from : kArrowFrom)
        svg += QStringLiteral("    <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>\n")
                   .arg(n(from.x), n(from.y), n(kArrowTip.x), n(kArrowTip.y));
    svg += QStringLiteral("  </g>\n</svg>\n");
    return svg;
}

QIcon AppIcon()
{
    QIcon icon;
    // QIcon chooses among these sizes for each size it is asked for.
    for (int size : {16, 22, 32, 48, 64, 128})
        icon.addPixmap(DrawAppIcon(size));
    return icon;
}

} // namespace mox
