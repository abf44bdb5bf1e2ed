#pragma once
// Whether the user lets the program recognise speech and use the
// microphone, and the questions that ask.

#include <functional>

namespace Sweep {

enum class Authorization { notDetermined, denied, restricted, authorized };

class PermissionSource {
public:
    virtual ~PermissionSource() = default;

    // Speech recognition. Asking puts the question to the user while it is
    // undecided and reports a standing answer unchanged otherwise. The
    // answer may arrive on any thread.
    virtual Authorization speechStatus() const = 0;
    virtual void requestSpeech(std::function<void(Authorization)> answer) = 0;

    // Audio capture. Asked only while undecided; the answer may arrive on
    // any thread.
    virtual Authorization microphoneStatus() const = 0;
    virtual void requestMicrophone(std::function<void(bool granted)> answer) = 0;
};

} // namespace Sweep
