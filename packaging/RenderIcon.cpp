// Build tool: writes the program's icon as PNG files, one per size, and as
// one scalable SVG, from the same drawing the running program uses, so the
// installed icons never drift from it.
// Usage: mox_render_icon <output folder> <size>...
// Writes <output folder>/<size>/moxautoresponder.png and
// <output folder>/scalable/moxautoresponder.svg.
#include "AppIcon.h"

#include <QDir>
#include <QSaveFile>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    // Drawing needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: mox_render_icon <output folder> <size>...\n");
        return 2;
    }
    const QDir out(args.at(1));
    for (qsizetype i = 2; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size < 8 || size > 1024) {
            std::fprintf(stderr, "not an icon size: %s\n", qPrintable(args.at(i)));
            return 2;
        }
        const QString folder = out.filePath(QString::number(size));
        const QString file = folder + QStringLiteral("/moxautoresponder.png");
        if (!QDir().mkpath(folder) || !mox::DrawAppIcon(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    const QString scalable = out.filePath(QStringLiteral("scalable"));
    QSaveFile svg(scalable + QStringLiteral("/moxautoresponder.svg"));
    const QByteArray text = mox::AppIconSvg().toUtf8();
    if (!QDir().mkpath(scalable) || !svg.open(QIODevice::WriteOnly) || svg.write(text) != text.size()
        || !svg.commit()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
