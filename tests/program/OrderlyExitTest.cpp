// An exit asked for from outside closes what is open over the main window
// first, and runs the exit routine only when nothing is open any more.
#include "OrderlyExit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace mox {
namespace {

// Like the pass window: the first reject() calls only ask it to stop.
class BusyDialog : public QDialog {
public:
    explicit BusyDialog(int refusals) : refusals_(refusals) {}
    int rejects = 0;
    void reject() override
    {
        ++rejects;
        if (refusals_-- > 0)
            return;
        QDialog::reject();
    }

private:
    int refusals_;
};

TEST(OrderlyExit, ClosesOpenDialogsFirstThenRunsTheExitRoutine)
{
    for (int refusals : {0, 3}) {
        QStringList events;
        OrderlyExit orderlyExit([&] { events.append("exit"); });
        BusyDialog dialog(refusals);
        QTimer::singleShot(0, [&] {
            orderlyExit.request();
            orderlyExit.request(); // a second signal changes nothing
        });
        QTimer watchdog;
        QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&] { dialog.done(QDialog::Accepted); });
        watchdog.start(10000);
        const int result = dialog.exec();
        events.append("closed");
        watchdog.stop();

        EXPECT_EQ(result, QDialog::Rejected) << refusals << " refusals";
        EXPECT_EQ(dialog.rejects, refusals + 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, 2000));
        EXPECT_EQ(events, QStringList({"closed", "exit"})) << refusals << " refusals";
        // Runs once.
        QTest::qWait(200);
        EXPECT_EQ(events.size(), 2);
    }
}

TEST(OrderlyExit, WithNothingOpenTheExitRoutineRunsAtOnce)
{
    int exits = 0;
    OrderlyExit orderlyExit([&] { ++exits; });
    orderlyExit.request();
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(orderlyExit.requested());
}

} // namespace
} // namespace mox
