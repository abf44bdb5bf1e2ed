#pragma once
// File previews: one shared controller drives one floating preview panel.
// A list screen keeps an optional preview URL; each press of a row's
// preview button (or a double click on the row) sets it to
// QuickLookPreview::url(path) and hands it to the controller, which shows
// the file (panel brought to the front, or reloaded when already visible)
// or, for no URL, orders the panel out. A press for the file already shown
// after the user closed the panel opens it again.
//
// The controller talks to the panel through PreviewPanelInterface, so tests
// drive it with a fake panel and no window.

#include <QUrl>
#include <functional>
#include <optional>

class QString;

namespace Sweep {

namespace QuickLookPreview {
// The file URL of `path`; nothing for an empty path. It makes no call on
// the file (it runs on the GUI thread): the panel's worker finds whether
// anything is there (a folder, an unreadable file) and says so when nothing
// is (a dangling link neither).
std::optional<QUrl> url(const QString& path);
} // namespace QuickLookPreview

// What the panel asks of whoever feeds it.
class PreviewPanelDataSource {
public:
    virtual ~PreviewPanelDataSource() = default;
    virtual int numberOfPreviewItems() const = 0;
    virtual std::optional<QUrl> previewItemAt(int index) const = 0;
};

// The panel as the controller sees it.
class PreviewPanelInterface {
public:
    virtual ~PreviewPanelInterface() = default;
    virtual void setDataSource(PreviewPanelDataSource* source) = 0;
    virtual bool isPanelVisible() const = 0;
    // Reads the data source again and shows its item.
    virtual void reloadData() = 0;
    // Reads the data source, shows its item and brings the panel forward.
    virtual void makeKeyAndOrderFront() = 0;
    // Hides the panel (it stays usable).
    virtual void orderOut() = 0;
};

class QuickLookPanelController : public PreviewPanelDataSource {
public:
    // The one controller, made on first use and kept for the run.
    static QuickLookPanelController& shared();

    // Stores the URL; a URL shows the panel, none orders a remembered panel
    // out (it stays remembered).
    void update(const std::optional<QUrl>& url);

    std::optional<QUrl> currentURL() const { return m_currentURL; }

    // Data source: one item while a URL is set, whatever index is asked.
    int numberOfPreviewItems() const override;
    std::optional<QUrl> previewItemAt(int index) const override;

    // Where the shared panel comes from: the application sets the floating
    // PreviewPanel window when it starts; until a provider is set there is
    // no panel. A provider may return nullptr (no panel: the update does
    // nothing more). Setting a provider also forgets the remembered panel
    // and the current URL.
    using PanelProvider = std::function<PreviewPanelInterface*()>;
    void setPanelProvider(PanelProvider provider);
    // A panel going away tells the controller, which forgets it.
    void panelDestroyed(PreviewPanelInterface* panel);

    QuickLookPanelController();

private:
    void showPanel();

    std::optional<QUrl> m_currentURL;
    PreviewPanelInterface* m_panel = nullptr;
    PanelProvider m_provider;
};

// A screen's own link to the controller: construction sends the screen's
// empty start state (so a panel left open by an earlier screen is ordered
// out); setUrl() sends every value it is given, also the same one again.
class QuickLookPanelHost {
public:
    QuickLookPanelHost();
    void setUrl(const std::optional<QUrl>& url);
    std::optional<QUrl> url() const { return m_url; }
    // setUrl(QuickLookPreview::url(path)).
    void previewPath(const QString& path);

private:
    std::optional<QUrl> m_url;
};

} // namespace Sweep
