#pragma once
// The one-click screen's scan state: the progress area (stage line, time
// line, a thin brand-tinted progress bar) and the four statistics of the
// last result ("—" while there is none).

#include "model/SweepRecords.h"

#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;
class QProgressBar;

namespace Sweep {

class StatCard;

class OneClickProgress : public QWidget {
    Q_OBJECT
public:
    explicit OneClickProgress(QWidget* parent = nullptr);

    // `value` from 0 to 1.
    void setState(const QString& stage, const QString& time, double value);
    void setTime(const QString& time);

private:
    QLabel* m_stage;
    QLabel* m_time;
    QProgressBar* m_bar;
};

class OneClickStats : public QWidget {
    Q_OBJECT
public:
    explicit OneClickStats(QWidget* parent = nullptr);

    void setResult(const std::optional<OneClickScanResult>& result);

private:
    StatCard* m_cache;
    StatCard* m_process;
    StatCard* m_autostart;
    StatCard* m_total;
};

} // namespace Sweep
