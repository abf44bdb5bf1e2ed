#include "app/components/PreviewController.h"

#include "platform/PathBytes.h"

#include <QString>

namespace Sweep {

namespace QuickLookPreview {

std::optional<QUrl> url(const QString& path)
{
    // Nothing is asked of the file system here (the GUI thread calls
    // this): what is at the path is the panel's worker's to find.
    if (path.isEmpty())
        return std::nullopt;
    return Platform::fileUrlOf(path);
}

} // namespace QuickLookPreview

QuickLookPanelController& QuickLookPanelController::shared()
{
    static QuickLookPanelController controller;
    return controller;
}

QuickLookPanelController::QuickLookPanelController() = default;

void QuickLookPanelController::setPanelProvider(PanelProvider provider)
{
    m_provider = std::move(provider);
    m_panel = nullptr;
    m_currentURL.reset();
}

void QuickLookPanelController::panelDestroyed(PreviewPanelInterface* panel)
{
    if (m_panel == panel)
        m_panel = nullptr;
}

void QuickLookPanelController::update(const std::optional<QUrl>& url)
{
    m_currentURL = url;
    if (m_currentURL) {
        showPanel();
        return;
    }
    if (m_panel)
        m_panel->orderOut();
}

void QuickLookPanelController::showPanel()
{
    PreviewPanelInterface* panel = m_provider ? m_provider() : nullptr;
    if (!panel)
        return;
    m_panel = panel;
    m_panel->setDataSource(this);
    if (m_panel->isPanelVisible())
        m_panel->reloadData();
    else
        m_panel->makeKeyAndOrderFront();
}

int QuickLookPanelController::numberOfPreviewItems() const
{
    return m_currentURL ? 1 : 0;
}

std::optional<QUrl> QuickLookPanelController::previewItemAt(int) const
{
    return m_currentURL;
}

QuickLookPanelHost::QuickLookPanelHost()
{
    QuickLookPanelController::shared().update(m_url);
}

void QuickLookPanelHost::setUrl(const std::optional<QUrl>& url)
{
    m_url = url;
    QuickLookPanelController::shared().update(m_url);
}

void QuickLookPanelHost::previewPath(const QString& path)
{
    setUrl(QuickLookPreview::url(path));
}

} // namespace Sweep
