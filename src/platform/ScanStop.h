#pragma once
// A stop request for a long scan.
//
// The screen that started a scan keeps one end and asks it to stop once
// nobody will see the result (its screen is gone); the walk checks it once
// per folder and ends early, returning what it has. A default-made token
// never stops. Copies share one flag. Moves never take one: a batch that
// has started always finishes. When the application quits it stops every
// token still alive (stopAll) and then waits for the jobs to end, which a
// stopped walk does within a folder.

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

class ScanStop {
public:
    // A token that can be stopped.
    static ScanStop make()
    {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        std::erase_if(r.flags, [](const std::weak_ptr<std::atomic<bool>>& f) { return f.expired(); });
        r.flags.push_back(flag);
        return ScanStop(std::move(flag));
    }

    // Stops every token made by make() that is still alive.
    static void stopAll()
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const std::weak_ptr<std::atomic<bool>>& weak : r.flags) {
            if (const auto flag = weak.lock())
                flag->store(true, std::memory_order_relaxed);
        }
    }

    ScanStop() = default;

    void requestStop() const
    {
        if (m_flag)
            m_flag->store(true, std::memory_order_relaxed);
    }
    bool stopRequested() const { return m_flag && m_flag->load(std::memory_order_relaxed); }

private:
    struct Registry {
        std::mutex mutex;
        std::vector<std::weak_ptr<std::atomic<bool>>> flags;
    };
    static Registry& registry()
    {
        static Registry r;
        return r;
    }

    explicit ScanStop(std::shared_ptr<std::atomic<bool>> flag) : m_flag(std::move(flag)) {}
    std::shared_ptr<std::atomic<bool>> m_flag;
};

} // namespace Platform
