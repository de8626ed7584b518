#pragma once
// What the two list table designers say (their questions, results and the
// failure message, through the common message box), and the busy cursor
// over their work.
#include <QString>

#include <functional>

namespace mox {

// The hourglass cursor while the object lives.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A Yes/No question with No as the default; true unless the answer is No.
bool askDesignerQuestion(const QString& instruction, const QString& content);
// Information with an OK button.
void informDesigner(const QString& content);

// Runs a designer's work under the hourglass cursor. A refused design or
// the server's refusal is shown as "Error creating table" with the error's
// own text and gives false; nothing escapes.
bool runDesignStep(const std::function<void()>& step);

} // namespace mox
