#include "ufrmProcessAR.h"

#include "ProgramFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace mox {

// A first version of the window: the pass itself is filled in by the
// processing engine; until then it runs over no auto-responders.
TfrmProcessAR::TfrmProcessAR(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Check emails and process auto-responders"));
    auto* layout = new QVBoxLayout(this);
    ProgStatus = new QListWidget(this);
    btnClose = new QPushButton(QStringLiteral("&Abort"), this);
    layout->addWidget(ProgStatus);
    layout->addWidget(btnClose);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (!running_)
            accept();
    });
}

TfrmProcessAR::~TfrmProcessAR() = default;

void TfrmProcessAR::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (started_)
        return;
    started_ = true;
    QTimer::singleShot(0, this, [this] {
        running_ = true;
        ProcessAutoResponders();
        running_ = false;
        btnClose->setText(QStringLiteral("&Close"));
        saveLog();
        btnClose->setFocus();
        if (AutoClose)
            accept();
    });
}

void TfrmProcessAR::AddStatus(const QString& label, const QString& text)
{
    ProgStatus->addItem(text.trimmed().isEmpty() ? QStringLiteral(" ") : label + QStringLiteral(": ") + text);
}

void TfrmProcessAR::ProcessAutoResponders()
{
    AddStatus(QString(), QString());
    AddStatus(QStringLiteral("FINISH"), QStringLiteral("Operation Completed"));
}

void TfrmProcessAR::saveLog()
{
    QDir().mkpath(ProgramFolder() + QStringLiteral("Logs"));
    QFile file(ProgramFolder() + QStringLiteral("Logs/arlog_")
               + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (int i = 0; i < ProgStatus->count(); ++i)
        file.write(ProgStatus->item(i)->text().toLocal8Bit() + "\r\n");
}

} // namespace mox
