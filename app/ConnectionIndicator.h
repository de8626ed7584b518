#pragma once
// The status bar's connection field: a coloured dot (grey before the first
// connection, green while connected, red after) and the database file's
// path or "Disconnected".
#include <QWidget>

class QLabel;

namespace mox {

class ConnectionIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionIndicator(QWidget* parent = nullptr);

    void showConnected(const QString& databasePath);
    void showDisconnected();

private:
    QLabel* lblConnectionIcon;
    QLabel* lblConnection;
};

} // namespace mox
