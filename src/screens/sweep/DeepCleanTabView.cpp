#include "screens/sweep/DeepCleanTabView.h"

#include "app/components/HintBanner.h"
#include "screens/kit/ScrollColumn.h"
#include "screens/kit/SegmentedPicker.h"

#include <QVBoxLayout>

namespace Sweep {

namespace {

const QString kHint = QStringLiteral(
    "**缓存文件**扫描 ~/Library/Caches 可再生日志缓存；**卸载残留**比对已安装应用识别 ~/Library/Application Support 中的遗留目录；"
    "**白名单**保护你不希望被清理的路径。重复文件 / 占用应用 / 已安装应用（应用存储）请使用独立入口。");

} // namespace

QString DeepCleanTabView::caption(SubTab tab)
{
    switch (tab) {
    case SubTab::cache:
        return QStringLiteral("缓存");
    case SubTab::residual:
        return QStringLiteral("卸载残留");
    case SubTab::whiteList:
        return QStringLiteral("白名单");
    }
    return {};
}

DeepCleanTabView::DeepCleanTabView(const ScreenContext& context, Ports ports, QWidget* parent)
    : QWidget(parent), m_context(context), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("deepCleanTab"));
    // Built without a window (tests): the panes still share one holder of
    // the mode's action, across sub-tab switches.
    if (!m_context.action)
        m_context.action = new ModeAction(this);
    // One scroll for the hint, the picker and the pane together.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ScrollColumn(this);
    outer->addWidget(scroll);
    m_layout = scroll->stack();
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(12);

    QWidget* body = scroll->body();
    auto* hint = new HintBanner(kHint, body);
    hint->setObjectName(QStringLiteral("hint"));
    m_layout->addWidget(hint);

    m_picker = new SegmentedPicker({caption(SubTab::cache), caption(SubTab::residual), caption(SubTab::whiteList)}, 0,
                                   [this](int index) { setSubTab(static_cast<SubTab>(index)); }, body);
    m_picker->setMaximumWidth(380);
    m_layout->addWidget(m_picker, 0, Qt::AlignLeft);
    buildPane();
}

void DeepCleanTabView::setSubTab(SubTab tab)
{
    if (tab == m_subTab && m_pane)
        return;
    m_subTab = tab;
    m_picker->setCurrent(static_cast<int>(tab));
    buildPane();
}

void DeepCleanTabView::buildPane()
{
    if (m_pane) {
        QWidget* old = m_pane;
        m_layout->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    switch (m_subTab) {
    case SubTab::cache:
        m_pane = new CachePane(m_context, m_ports.cache, m_layout->parentWidget());
        break;
    case SubTab::residual:
        m_pane = new ResidualPane(m_context, m_ports.residual, m_layout->parentWidget());
        break;
    case SubTab::whiteList:
        m_pane = new WhiteListPane(m_ports.whiteList, m_layout->parentWidget());
        break;
    }
    // The pane belongs to the mode's action before it first shows: a move
    // of the mode that still runs (or has ended meanwhile) shows on it.
    if (auto* frame = qobject_cast<ScreenFrame*>(m_pane.data()))
        frame->bindAction(m_context.action);
    m_layout->addWidget(m_pane, 1);
    m_pane->show();
}

} // namespace Sweep
