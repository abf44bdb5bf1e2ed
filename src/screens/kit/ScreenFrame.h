#pragma once
// The root widget of a scan screen: a vertical stack (16 px inset, 12 px
// apart) that the screen fills top to bottom, with the parts every screen
// shares:
//
//   addRow(hint); addRow(statRow); addResultBar(); addRow(actionRow); addContent();
//
// - the result bar: setBar(BarMessage) / setBar(std::nullopt); shown only
//   while set;
// - the content area, one of: nothing, the loading view, a banner (e.g. the
//   Full Disk Access request), the list (showLoading / showBanner /
//   showList / showNothing); a finished scan shows through showResult,
//   which never lets a banner hide rows the screen still acts on: the
//   banner stands alone only when there is nothing to list, and above the
//   list otherwise;
// - the confirmation: openConfirm() lays a ConfirmPanel over the window
//   (dimmed layer; a click on it, or cancel, closes it); closeConfirm();
// - background jobs bound to this screen (jobs(), see ScreenJobs.h);
// - the move of ticked entries: startMove() is the one way a screen starts
//   one; while it runs isMoving() holds, and the screen keeps its move
//   actions off (render with isMoving());
// - one vertical scroll: when the rows and the content area at its least
//   (a list three rows high) do not fit, the screen scrolls as a whole;
//   nothing is squeezed (a screen set inside another one's scroll passes
//   Scrolling::none);
// - show once: appeared() runs on the first real show only, never again
//   when the window is restored or uncovered (spontaneous show events) or
//   shown again by code.
//
// Every interactive widget gets an object name; the helpers below take one.

#include "app/components/ConfirmPanel.h"
#include "app/components/LoadingView.h"
#include "app/components/ResultBar.h"
#include "app/components/StatCard.h"
#include "app/components/Theme.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/ScreenJobs.h"

#include <QHBoxLayout>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

namespace Sweep {

class CheckListModel;
class ScrollColumn;

// What a confirmation panel shows.
struct ConfirmSpec {
    QString title{};
    QString message{};               // inline marks rendered
    QList<ConfirmItem> items{};
    QString confirmTitle{};
    bool destructive = false;
    std::function<void()> onConfirm{};
};

class ScreenFrame : public QWidget {
    Q_OBJECT
public:
    enum class Content { nothing, loading, banner, list };

    enum class Scrolling { whole, none };

    explicit ScreenFrame(QWidget* parent = nullptr, Scrolling scrolling = Scrolling::whole);
    ~ScreenFrame() override;

    // --- Building, top to bottom --------------------------------------------
    void addRow(QWidget* widget);
    void addRow(QLayout* layout);
    void addResultBar();
    void addContent();
    // The insets around the rows and the space between them (16 and 12).
    void setInsets(const QMargins& margins, int spacing);
    // The widget the rows are laid out in (the scrolled body, or the frame
    // itself without scrolling).
    QWidget* body() const;
    ScrollColumn* scrollColumn() const { return m_scroll; }

    // --- Content area ---------------------------------------------------------
    // Takes a page of the content area (a list, a result) into the area,
    // hidden until shown; call it right after making the page.
    void addPage(QWidget* page);
    // Takes a banner into the place above the content area, hidden until
    // shown; call it right after making the banner.
    void addBanner(QWidget* banner);
    void showNothing();
    void showLoading(const QString& text);
    // The banner alone, at the top of the content area.
    void showBanner(QWidget* banner);
    // A list page, added when not added yet; with a banner, the banner
    // stands above it.
    void showList(QWidget* list, QWidget* banner = nullptr);
    // A finished scan: with `denied` (a place could not be read) the
    // banner, alone while `hasItems` is false and above the list while it
    // is true; without it, the list.
    void showResult(QWidget* list, QWidget* banner, bool denied, bool hasItems);
    Content content() const { return m_content; }
    LoadingView* loadingView() const { return m_loading; }
    QWidget* banner() const { return m_banner; }
    // Whether a banner is on show (alone or above the list).
    bool isBannerShown() const { return m_banner && m_bannerSlot && !m_bannerSlot->isHidden() && !m_banner->isHidden(); }

    // --- Result bar -------------------------------------------------------------
    void setBar(const std::optional<BarMessage>& message);
    std::optional<BarMessage> bar() const { return m_bar; }
    ResultBar* resultBar() const { return m_resultBar; }

    // --- Confirmation -----------------------------------------------------------
    void openConfirm(ConfirmSpec spec);
    void closeConfirm();
    bool isConfirmVisible() const { return !m_overlay.isNull(); }
    ConfirmPanel* confirmPanel() const { return m_panel; }

    ScreenJobs& jobs() { return m_jobs; }

    // --- The move of ticked entries ---------------------------------------------
    // Starts the confirmed move (MoveFlow::start): closes the confirmation,
    // clears `ticks` (what was ticked is on its way and cannot be confirmed
    // a second time) and holds isMoving() until the move has ended, right
    // before onScreen runs. While a move of this screen runs, or for no
    // path, nothing starts (the confirmation still closes): false.
    bool startMove(CheckListModel& ticks, MoveRequest request, std::function<void(const CleanupReport&)> onReport,
                   std::function<void(const MoveOutcome&)> onScreen);
    bool isMoving() const { return m_moving; }

    // --- Small helpers ----------------------------------------------------------
    // A push button in the theme's style, with an object name.
    static QPushButton* button(const QString& text, const QString& objectName, Theme::ButtonStyle style,
                               const QColor& tint = QColor(), QWidget* parent = nullptr);
    // A row of stat cards sharing the width equally.
    static QHBoxLayout* statRow(const QList<StatCard*>& cards, int spacing = 12);

signals:
    void confirmVisibleChanged(bool visible);

protected:
    void showPage(QWidget* page, Content content);
    // Shows `banner` above the content area, or none (nullptr).
    void placeBanner(QWidget* banner);
    // The first real show of the screen (start the first scan here).
    virtual void appeared() {}
    void showEvent(QShowEvent* event) override;

private:
    ScrollColumn* m_scroll = nullptr;
    QVBoxLayout* m_layout;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_bannerSlot = nullptr;
    QWidget* m_nothing = nullptr;
    LoadingView* m_loading = nullptr;
    QPointer<QWidget> m_banner;
    QPointer<QWidget> m_list;
    ResultBar* m_resultBar = nullptr;
    std::optional<BarMessage> m_bar;
    Content m_content = Content::nothing;
    QPointer<QWidget> m_overlay;
    QPointer<ConfirmPanel> m_panel;
    bool m_appeared = false;
    bool m_moving = false;
    // Last: its destructor stops the scans before the members above go.
    ScreenJobs m_jobs;
};

} // namespace Sweep
