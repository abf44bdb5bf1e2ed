#pragma once
// A layer over the whole main view: black at the given opacity from edge to
// edge, with one content widget centred on it. The layer takes every click
// and wheel turn, so nothing under it reacts; a click on the backdrop calls
// onBackdropTap when one is given and otherwise does nothing. The layer
// follows the size of its host and takes the content as its child.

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

private:
    void relayout();

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_content;
    int m_rank = 0;
};

} // namespace Sweep
