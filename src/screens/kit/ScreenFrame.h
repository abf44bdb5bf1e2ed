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
// - the action of the screen's mode (ModeAction: a move, a deletion, an
//   ending, ...): startMove() / startAction() are the one way a screen
//   starts one. It belongs to the mode, not to this widget: the window
//   binds every screen of a mode to the mode's holder (bindAction), so a
//   screen built while its mode's action runs shows it running, and the
//   action's result bar reaches the screen of the mode on show when it
//   ends, or the next one built. While an action of the mode runs
//   isMoving() holds and the screen keeps its actions off; while one of
//   its own part runs, actionText() is what it waits for (show it in
//   place of the list, so nothing the action holds can be ticked).
//   actionChanged() re-renders, actionEnded() rescans (see below);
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
#include "screens/kit/ModeAction.h"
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

    // --- The action of the mode ------------------------------------------------
    // The holder of the mode's action (the window's, or the screen's own
    // until bound). Bind before the first show; nullptr goes back to the
    // screen's own holder.
    void bindAction(ModeAction* action);
    ModeAction* action() const { return m_action; }
    // The part of the mode this screen is ("" for a whole screen; the
    // deep-clean panes name theirs). Set in the constructor.
    void setActionPart(const QString& part) { m_part = part; }
    QString actionPart() const { return m_part; }
    // An action of the mode runs (this part's or another's): no second one
    // may start.
    bool isMoving() const { return m_action && m_action->isRunning(); }
    // What this part's running action waits for; nothing while none runs.
    std::optional<QString> actionText() const;
    // The kind the running action of this part was started with.
    std::optional<int> actionKind() const;

    // Starts the confirmed move (MoveFlow::startHeld) as the mode's action:
    // closes the confirmation, clears `ticks` (what was ticked is on its
    // way and cannot be confirmed a second time). `barOf` makes the
    // result-bar message from the outcome on the main thread, also when
    // the screen is gone: it must not touch the screen. While an action of
    // the mode runs, or for no path, nothing starts (the confirmation still
    // closes): false.
    bool startMove(CheckListModel& ticks, MoveRequest request, std::function<void(const CleanupReport&)> onReport,
                   std::function<std::optional<BarMessage>(const MoveOutcome&)> barOf,
                   const QString& waitText = movingText());

    // Starts other work as the mode's action: `work` on the shared pool to
    // its end (quitting waits for it), then `conclude` on the main thread,
    // also when the screen is gone (it must not touch the screen): it may
    // hand a report on and gives the result-bar message. False while an
    // action of the mode runs.
    template <typename Outcome>
    bool startAction(const QString& waitText, int kind, std::function<Outcome()> work,
                     std::function<std::optional<BarMessage>(const Outcome&)> conclude)
    {
        if (!beginAction(waitText, kind))
            return false;
        QPointer<ModeAction> holder(m_action);
        m_jobs.finish<Outcome>(std::move(work), [holder, conclude = std::move(conclude)](Outcome outcome, QObject*) {
            std::optional<BarMessage> bar = conclude ? conclude(outcome) : std::nullopt;
            if (holder)
                holder->end(std::move(bar));
        });
        return true;
    }

    // "正在移入回收站…"
    static QString movingText();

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
    // The first real show of the screen (start the first scan here). Not
    // while an action of this part runs: actionEnded() comes instead.
    virtual void appeared() {}
    // An action of the mode began or ended, or the screen first shows while
    // one of its part runs: render again (buttons from isMoving(), the
    // wait from actionText()).
    virtual void actionChanged() {}
    // This part's action ended (started by this screen or an earlier one of
    // the mode) while the screen is on show, or while it was hidden and it
    // shows again: rescan. The frame shows the action's result bar right
    // after (`kind` is the one it was started with). By default: appeared().
    // (A screen first shown after the end gets appeared(), then the bar.)
    virtual void actionEnded(int kind)
    {
        Q_UNUSED(kind);
        appeared();
    }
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
    bool beginAction(const QString& waitText, int kind);
    void onActionChanged();

    bool m_appeared = false;
    ModeAction* m_ownAction;
    QPointer<ModeAction> m_action;
    QString m_part;
    // Last: its destructor stops the scans before the members above go.
    ScreenJobs m_jobs;
};

} // namespace Sweep
