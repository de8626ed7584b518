/*
 * Shows the database connection state as a small painted dot beside a plain-text label. The
 * constructor starts with a grey dot and "Database disconnected". The two show methods then swap
 * the dot's colour and the label's text, repainting the dot each time rather than reusing one.
 */
#include "ConnectionIndicator.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace mox {

namespace {

QPixmap StatusDot(const QColor& colour)
{
    const qreal ratio = qApp->devicePixelRatio();
    // The dot is drawn at the device pixel ratio so the 12-unit dot stays sharp on high-density
    // screens.
    QPixmap dot(QSize(12, 12) * ratio);
    dot.setDevicePixelRatio(ratio);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(140));
    p.setBrush(colour);
    // The circle is inset by 1.5 so the one-pixel outline stays inside the 12 × 12 area.
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return dot;
}

} // namespace

ConnectionIndicator::ConnectionIndicator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(6);
    lblConnectionIcon = new QLabel;
    lblConnectionIcon->setObjectName(QStringLiteral("lblConnectionIcon"));
    lblConnectionIcon->setAccessibleName(QStringLiteral("Connection state"));
    lblConnectionIcon->setPixmap(StatusDot(QColor(0xb0, 0xb0, 0xb0)));
    lblConnection = new QLabel(QStringLiteral("Database disconnected"));
    lblConnection->setObjectName(QStringLiteral("lblConnection"));
    lblConnection->setAccessibleName(QStringLiteral("Database"));
    lblConnection->setTextFormat(Qt::PlainText);
    layout->addWidget(lblConnectionIcon);
    // Stretch 1 gives the path label all the remaining width.
    layout->addWidget(lblConnection, 1);
}

void ConnectionIndicator::showConnected(const QString& databasePath)
{
    lblConnectionIcon->setPixmap(StatusDot(QColor(0x3c, 0xb3, 0x4a)));
    lblConnection->setText(QDir::toNativeSeparators(databasePath));
}

void ConnectionIndicator::showDisconnected()
{
    lblConnectionIcon->setPixmap(StatusDot(QColor(0xd9, 0x3f, 0x3f)));
    lblConnection->setText(QStringLiteral("Disconnected"));
}

} // namespace mox
