#include "screens/kit/ModeAction.h"

namespace Sweep {

bool ModeAction::begin(Running what)
{
    if (m_running)
        return false;
    // A result not shown yet stays until a screen of its part shows it.
    m_running = std::move(what);
    ++m_begun;
    emit changed();
    return true;
}

void ModeAction::end(std::optional<BarMessage> bar)
{
    if (!m_running)
        return;
    const QString part = m_running->part;
    const int kind = m_running->kind;
    m_running.reset();
    m_ended.insert(part, Ended{std::move(bar), kind});
    emit changed();
}

std::optional<ModeAction::Ended> ModeAction::takeEnded(const QString& part)
{
    const auto it = m_ended.find(part);
    if (it == m_ended.end())
        return std::nullopt;
    Ended ended = std::move(it.value());
    m_ended.erase(it);
    return ended;
}

} // namespace Sweep
