#pragma once
// The one message box through which questions, confirmations, results and
// errors reach the user.
#include <QFlags>
#include <QString>

#include <functional>

namespace mox {

// Buttons a box can show; they appear in the order OK, Yes, No, Cancel,
// Retry, Close whatever order they are combined in.
enum class MsgButton : unsigned {
    Ok = 0x01,
    Yes = 0x02,
    No = 0x04,
    Cancel = 0x08,
    Retry = 0x10,
    Close = 0x20
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

// Icon codes.
namespace MsgIcon {
enum Code : int { None = 0, Warning = 1, Question = 2, Error = 3, Information = 4, Shield = 6 };
}

// Default-button codes: which button Enter presses at once.
namespace MsgDefault {
enum Code : int {
    First = 0,  // the first button shown
    Ok = 1,     // OK, or Yes when there is no OK
    Cancel = 2, // Cancel when shown, otherwise No
    Yes = 6,
    No = 7
};
}

// Result codes: the button pressed, or Failed when the box could not be shown.
namespace MsgResult {
enum Code : int { Failed = 0, Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7, Close = 8 };
}

// Everything a box was asked to show, as handed to a responder. The title
// is the one the box carries, i.e. already the application title when the
// caller's title was empty or blank.
struct MessageBoxRequest {
    QString title;
    QString instruction;
    QString content;
    MsgButtons buttons;
    int icon = MsgIcon::None;
    int defaultButton = MsgDefault::First;
};

// Shows a modal box and returns the code of the button pressed (MsgResult).
// An empty or all-blank title gives the application title. The instruction
// is shown large and bold above the content; "\r" in either starts a new
// line. Texts are shown as plain text, never as markup. No buttons at all
// shows OK. Returns MsgResult::Failed when the box cannot be shown (e.g. no
// widget application exists).
int ShowMessageBox(const QString& title, const QString& instruction, const QString& content,
                   MsgButtons buttons, int icon, int defaultButton);

// Answers boxes without a user: while a responder is set, ShowMessageBox
// passes it the request and returns its answer instead of showing a box.
// Tests and GUI-free runs use it; it is the only setting of this module.
// Returns the previous responder; an empty function restores the real box.
using MessageBoxResponder = std::function<int(const MessageBoxRequest&)>;
MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder);

} // namespace mox
