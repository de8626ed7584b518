#include "AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace mox {

QPixmap DrawAppIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // Tile.
    QLinearGradient tile(0, 0, 0, s);
    tile.setColorAt(0, QColor(0x2f, 0x7d, 0xd1));
    tile.setColorAt(1, QColor(0x1c, 0x56, 0x9c));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.18, s * 0.18);

    // Envelope.
    const QRectF env(s * 0.16, s * 0.28, s * 0.68, s * 0.46);
    p.setBrush(Qt::white);
    p.drawRoundedRect(env, s * 0.04, s * 0.04);
    QPen fold(QColor(0x1c, 0x56, 0x9c), std::max(1.0, s * 0.05));
    fold.setJoinStyle(Qt::RoundJoin);
    fold.setCapStyle(Qt::RoundCap);
    p.setPen(fold);
    QPainterPath flap;
    flap.moveTo(env.left() + s * 0.03, env.top() + s * 0.04);
    flap.lineTo(env.center().x(), env.top() + env.height() * 0.58);
    flap.lineTo(env.right() - s * 0.03, env.top() + s * 0.04);
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);

    // A small return arrow: the reply going out.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xb3, 0x2e));
    p.drawEllipse(QPointF(s * 0.78, s * 0.76), s * 0.16, s * 0.16);
    QPen arrow(Qt::white, std::max(1.0, s * 0.045));
    arrow.setCapStyle(Qt::RoundCap);
    arrow.setJoinStyle(Qt::RoundJoin);
    p.setPen(arrow);
    p.drawLine(QPointF(s * 0.71, s * 0.76), QPointF(s * 0.85, s * 0.76));
    p.drawLine(QPointF(s * 0.80, s * 0.71), QPointF(s * 0.85, s * 0.76));
    p.drawLine(QPointF(s * 0.80, s * 0.81), QPointF(s * 0.85, s * 0.76));
    return pixmap;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64, 128})
        icon.addPixmap(DrawAppIcon(size));
    return icon;
}

} // namespace mox
