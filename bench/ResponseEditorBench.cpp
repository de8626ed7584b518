// The response editor's visual page: the time from opening the editor on a
// message until its HTML page is loaded and editable, for a mail template
// and for a document of 3 MB; the read back of an edited 3 MB document; and
// the peak memory of this process and of the web view's helper processes.
#include "BenchSupport.h"
#include "PassBenchSetup.h"

#include "ResponseMessage.h"
#include "VisualHtmlEditor.h"
#include "ufrmResponsetxt.h"

#include "TdmFIB.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

#include <unistd.h>

namespace mox::bench {
namespace {

void storeHtml(TdmFIB& dm, int number, const QString& html)
{
    ResponseMessage message(dm);
    if (!message.open(2, number))
        return;
    message.setValue(QStringLiteral("TXTHTML"), html);
    message.saveQuietly();
}

// Opens the editor on the message and shows its HTML page; the time until
// the page is editable, or -1.
double openUntilEditable(TdmFIB& dm, int number, const std::function<void(TfrmReponsetxt&)>& after = {})
{
    Stopwatch clock;
    TfrmReponsetxt window(dm);
    window.FollowUpNo = number;
    if (!window.OpenMessage(2))
        return -1;
    window.show();
    window.pcBody->setCurrentIndex(TfrmReponsetxt::HtmlViewPage);
    if (!window.htmlEditor->waitUntilReady(120000))
        return -1;
    const double ms = clock.ms();
    if (after)
        after(window);
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Peak resident memory of the processes started by this one (the web
// view's helpers), summed.
long helpersPeakKiB()
{
    long total = 0;
    const QList<QString> entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QList<qint64> family = {qint64(getpid())};
    // Parents come before their children often enough; two sweeps settle it.
    for (int sweep = 0; sweep < 2; ++sweep)
        for (const QString& entry : entries) {
            bool numeric = false;
            const qint64 pid = entry.toLongLong(&numeric);
            if (!numeric || family.contains(pid))
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && family.contains(fields.at(1).toLongLong()))
                family.append(pid);
        }
    for (qint64 pid : family.mid(1)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                total += line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return total;
}

} // namespace
} // namespace mox::bench

int main(int argc, char** argv)
{
    using namespace mox::bench;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    QFile file(QStringLiteral(MOX_EDITOR_TEMPLATE));
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("template missing: %s\n", qPrintable(file.fileName()));
        return 1;
    }
    const QString html = QString::fromUtf8(file.readAll());
    // 3 MB: the template's content table repeated inside one body.
    const qsizetype from = html.indexOf(QStringLiteral("<table role=\"presentation\" class=\"content\""));
    const qsizetype to = html.indexOf(QStringLiteral("</body>"));
    const QString block = html.mid(from, to - from);
    QString large = html.left(from);
    while (large.size() < 3 * 1024 * 1024)
        large += block;
    large += html.mid(to);

    QTemporaryDir dir;
    mox::TdmFIB dm(dir.path() + QStringLiteral("/"), quietDialogs());
    if (!dm.DataModuleCreate())
        return 1;
    BenchResponder responder;
    responder.id = 2;
    responder.title = QStringLiteral("Bench");
    addResponder(dm, responder);
    storeHtml(dm, 1, html);
    storeHtml(dm, 2, large);

    std::printf("template %lld characters, large document %lld characters\n", static_cast<long long>(html.size()),
                static_cast<long long>(large.size()));
    figure("first opening, template (web view start included)", openUntilEditable(dm, 1), "ms");
    std::vector<double> times;
    for (int i = 0; i < 7; ++i)
        times.push_back(openUntilEditable(dm, 1));
    figure("opening on the template until editable: median of 7", median(times), "ms");
    times.clear();
    for (int i = 0; i < 3; ++i)
        times.push_back(openUntilEditable(dm, 2));
    figure("opening on a 3 MB document until editable: median of 3", median(times), "ms");

    double readBack = -1;
    openUntilEditable(dm, 2, [&](mox::TfrmReponsetxt& window) {
        window.htmlEditor->evaluate(QStringLiteral(
            "var r = document.createRange(); r.selectNodeContents(document.querySelector('h1'));"
            "getSelection().removeAllRanges(); getSelection().addRange(r); true"));
        window.btnBold->click();
        Stopwatch clock;
        const auto edited = window.htmlEditor->changedDocument();
        readBack = edited ? clock.ms() : -1;
    });
    figure("read back of an edited 3 MB document", readBack, "ms");
    figure("peak resident memory of this process", double(peakResidentKiB()) / 1024.0, "MiB");
    figure("peak resident memory of the web view's helpers (sum)", double(helpersPeakKiB()) / 1024.0, "MiB");
    return 0;
}
