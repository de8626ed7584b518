/*
 * Wraps a QWebEngineView whose page edits an HTML message in design mode. Each load() writes the
 * document to a fresh file in a temporary folder and points both the request interceptor and the
 * navigation check at that one URL. When the load finishes, a setup script turns editing on, keeps
 * the first markup and hooks mouse presses to the web channel; ready_ then gates every command,
 * query and change read. Script results arrive asynchronously: evaluate() and changedDocument()
 * wait in a local event loop, and readCaretFormat() answers through a callback.
 */
#include "VisualHtmlEditor.h"

#include "HtmlDocumentText.h"
#include "TEventObject.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace mox {

// Lets through the document being edited and inline data; everything else
// (the network, other local files) is refused, so that a template's remote
// pictures and styles are not fetched while it is edited.
class RemoteLoadBlocker : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setDocument(const QUrl& url)
    {
        QMutexLocker lock(&mutex_);
        document_ = url;
    }
    // Inline schemes pass without the lock; any other URL must equal the current document once
    // query and fragment are removed, so message-2.html#top passes while message-1.html or any
    // http URL is refused.
    bool allows(const QUrl& url)
    {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about"))
            return true;
        QMutexLocker lock(&mutex_);
        return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) == document_;
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (!allows(info.requestUrl())) {
            info.block(true);
            ++blocked;
        }
    }

    std::atomic<int> blocked{0};

private:
    QMutex mutex_;
    QUrl document_;
};

namespace {

// The document goes only where the editor sends it: links, drops and forms
// never navigate away from it.
class EditorPage : public QWebEnginePage {
public:
    EditorPage(QWebEngineProfile* profile, RemoteLoadBlocker* blocker, QObject* parent)
        : QWebEnginePage(profile, parent), blocker_(blocker)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Only typed main-frame loads of the allowed document, which is what page_->load() makes,
        // go through; link clicks, form posts and subframe navigations are refused.
        return isMainFrame && type == NavigationTypeTyped && blocker_->allows(url);
    }

private:
    RemoteLoadBlocker* blocker_;
};

QString jsArgument(const QString& text)
{
    // A JSON array's element is a valid script literal whatever the text.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Strips the brackets from the compact array: for the text say "hi", ["say \"hi\""] becomes
    // "say \"hi\"", quotes and escapes kept.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString channelScript()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // When Qt's bundled qwebchannel.js cannot be read, the injected script is empty, and the setup
    // script then builds no channel.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Run once the document is in: editing mode on, the first form of the
// document kept for telling whether it changed, and mouse presses passed on.
// The window asks for the caret's formatting through the channel, which
// answers after the press has moved the caret.
const char* const kSetupScript = R"JS(
(function () {
  document.designMode = 'on';
  window.__moxInitial = document.documentElement ? document.documentElement.outerHTML : '';
  window.__moxChanged = false;
  new MutationObserver(function () { window.__moxChanged = true; })
    .observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  document.addEventListener('mousedown', function () {
    if (window.__moxEvents) window.__moxEvents.invoke();
  }, true);
  if (typeof QWebChannel !== 'undefined' && typeof qt !== 'undefined')
    new QWebChannel(qt.webChannelTransport, function (channel) { window.__moxEvents = channel.objects.moxEvents; });
  return true;
})()
)JS";

// Gives null when no mutation was seen or the markup equals the one kept at setup, so an edit that
// was undone counts as no change; otherwise it gives the whole document markup.
const char* const kChangedScript = R"JS(
(function () {
  if (!window.__moxChanged || !document.documentElement) return null;
  var markup = document.documentElement.outerHTML;
  return markup === window.__moxInitial ? null : markup;
})()
)JS";

const char* const kFormatScript = R"JS(
[document.queryCommandValue('FontName'), document.queryCommandValue('FontSize'),
 document.queryCommandValue('ForeColor')]
)JS";

QString firstFamily(const QString& value)
{
    QString family = value.section(QLatin1Char(','), 0, 0).trimmed();
    // Takes the first name of a font list and strips one pair of quotes: "'Times New Roman',
    // serif" gives Times New Roman.
    if (family.size() >= 2 && (family.startsWith(QLatin1Char('"')) || family.startsWith(QLatin1Char('\''))))
        family = family.mid(1, family.size() - 2);
    return family;
}

