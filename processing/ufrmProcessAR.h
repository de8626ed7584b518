#pragma once
// The processing pass window: checks every auto-responder's mailbox, then
// sends every follow-up that has fallen due, logging each step.
//
// Contract for the main window: create one per pass, set AutoClose (true
// for a timer pass, which closes the window by itself), exec() it. The pass
// starts on the first paint.
#include <QDialog>

class QListWidget;
class QPushButton;

namespace mox {

class TfrmProcessAR : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProcessAR(QWidget* parent = nullptr);
    ~TfrmProcessAR() override;

    bool AutoClose = false;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddStatus(const QString& label, const QString& text);
    void ProcessAutoResponders();
    void saveLog();

    QListWidget* ProgStatus;
    QPushButton* btnClose;
    bool started_ = false;
    bool running_ = false;
};

} // namespace mox
