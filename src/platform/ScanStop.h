#pragma once
// A stop request for a long scan.
//
// The screen that started a scan keeps one end and asks it to stop once
// nobody will see the result (its screen is gone); the walk checks it once
// per folder and ends early, returning what it has. A default-made token
// never stops. Copies share one flag. Moves never take one: a batch that
// has started always finishes. When the application quits it stops every
// token still alive (stopAll); a stopped walk ends within a folder.
//
// Work that sleeps while it waits (a child process) does not look at the
// flag now and then: it asks to be woken by the stop itself (onStop).

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Platform {

class ScanStop {
    struct State;

public:
    // Keeps a wake-up asked for with onStop() in place; it is not called
    // any more once this is gone (nor while it goes).
    class Wake {
    public:
        Wake() = default;
        Wake(Wake&& other) noexcept : m_state(std::move(other.m_state)), m_id(other.m_id) {}
        Wake& operator=(Wake&& other) noexcept
        {
            if (this != &other) {
                reset();
                m_state = std::move(other.m_state);
                m_id = other.m_id;
            }
            return *this;
        }
        Wake(const Wake&) = delete;
        Wake& operator=(const Wake&) = delete;
        ~Wake() { reset(); }

        void reset()
        {
            if (!m_state)
                return;
            std::lock_guard<std::mutex> lock(m_state->mutex);
            std::erase_if(m_state->wakes, [this](const auto& w) { return w.first == m_id; });
            m_state.reset();
        }

    private:
        friend class ScanStop;
        Wake(std::shared_ptr<State> state, std::uint64_t id) : m_state(std::move(state)), m_id(id) {}
        std::shared_ptr<State> m_state;
        std::uint64_t m_id = 0;
    };

    // A token that can be stopped.
    static ScanStop make()
    {
        auto state = std::make_shared<State>();
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        std::erase_if(r.states, [](const std::weak_ptr<State>& s) { return s.expired(); });
        r.states.push_back(state);
        return ScanStop(std::move(state));
    }

    // Stops every token made by make() that is still alive.
    static void stopAll()
    {
        std::vector<std::shared_ptr<State>> alive;
        {
            Registry& r = registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            for (const std::weak_ptr<State>& weak : r.states) {
                if (auto state = weak.lock())
                    alive.push_back(std::move(state));
            }
        }
        for (const std::shared_ptr<State>& state : alive)
            stop(*state);
    }

    ScanStop() = default;

    void requestStop() const
    {
        if (m_state)
            stop(*m_state);
    }
    bool stopRequested() const { return m_state && m_state->flag.load(std::memory_order_acquire); }
    // False for a default-made token, which never stops.
    bool canStop() const { return m_state != nullptr; }

    // Calls `wake` on the thread that stops the token, as it stops it, for
    // as long as the returned Wake is kept; at once when the token is
    // already stopped. It may be called more than once and must be quick
    // (write to an event descriptor, say) and take no lock of the caller's.
    // A token that never stops never calls it.
    [[nodiscard]] Wake onStop(std::function<void()> wake) const
    {
        if (!m_state)
            return Wake();
        std::uint64_t id = 0;
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            id = ++m_state->lastId;
            m_state->wakes.emplace_back(id, wake);
        }
        if (stopRequested())
            wake();
        return Wake(m_state, id);
    }

private:
    struct State {
        std::atomic<bool> flag{false};
        std::mutex mutex;
        std::uint64_t lastId = 0;
        std::vector<std::pair<std::uint64_t, std::function<void()>>> wakes;
    };
    struct Registry {
        std::mutex mutex;
        std::vector<std::weak_ptr<State>> states;
    };
    static Registry& registry()
    {
        static Registry r;
        return r;
    }

    static void stop(State& state)
    {
        state.flag.store(true, std::memory_order_release);
        std::lock_guard<std::mutex> lock(state.mutex);
        for (const auto& wake : state.wakes)
            wake.second();
    }

    explicit ScanStop(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

} // namespace Platform
