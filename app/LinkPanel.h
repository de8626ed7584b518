#pragma once
// The link panel of the main window: five lines, each an icon and one
// anchor, that act on the selected auto-responder ("edit", "followup",
// "deletebounce", "processauto", "specialmail"). The three that name the
// auto-responder show its title.
#include <QFrame>

class QLabel;

namespace mox {

class LinkPanel : public QFrame {
    Q_OBJECT
public:
    explicit LinkPanel(QWidget* parent = nullptr);

    // The texts for the auto-responder with this title.
    void showTitle(const QString& title);
    // A link whose window is not yet part of the program shows disabled.
    void setAnchorEnabled(const QString& anchor, bool enabled);

signals:
    // The anchor's name, as written in the link.
    void anchorClicked(const QString& anchor);

private:
    QLabel* link(const QString& anchor) const;

    QLabel* lnkEditResponder;
    QLabel* lnkFollowUp;
    QLabel* lnkDeleteBounce;
    QLabel* lnkProcessAuto;
    QLabel* lblSpecialEmail;
};

} // namespace mox
