#pragma once
// The base class of every modal window: a top strip for tool bars and
// headings, a body panel for the window's controls, and Escape to close.
#include <QDialog>

class QFrame;
class QKeyEvent;
class QPushButton;
class QString;
class QVBoxLayout;

namespace mox {

class TfrmDefaultModal : public QDialog {
    Q_OBJECT

public:
    explicit TfrmDefaultModal(QWidget* parent = nullptr);
    ~TfrmDefaultModal() override;

    // The top strip; derived windows add their tool bars and headings to
    // its vertical layout (topBar->layout(), also topBarLayout()).
    QFrame* topBar;
    // The body; derived windows give it a layout and place their controls.
    QWidget* pnlForm;

    QVBoxLayout* topBarLayout() const;

protected:
    // Key preview: sees every key press meant for a control of this window
    // before the control does. Returns true when it handled the key, which
    // then goes no further. Escape closes the window with the Cancel
    // (Rejected) result; derived windows may handle more keys and call this
    // one for the rest.
    virtual bool FormKeyDown(QKeyEvent* event);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isKeyForThisWindow(QObject* receiver) const;
};

// A push button of a modal window, named for tests and never the default
// button, so that Enter in a grid or a field does not press it.
QPushButton* NewWindowButton(const char* name, const QString& text);

} // namespace mox
