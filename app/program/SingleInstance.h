#pragma once
// One running copy of the program per program folder. A lock file in the
// folder is taken before anything touches the database; the copy that holds
// it listens on a local socket named after the folder, through which a
// later start asks it to show its window.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

namespace mox {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& programFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy now holds the folder (and listens for later
    // starts); false when another running copy holds it. A lock left by a
    // copy that no longer runs is taken over.
    bool acquire();

    // Asks the copy holding the folder to show its window; false when no
    // copy answered.
    static bool askRunningCopyToShow(const QString& programFolder);

    static QString lockFilePath(const QString& programFolder);
    // The same name for every spelling of the folder's path.
    static QString serverName(const QString& programFolder);

signals:
    // A later start asked for the window.
    void showRequested();

private:
    void acceptRequests();

    QString programFolder_;
    QLockFile lock_;
    QLocalServer server_;
};

} // namespace mox
