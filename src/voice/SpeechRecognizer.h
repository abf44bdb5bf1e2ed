#pragma once
// A speech recogniser for one language, as voice control uses it.
//
// The controller asks the recogniser for a request, feeds the request the
// microphone's audio (from an audio thread), and starts a task on it. The
// task reports growing partial transcripts, a final one, and errors, until
// it ends or is cancelled. A platform back end implements these three
// classes; the controller knows nothing else of it.
//
// Threads: every call into the recogniser and the task comes from the main
// thread, and every delivery (task results and errors, availability
// changes) must arrive on the main thread. SpeechRequest::appendAudio() is
// the one call made from another thread.

#include "voice/AudioInput.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Sweep {

struct SpeechRequestOptions {
    bool partialResults = true;    // report growing transcripts, not only the final one
    bool addsPunctuation = false;  // insert punctuation into transcripts
};

// The audio of one session.
class SpeechRequest {
public:
    virtual ~SpeechRequest() = default;
    // Called from the audio thread for every captured buffer.
    virtual void appendAudio(const AudioBuffer& buffer) = 0;
    // No more audio follows.
    virtual void endAudio() = 0;
};

// One delivery of a running task: a result, an error, or a result followed
// by an error.
struct SpeechResult {
    QString text;          // the best transcription, formatted
    bool isFinal = false;  // the utterance is complete
};
struct SpeechDelivery {
    std::optional<SpeechResult> result;
    std::optional<QString> error;  // the error's description
};
using SpeechHandler = std::function<void(const SpeechDelivery&)>;

// A running recognition. After cancel() it may still deliver what was
// already under way; the controller ignores that.
class SpeechTask {
public:
    virtual ~SpeechTask() = default;
    virtual void cancel() = 0;
};

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    // Whether the service can recognise now.
    virtual bool isAvailable() const = 0;
    // Called on the main thread whenever the availability changes.
    virtual void setAvailabilityHandler(std::function<void(bool available)> handler) = 0;

    virtual std::shared_ptr<SpeechRequest> makeRequest(const SpeechRequestOptions& options) = 0;
    // Starts recognising the audio of `request`; `handler` gets every
    // delivery on the main thread until the task is cancelled or ends.
    virtual std::unique_ptr<SpeechTask> startTask(const std::shared_ptr<SpeechRequest>& request,
                                                  SpeechHandler handler) = 0;
};

} // namespace Sweep