// "rgb(255, 0, 0)" as "#ff0000"; other forms as they come.
QString hexColour(const QString& value)
{
    const QString v = value.trimmed();
    if (!v.startsWith(QLatin1String("rgb")))
        return v;
    const int open = v.indexOf(QLatin1Char('('));
    const int close = v.indexOf(QLatin1Char(')'));
    const QStringList parts = v.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    if (open < 0 || close < open || parts.size() < 3)
        return QString();
    QString hex = QStringLiteral("#");
    // Each part is clamped to 0..255 and written as two lowercase hex digits, so "rgb(300, 0, 16)"
    // gives "#ff0010".
    for (int i = 0; i < 3; ++i)
        hex += QStringLiteral("%1").arg(qBound(0, parts.at(i).trimmed().toInt(), 255), 2, 16, QLatin1Char('0'));
    return hex;
}

} // namespace

VisualHtmlEditor::VisualHtmlEditor(QWidget* parent)
    : QWidget(parent), folder_(std::make_unique<QTemporaryDir>())
{
    // A profile of its own that keeps nothing on disk: no cache, no cookies.
    profile_ = new QWebEngineProfile(this);
    blocker_ = new RemoteLoadBlocker(this);
    page_ = new EditorPage(profile_, blocker_, this);
    page_->setUrlRequestInterceptor(blocker_);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // The interceptor is the one gate for remote loads, so that each refusal
    // is seen and counted.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    // The page's mouse-down reaches onMousePress through this object; the callback is looked up at
    // each press, so it may be set after construction.
    events_ = new TEventObject([this] {
        if (onMousePress)
            onMousePress();
    }, this);
    channel_ = new QWebChannel(this);
    channel_->registerObject(QStringLiteral("moxEvents"), events_);
    page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);
    QWebEngineScript channelJs;
    channelJs.setName(QStringLiteral("moxChannel"));
    channelJs.setSourceCode(channelScript());
    // Injected at document creation in the application world, so QWebChannel exists before the
    // setup script, which runs in that same world, needs it.
    channelJs.setInjectionPoint(QWebEngineScript::DocumentCreation);
    channelJs.setWorldId(QWebEngineScript::ApplicationWorld);
    channelJs.setRunsOnSubFrames(false);
    page_->scripts().insert(channelJs);

    view_ = new QWebEngineView(this);
    view_->setPage(page_);
    view_->setAccessibleName(QStringLiteral("HTML view"));
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    connect(page_, &QWebEnginePage::loadFinished, this, &VisualHtmlEditor::pageLoaded);
    // A crash or kill of the render process after the document was ready marks it lost and emits
    // documentLost; a normal exit, or a crash before readiness, only clears ready_.
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                const bool hadDocument = ready_;
                ready_ = false;
                if (hadDocument) {
                    lost_ = true;
                    emit documentLost();
                }
            });
}

VisualHtmlEditor::~VisualHtmlEditor()
{
    // The page goes before its profile, the view before its page.
    delete view_;
    delete page_;
}

