/*
 * Decides from argv whether the program runs headless, and runs that path. WantsCommandLine and
 * WantsMinimizedStart scan the raw argv before any application object exists. RunCommandLine
 * builds a QCoreApplication, parses the options, sets the program folder and drives one
 * HeadlessPass to its exit status. The pass is opened before signal handling is installed, and its
 * abort is then wired to termination signals.
 */
#include "CommandLine.h"

#include "AppInfo.h"
#include "HeadlessPass.h"
#include "ProgramFolder.h"
#include "TerminationSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace mox {

namespace {

// The options of this command line, as they may stand in argv.
bool IsCommandLineOption(const char* argument)
{
    static const char* const names[] = {"--process", "--folder", "--help", "--help-all", "--version",
                                        "-h",        "-?",       "-v"};
    for (const char* name : names) {
        const std::size_t length = std::strlen(name);
        // Matches the exact name or name=value, so "--folder=/x" counts but "--folderx" or
        // "--processing" does not.
        if (std::strncmp(argument, name, length) == 0 && (argument[length] == '\0' || argument[length] == '='))
            return true;
    }
    return false;
}

} // namespace

bool WantsCommandLine(int argc, char** argv)
{
    // Starts at 1 to skip the program name. "--minimized" is not in the option list, so on its own
    // it does not select the command line.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && IsCommandLineOption(argv[i]))
            return true;
    return false;
}

bool WantsMinimizedStart(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], "--minimized") == 0)
            return true;
    return false;
}

int RunCommandLine(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(ApplicationTitle());
    QCoreApplication::setApplicationVersion(GetVersionString());

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Without options the program opens its window. With --process it runs one processing\n"
                       "pass without a display, prints the pass's log lines and saves its log file.\n"
                       "Exit status: 0 every auto-responder processed (or another pass was running),\n"
                       "1 some step reported an error, 2 no database or it could not be opened."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption process(QStringLiteral("process"),
                                     QStringLiteral("Run one processing pass over every auto-responder and exit."));
    const QCommandLineOption folder(QStringLiteral("folder"),
                                    QStringLiteral("The program folder holding data/fibemail.fdb and Logs/."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption minimized(QStringLiteral("minimized"),
                                       QStringLiteral("Start with the window hidden in the tray (the desktop path)."));
    parser.addOption(process);
    parser.addOption(folder);
    parser.addOption(minimized);
    parser.process(app); // --help, --version and unknown options end here

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Reached when options are given without --process, for example "--folder DIR" alone. It
    // prints the help and exits with kHeadlessErrors.
    if (!parser.isSet(process)) {
        err << "Nothing to do: add --process to run a processing pass.\n\n" << parser.helpText();
        return kHeadlessErrors;
    }
    // A relative --folder is made absolute against the current directory. Without the option, the
    // folder is derived from the executable's directory.
    const QString programFolder = parser.isSet(folder)
        ? QDir(parser.value(folder)).absolutePath()
        : ProgramFolderForExecutable(QCoreApplication::applicationDirPath());
    SetProgramFolder(programFolder);

    HeadlessPass pass(ProgramFolder(), out, err);
    if (!pass.open())
        return kHeadlessNoDatabase;
    // From here on, with the engine loaded: SIGTERM (a stopped timer unit),
    // SIGINT and SIGHUP stop the pass as Abort does, so that the log file of
    // what was done is still written.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [&pass](int) { pass.requestAbort(); });
    // app.exec() is never called, so this lets the event loop run during the pass and deliver
    // events while it works.
    pass.keepResponsive = [] { QCoreApplication::processEvents(); };
    return pass.run();
}

} // namespace mox
