/*
 * Builds the main window's link panel as a vertical column of five lines, each an icon beside a
 * rich-text label holding one anchor. Clicking or keyboard-activating a link emits anchorClicked
 * with the anchor's href name, never opening it as a URL. showTitle rewrites the texts of the
 * title-bearing lines but keeps their hrefs, so the connections made at construction stay valid.
 * setAnchorEnabled finds a line by that same href name through link(), and disabling a line fades
 * it and greys its icon.
 */
#include "LinkPanel.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

namespace mox {

namespace {

// A link line's text: one anchor; the words are shown as plain text, so a
// title holding markup characters shows as typed.
QString Anchor(const QString& name, const QString& words)
{
    // The name goes into the href unescaped, so it must stay plain. The words are escaped: "A&B"
    // becomes "A&amp;B" and is shown as typed.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(name, words.toHtmlEscaped());
}

// A link label that looks disabled while it is: rich text draws its links
// in the link colour whatever the label's state, so the line is faded, and
// its icon greyed with it.
class LinkLabel : public QLabel {
public:
    // The icon is the label beside this link on its line; it is kept only to follow the link's
    // enabled state.
    LinkLabel(const QString& text, QLabel* icon) : QLabel(text), icon_(icon) {}

protected:
    void changeEvent(QEvent* event) override
    {
        // Runs after the state has changed, so isEnabled() already gives the new value.
        if (event->type() == QEvent::EnabledChange) {
            icon_->setEnabled(isEnabled());
            if (isEnabled()) {
                setGraphicsEffect(nullptr);
            } else {
                // A new effect replaces the one installed before, which the widget deletes, so
                // disabling again does not stack fades.
                auto* faded = new QGraphicsOpacityEffect(this);
                faded->setOpacity(0.45);
                setGraphicsEffect(faded);
            }
        }
        // The base class still handles every change, this one included.
        QLabel::changeEvent(event);
    }

private:
    QLabel* icon_;
};

// A line of the link panel: an icon and the link.
QLabel* AddLinkLine(QVBoxLayout* panel, QStyle::StandardPixmap icon, const QString& name, const QString& text)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* image = new QLabel;
    image->setPixmap(qApp->style()->standardIcon(icon).pixmap(16, 16));
    auto* link = new LinkLabel(text, image);
    link->setObjectName(name);
    link->setTextFormat(Qt::RichText);
    // Keyboard access lets Tab reach the link. With external opening off, activating it only emits
    // linkActivated with the href.
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setOpenExternalLinks(false);
    line->addWidget(image);
    line->addWidget(link, 1);
    panel->addLayout(line);
    return link;
}

} // namespace

LinkPanel::LinkPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlOptions"));
    auto* links = new QVBoxLayout(this);
    links->setContentsMargins(14, 4, 12, 6);
    links->setSpacing(6);
    lnkEditResponder = AddLinkLine(links, QStyle::SP_FileDialogDetailedView, QStringLiteral("lnkEditResponder"),
                                   Anchor(QStringLiteral("edit"), QStringLiteral("Edit Auto responder")));
    lnkFollowUp = AddLinkLine(links, QStyle::SP_FileDialogContentsView, QStringLiteral("lnkFollowUp"),
                              Anchor(QStringLiteral("followup"), QStringLiteral("Followup sequence for  Auto responder")));
    lnkDeleteBounce = AddLinkLine(links, QStyle::SP_TrashIcon, QStringLiteral("lnkDeleteBounce"),
                                  Anchor(QStringLiteral("deletebounce"), QStringLiteral("Delete bounced emails from Auto responder")));
    lnkProcessAuto = AddLinkLine(links, QStyle::SP_BrowserReload, QStringLiteral("lnkProcessAuto"),
                                 Anchor(QStringLiteral("processauto"), QStringLiteral("Check and process autoresponders")));
    lblSpecialEmail = AddLinkLine(links, QStyle::SP_FileDialogInfoView, QStringLiteral("lblSpecialEmail"),
                                  Anchor(QStringLiteral("specialmail"), QStringLiteral("View recent special mailings")));
    // The stretch keeps the lines together at the top when the panel is taller than they need.
    links->addStretch(1);
    for (QLabel* line : {lnkEditResponder, lnkFollowUp, lnkDeleteBounce, lnkProcessAuto, lblSpecialEmail})
        connect(line, &QLabel::linkActivated, this, &LinkPanel::anchorClicked);
    // The main window enables the lines whose commands are registered.
}

void LinkPanel::showTitle(const QString& title)
{
    // Only the three auto-responder lines take the title; the process line is set to its fixed
    // text again and the special mailings line is left as it is.
    const QString t = title.trimmed();
    lnkEditResponder->setText(Anchor(QStringLiteral("edit"), QStringLiteral("Edit ") + t + QStringLiteral(" Auto responder")));
    lnkFollowUp->setText(Anchor(QStringLiteral("followup"),
                                QStringLiteral("Followup sequence for ") + t + QStringLiteral(" Auto responder")));
    lnkDeleteBounce->setText(Anchor(QStringLiteral("deletebounce"),
                                    QStringLiteral("Delete bounced emails from ") + t + QStringLiteral(" Auto responder")));
    lnkProcessAuto->setText(Anchor(QStringLiteral("processauto"), QStringLiteral("Check and process autoresponders")));
}

// A linear search of five pairs; the names must match the hrefs given in the constructor. An
// unknown name gives nullptr, which setAnchorEnabled ignores.
QLabel* LinkPanel::link(const QString& anchor) const
{
    const std::pair<const char*, QLabel*> lines[] = {{"edit", lnkEditResponder},
                                                     {"followup", lnkFollowUp},
                                                     {"deletebounce", lnkDeleteBounce},
                                                     {"processauto", lnkProcessAuto},
                                                     {"specialmail", lblSpecialEmail}};
    for (const auto& [name, line] : lines)
        if (anchor == QLatin1String(name))
            return line;
    return nullptr;
}

void LinkPanel::setAnchorEnabled(const QString& anchor, bool enabled)
{
    if (QLabel* line = link(anchor))
        line->setEnabled(enabled);
}

} // namespace mox
