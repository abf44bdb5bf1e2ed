#pragma once
// A layer over the whole main view: black at the given opacity from edge to
// edge, with one content widget centred on it. The layer takes every click
// and wheel turn, so nothing under it reacts; a click on the backdrop calls
// onBackdropTap when one is given and otherwise does nothing. The layer
// follows the size of its host and takes the content as its child.
//
// It keeps the keyboard too: while it shows, the focus stays inside it.
// Tab and Shift+Tab go round the content's controls, and focus that lands
// on anything beneath the layer (anything of the window not inside a
// layer at least as high) is taken back into the content, so no key
// reaches a control the layer covers.

#include "app/components/Backdrop.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace Sweep {

class OverlayLayer : public Backdrop {
    Q_OBJECT
public:
    OverlayLayer(QWidget* host, QWidget* content, double opacity, std::function<void()> onBackdropTap = {});

    QWidget* content() const { return m_content; }

    // Higher ranks lie above lower ones (the main view keeps them in order).
    int rank() const { return m_rank; }
    void setRank(int rank) { m_rank = rank; }

protected:
    QWidget* front() const override { return m_content; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void relayout();
    // The controls inside the layer that Tab reaches, in focus order.
    QList<QWidget*> tabStops() const;
    // Focus moves into the content (its first control when asked).
    void takeFocus(Qt::FocusReason reason);
    // True when `widget` lies under this layer.
    bool isBeneath(const QWidget* widget) const;

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_content;
    int m_rank = 0;
    bool m_takingFocus = false;
};

} // namespace Sweep
