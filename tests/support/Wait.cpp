#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace plivok::test {

bool waitQuietly(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QDeadlineTimer deadline(limit.count());
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Wakes at least every 10 ms, so conditions that no event announces are seen too.
        QTimer::singleShot(10, [] {});
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    if (waitQuietly(done, limit))
        return true;
    ADD_FAILURE() << "condition not reached in " << limit.count() << " ms";
    return false;
}

} // namespace plivok::test
