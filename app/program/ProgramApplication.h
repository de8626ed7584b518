#pragma once
// The program's application object. An exception that escapes an event
// handler or a slot ends up here as a last resort: it is shown in an error
// box and the program goes on, instead of ending without a word.
#include <QApplication>

namespace mox {

class ProgramApplication : public QApplication {
    Q_OBJECT
public:
    ProgramApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The text shown for an exception that carries none.
    static QString unknownErrorText();
};

} // namespace mox
