#pragma once
// The deep clean screen: a hint, a segmented choice of three panes (caches,
// leftovers, whitelist) and the chosen pane. A pane is built anew each time
// its segment is chosen, so the cache and leftover panes scan every time
// they are shown; the earlier pane goes with its state.

#include "app/ScreenHost.h"
#include "screens/sweep/CachePane.h"
#include "screens/sweep/ResidualPane.h"
#include "screens/sweep/SweepPorts.h"
#include "screens/sweep/WhiteListPane.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace Sweep {

class SegmentedPicker;

class DeepCleanTabView : public QWidget {
    Q_OBJECT
public:
    enum class SubTab { cache, residual, whiteList };

    struct Ports {
        CachePane::Ports cache = CachePane::enginePorts();
        ResidualPane::Ports residual = ResidualPane::enginePorts();
        WhiteListPorts whiteList{};
    };
    static Ports enginePorts() { return Ports{}; }
    // "缓存", "卸载残留", "白名单".
    static QString caption(SubTab tab);

    DeepCleanTabView(const ScreenContext& context, Ports ports = enginePorts(), QWidget* parent = nullptr);

    SubTab subTab() const { return m_subTab; }
    void setSubTab(SubTab tab);
    QWidget* pane() const { return m_pane; }
    SegmentedPicker* picker() const { return m_picker; }

private:
    void buildPane();

    ScreenContext m_context;
    Ports m_ports;
    SubTab m_subTab = SubTab::cache;
    SegmentedPicker* m_picker;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_pane;
};

} // namespace Sweep
