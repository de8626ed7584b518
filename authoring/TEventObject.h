#pragma once
// The bridge between the visual editor's page and the response editor: the
// page's script calls invoke() on every mouse press in the document, and
// the object calls the one method of the editor it holds. Nothing else of
// the window is reachable from the page.
#include <QObject>

#include <functional>

namespace mox {

class TEventObject : public QObject {
    Q_OBJECT
public:
    explicit TEventObject(std::function<void()> method, QObject* parent = nullptr);

public slots:
    // The page's mouse-down notification.
    void invoke();

private:
    std::function<void()> method_;
};

} // namespace mox
