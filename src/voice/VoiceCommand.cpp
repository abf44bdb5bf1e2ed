#include "voice/VoiceCommand.h"

namespace Sweep {

std::optional<VoiceCommand> commandIn(const QString& text)
{
    if (text.contains(QStringLiteral("停止")))
        return VoiceCommand::stop;
    if (text.contains(QStringLiteral("清理")) || text.contains(QStringLiteral("扫描"))
        || text.contains(QStringLiteral("开始")))
        return VoiceCommand::scan;
    if (text.contains(QStringLiteral("啾嘟")))
        return VoiceCommand::wake;
    return std::nullopt;
}

} // namespace Sweep
