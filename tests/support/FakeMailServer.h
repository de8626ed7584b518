#pragma once
// A scripted POP3/SMTP server on 127.0.0.1 for fault tests. It runs on its
// own thread, accepts one client connection and plays its script: each step
// optionally waits for a client line starting with an expected prefix, sends
// its canned reply, and then goes on, closes the connection, or stalls (stops
// answering while keeping the connection open). Canned replies can be
// anything: over-long lines, malformed multi-line replies, half a reply
// followed by a close, a reply dripped a byte at a time, or a reply that
// floods without end; message data can be cut off by a close half-way. A
// step that closes sends its last reply together with the close.
// Later connections are accepted and closed at once, and counted, so a test
// can tell that a client never reconnected behind its back.
#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace mox::test {

struct FakeStep {
    enum class Then { Continue, Close, Stall };

    QByteArray expect;     // prefix of the client line to wait for (any case); empty: send at once
    QByteArray reply;      // sent after that line
    Then then = Then::Continue;
    bool readData = false; // after the reply, read a dot-ended message (SMTP DATA)...
    QByteArray afterData;  // ...and then send this
    int dataLinesBeforeClose = -1; // >= 0: close after this many lines of the message instead
    int dripMs = 0;        // > 0: the reply goes out one byte per this many ms
    QByteArray flood;      // not empty: after the reply, sent again and again until the client closes
};

// Shorthands for scripts.
FakeStep Send(const QByteArray& reply, FakeStep::Then then = FakeStep::Then::Continue);
FakeStep On(const QByteArray& expect, const QByteArray& reply,
            FakeStep::Then then = FakeStep::Then::Continue);
// "DATA", answered by 354; then the message, answered by afterData.
FakeStep OnData(const QByteArray& afterData, FakeStep::Then then = FakeStep::Then::Continue);
// "DATA", answered by 354; the connection is closed once this many lines of
// the message have come, while the client is still sending.
FakeStep OnDataCut(int linesBeforeClose);
// The reply to `expect` one byte every intervalMs, then a stall.
FakeStep Drip(const QByteArray& expect, const QByteArray& reply, int intervalMs);
// The reply to `expect` (may be empty: at once), then `repeated` without end.
FakeStep Flood(const QByteArray& expect, const QByteArray& reply, const QByteArray& repeated);

class FakeMailServer {
public:
    explicit FakeMailServer(QList<FakeStep> script);
    ~FakeMailServer();
    FakeMailServer(const FakeMailServer&) = delete;
    FakeMailServer& operator=(const FakeMailServer&) = delete;

    int port() const { return port_; }
    // Client lines received, without line ends, in order.
    QList<QByteArray> received() const;
    // Messages received after DATA, dot-stuffing undone.
    QList<QByteArray> messages() const;
    // Connections accepted, the scripted one included.
    int connections() const { return connections_; }
    // The first deviation from the script (unexpected line); empty if none.
    QString mismatch() const;
    // Waits until the script has been played to its end (or broken off by a
    // mismatch or by the client). False on time-out. A client line after
    // the last step is a mismatch too.
    bool waitUntilDone(int timeoutMs) const;

private:
    void serve();
    bool sendAll(int socket, const QByteArray& bytes);
    bool drip(int socket, const QByteArray& bytes, int intervalMs);
    bool readLine(int socket, QByteArray& line);
    void record(const QByteArray& line);
    void fail(const QString& text);
    void closeLaterConnections();

    QList<FakeStep> script_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<int> connections_{0};
    QByteArray buffer_;
    mutable std::mutex mutex_;
    QList<QByteArray> received_;
    QList<QByteArray> messages_;
    QString mismatch_;
    std::thread thread_;
};

} // namespace mox::test
