#pragma once
// The capacity of the start-up volume in the window header: free, used and
// total space as text and a gauge of the used share; a small spinner while
// no reading has arrived yet. Reads nothing itself and has no actions.

#include "app/components/QuenlaCard.h"
#include "model/DiskInfo.h"

#include <optional>

class QLabel;

namespace Sweep {

class Spinner;

// The capsule gauge: a muted track and a brand-gradient fill.
class DiskGauge : public QWidget {
    Q_OBJECT
public:
    explicit DiskGauge(QWidget* parent = nullptr);
    void setUsedPercent(double percent);
    double usedPercent() const { return m_percent; }
    // The fill's width for the gauge's current width.
    double fillWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int barHeight = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_percent = 0;
};

class DiskStatusCard : public QuenlaCard {
    Q_OBJECT
public:
    explicit DiskStatusCard(const std::optional<DiskInfo>& info, QWidget* parent = nullptr);

    void setInfo(const std::optional<DiskInfo>& info);
    std::optional<DiskInfo> info() const { return m_info; }

    // For tests: the capacity text (empty while waiting), the gauge and the
    // spinner (each shown only in its state).
    QString capacityText() const;
    DiskGauge* gauge() const { return m_gauge; }
    Spinner* spinner() const { return m_spinner; }

private:
    void refresh();

    std::optional<DiskInfo> m_info;
    QLabel* m_capacity;
    DiskGauge* m_gauge;
    Spinner* m_spinner;
};

} // namespace Sweep
