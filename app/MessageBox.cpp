#include "MessageBox.h"

#include "AppInfo.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace mox {

namespace {

struct ButtonKind {
    MsgButton flag;
    const char* text;
    int result;
};

// The order in which buttons are shown.
constexpr ButtonKind ButtonKinds[] = {
    {MsgButton::Ok, "OK", MsgResult::Ok},
    {MsgButton::Yes, "&Yes", MsgResult::Yes},
    {MsgButton::No, "&No", MsgResult::No},
    {MsgButton::Cancel, "Cancel", MsgResult::Cancel},
    {MsgButton::Retry, "&Retry", MsgResult::Retry},
    {MsgButton::Close, "&Close", MsgResult::Close},
};

MessageBoxResponder& Responder()
{
    static MessageBoxResponder responder;
    return responder;
}

MsgButton FirstShown(MsgButtons shown)
{
    for (const ButtonKind& kind : ButtonKinds)
        if (shown.testFlag(kind.flag))
            return kind.flag;
    return MsgButton::Ok;
}

// The button Enter presses, from the caller's default-button code; the
// first button shown when the one asked for is not there.
MsgButton ResolveDefaultButton(MsgButtons shown, int code)
{
    auto firstShownOf = [shown](std::initializer_list<MsgButton> preferred) {
        for (MsgButton flag : preferred)
            if (shown.testFlag(flag))
                return flag;
        return FirstShown(shown);
    };
    switch (code) {
    case MsgDefault::Ok: return firstShownOf({MsgButton::Ok, MsgButton::Yes});
    case MsgDefault::Cancel: return firstShownOf({MsgButton::Cancel, MsgButton::No});
    case MsgDefault::Yes: return firstShownOf({MsgButton::Yes});
    case MsgDefault::No: return firstShownOf({MsgButton::No});
    default: return FirstShown(shown);
    }
}

// The button Escape and the window's close button press: Cancel, Close or
// No when shown, the only button of a one-button box; none otherwise, so a
// question cannot be dismissed without an answer.
std::optional<MsgButton> ResolveEscapeButton(MsgButtons shown)
{
    for (MsgButton flag : {MsgButton::Cancel, MsgButton::Close, MsgButton::No})
        if (shown.testFlag(flag))
            return flag;
    int count = 0;
    for (const ButtonKind& kind : ButtonKinds)
        count += shown.testFlag(kind.flag) ? 1 : 0;
    if (count == 1)
        return FirstShown(shown);
    return std::nullopt;
}

QMessageBox::Icon ToQtIcon(int icon)
{
    switch (icon) {
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Shield: return QMessageBox::Warning; // no shield icon here; it asks for care
    default: return QMessageBox::NoIcon;
    }
}

// The text as escaped markup, so that it is shown literally, with "\r",
// "\r\n" and "\n" starting new lines.
QString EscapedLines(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    QString markup = lines.toHtmlEscaped();
    markup.replace(u'\n', QStringLiteral("<br>"));
    return markup;
}

// A paragraph that keeps runs of blanks as they were typed.
QString Paragraph(const QString& markup)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + markup + QStringLiteral("</p>");
}

// Takes every override cursor off the stack for its lifetime and puts them
// back in the same order: a box waiting for an answer must not look busy.
class NormalCursorWhileShown {
public:
    NormalCursorWhileShown()
    {
        while (const QCursor* cursor = QGuiApplication::overrideCursor()) {
            saved_.push_back(*cursor);
            QGuiApplication::restoreOverrideCursor();
        }
    }
    ~NormalCursorWhileShown()
    {
        for (auto cursor = saved_.rbegin(); cursor != saved_.rend(); ++cursor)
            QGuiApplication::setOverrideCursor(*cursor);
    }
    NormalCursorWhileShown(const NormalCursorWhileShown&) = delete;
    NormalCursorWhileShown& operator=(const NormalCursorWhileShown&) = delete;

private:
    std::vector<QCursor> saved_; // top of the stack first
};

int ExecMessageBox(const MessageBoxRequest& request)
{
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(request.title);
    box.setIcon(ToQtIcon(request.icon));
    box.setTextFormat(Qt::RichText);
    if (request.instruction.isEmpty()) {
        box.setText(Paragraph(EscapedLines(request.content)));
    } else {
        box.setText(Paragraph(QStringLiteral("<big><b>") + EscapedLines(request.instruction)
                               + QStringLiteral("</b></big>")));
        if (!request.content.isEmpty())
            box.setInformativeText(Paragraph(EscapedLines(request.content)));
    }
    // Qt wraps the text at a narrow width; give a sentence room on one line.
    const int textWidth = box.fontMetrics().averageCharWidth() * 56;
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
        if (auto* label = box.findChild<QLabel*>(QLatin1String(name)))
            label->setMinimumWidth(textWidth);

    const MsgButtons shown = request.buttons ? request.buttons : MsgButtons(MsgButton::Ok);
    const MsgButton defaultFlag = ResolveDefaultButton(shown, request.defaultButton);
    const std::optional<MsgButton> escapeFlag = ResolveEscapeButton(shown);
    std::vector<std::pair<QPushButton*, int>> results;
    for (const ButtonKind& kind : ButtonKinds) {
        if (!shown.testFlag(kind.flag))
            continue;
        // One role for all keeps them in the order added on every platform.
        QPushButton* button = box.addButton(QMessageBox::tr(kind.text), QMessageBox::ActionRole);
        results.emplace_back(button, kind.result);
        if (kind.flag == defaultFlag)
            box.setDefaultButton(button);
        if (escapeFlag && kind.flag == *escapeFlag)
            box.setEscapeButton(button);
    }

    {
        const NormalCursorWhileShown normalCursor;
        box.exec();
    }
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, result] : results)
        if (button == clicked)
            return result;
    return MsgResult::Failed;
}

} // namespace

int ShowMessageBox(const QString& title, const QString& instruction, const QString& content,
                   MsgButtons buttons, int icon, int defaultButton)
{
    MessageBoxRequest request;
    request.title = title.trimmed().isEmpty() ? ApplicationTitle() : title;
    request.instruction = instruction;
    request.content = content;
    request.buttons = buttons;
    request.icon = icon;
    request.defaultButton = defaultButton;

    if (const MessageBoxResponder& responder = Responder())
        return responder(request);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return MsgResult::Failed;
    try {
        return ExecMessageBox(request);
    } catch (...) {
        return MsgResult::Failed;
    }
}

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder)
{
    return std::exchange(Responder(), std::move(responder));
}

} // namespace mox
