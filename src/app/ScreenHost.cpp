#include "app/ScreenHost.h"

#include "app/HomeTabView.h"
#include "screens/kit/ModeAction.h"
#include "screens/kit/ScreenFrame.h"

#include <QHash>
#include <QVBoxLayout>

namespace Sweep {

namespace {

QHash<ScanMode, ScreenFactory>& factories()
{
    static QHash<ScanMode, ScreenFactory> map = [] {
        QHash<ScanMode, ScreenFactory> m;
        m.insert(ScanMode::home, [](const ScreenContext& context) -> QWidget* {
            return new HomeTabView(context.diskInfo, context.onNavigate);
        });
        return m;
    }();
    return map;
}

} // namespace

ScreenHost::ScreenHost(std::function<ScreenContext()> makeContext, ScanMode initial, QWidget* parent)
    : QWidget(parent), m_makeContext(std::move(makeContext)), m_requested(initial), m_built(initial)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    build(initial);
}

void ScreenHost::registerFactory(ScanMode mode, ScreenFactory factory)
{
    if (factory)
        factories().insert(mode, std::move(factory));
    else
        factories().remove(mode);
}

bool ScreenHost::hasFactory(ScanMode mode)
{
    return factories().contains(mode);
}

ModeAction* ScreenHost::actionOf(ScanMode mode)
{
    ModeAction*& action = m_actions[mode];
    if (!action)
        action = new ModeAction(this);
    return action;
}

void ScreenHost::setMode(ScanMode mode)
{
    m_requested = mode;
    if (m_pending)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, &ScreenHost::rebuildIfNeeded, Qt::QueuedConnection);
}

void ScreenHost::rebuildIfNeeded()
{
    m_pending = false;
    if (m_requested == m_built && m_screen)
        return;
    build(m_requested);
}

void ScreenHost::build(ScanMode mode)
{
    if (QWidget* old = m_screen) {
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    QWidget* screen = nullptr;
    ModeAction* action = actionOf(mode);
    const ScreenFactory factory = factories().value(mode);
    if (factory) {
        ScreenContext context = m_makeContext ? m_makeContext() : ScreenContext{};
        context.action = action;
        screen = factory(context);
    }
    if (!screen) {
        // No screen for this mode yet: an empty area.
        screen = new QWidget();
        screen->setObjectName(QStringLiteral("emptyScreen"));
    }
    // Before the first show: a screen built while its mode's action runs
    // shows the wait instead of scanning.
    if (auto* frame = qobject_cast<ScreenFrame*>(screen))
        frame->bindAction(action);
    for (ScreenFrame* inner : screen->findChildren<ScreenFrame*>())
        inner->bindAction(action);
    screen->setParent(this);
    m_layout->addWidget(screen);
    m_screen = screen;
    m_built = mode;
    ++m_buildCount;
    screen->show();
    emit screenBuilt(mode, screen);
}

} // namespace Sweep
