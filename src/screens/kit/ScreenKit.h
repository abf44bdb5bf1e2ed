#pragma once
// The shared screen layer: everything a scan screen is built from.
//
// Every cleaning screen walks one road: scan in the background behind a
// loading view; list the findings with tick boxes; tick (one by one, all,
// or the safe ones); confirm; move in batches on a pool thread; show the
// outcome in the result bar; hand a report to the main view; rescan. The
// parts, one header each:
//
//   ScreenFrame      the screen's root widget: rows top to bottom, result
//                    bar, content area (nothing / loading / banner / list),
//                    confirmation overlay, jobs, show-once (appeared());
//                    scrolls as a whole when it does not fit (ScrollColumn).
//   ScreenJobs       scan() on the long-scan pool with a stop token that is
//                    requested when the screen goes; run() for short work;
//                    finish() for work that must complete. Hand-back only on
//                    the main thread, dropped when the screen is gone.
//   EnginePorts      FilePorts<Result, ScanArgs...>: scan, move, maxBatch and
//                    the desktop (disk reading, reveal, copy, settings,
//                    preview) as functions; tests swap in fakes.
//   MoveFlow         batches of maxBatch, a throwing batch marks its paths
//                    failed, disk before/after, the CleanupReport (always
//                    delivered, even after the screen is gone), the usual
//                    outcome message.
//   ModeAction       the action of a mode (move, deletion, ending, ...),
//                    held by the window for as long as it lives: one at a
//                    time per mode, its wait shown by every screen of the
//                    mode built meanwhile, its result bar kept for the next.
//   CheckListModel   ticks keyed by record id; ticks follow the state.
//   CheckListView    the painted rows (no widget per row; any length).
//   RowCells/RowParts what a row shows, as values; common cells.
//   ListPanel        the list card: header with select-all, rows or the
//                    empty state.
//   SegmentedPicker  a segmented choice (e.g. a minimum size).
//   StatTexts        stat card values shared by the file screens.
//   FileListScreen   the whole road for a plain file list (scan result with
//                    `items`, tick, confirm, move, rescan, reveal / copy /
//                    preview); moveToTrashConfirm, pathsOf and
//                    permissionBanner for screens that walk it their own way.
//
// A plain file list derives from FileListScreen (see
// screens/files/InstallersTabView.cpp). Any other screen, in short:
//
//   class MyTabView : public ScreenFrame {
//       using Ports = FilePorts<MyScanResult>;
//       static Ports enginePorts();          // the real engine
//       MyTabView(const ScreenContext&, Ports = enginePorts(), QWidget* = nullptr);
//     protected:
//       void appeared() override { load(); }  // first real show only
//   };
//
//   constructor: addRow(new HintBanner(...)); addRow(statRow({...}));
//                addResultBar(); addRow(actions); addContent();
//                m_panel = new ListPanel(MyRow::layout(), &m_model, this); addPage(m_panel);
//                m_banner = permissionBanner(...); addBanner(m_banner);
//                m_model.setCells([this](int row, bool) { return MyRow::cells(m_result->items.at(row)); });
//   load():      set loading, setBar(nullopt), render(), then
//                jobs().scan<MyScanResult>(port, [this](auto r) { store; m_model.reset(recordIds(...)); render(); });
//   move:        openConfirm(ConfirmSpec{...}); on confirm startMove(m_model, MoveRequest{...},
//                m_context.onReport, [noun](const MoveOutcome& o) { return MoveFlow::moveMessage(o, noun); });
//                (the one start of a move: it closes the confirmation, clears the ticks and
//                holds the mode's action until the move has ended; the message is made
//                without the screen, which may be gone by then). Other work that must
//                complete (an ending, an emptying) starts with startAction<Outcome>(waitText, ...).
//   actions:     actionChanged() { render(); } and, when the rescan is not appeared(),
//                actionEnded(kind) { rescan; }: the frame shows the result bar after it,
//                on this screen or on the next one of the mode that shows.
//   render():    stat values, button captions/enabling from the model and
//                isMoving() (no action while one of the mode runs), then
//                showLoading(*actionText()) while this part's action runs, else showLoading / showResult(list, banner, denied, hasItems) / showNothing
//                (a banner never hides rows the screen still acts on).
//
// Object names: every interactive widget has one ("moveButton",
// "refreshButton", "rescanButton", "selectAll", "segmentN", "confirmButton",
// "cancelButton", "retryButton", "openSettingsButton", "checkList", ...).
// Painted row buttons are not widgets: tests click at
// CheckListView::checkBoxRect(row) / actionRect(row, i).

#include "screens/kit/CheckListModel.h"
#include "screens/kit/CheckListView.h"
#include "screens/kit/EnginePorts.h"
#include "screens/kit/FileListScreen.h"
#include "screens/kit/ListPanel.h"
#include "screens/kit/ModeAction.h"
#include "screens/kit/MoveFlow.h"
#include "screens/kit/RowCells.h"
#include "screens/kit/RowParts.h"
#include "screens/kit/ScreenFrame.h"
#include "screens/kit/ScreenJobs.h"
#include "screens/kit/ScrollColumn.h"
#include "screens/kit/SegmentedPicker.h"
#include "screens/kit/StatTexts.h"
