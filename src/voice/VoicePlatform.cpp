#include "voice/VoicePlatform.h"

#include "voice/QtAudioInput.h"

namespace Sweep::VoicePlatform {

std::unique_ptr<AudioInput> makeDefaultAudioInput()
{
    return std::make_unique<QtAudioInput>();
}

VoiceBackends makeBackends()
{
    VoiceBackends backends;
    backends.recognizer = makeRecognizer(QStringLiteral("zh-CN"));
    if (backends.recognizer)
        backends.audioInput = makeDefaultAudioInput();
    backends.permissions = makePermissions();
    return backends;
}

} // namespace Sweep::VoicePlatform
