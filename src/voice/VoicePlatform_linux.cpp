// Linux: no speech recogniser for Mandarin ships with the system (Debian
// packages none), so voice control reports itself unavailable. A back end
// that implements SpeechRecognizer can be returned here without any change
// to the controller.
//
// The desktop's sound server lets every program of the user's session use
// the microphone; there is no question to put, so both permissions stand
// granted.

#include "voice/VoicePlatform.h"

namespace Sweep::VoicePlatform {

namespace {

class SessionPermissions : public PermissionSource {
public:
    Authorization speechStatus() const override { return Authorization::authorized; }
    void requestSpeech(std::function<void(Authorization)> answer) override
    {
        if (answer)
            answer(Authorization::authorized);
    }
    Authorization microphoneStatus() const override { return Authorization::authorized; }
    void requestMicrophone(std::function<void(bool)> answer) override
    {
        if (answer)
            answer(true);
    }
};

} // namespace

std::unique_ptr<SpeechRecognizer> makeRecognizer(const QString&)
{
    return nullptr;
}

std::unique_ptr<PermissionSource> makePermissions()
{
    return std::make_unique<SessionPermissions>();
}

} // namespace Sweep::VoicePlatform
