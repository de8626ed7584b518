#pragma once
// The About box: a borderless window with the program's title and version.
#include <QDialog>

class QLabel;
class QPushButton;

namespace mox {

class TAbout : public QDialog {
    Q_OBJECT

public:
    explicit TAbout(QWidget* parent = nullptr);

    QLabel* appLabel;     // the application title
    QLabel* lbl_version;  // GetVersionString()
    QPushButton* btn_OK;  // has the focus; closes the box, as Escape does
};

} // namespace mox