void VisualHtmlEditor::load(const QString& html)
{
    // Readiness and loss are reset first, so commands are ignored until the new page finishes its
    // setup.
    ready_ = false;
    lost_ = false;
    loadedHtml_ = html;
    // The markup is kept even when the folder or file cannot be used; in that case no new page is
    // loaded.
    if (!folder_->isValid())
        return;
    // A file of its own per load: the page never shows an older one.
    const QString previous = folder_->filePath(QStringLiteral("message-%1.html").arg(loadCount_));
    QFile::remove(previous);
    ++loadCount_;
    const QString path = folder_->filePath(QStringLiteral("message-%1.html").arg(loadCount_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    // The byte-order mark outranks any character set the document declares.
    file.write("\xEF\xBB\xBF");
    file.write(DocumentForEditing(html).toUtf8());
    file.close();
    const QUrl url = QUrl::fromLocalFile(path);
    // The interceptor is pointed at the new URL before the load starts, so the document's own
    // request is let through.
    blocker_->setDocument(url);
    page_->load(url);
}

void VisualHtmlEditor::pageLoaded(bool ok)
{
    // A finished load of anything but the latest file, such as a slower earlier load, is ignored.
    if (!ok || page_->url() != QUrl::fromLocalFile(folder_->filePath(QStringLiteral("message-%1.html").arg(loadCount_))))
        return;
    QPointer<VisualHtmlEditor> self(this);
    page_->runJavaScript(QString::fromLatin1(kSetupScript), QWebEngineScript::ApplicationWorld,
                         [self](const QVariant& result) {
                             // ready_ is set only when the setup script returned true, so a failed
                             // script leaves the editor unready.
                             if (!self || !result.toBool())
                                 return;
                             self->ready_ = true;
                             emit self->ready();
                         });
}

bool VisualHtmlEditor::waitUntilReady(int timeoutMs)
{
    // Waits in a nested event loop until ready() or the timeout; the result is ready_ at that
    // moment, so a timeout gives false.
    if (ready_)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &VisualHtmlEditor::ready, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    return ready_;
}

void VisualHtmlEditor::execCommand(const QString& command, const QString& value)
{
    if (!ready_)
        return;
    // A command without a value gets no value argument at all: some take
    // any value given, even null, as an attribute ("<hr id=null>").
    const QString script = value.isNull()
                               ? QStringLiteral("document.execCommand(%1, false)").arg(jsArgument(command))
                               : QStringLiteral("document.execCommand(%1, false, %2)")
                                     .arg(jsArgument(command), jsArgument(value));
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void VisualHtmlEditor::insertText(const QString& text)
{
    execCommand(QStringLiteral("insertText"), text);
}

QVariant VisualHtmlEditor::evaluate(const QString& script, int timeoutMs)
{
    // The answer lives in a shared object that the callback holds only weakly, so a result that
    // arrives after evaluate() has returned finds nothing and is dropped.
    struct Answer {
        QVariant value;
        bool done = false;
        QEventLoop loop;
    };
    auto answer = std::make_shared<Answer>();
    std::weak_ptr<Answer> waiting = answer;
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [waiting](const QVariant& v) {
        if (auto a = waiting.lock()) {
            a->value = v;
            a->done = true;
            a->loop.quit();
        }
    });
    // The callback may already have run; otherwise the loop runs until the answer, the timeout or
    // a process end, and a timeout leaves an invalid QVariant.
    if (!answer->done) {
        QTimer::singleShot(timeoutMs, &answer->loop, &QEventLoop::quit);
        // A process that ends never answers.
        const QMetaObject::Connection ended = connect(page_, &QWebEnginePage::renderProcessTerminated,
                                                      &answer->loop, &QEventLoop::quit);
        answer->loop.exec();
        disconnect(ended);
    }
    return answer->value;
}

std::optional<QString> VisualHtmlEditor::changedDocument()
{
    if (!ready_)
        return std::nullopt;
    const QVariant markup = evaluate(QString::fromLatin1(kChangedScript));
    // Anything but a string means no change, including the null of an unchanged document and the
    // invalid value of a timeout.
    if (markup.isNull() || !markup.isValid() || markup.typeId() != QMetaType::QString)
        return std::nullopt;
    return EditedDocument(loadedHtml_, markup.toString());
}

void VisualHtmlEditor::stopEditing()
{
    if (!ready_)
        return;
    // Design mode is switched off and ready_ cleared, so later commands, queries and change reads
    // do nothing until the next load.
    page_->runJavaScript(QStringLiteral("document.designMode = 'off'"), QWebEngineScript::ApplicationWorld);
    ready_ = false;
}

void VisualHtmlEditor::readCaretFormat(const std::function<void(const CaretFormat&)>& done)
{
    if (!ready_)
        return;
    QPointer<VisualHtmlEditor> self(this);
    page_->runJavaScript(QString::fromLatin1(kFormatScript), QWebEngineScript::ApplicationWorld,
                         [self, done](const QVariant& result) {
                             if (!self)
                                 return;
                             const QVariantList values = result.toList();
                             // An answer without all three values never calls done.
                             if (values.size() < 3)
                                 return;
                             done(CaretFormat{firstFamily(values.at(0).toString()), values.at(1).toString().trimmed(),
                                              hexColour(values.at(2).toString())});
                         });
}

int VisualHtmlEditor::blockedRequests() const
{
    return blocker_->blocked.load();
}

} // namespace mox
