#pragma once
// One finished cleanup: kind, time, freed space, counts, the disk state
// before and after and one line per handled path; saves the report as a
// Markdown file in the Downloads folder and reveals it. Every report on
// show gets a view of its own, so a save message never outlives its report.
// All data is shown as plain text.

#include "app/ReportTexts.h"
#include "model/CleanupReport.h"

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace Sweep {

class ResultBar;

class ReportView : public QWidget {
    Q_OBJECT
public:
    ReportView(const CleanupReport& report, std::function<void()> onClose, QWidget* parent = nullptr);

    static constexpr int viewSize = 560;
    static constexpr int listMaxHeight = 180;

    const CleanupReport& report() const { return m_report; }
    // The outcome of the last save (nothing before the first).
    std::optional<ReportTexts::SaveMessage> message() const { return m_message; }
    // The saved file of the last successful save.
    std::optional<QString> lastSavedPath() const { return m_lastSaved; }

    // For tests.
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* closeButton() const { return m_closeBottom; }
    QPushButton* headerCloseButton() const { return m_closeTop; }
    QListView* detailList() const { return m_list; }
    ResultBar* messageBar() const { return m_bar; }

    // The download button's action: the report is written on a worker;
    // message() and the bar follow once it is done (saving() meanwhile).
    void downloadMarkdown();
    bool saving() const { return m_saving; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showSaved(const std::optional<QString>& saved);

    CleanupReport m_report;
    bool m_saving = false;
    std::function<void()> m_onClose;
    std::optional<ReportTexts::SaveMessage> m_message;
    std::optional<QString> m_lastSaved;
    QVBoxLayout* m_layout = nullptr;
    QListView* m_list = nullptr;
    ResultBar* m_bar = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_closeTop = nullptr;
    QPushButton* m_closeBottom = nullptr;
};

} // namespace Sweep
