#include "platform/MoveInFlight.h"

#include <condition_variable>
#include <mutex>

namespace Platform {

namespace {

struct Counter {
    std::mutex mutex;
    std::condition_variable idle;
    int count = 0;
};

Counter& counter()
{
    static Counter c;
    return c;
}

} // namespace

MoveInFlight::MoveInFlight()
{
    Counter& c = counter();
    std::lock_guard<std::mutex> lock(c.mutex);
    ++c.count;
}

MoveInFlight::~MoveInFlight()
{
    Counter& c = counter();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (--c.count == 0)
        c.idle.notify_all();
}

int movesInFlight()
{
    Counter& c = counter();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.count;
}

void waitForMovesInFlight()
{
    Counter& c = counter();
    std::unique_lock<std::mutex> lock(c.mutex);
    c.idle.wait(lock, [&c] { return c.count == 0; });
}

} // namespace Platform
