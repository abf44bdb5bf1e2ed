#pragma once
// The platform's speech recogniser, microphone and permissions. Each system
// has its own source file, picked by the build; the microphone is Qt
// Multimedia's default input everywhere.

#include "voice/AudioInput.h"
#include "voice/PermissionSource.h"
#include "voice/SpeechRecognizer.h"

#include <QString>
#include <memory>

namespace Sweep {

// What a voice controller talks to. Any of them may be absent: without a
// recogniser voice control is unavailable, without an input there is no
// audio to recognise.
struct VoiceBackends {
    std::unique_ptr<SpeechRecognizer> recognizer;
    std::unique_ptr<AudioInput> audioInput;
    std::unique_ptr<PermissionSource> permissions;
};

namespace VoicePlatform {

// The system's recogniser for `locale` ("zh-CN"); none when the system has
// no recogniser for that language.
std::unique_ptr<SpeechRecognizer> makeRecognizer(const QString& locale);
std::unique_ptr<PermissionSource> makePermissions();
// The default audio input of the system.
std::unique_ptr<AudioInput> makeDefaultAudioInput();

// The recogniser for zh-CN, the permissions, and the default audio input
// only when there is a recogniser (nothing opens the audio system
// otherwise).
VoiceBackends makeBackends();

} // namespace VoicePlatform

} // namespace Sweep
