#pragma once
// The main view's voice control: the controller it owns, the voice bar at
// the trailing end of its header, and the voice tour. Made once per main
// view (a child of it); the command handler is installed among the view's
// start-up actions, so attach it before actions that must come after the
// handler (the update check).
//
// Commands: wake does nothing; scan starts the tour again from its first
// step; stop ends the tour (listening goes on). The bar's button starts
// listening while it is off (nothing else: no tour) and, while it is on,
// ends the tour and stops listening.

#include "app/ContentView.h"
#include "app/VoiceBar.h"
#include "app/VoiceTour.h"
#include "voice/VoiceController.h"

#include <QObject>
#include <QPointer>

namespace Sweep {

class ContentViewVoice : public QObject {
    Q_OBJECT
public:
    // With the platform's recogniser, microphone and permissions.
    explicit ContentViewVoice(ContentView* view);
    ContentViewVoice(ContentView* view, VoiceBackends backends);

    // The voice control of `view`, if it has one.
    static ContentViewVoice* of(const ContentView* view);

    VoiceController* voice() const { return m_voice; }
    VoiceBar* bar() const { return m_bar; }
    VoiceTour* tour() const { return m_tour; }

    // Sets the view's handler as the controller's onCommand (replacing any).
    void installCommandHandler();
    void handleCommand(VoiceCommand command);
    // Ends a running tour and starts a new one at the Trash screen.
    void runVoiceScan();
    // The bar's button.
    void toggleListening();

private:
    QPointer<ContentView> m_view;
    VoiceController* m_voice;
    VoiceTour* m_tour;
    VoiceBar* m_bar;
};

} // namespace Sweep
