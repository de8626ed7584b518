/*
 * Builds the About dialog in its constructor. The title label, the version label and the OK button
 * are made in the initialiser list. They are then set up and placed inside a boxed QFrame that
 * fills the frameless dialog, and the title is bold at 1.6 times the default point size. OK is the
 * default button, so Enter accepts the dialog, while Escape goes through QDialog's own reject.
 */
#include "AboutBox.h"

#include "AppInfo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mox {

TAbout::TAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      appLabel(new QLabel(ApplicationTitle())),
      lbl_version(new QLabel(GetVersionString())),
      btn_OK(new QPushButton(tr("OK")))
{
    setWindowTitle(ApplicationTitle());
    setModal(true);

    appLabel->setObjectName(QStringLiteral("appLabel"));
    appLabel->setTextFormat(Qt::PlainText);
    appLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = appLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    appLabel->setFont(titleFont);

    lbl_version->setObjectName(QStringLiteral("lbl_version"));
    lbl_version->setTextFormat(Qt::PlainText);
    lbl_version->setAlignment(Qt::AlignCenter);

    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_OK->setDefault(true);
    // Accepting closes the modal dialog and ends exec() with QDialog::Accepted.
    connect(btn_OK, &QPushButton::clicked, this, &QDialog::accept);

    // Without a window frame the box draws its own border.
    auto* border = new QFrame(this);
    border->setFrameShape(QFrame::Box);
    auto* content = new QVBoxLayout(border);
    content->setContentsMargins(24, 20, 24, 16);
    content->setSpacing(10);
    content->addWidget(appLabel);
    content->addWidget(lbl_version);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(btn_OK);
    buttonRow->addStretch();
    content->addLayout(buttonRow);

    // Zero margins let the frame reach the dialog's edges, so the box line becomes the window's
    // outline.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(border);

    btn_OK->setFocus();
}

} // namespace mox
