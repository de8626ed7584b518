#include "DefaultModal.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace mox {

TfrmDefaultModal::TfrmDefaultModal(QWidget* parent)
    : QDialog(parent), topBar(new QFrame(this)), pnlForm(new QWidget(this))
{
    setWindowTitle(QStringLiteral("<Modal Form>"));
    setModal(true);

    topBar->setObjectName(QStringLiteral("topBar"));
    topBar->setFrameShape(QFrame::StyledPanel);
    auto* barLayout = new QVBoxLayout(topBar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    topBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    pnlForm->setObjectName(QStringLiteral("pnlForm"));

    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    formLayout->addWidget(topBar);
    formLayout->addWidget(pnlForm, 1);

    // Key preview: the application-wide filter sees key presses before the
    // focused control, so no control can swallow Escape.
    qApp->installEventFilter(this);
}

TfrmDefaultModal::~TfrmDefaultModal()
{
    qApp->removeEventFilter(this);
}

QVBoxLayout* TfrmDefaultModal::topBarLayout() const
{
    return static_cast<QVBoxLayout*>(topBar->layout());
}

bool TfrmDefaultModal::FormKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        return true;
    }
    return false;
}

bool TfrmDefaultModal::isKeyForThisWindow(QObject* receiver) const
{
    if (!isVisible())
        return false;
    // A key press goes first to the focused control (to the window itself
    // when none has the focus) and then on to its parents; look at the first
    // delivery only, so that each press is seen once. Pop-ups and boxes
    // opened over this window are windows of their own and keep their keys.
    QWidget* firstReceiver = QApplication::focusWidget();
    if (!firstReceiver || firstReceiver->window() != this)
        firstReceiver = const_cast<TfrmDefaultModal*>(this);
    return receiver == firstReceiver;
}

bool TfrmDefaultModal::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isKeyForThisWindow(watched))
        return FormKeyDown(static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

QPushButton* NewWindowButton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace mox
