#pragma once
// Enter in a single-line field moves on to the next field, as Tab does.
class QWidget;

namespace mox {

// Called from a field's key handler with the key pressed. When the key is
// Enter (13, Qt::Key_Return or Qt::Key_Enter) it becomes 1, so that the
// caller knows not to act on it, and the focus moves to the next control of
// window in tab order once the current key handling is over. Other keys
// are left alone.
void FocusNextControl(QWidget* window, int& key);

// Makes Enter in field move the focus on through FocusNextControl; the
// Enter key press then does not reach the field or its window (so it does
// not press the window's default button either). The filter lives as long
// as the field.
void InstallEnterMovesFocus(QWidget* field);

} // namespace mox
