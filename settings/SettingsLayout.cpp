/*
 * Adds the settings windows' heading to the window's top strip as plain bold text at 1.3 times the
 * label's point size, so a 9-point font becomes 11.7 points.
 */
#include "SettingsLayout.h"

#include "DefaultModal.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace mox {

QLabel* AddHeading(TfrmDefaultModal* window, const QString& heading)
{
    auto* label = new QLabel(heading);
    label->setObjectName(QStringLiteral("lblHeading"));
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    label->setContentsMargins(8, 6, 8, 6);
    window->topBarLayout()->addWidget(label);
    return label;
}

} // namespace mox
