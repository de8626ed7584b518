#pragma once
// The visual HTML editor of the response editor: a web view in design mode
// over a copy of the message's HTML. Documents are loaded from a file of
// their own (large ones too); every load other than that file and inline
// data is blocked, so nothing is fetched from the network while editing,
// and the document's own scripts never run. Editing commands and the read
// back of the markup run in a script world of their own.
#include <QString>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QTemporaryDir;
class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace mox {

class RemoteLoadBlocker;
class TEventObject;

// The formatting at the caret, each empty when the document cannot tell.
struct CaretFormat {
    QString fontName;
    QString fontSize; // "1" to "7"
    QString colour;   // "#rrggbb"
};

class VisualHtmlEditor : public QWidget {
    Q_OBJECT
public:
    explicit VisualHtmlEditor(QWidget* parent = nullptr);
    ~VisualHtmlEditor() override;

    // Loads the document and, once it is in, switches it into editing mode
    // and emits ready(). Until then the commands do nothing.
    void load(const QString& html);
    // Ready for editing.
    bool isReady() const { return ready_; }
    // Handles events until ready or timeoutMs have passed.
    bool waitUntilReady(int timeoutMs = 30000);

    // One editing command on the selection or caret (document.execCommand).
    void execCommand(const QString& command, const QString& value = QString());
    // Inserts text at the caret, as typed.
    void insertText(const QString& text);

    // The whole document when it changed since it was loaded: the stored
    // prologue (document-type line) and the serialised root element.
    // Nothing when it is unchanged or not loaded: looking at a message
    // never rewrites it.
    std::optional<QString> changedDocument();
    // Leaves editing mode; the document stays shown.
    void stopEditing();

    // The formatting at the caret, handed to done once the page answers.
    void readCaretFormat(const std::function<void(const CaretFormat&)>& done);

    // Runs a script in the editor's script world and waits for its result
    // (invalid after timeoutMs).
    QVariant evaluate(const QString& script, int timeoutMs = 30000);

    // Requests refused since the editor was made (network, other files).
    int blockedRequests() const;
    // The process showing the document ended before its content was read
    // back; edits made since the last load are gone with it.
    bool lostDocument() const { return lost_; }

    // Called on every mouse press in the document.
    std::function<void()> onMousePress;

    QWebEngineView* view() const { return view_; }

signals:
    void ready();
    // The process showing the document ended unexpectedly.
    void documentLost();

private:
    void pageLoaded(bool ok);

    std::unique_ptr<QTemporaryDir> folder_;
    QWebEngineProfile* profile_;
    RemoteLoadBlocker* blocker_;
    QWebEnginePage* page_;
    QWebEngineView* view_;
    QWebChannel* channel_;
    TEventObject* events_;
    QString loadedHtml_;
    int loadCount_ = 0;
    bool ready_ = false;
    bool lost_ = false;
};

} // namespace mox
