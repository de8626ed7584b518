// The response editor's preview and "Make plain text from HTML": the plain
// text of a mail template and of a document of 2 MB, and the preview of a
// message over a list of 20,000 rows (the first row, and one by address).
#include "BenchSupport.h"
#include "PassBenchSetup.h"

#include "MessagePreview.h"
#include "PlainTextFromHtml.h"

#include "Query.h"
#include "TdmFIB.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace mox::bench {
namespace {

// Returns the middle of the sorted times: with 51 runs that is index 25, the 26th fastest, so a
// few slow runs do not move it. runs must be at least 1, since an empty vector has no middle.
double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Stopwatch clock;
        work();
        times.push_back(clock.ms());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void plainText()
{
    QFile file(QStringLiteral(MOX_PREVIEW_TEMPLATE));
    if (!file.open(QIODevice::ReadOnly)) {
        std::printf("template missing: %s\n", qPrintable(file.fileName()));
        return;
    }
    const QString html = QString::fromUtf8(file.readAll());
    // Every result's size is summed into sink and checked at the end, so the output of each
    // conversion is read.
    std::size_t sink = 0;
    figure("plain text of a mail template (7 KB): median of 51", medianMs(51, [&] {
               sink += plainTextFromHtml(html).size();
           }), "ms");

    QString large;
    const qsizetype bodyAt = html.indexOf(QStringLiteral("<body"));
    const QString body = html.mid(bodyAt);
    large = html.left(bodyAt);
    // The size counts UTF-16 characters, so the loop stops at the first length of 2,097,152 or
    // more, overshooting by less than one body.
    while (large.size() < 2 * 1024 * 1024)
        large += body;
    // The peak is a high-water mark for the whole process, so the difference stays zero unless the
    // 2 MB runs climb above the peak the template runs already reached.
    const long before = peakResidentKiB();
    figure("plain text of a document of 2 MB: median of 5", medianMs(5, [&] {
               sink += plainTextFromHtml(large).size();
           }), "ms");
    figure("peak memory added by it", double(peakResidentKiB() - before) / 1024.0, "MiB");
    if (sink == 0)
        std::printf("no text made\n");
}

void preview(TdmFIB& dm)
{
    createList(dm, QStringLiteral("EMLBENCH"));
    BenchResponder responder;
    responder.id = 2;
    responder.title = QStringLiteral("Bench");
    responder.table = QStringLiteral("EMLBENCH");
    addResponder(dm, responder);
    {
        Transaction& t = dm.TransWrite;
        t.ensureStarted();
        Query q(dm.dbFBAuto, t);
        q.setSql(QStringLiteral("INSERT INTO EMLBENCH (ID, STATUS, EMAIL, FOLLOWUPDATE, FOLLOWUP, FIRSTNAME, CITY) "
                                "VALUES (:ID, 0, :EMAIL, CURRENT_DATE, 0, 'Bob', 'Springfield')"));
        for (int n = 0; n < 20000; ++n) {
            q.setParam(QStringLiteral("ID"), newId());
            // Addresses go in in descending order: n = 0 gives person19999, and n = 9999 gives
            // person10000, the row looked up by address below.
            const QString number = QStringLiteral("%1").arg(19999 - n, 5, 10, QLatin1Char('0'));
            q.setParam(QStringLiteral("EMAIL"), QStringLiteral("person%1@example.test").arg(number));
            q.exec();
        }
        t.commit();
    }
    MessageTexts texts;
    texts.title = QStringLiteral("Welcome");
    texts.subject = QStringLiteral("Hello");
    texts.html = QStringLiteral("<p>Dear [FIRSTNAME] of [CITY], from [*Your Company Name]</p>");
    texts.plain = QStringLiteral("Dear [FIRSTNAME] of [CITY], from [*Your Company Name]");
    figure("preview over a list of 20,000 rows, first row: median of 7",
           medianMs(7, [&] { previewMessage(dm, 2, texts); }), "ms");
    figure("preview over a list of 20,000 rows, by address: median of 7",
           medianMs(7, [&] { previewMessage(dm, 2, texts, QStringLiteral("person10000@example.test")); }), "ms");
}

} // namespace
} // namespace mox::bench

int main(int argc, char** argv)
{
    using namespace mox::bench;
    QCoreApplication app(argc, argv);
    // Runs before the data module exists, so the database's memory is not part of the peak it
    // starts from.
    plainText();
    QTemporaryDir dir;
    mox::TdmFIB dm(dir.path() + QStringLiteral("/"), quietDialogs());
    // If the data module cannot be created, the run ends with exit code 1 after the plain-text
    // figures are printed.
    if (!dm.DataModuleCreate())
        return 1;
    preview(dm);
    return 0;
}
