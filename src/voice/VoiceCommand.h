#pragma once
// The three spoken commands and how a transcript maps onto them.

#include <QString>
#include <optional>

namespace Sweep {

enum class VoiceCommand {
    wake,  // the wake word "啾嘟" and no scan or stop word
    scan,  // "清理", "扫描" or "开始", and not "停止"
    stop,  // "停止"
};

// The command `text` holds, by the first rule that holds: "停止" gives
// stop; "清理", "扫描" or "开始" give scan ("清理电脑" is a scan word);
// the wake word "啾嘟" gives wake. Nothing for any other text.
std::optional<VoiceCommand> commandIn(const QString& text);

} // namespace Sweep
