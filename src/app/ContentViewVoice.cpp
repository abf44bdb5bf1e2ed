#include "app/ContentViewVoice.h"

#include <QHBoxLayout>

namespace Sweep {

ContentViewVoice::ContentViewVoice(ContentView* view) : ContentViewVoice(view, VoicePlatform::makeBackends())
{
}

ContentViewVoice::ContentViewVoice(ContentView* view, VoiceBackends backends) : QObject(view), m_view(view)
{
    setObjectName(QStringLiteral("contentViewVoice"));
    m_voice = new VoiceController(std::move(backends), this);
    QPointer<ContentView> target(view);
    m_tour = new VoiceTour(
        [target](ScanMode mode) {
            if (target)
                target->setMode(mode);
        },
        this);
    m_bar = new VoiceBar(m_voice, view);
    connect(m_bar, &VoiceBar::toggleTapped, this, &ContentViewVoice::toggleListening);
    view->headerTrailing()->addWidget(m_bar);

    QPointer<ContentViewVoice> self(this);
    view->addAppearAction([self] {
        if (self)
            self->installCommandHandler();
    });
}

ContentViewVoice* ContentViewVoice::of(const ContentView* view)
{
    return view ? view->findChild<ContentViewVoice*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ContentViewVoice::installCommandHandler()
{
    QPointer<ContentViewVoice> self(this);
    m_voice->onCommand = [self](VoiceCommand command) {
        if (self)
            self->handleCommand(command);
    };
}

void ContentViewVoice::handleCommand(VoiceCommand command)
{
    switch (command) {
    case VoiceCommand::wake:
        break;
    case VoiceCommand::scan:
        runVoiceScan();
        break;
    case VoiceCommand::stop:
        m_tour->cancel();
        break;
    }
}

void ContentViewVoice::runVoiceScan()
{
    m_tour->start();
}

void ContentViewVoice::toggleListening()
{
    if (!m_voice->isActive()) {
        m_voice->start();
        return;
    }
    m_tour->cancel();
    m_voice->stop();
}

} // namespace Sweep
