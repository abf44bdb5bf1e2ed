#pragma once
// A stop request for a long scan.
//
// The screen that started a scan keeps one end and asks it to stop once
// nobody will see the result (its screen is gone); the walk checks it once
// per folder and ends early, returning what it has. A default-made token
// never stops. Copies share one flag. Moves never take one: a batch that
// has started always finishes.

#include <atomic>
#include <memory>

namespace Platform {

class ScanStop {
public:
    // A token that can be stopped.
    static ScanStop make() { return ScanStop(std::make_shared<std::atomic<bool>>(false)); }

    ScanStop() = default;

    void requestStop() const
    {
        if (m_flag)
            m_flag->store(true, std::memory_order_relaxed);
    }
    bool stopRequested() const { return m_flag && m_flag->load(std::memory_order_relaxed); }

private:
    explicit ScanStop(std::shared_ptr<std::atomic<bool>> flag) : m_flag(std::move(flag)) {}
    std::shared_ptr<std::atomic<bool>> m_flag;
};

} // namespace Platform
